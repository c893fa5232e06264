#include "core/capture/capturenames.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(CaptureNames, TimeStampDropsLeadingZerosButNotFromTheClock) {
    struct Case {
        DateTime time;
        int milliseconds;
        const char* expected;
    } cases[] = {
        {{2012, 5, 3, 9, 5, 7}, 40, "-2012-5-3-09h05m07s40"},
        {{2012, 5, 3, 9, 5, 7}, 0, "-2012-5-3-09h05m07s"},  // 0 ms print as nothing
        {{2024, 12, 31, 23, 59, 59}, 999, "-2024-12-31-23h59m59s999"},
        {{2024, 1, 1, 0, 0, 0}, 7, "-2024-1-1-00h00m00s7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capturenames::TimeStamp(c.time, c.milliseconds), c.expected);
    }
    EXPECT_TRUE(std::regex_match(capturenames::TimeStampNow(),
                                 std::regex(R"(-\d{4}-\d{1,2}-\d{1,2}-\d\dh\d\dm\d\ds\d{0,3})")));
}

TEST(CaptureNames, ImageNameReplacesTheExtensionOfTheRecording) {
    struct Case {
        const char* fileName;
        const char* expected;
    } cases[] = {
        {"REC_20240502_081000_FR.mp4", "REC_20240502_081000_FR-2012-5-3-09h05m07s40.png"},
        {"a.b", "-2012-5-3-09h05m07s40.png"},  // shorter than an extension: nothing is left
        // Characters, not bytes: a Korean name keeps its last syllable before ".mp4".
        {"\xEC\xA3\xBC\xED\x96\x89.mp4", "\xEC\xA3\xBC\xED\x96\x89-2012-5-3-09h05m07s40.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capturenames::CaptureImageName(c.fileName, "-2012-5-3-09h05m07s40"), c.expected);
    }
    EXPECT_EQ(capturenames::ReportSnapshotName("-2012-5-3-09h05m07s"),
              "tempVideoSnapshotFile-2012-5-3-09h05m07s.png");
}

}  // namespace
