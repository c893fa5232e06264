#include "core/capture/capturenames.h"

#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <vector>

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

// A saved range is named after the time of its first frame, in the recording's own form of name,
// so that the viewer and the tool date the copy (and its GPS points) from there; then the lowest
// free copy number.
TEST(CaptureNames, SavedRangeNameTellsTheCopysStartAndTheLowestFreeNumber) {
    struct Case {
        const char* recording;
        std::int64_t startSecond;
        std::vector<std::string> present;  // in the folder; a name ending in "/" a folder
        const char* expected;
    };
    const Case cases[] = {
        // Every form of the recorder's names, moved on to the copy's start.
        {"20240502_091155_M.mp4", 10, {}, "20240502_091205_M_copy(1).mp4"},
        {"20240502_091155_M.mp4", 0, {}, "20240502_091155_M_copy(1).mp4"},
        {"240502_091155_E.mp4", 10, {}, "240502_091205_E_copy(1).mp4"},
        {"REC_20240502_081000_FR.mp4", 75, {}, "REC_20240502_081115_FR_copy(1).mp4"},
        {"PRK_2024_05_02_08_10_00.mp4", 3605, {}, "PRK_2024_05_02_09_10_05_copy(1).mp4"},
        // Over midnight, the end of a month and of a year.
        {"20241231_235950_I.mp4", 15, {}, "20250101_000005_I_copy(1).mp4"},
        {"EVT_20240229_235959_F.mp4", 1, {}, "EVT_20240301_000000_F_copy(1).mp4"},
        // The copy of a copy.
        {"20240502_091205_M_copy(1).mp4", 5, {}, "20240502_091210_M_copy(1)_copy(1).mp4"},
        // A name that tells no time, or one its form cannot tell, stays.
        {"REC_0001.mp4", 10, {}, "REC_0001_copy(1).mp4"},
        {"991231_235959_E.mp4", 1, {}, "991231_235959_E_copy(1).mp4"},  // 2099 to 2100
        // The lowest free number; anything of that name counts.
        {"20240502_091155_M.mp4",
         10,
         {"20240502_091205_M_copy(1).mp4", "20240502_091205_M_copy(3).mp4",
          "20240502_091155_M_copy(2).mp4"},
         "20240502_091205_M_copy(2).mp4"},
        {"REC_0001.mp4", 0, {"REC_0001_copy(1).mp4/"}, "REC_0001_copy(2).mp4"},
        // The extension in any case, kept; others get no name.
        {"REC_0001.MP4", 0, {"REC_0001_copy(1).MP4"}, "REC_0001_copy(2).MP4"},
        {"EVT_0002.Avi", 0, {}, "EVT_0002_copy(1).Avi"},
        {"REC_0001.mov", 0, {}, ""},
        {"REC_0001mp4", 0, {}, ""},
        {"mp4", 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recording) + " +" + std::to_string(c.startSecond));
        TempDir folder;
        for (const std::string& name : c.present) {
            if (name.ends_with('/')) {
                std::filesystem::create_directory(folder.path() / name);
            } else {
                testsupport::WriteFile(folder.path() / name, "");
            }
        }
        EXPECT_EQ(capturenames::SavedRangeName(folder.path(), c.recording, c.startSecond),
                  c.expected);
    }
    EXPECT_EQ(capturenames::SavedRangeName({}, "REC_0001.mp4", 0), "");
}

}  // namespace
