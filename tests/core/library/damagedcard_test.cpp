#include "core/library/mp4fileloader.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Odd and corrupt MP4 files from another MP4 parser's test suite, copied onto a card under the
// recorder's names: the scan and the metadata read take every one without harm (the sanitizer
// builds run this too), and none comes out as one of the recorder's recordings, which always
// carry its metadata track of GPS and G-sensor samples.
TEST(DamagedCard, NoOddFileIsTakenForARecording) {
    TempDir dir;
    const fs::path folder = dir.path() / "CL_KORVANE" / "MP4_INFINITE";
    fs::create_directories(folder);
    int copied = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(KORVANE_DAMAGED_CORPUS)) {
        char name[48];
        std::snprintf(name, sizeof name, "REC_20240502_%02d%02d00_FR.mp4", 8 + copied / 60,
                      copied % 60);
        fs::copy_file(file.path(), folder / name);
        ++copied;
    }
    ASSERT_GT(copied, 50);

    MP4FileLoader loader;
    const RecordingList listed = loader.LoadFiles({dir.path().string()}, {});
    EXPECT_LT(listed.size(), std::size_t(copied));  // the scan's header check turns some away
    for (const auto& recording : listed) {
        MP4FileLoader reader;
        if (reader.GetMetadataFromMP4File(*recording)) {
            EXPECT_TRUE(recording->gpsSamples.empty()) << recording->path;
            EXPECT_TRUE(recording->gSensorSamples.empty()) << recording->path;
        }
    }
}

}  // namespace
