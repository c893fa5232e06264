// The sample SD card as a whole: what make-sample-card writes must be accepted by ffprobe and
// decode cleanly with ffmpeg, and our scan, reader and command-line tool must see in it exactly
// what the card maker says it wrote.

#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"
#include "testsupport/cardmaker.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace fs = std::filesystem;

namespace {

// status holds the child's exit code, and stays -1 when the pipe could not be opened or the child
// did not exit normally (for example, when it was killed by a signal).
struct ProcessResult {
    int status = -1;
    std::string output;  // standard output, and standard error when asked for
};

// Wraps the text in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s' and reaches the command as one word.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs the command through the shell with popen and collects only its standard output. Callers
// append 2>&1 when they want standard error in output as well.
ProcessResult RunShell(const std::string& command) {
    ProcessResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t count = 0;
    // Reads until fread returns 0, at end of output or on error. pclose then waits for the child,
    // so status is its final one.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, count);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// command -v fails for a name not on PATH. Both tools must be found for the suite to run.
bool HaveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
           0;
}

using Entry = testsupport::CardEntry;

// A card written once for all tests of this file: small frames, a few seconds each.
class SampleCard : public ::testing::Test {
protected:
    // Runs once for the whole suite. Without ffmpeg it returns with folder_ still null, and SetUp
    // turns that into a skip for every test. The manifest is written beside the card folder, not
    // in it, so scans of the card never see it.
    static void SetUpTestSuite() {
        if (!HaveFfmpeg()) {
            return;
        }
        folder_ = new TempDir;
        card_ = folder_->path() / "card";
        const fs::path manifest = folder_->path() / "manifest.tsv";
        const ProcessResult made =
            RunShell(Quote(KORVANE_MAKE_SAMPLE_CARD) +
                     " --count 6 --duration 2-3 --resolution 160x96 --seed 7 --manifest " +
                     Quote(manifest.string()) + " " + Quote(card_.string()) + " 2>&1");
        // made.output carries the tool's standard error too, through 2>&1, so a failed run shows
        // its messages.
        ASSERT_EQ(made.status, 0) << made.output;
        entries_ = testsupport::ReadManifest(manifest);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        if (folder_ == nullptr) {
            GTEST_SKIP() << "ffmpeg and ffprobe are needed to make the sample card";
        }
    }

    // The manifest's recordings in manifest order, with the extras (the entries whose IsRecording
    // is false) left out.
    static std::vector<Entry> Recordings() {
        std::vector<Entry> recordings;
        for (const Entry& entry : entries_) {
            if (entry.IsRecording()) {
                recordings.push_back(entry);
            }
        }
        return recordings;
    }
    // Returns the first entry of that kind. When there is none, it throws, and the test calling it
    // fails rather than reading a missing file.
    static const Entry& Extra(const std::string& kind) {
        for (const Entry& entry : entries_) {
            if (entry.kind == kind) {
                return entry;
            }
        }
        throw std::runtime_error("no " + kind);
    }
    // Manifest paths are relative to the card's root.
    static std::string PathOf(const Entry& entry) { return (card_ / entry.path).string(); }

    // Shared by all tests of the suite. folder_ owns the temporary folder, which TearDownTestSuite
    // deletes together with the card.
    static inline TempDir* folder_ = nullptr;
    static inline fs::path card_;
    static inline std::vector<Entry> entries_;
};

}  // namespace

// Six recordings spread over all four kinds, with at least one single-channel recording, exactly
// three extras and the settings file.
TEST_F(SampleCard, WritesEveryKindAndTheExtras) {
    std::map<std::string, int> kinds;
    int oneChannel = 0;
    for (const Entry& entry : entries_) {
        ++kinds[entry.kind];
        oneChannel += entry.channels == 1 ? 1 : 0;
    }
    // These four counts must add up to the --count 6 given to the card maker.
    EXPECT_EQ(kinds["Always"] + kinds["Event"] + kinds["Parking"] + kinds["ParkingMotion"], 6);
    EXPECT_GT(kinds["Always"], 0);
    EXPECT_GT(kinds["Event"], 0);
    EXPECT_GT(kinds["Parking"], 0);
    EXPECT_GT(kinds["ParkingMotion"], 0);
    EXPECT_GT(oneChannel, 0);
    EXPECT_EQ(kinds["UppercaseExtension"] + kinds["OtherExtension"] + kinds["Truncated"], 3);
    EXPECT_TRUE(fs::is_regular_file(card_ / "setting" / "velmar_setup.new"));
}

