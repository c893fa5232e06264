/*
 * Checks that FormatSeconds writes hours:minutes:seconds with at least two hour digits and that
 * ParseSecondsText reads that form back and refuses anything else.
 */
#include "core/model/durationtext.h"

#include <gtest/gtest.h>

namespace {

TEST(DurationText, FormatsAndReadsBackAnyLength) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00:00"},         {59, "00:00:59"},
        {60, "00:01:00"},        {3725, "01:02:05"},
        {359999, "99:59:59"},    {360000, "100:00:00"},
        {3600000, "1000:00:00"}, {999999999LL * 3600 + 3599, "999999999:59:59"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatSeconds(seconds), text);
        EXPECT_EQ(ParseSecondsText(text), seconds);
    }
    // A negative count is written as zero, not with a sign.
    EXPECT_EQ(FormatSeconds(-1), "00:00:00");
    // A single hour digit is accepted, though "0:0:0" is refused below.
    EXPECT_EQ(ParseSecondsText("1:00:01"), 3601);
}

TEST(DurationText, RefusesOtherTexts) {
    for (const char* text :
         {"", "00:00", "0:0:0", "00:60:00", "00:00:60", "aa:00:00", "-1:00:00", "00:00:00 ",
          " 00:00:00", "00:0a:00", "00-00-00", ":00:00", "1000000000:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseSecondsText(text).has_value());
    }
}

}  // namespace
