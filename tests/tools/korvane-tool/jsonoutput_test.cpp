/*
 * Checks FormatJson, whose text always ends in a newline. Doubles come out in the shortest form
 * that reads back to the same value, and NaN and infinity become null. Strings are quoted and
 * escaped, with invalid UTF-8 replaced by U+FFFD. A JsonDocument's members keep the order they
 * were set in, indented by two spaces.
 */
#include "jsonoutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

TEST(JsonOutput, NumbersReadBackExactlyAndNonNumbersAreNull) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             37.57588888888889,
                             1e-300,
                             1e300,
                             -2.5e-7,
                             126.97683333333333,
                             std::numeric_limits<double>::max()};
    for (double value : values) {
        const std::string text = FormatJson(value);
        // EXPECT_EQ compares with ==, so -0.0 would also pass if printed as 0.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
    EXPECT_EQ(FormatJson(0.1), "0.1\n");  // shortest form, not 0.1000000000000000055
    EXPECT_EQ(FormatJson(std::nan("")), "null\n");
    EXPECT_EQ(FormatJson(-std::numeric_limits<double>::infinity()), "null\n");
}

TEST(JsonOutput, TextIsEscapedAndAlwaysUtf8) {
    // Replacement characters here are the raw UTF-8 bytes of U+FFFD: one for each of the three
    // bytes of the encoded surrogate.
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {std::string("a\nb\0\x1f", 5), "\"a\\nb\\u0000\\u001f\""},
        {"/카드/영상.mp4", "\"/카드/영상.mp4\""},  // valid UTF-8 stays as it is
        {"bad\xff(", "\"bad\xef\xbf\xbd(\""},      // an invalid byte is replaced
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // so is a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatJson(c.text), c.json + "\n") << c.text;
    }
}

TEST(JsonOutput, MembersKeepTheirOrder) {
    JsonDocument document;
    document["name"] = "x";
    document["count"] = 2;
    document["empty"] = JsonDocument::array();
    // "points" does not exist yet, and pushing onto it makes an array that holds the one object.
    document["points"].push_back({{"x", 0.5}});
    // An empty array stays on one line as []; a non-empty one puts each element on its own
    // deeper-indented line.
    EXPECT_EQ(FormatJson(document),
              "{\n  \"name\": \"x\",\n  \"count\": 2,\n  \"empty\": [],\n  \"points\": [\n"
              "    {\n      \"x\": 0.5\n    }\n  ]\n}\n");
}