// Checks each recording's stream list with ffprobe, then decodes every video stream of every
// recording in a single ffmpeg run.
TEST_F(SampleCard, FfmpegAcceptsEveryRecording) {
    // One decoding run for every channel of every recording: ffmpeg's start is the slow part.
    std::string decode = "ffmpeg -nostdin -v error";
    std::string outputs;
    int input = 0;
    for (const Entry& entry : Recordings()) {
        const std::string file = Quote(PathOf(entry));
        const ProcessResult streams =
            RunShell("ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 " +
                     file + " 2>&1");
        EXPECT_EQ(streams.status, 0) << entry.path;
        // A two-channel recording lists two h264 video streams and then one data stream whose
        // codec ffprobe reports as unknown. A one-channel recording lists one video stream before
        // the data stream.
        const std::string expected = entry.channels == 2 ? "h264,video\nh264,video\nunknown,data\n"
                                                         : "h264,video\nunknown,data\n";
        EXPECT_EQ(streams.output, expected) << entry.path;
        // Each file becomes input number `input`, and each of its channels gets -map N:v:C -f null
        // -, an output that decodes and discards. For example, a two-channel second recording adds
        // -map 1:v:0 and -map 1:v:1.
        decode += " -i " + file;
        for (int channel = 0; channel < entry.channels; ++channel) {
            outputs +=
                " -map " + std::to_string(input) + ":v:" + std::to_string(channel) + " -f null -";
        }
        ++input;
    }
    // ffmpeg wants every -i before the outputs, hence outputs is built apart and appended here.
    // With -v error a clean decode prints nothing.
    const ProcessResult decoded = RunShell(decode + outputs + " 2>&1");
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.output, "");
    // The truncated extra must make ffprobe fail.
    EXPECT_NE(RunShell("ffprobe -v error " + Quote(PathOf(Extra("Truncated"))) + " 2>&1").status,
              0);
}

TEST_F(SampleCard, ScanFindsWhatWasWritten) {
    MP4FileLoader loader;
    std::vector<TextId> messages;
    // Collects the id of every problem the loader reports, across both LoadFiles calls below.
    loader.SetProblemHandler(
        [&messages](const Error& problem) { messages.push_back(LoadProblemText(problem)); });
    // The whole card folder is scanned, and it must produce no problem messages even though the
    // extras lie inside it.
    const RecordingList found = loader.LoadFiles({card_.string()}, {});
    EXPECT_TRUE(messages.empty());

    // The pointers refer into recordings, which lives until the end of the test.
    std::map<std::string, const Entry*> expected;
    const std::vector<Entry> recordings = Recordings();
    for (const Entry& entry : recordings) {
        expected[PathOf(entry)] = &entry;
    }
    ASSERT_EQ(found.size(), recordings.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const CRecordingInfo& recording = *found[i];
        // Asserting first keeps operator[] below from inserting a null entry for a path that is
        // not expected.
        ASSERT_TRUE(expected.count(recording.path)) << recording.path;
        const Entry& entry = *expected[recording.path];
        EXPECT_EQ(recording.GetEnglishTypeText(), entry.kind) << entry.path;
        // The date and time texts joined by a space must equal the manifest's start text.
        EXPECT_EQ(recording.dateText + " " + recording.timeText, entry.start) << entry.path;
        // listIndex counts from 1 in the order found, and that order never goes back in
        // createdTime.
        EXPECT_EQ(recording.listIndex, static_cast<std::int32_t>(i + 1));
        if (i > 0) {
            EXPECT_LE(found[i - 1]->createdTime, recording.createdTime);
        }
    }

    // Named one by one, the extras are what the viewer must skip: two by name, one by content.
    const RecordingList extras = loader.LoadFiles(
        {}, {PathOf(Extra("UppercaseExtension")), PathOf(Extra("OtherExtension")),
             PathOf(Extra("Truncated")), (card_ / "setting" / "velmar_setup.new").string()});
    // Named directly, none of the four files becomes a recording. Together they yield exactly
    // these two messages, in this order.
    EXPECT_TRUE(extras.empty());
    EXPECT_EQ(messages, (std::vector<TextId>{TextId::NotMp4File, TextId::VideoFileNotFound}));
}

