/*
 * Checks how snapshot paths are named. InsertBeforeExtension puts a tag in front of the last four
 * characters of a path, counting UTF-8 characters, not bytes. When a path has four or fewer
 * characters, the tag goes at the very front. ChannelSnapshotPaths gives one tagged path per
 * channel when a recording has two or more video tracks, and the untagged path otherwise.
 * WithoutLastCharacters drops the trailing characters it is given.
 */
#include "core/engine/snapshotpath.h"

#include <gtest/gtest.h>

TEST(SnapshotPath, TagGoesBeforeTheLastFourCharacters) {
    struct Case {
        const char* path;
        const char* tag;
        const char* expected;
    };
    // ".png" is exactly four characters and "ab" is fewer, so in both cases the tag ends up first.
    const Case cases[] = {
        {"/home/u/Capture/20120304_050607.png", "(Track1)",
         "/home/u/Capture/20120304_050607(Track1).png"},
        {"/tmp/report.png", "(Track2)", "/tmp/report(Track2).png"},
        // Four characters, not four bytes: a Korean extension stays whole.
        {"/tmp/a.\xEC\x82\xAC\xEC\xA7\x84\xED\x8C\x8C", "(Track1)",
         "/tmp/a(Track1).\xEC\x82\xAC\xEC\xA7\x84\xED\x8C\x8C"},
        {".png", "(Track1)", "(Track1).png"},
        {"ab", "(Track2)", "(Track2)ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InsertBeforeExtension(c.path, c.tag), c.expected) << c.path;
    }
}

TEST(SnapshotPath, EachChannelWritesItsOwnFileOfATwoChannelRecording) {
    struct Case {
        std::int32_t videoTrackCount;
        std::vector<std::string> expected;
    } cases[] = {
        {2, {"/c/a(Track1).png", "/c/a(Track2).png"}},
        {3, {"/c/a(Track1).png", "/c/a(Track2).png"}},
        {1, {"/c/a.png"}},  // one channel: the path as asked, and channel 2 writes nothing
        {0, {"/c/a.png"}},
    };
    // Three tracks still give only two paths, so the count is capped at two; zero and one both
    // give the path as it was asked.
    for (const Case& c : cases) {
        EXPECT_EQ(ChannelSnapshotPaths("/c/a.png", c.videoTrackCount), c.expected)
            << c.videoTrackCount;
    }
    EXPECT_EQ(WithoutLastCharacters("REC_1.mp4", 4), "REC_1");
    EXPECT_EQ(WithoutLastCharacters(".mp4", 4), "");
}
