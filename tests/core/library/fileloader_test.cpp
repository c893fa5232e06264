/*
 * Tests MP4FileLoader::LoadFiles on small recordings that WriteMinimalRecording puts into
 * temporary folders. The Load helper installs a problem handler that collects each reported error
 * code, then returns those codes together with the recording list. The tests check the sorted
 * order and its list numbers, kept duplicates, which messages come for refused or missing input,
 * and how the progress handler both counts and stops the scan.
 */
#include "core/library/fileloader.h"

#include "core/library/mp4fileloader.h"
#include "testsupport/recordingfixtures.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Recordings as LoadFiles returned them, and problem codes in the order the handler received them.
struct LoadResult {
    RecordingList recordings;
    std::vector<ErrorCode> problems;
};

LoadResult Load(const std::vector<std::string>& folders, const std::vector<std::string>& files) {
    MP4FileLoader loader;
    LoadResult result;
    // The handler captures the local result by reference, which is valid because the loader and
    // its handler do not outlive this call.
    loader.SetProblemHandler(
        [&result](const Error& problem) { result.problems.push_back(problem.code); });
    result.recordings = loader.LoadFiles(folders, files);
    return result;
}

}  // namespace

TEST(LoadFiles, SortsOldestFirstStablyAndNumbers) {
    TempDir dir;
    const fs::path card = dir.path() / "card";
    const fs::path event = card / "MP4_EVENT" / "EVT_20120101_000001_x.mp4";
    const fs::path always = card / "MP4_INFINITE" / "REC_20111231_235959_x.mp4";
    const fs::path twinA = dir.path() / "a" / "EVT_20120102_101010_F.mp4";
    const fs::path twinB = dir.path() / "b" / "PRK_20120102_101010_F.mp4";
    for (const fs::path& path : {event, always, twinA, twinB}) {
        WriteMinimalRecording(path);
    }
    // Files come first in the work list, then the folders; equal times keep that order.
    const LoadResult result = Load({card.string()}, {twinB.string(), twinA.string()});
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.recordings.size(), 4u);
    // Expected sorted order: the Always clip from 2011-12-31 comes first although its folder is
    // scanned after the files. twinB and twinA share 10:10:10, so they keep their work-list order:
    // twinB was passed first.
    const struct {
        fs::path path;
        RecordingType type;
        const char* date;
        const char* time;
    } expected[] = {
        {always, RecordingType::Always, "2011-12-31", "23:59:59"},
        {event, RecordingType::Event, "2012-01-01", "00:00:01"},
        {twinB, RecordingType::Parking, "2012-01-02", "10:10:10"},
        {twinA, RecordingType::Event, "2012-01-02", "10:10:10"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const CRecordingInfo& recording = *result.recordings[i];
        EXPECT_EQ(recording.path, expected[i].path.string());
        EXPECT_EQ(recording.fileName, expected[i].path.filename().string());
        EXPECT_EQ(recording.type, expected[i].type);
        EXPECT_EQ(recording.dateText, expected[i].date);
        EXPECT_EQ(recording.timeText, expected[i].time);
        // List numbers start at 1 and follow the sorted order, not the order of discovery.
        EXPECT_EQ(recording.listIndex, static_cast<std::int32_t>(i + 1));
    }
}

TEST(LoadFiles, DuplicatesAreKept) {
    TempDir dir;
    const fs::path clip = dir.path() / "EVT_20120101_000001_x.mp4";
    WriteMinimalRecording(clip);
    // The same clip comes in once through its folder and once as a file, so it is listed twice,
    // and the second copy is numbered 2.
    const LoadResult result = Load({dir.path().string()}, {clip.string()});
    ASSERT_EQ(result.recordings.size(), 2u);
    EXPECT_EQ(result.recordings[1]->listIndex, 2);
}

TEST(LoadFiles, Messages) {
    TempDir dir;
    const fs::path good = dir.path() / "EVT_20120101_000001_x.mp4";
    const fs::path upper = dir.path() / "clip.MP4";
    const fs::path avi = dir.path() / "clip.avi";
    const fs::path notMp4 = dir.path() / "REC_20120101_000001_x.mp4";  // passes the name test
    WriteMinimalRecording(good);
    WriteMinimalRecording(upper);
    testsupport::WriteFile(avi, "RIFF");
    testsupport::WriteFile(notMp4, "this is not an MP4 file");
    constexpr ErrorCode kNotMp4 = ErrorCode::Unsupported;
    constexpr ErrorCode kNotFound = ErrorCode::NotFound;
    // Each case lists the exact problem codes expected in order. "one message for two" expects a
    // single Unsupported code for both clip.MP4 and clip.avi. A file that passes the name test but
    // is not an MP4 gives no Unsupported code, only NotFound, because nothing is loaded. An empty
    // call also reports NotFound.
    const struct {
        const char* what;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        std::vector<ErrorCode> problems;
        std::size_t count;
    } cases[] = {
        {"capitals alone", {}, {upper.string()}, {kNotMp4, kNotFound}, 0},
        {"one message for two", {}, {upper.string(), avi.string(), good.string()}, {kNotMp4}, 1},
        {"refused silently", {}, {notMp4.string()}, {kNotFound}, 0},
        {"missing file", {}, {(dir.path() / "gone.mp4").string()}, {kNotFound}, 0},
        // A folder contributes only names ending in "mp4": no message for the others.
        {"folder", {dir.path().string()}, {}, {}, 1},
        {"nothing", {}, {}, {kNotFound}, 0},
    };
    for (const auto& c : cases) {
        const LoadResult result = Load(c.folders, c.files);
        EXPECT_EQ(result.problems, c.problems) << c.what;
        EXPECT_EQ(result.recordings.size(), c.count) << c.what;
    }
}

TEST(LoadFiles, ReportsProgressAndStopsWhenAsked) {
    TempDir dir;
    for (const char* name :
         {"EVT_20120101_000001_x.mp4", "EVT_20120101_000002_x.mp4", "EVT_20120101_000003_x.mp4"}) {
        WriteMinimalRecording(dir.path() / name);
    }
    MP4FileLoader loader;
    std::vector<std::size_t> counts;
    // The handler receives the running count of found recordings; returning true lets the scan go
    // on, so three files give 1, 2, 3.
    loader.SetProgressHandler([&counts](std::size_t found) {
        counts.push_back(found);
        return true;
    });
    EXPECT_EQ(loader.LoadFiles({dir.path().string()}, {}).size(), 3u);
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3}));

    // Here the handler returns true at 1 and false at 2, so the scan stops with two recordings
    // listed.
    loader.SetProgressHandler([](std::size_t found) { return found < 2; });
    EXPECT_EQ(loader.LoadFiles({dir.path().string()}, {}).size(), 2u);
}