TEST_F(SampleCard, MetadataMatchesTheDrive) {
    for (const Entry& entry : Recordings()) {
        const std::string path = PathOf(entry);
        // Starts from an Unknown type and an empty first argument. GetMetadataFromMP4File fills in
        // the measured fields checked below.
        CRecordingInfo recording({}, RecordingType::Unknown, path, fs::path(path).filename());
        MP4FileLoader loader;
        ASSERT_TRUE(loader.GetMetadataFromMP4File(recording)) << entry.path;
        EXPECT_EQ(recording.durationSeconds, entry.seconds) << entry.path;
        EXPECT_EQ(recording.videoTrackCount, entry.channels) << entry.path;
        // Expects 30 video chunks for each second of the recording's duration.
        EXPECT_EQ(recording.videoChunkCount, 30 * entry.seconds) << entry.path;
        EXPECT_EQ(recording.tagged, entry.layout == "tagged") << entry.path;
        // One GPS fix per second whatever the layout.
        ASSERT_EQ(recording.gpsSamples.size(), static_cast<std::size_t>(entry.seconds));
        // One G-sensor reading per second in the tagged layout, four otherwise. An untagged
        // 3-second recording should have 3 fixes and 12 readings.
        const std::size_t readings = recording.tagged ? 1 : 4;
        EXPECT_EQ(recording.gSensorSamples.size(), readings * entry.seconds) << entry.path;
        for (const GpsSample& fix : recording.gpsSamples) {
            EXPECT_NEAR(fix.latitude, 37.55, 0.1) << entry.path;  // central Seoul
            EXPECT_NEAR(fix.longitude, 126.96, 0.1) << entry.path;
            EXPECT_GE(fix.speedKmh, 0.0);
            EXPECT_LE(fix.speedKmh, 100.0);
        }
        for (const GSensorSample& sample : recording.gSensorSamples) {
            // On each reading, the absolute values of the three axes must add up to less than 3.0.
            EXPECT_LT(std::abs(sample.x) + std::abs(sample.y) + std::abs(sample.z), 3.0);
        }
    }
}

TEST_F(SampleCard, CommandLineTool) {
    const std::string tool = Quote(KORVANE_TOOL);
    // Run with the language variable set to en. Standard error is thrown away, and the rows are
    // counted by occurrences of "index": in the JSON output.
    const ProcessResult scan =
        RunShell("KORVANE_LANG=en " + tool + " scan " + Quote(card_.string()) + " 2>/dev/null");
    EXPECT_EQ(scan.status, 0);
    std::size_t rows = 0;
    for (std::size_t at = scan.output.find("\"index\": "); at != std::string::npos;
         at = scan.output.find("\"index\": ", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, Recordings().size());

    const ProcessResult extras =
        RunShell("KORVANE_LANG=en " + tool + " scan " + Quote(PathOf(Extra("UppercaseExtension"))) +
                 " 2>&1 >/dev/null");
    // A file that yields no recording makes scan exit with 1 and print the same two loader
    // messages, each prefixed with the tool and command names.
    EXPECT_EQ(extras.status, 1);
    EXPECT_EQ(extras.output,
              "korvane-tool scan: Not mp4 type file.\nkorvane-tool scan: Video File Not Found.\n");

    const Entry first = Recordings().front();
    const ProcessResult info = RunShell(tool + " info " + Quote(PathOf(first)) + " 2>&1");
    EXPECT_EQ(info.status, 0) << info.output;
    // The JSON from info must carry the manifest's kind, start text and duration, the duration
    // followed by a comma.
    EXPECT_NE(info.output.find("\"type\": \"" + first.kind + "\""), std::string::npos);
    EXPECT_NE(info.output.find("\"createdTime\": \"" + first.start + "\""), std::string::npos);
    EXPECT_NE(info.output.find("\"durationSeconds\": " + std::to_string(first.seconds) + ","),
              std::string::npos);

    const ProcessResult refused =
        RunShell(tool + " info " + Quote(PathOf(Extra("Truncated"))) + " 2>&1");
    EXPECT_EQ(refused.status, 1);
    // The refusal message must name the file's full path.
    EXPECT_NE(refused.output.find(PathOf(Extra("Truncated"))), std::string::npos);

    const ProcessResult gpx = RunShell(tool + " gpx --utc-offset +09:00 " + Quote(PathOf(first)));
    EXPECT_EQ(gpx.status, 0);
    std::size_t points = 0;
    for (std::size_t at = gpx.output.find("<trkpt "); at != std::string::npos;
         at = gpx.output.find("<trkpt ", at + 1)) {
        ++points;
    }
    // One track point per GPS fix, hence one per second.
    EXPECT_EQ(points, static_cast<std::size_t>(first.seconds));
    // Turns "YYYY-MM-DD HH:MM:SS" into "YYYY-MM-DDTHH:MM:SS" by taking the date's 10 characters
    // and skipping the space. The first point's time must be this, followed by the offset that was
    // passed.
    const std::string startTime = first.start.substr(0, 10) + "T" + first.start.substr(11);
    EXPECT_NE(gpx.output.find("<time>" + startTime + "+09:00</time>"), std::string::npos);
}
