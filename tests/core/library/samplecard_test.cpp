/*
 * Runs the sample-card maker named by KORVANE_MAKE_SAMPLE_CARD to write MP4 recordings and a
 * manifest, then loads each listed file with MP4FileLoader and compares the metadata with its
 * manifest entry. Files with a wrong extension or cut short must fail to load; the rest must match
 * the manifest's channels, duration, layout and sensor sample counts.
 */
#include "core/library/mp4fileloader.h"
#include "testsupport/cardmaker.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testsupport::ReadManifest;
using Entry = testsupport::CardEntry;

// Recordings written by the sample-card maker in the recorder's layout, read back whole.
TEST(SampleCard, RecordingsReadBack) {
    TempDir dir;
    const std::filesystem::path card = dir.path() / "card";
    const std::filesystem::path manifest = dir.path() / "manifest.txt";
    const std::string command = std::string(KORVANE_MAKE_SAMPLE_CARD) +
                                " --count 4 --duration 6-10 --resolution 320x240 --manifest " +
                                manifest.string() + " " + card.string() + " >/dev/null";
    // std::system runs the command through the shell, which discards the maker's output; a nonzero
    // status stops the test before the manifest is read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<Entry> entries = ReadManifest(manifest);
    // The manifest may list more than the four requested files; since exactly four must load
    // (checked at the end), any extra entries are of the refused kinds.
    ASSERT_GE(entries.size(), 4u);

    int playable = 0;
    for (const Entry& entry : entries) {
        CRecordingInfo recording({2024, 5, 2, 8, 10, 0}, RecordingType::Always,
                                 (card / entry.path).string(), entry.path);
        MP4FileLoader loader;
        const Expected<void> read = loader.GetMetadataFromMP4File(recording);
        if (entry.kind == "UppercaseExtension" || entry.kind == "OtherExtension" ||
            entry.kind == "Truncated") {
            EXPECT_FALSE(read) << entry.path;
            continue;
        }
        ++playable;
        // The text after << is evaluated only when the assertion fails, so read.error() is reached
        // only for a failed read.
        ASSERT_TRUE(read) << entry.path << ": " << read.error().detail;
        EXPECT_EQ(recording.videoTrackCount, entry.channels) << entry.path;
        EXPECT_EQ(recording.durationSeconds, entry.seconds) << entry.path;
        EXPECT_GT(recording.videoChunkCount, 0) << entry.path;
        const bool tagged = entry.layout == "tagged";
        EXPECT_EQ(recording.tagged, tagged) << entry.path;
        // One fix a second; the untagged layout has four G-sensor records a second.
        EXPECT_EQ(recording.gpsSamples.size(), std::size_t(entry.seconds)) << entry.path;
        EXPECT_EQ(recording.gSensorSamples.size(), std::size_t(entry.seconds * (tagged ? 1 : 4)))
            << entry.path;
        for (const GpsSample& fix : recording.gpsSamples) {
            // The drive goes through Seoul.
            EXPECT_NEAR(fix.latitude, 37.5, 0.5) << entry.path;
            EXPECT_NEAR(fix.longitude, 127.0, 0.5) << entry.path;
            EXPECT_GE(fix.speedKmh, 0.0) << entry.path;
        }
    }
    EXPECT_EQ(playable, 4);
}

}  // namespace
