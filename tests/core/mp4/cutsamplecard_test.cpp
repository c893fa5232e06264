// Cuts of recordings written by the sample-card maker in the recorder's layout (two H.264
// channels at 30 frames a second with a sync frame every 30, a metadata track), checked with
// our reader, ffprobe, ffmpeg's decoder and VLC.

#include "core/library/mp4fileloader.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/timerangeextractor.h"
#include "cutcheck.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr int kSeconds = 60;
constexpr int kFramesPerSecond = 30;

struct CommandResult {
    int status = -1;
    std::string output;  // standard output and standard error
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) {
        result.output.append(buffer, got);
    }
    result.status = pclose(pipe);
    return result;
}

struct Recording {
    std::filesystem::path path;
    bool tagged = false;
};

// The recordings of a card that the sample-card maker writes into `folder`, as its manifest
// lists them; empty, with a test failure, when it fails.
std::vector<Recording> MakeCard(const std::filesystem::path& folder, const std::string& options) {
    const std::filesystem::path card = folder / "card";
    const std::filesystem::path manifest = folder / "manifest.txt";
    const CommandResult made =
        RunCommand(std::string(KORVANE_MAKE_SAMPLE_CARD) + " " + options +
                   " --duration 60 --resolution 160x120 --no-extras --manifest " +
                   manifest.string() + " " + card.string());
    EXPECT_EQ(made.status, 0) << made.output;
    std::vector<Recording> recordings;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, path, channels, layout;
        std::getline(fields, kind, '\t');
        std::getline(fields, path, '\t');
        std::getline(fields, channels, '\t');
        std::getline(fields, layout, '\t');
        recordings.push_back({card / path, layout == "tagged"});
    }
    return recordings;
}

class CutSampleCardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        // Two recordings of a minute: the first tagged, the second untagged.
        recordings_ = MakeCard(dir_->path() / "on-second", "--count 2");
        // One whose key frames start 1 ms before each second, one with key frames 2 s apart,
        // and one whose video an edit list shows from 500 ms on.
        early_ = MakeCard(dir_->path() / "early", "--count 1 --frame-times early");
        twoSecond_ = MakeCard(dir_->path() / "two-second", "--count 1 --key-frames 2");
        delayed_ = MakeCard(dir_->path() / "delayed", "--count 1 --edit-list delayed");
    }
    static void TearDownTestSuite() {
        recordings_.clear();
        early_.clear();
        twoSecond_.clear();
        delayed_.clear();
        dir_.reset();
    }

    static std::unique_ptr<TempDir> dir_;
    static std::vector<Recording> recordings_;
    static std::vector<Recording> early_;
    static std::vector<Recording> twoSecond_;
    static std::vector<Recording> delayed_;
    TempDir out_;
};

std::unique_ptr<TempDir> CutSampleCardTest::dir_;
std::vector<Recording> CutSampleCardTest::recordings_;
std::vector<Recording> CutSampleCardTest::early_;
std::vector<Recording> CutSampleCardTest::twoSecond_;
std::vector<Recording> CutSampleCardTest::delayed_;

CRecordingInfo LoadMetadata(const std::filesystem::path& path) {
    CRecordingInfo recording({2024, 5, 2, 8, 10, 0}, RecordingType::Always, path.string(),
                             path.filename().string());
    MP4FileLoader loader;
    const Expected<void> read = loader.GetMetadataFromMP4File(recording);
    EXPECT_TRUE(read) << (read ? "" : read.error().detail);
    return recording;
}

// `part` equals `count` elements of `whole` from `first` on, field by field.
template <typename Sample, typename Fields>
void ExpectSlice(const std::vector<Sample>& part, const std::vector<Sample>& whole,
                 std::size_t first, std::size_t count, Fields fields) {
    ASSERT_EQ(part.size(), count);
    ASSERT_LE(first + count, whole.size());
    for (std::size_t k = 0; k < count; ++k) {
        EXPECT_EQ(fields(part[k]), fields(whole[first + k])) << "sample " << k;
    }
}

TEST_F(CutSampleCardTest, CutsPlayAndKeepEveryTrack) {
    ASSERT_EQ(recordings_.size(), 2u);
    const std::pair<int, int> ranges[] = {{10, 19}, {0, 0}, {0, 59}, {55, 200}, {59, 59}};
    for (const Recording& recording : recordings_) {
        const CRecordingInfo source = LoadMetadata(recording.path);
        // Metadata samples a second: tagged one record; untagged one sentence, four readings.
        const int metadataPerSecond = recording.tagged ? 1 : 5;
        for (const auto& [start, end] : ranges) {
            SCOPED_TRACE(recording.path.filename().string() + " " + std::to_string(start) + " to " +
                         std::to_string(end));
            const int seconds = std::min(end + 1, kSeconds) - start;
            const std::filesystem::path output =
                out_.path() / ("cut-" + std::to_string(start) + "-" + std::to_string(end) +
                               (recording.tagged ? "-t" : "-u") + ".mp4");
            std::string error;
            ASSERT_TRUE(ExtractTimeRange(recording.path, start, end, output, error)) << error;

            std::vector<std::uint32_t> sync;
            for (int frame = 1; frame <= seconds * kFramesPerSecond; frame += kFramesPerSecond) {
                sync.push_back(static_cast<std::uint32_t>(frame));
            }
            const auto frames = [&](int count) { return static_cast<std::uint32_t>(count); };
            const cutcheck::ExpectedTrack video{frames(start * kFramesPerSecond),
                                                frames(seconds * kFramesPerSecond),
                                                frames(seconds * 1000), sync};
            cutcheck::ExpectCut(recording.path, output,
                                {video,
                                 video,
                                 {frames(start * metadataPerSecond),
                                  frames(seconds * metadataPerSecond), frames(seconds * 1000)}});

            const CommandResult probe = RunCommand(
                "ffprobe -v error -show_entries stream=nb_frames -of csv=p=0 " + output.string());
            EXPECT_EQ(probe.status, 0);
            EXPECT_EQ(probe.output, std::to_string(seconds * kFramesPerSecond) + "\n" +
                                        std::to_string(seconds * kFramesPerSecond) + "\n" +
                                        std::to_string(seconds * metadataPerSecond) + "\n");
            for (const char* stream : {"0:v:0", "0:v:1"}) {
                const CommandResult decoded =
                    RunCommand("ffmpeg -nostdin -v error -i " + output.string() + " -map " +
                               stream + " -f null -");
                EXPECT_EQ(decoded.status, 0) << stream;
                EXPECT_EQ(decoded.output, "") << stream;
            }

            // Our own reader finds the range's metadata, and the new length.
            const CRecordingInfo cut = LoadMetadata(output);
            EXPECT_EQ(cut.durationSeconds, seconds);
            EXPECT_EQ(cut.tagged, recording.tagged);
            const std::size_t gpsPerSecond = source.gpsSamples.size() / kSeconds;
            const std::size_t gSensorPerSecond = source.gSensorSamples.size() / kSeconds;
            ExpectSlice(
                cut.gpsSamples, source.gpsSamples, start * gpsPerSecond, seconds * gpsPerSecond,
                [](const GpsSample& s) { return std::tuple(s.latitude, s.longitude, s.speedKmh); });
            ExpectSlice(cut.gSensorSamples, source.gSensorSamples, start * gSensorPerSecond,
                        seconds * gSensorPerSecond, [](const GSensorSample& s) {
                            return std::tuple(s.x, s.y, s.z, s.secondX, s.secondY, s.secondZ);
                        });
        }
    }
}

// Whatever the recorder's key-frame timing, each channel of a cut starts with the key frame at
// or before its start second, and ffmpeg decodes every one of its frames, the first included;
// the metadata starts with its record of the second nearest that key frame's instant (the second
// the copy's name tells), so that its per-second records stay in step with the video. With key
// frames 1 ms early the cut also holds the key frame that starts 1 ms before its end; with key
// frames 2 s apart a start between two of them keeps a second more.
TEST_F(CutSampleCardTest, EveryFrameOfACutDecodesAndTheTracksStayInStep) {
    ASSERT_FALSE(recordings_.empty());
    ASSERT_EQ(early_.size(), 1u);
    ASSERT_EQ(twoSecond_.size(), 1u);
    struct Case {
        const char* timing;
        const Recording& recording;
        int start, end;
        int startMs;  // where the copy really starts
        int frames;   // per channel
    };
    const Case cases[] = {
        {"on-second", recordings_[0], 10, 19, 10000, 300},
        {"on-second", recordings_[0], 0, 0, 0, 30},
        {"on-second", recordings_[0], 37, 59, 37000, 690},
        {"early", early_[0], 10, 19, 9999, 301},
        {"early", early_[0], 0, 0, 0, 31},
        {"early", early_[0], 37, 59, 36999, 690},
        {"two-second", twoSecond_[0], 11, 19, 10000, 300},
        {"two-second", twoSecond_[0], 12, 13, 12000, 60},
    };
    for (const Case& c : cases) {
        const std::string name =
            std::string(c.timing) + "-" + std::to_string(c.start) + "-" + std::to_string(c.end);
        SCOPED_TRACE(name);
        const std::filesystem::path output = out_.path() / (name + ".mp4");
        std::string error;
        SavedRange saved;
        ASSERT_TRUE(ExtractTimeRange(c.recording.path, c.start, c.end, output, error, &saved))
            << error;
        EXPECT_EQ(saved.startMs, c.startMs);

        MP4FileParser source, cut;
        ASSERT_TRUE(source.Open(c.recording.path));
        ASSERT_TRUE(cut.Open(output));
        const cutcheck::MovieTables from = cutcheck::ReadTables(source);
        const cutcheck::MovieTables to = cutcheck::ReadTables(cut);
        ASSERT_EQ(to.tracks.size(), 3u);
        // Frame k starts at k × 1000 / 30 ms, rounded, or 1 ms early.
        const auto keyFrame = static_cast<std::size_t>((c.startMs + 1) * kFramesPerSecond / 1000);
        // Metadata samples a second: tagged one record; untagged one sentence, four readings.
        EXPECT_EQ(saved.StartSecond(), (c.startMs + 500) / 1000);
        const std::size_t metadataSample = saved.StartSecond() * (c.recording.tagged ? 1 : 5);
        const struct {
            std::size_t track, sample;
            const char* what;
        } firsts[] = {{0, keyFrame, "channel 1 does not start with its key frame"},
                      {1, keyFrame, "channel 2 does not start with its key frame"},
                      {2, metadataSample, "the metadata does not start with the video"}};
        for (const auto& first : firsts) {
            const cutcheck::TrackTables& in = from.tracks[first.track];
            const cutcheck::TrackTables& out = to.tracks[first.track];
            ASSERT_FALSE(out.sizes.empty());
            EXPECT_TRUE(
                cutcheck::Bytes(cut, out.offsets[0], out.sizes[0]) ==
                cutcheck::Bytes(source, in.offsets.at(first.sample), in.sizes.at(first.sample)))
                << first.what;
        }
        EXPECT_EQ(to.tracks[0].sync.front(), 1u);

        const CommandResult counted = RunCommand(
            "ffprobe -v error -count_frames -select_streams v -show_entries "
            "stream=nb_frames,nb_read_frames -of csv=p=0 " +
            output.string());
        EXPECT_EQ(counted.status, 0);
        const std::string frames = std::to_string(c.frames);
        EXPECT_EQ(counted.output, frames + "," + frames + "\n" + frames + "," + frames + "\n");
    }
}

// A video track shown from 500 ms on by its edit list keeps that delay in a cut that starts
// before it, and loses it in one that starts later; ffmpeg decodes every frame of both, and
// ffprobe sees the video start where the edit list says.
TEST_F(CutSampleCardTest, EditListIsCarriedIntoTheCut) {
    ASSERT_EQ(delayed_.size(), 1u);
    using Edit = EditListBox::Edit;
    struct Case {
        int start, end;
        int startMs;
        std::vector<Edit> edits;  // of each video track
        int frames;
        const char* videoStart;  // ffprobe's start_time of the video streams
    };
    const Case cases[] = {
        // The source shows frame 0 at 500 ms: the copy does too.
        {0, 5, 0, {{500, -1, 1, 0}, {5500, 0, 1, 0}}, 165, "0.500000"},
        // Second 10 shows frame 285, whose key frame 270 shows at 9,500 ms: the copy starts there.
        {10, 19, 9500, {{10500, 0, 1, 0}}, 315, "0.000000"},
    };
    for (const Case& c : cases) {
        const std::string name = "delayed-" + std::to_string(c.start) + "-" + std::to_string(c.end);
        SCOPED_TRACE(name);
        const std::filesystem::path output = out_.path() / (name + ".mp4");
        std::string error;
        SavedRange saved;
        ASSERT_TRUE(ExtractTimeRange(delayed_[0].path, c.start, c.end, output, error, &saved))
            << error;
        EXPECT_EQ(saved.startMs, c.startMs);
        MP4FileParser cut;
        ASSERT_TRUE(cut.Open(output));
        const cutcheck::MovieTables tables = cutcheck::ReadTables(cut);
        ASSERT_EQ(tables.tracks.size(), 3u);
        EXPECT_EQ(tables.tracks[0].edits, c.edits);
        EXPECT_EQ(tables.tracks[1].edits, c.edits);
        EXPECT_TRUE(tables.tracks[2].edits.empty());

        const CommandResult probed = RunCommand(
            "ffprobe -v error -count_frames -select_streams v -show_entries "
            "stream=start_time,nb_read_frames -of csv=p=0 " +
            output.string());
        EXPECT_EQ(probed.status, 0);
        const std::string line = std::string(c.videoStart) + "," + std::to_string(c.frames) + "\n";
        EXPECT_EQ(probed.output, line + line);
        for (const char* stream : {"0:v:0", "0:v:1"}) {
            const CommandResult decoded =
                RunCommand("ffmpeg -nostdin -v error -i " + output.string() + " -map " + stream +
                           " -f null -");
            EXPECT_EQ(decoded.status, 0) << stream;
            EXPECT_EQ(decoded.output, "") << stream;
        }
    }
}

// VLC (the engine the viewer plays through) opens a cut and plays it to its end. VLC will not
// run as root, so there it runs as nobody.
TEST_F(CutSampleCardTest, VlcPlaysCutToItsEnd) {
    if (RunCommand("command -v cvlc").status != 0) {
        GTEST_SKIP() << "cvlc is not installed";
    }
    const std::filesystem::path output = out_.path() / "vlc.mp4";
    std::string error;
    ASSERT_TRUE(ExtractTimeRange(recordings_.at(0).path, 20, 22, output, error)) << error;
    chmod(out_.path().c_str(), 0755);
    chmod(output.c_str(), 0644);
    const std::string asUser =
        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp " : "";
    const auto started = std::chrono::steady_clock::now();
    const CommandResult played =
        RunCommand("timeout 60 " + asUser +
                   "cvlc -vv --play-and-exit --no-video-title-show --vout=dummy --aout=dummy " +
                   output.string());
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(played.status, 0);
    EXPECT_NE(played.output.find("main input debug: EOF reached"), std::string::npos);
    EXPECT_NE(played.output.find("end of playlist, exiting"), std::string::npos);
    EXPECT_EQ(played.output.find("demux error"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("decoder error"), std::string::npos) << played.output;
    // Real-time playback of the three seconds.
    EXPECT_GE(elapsed, std::chrono::milliseconds(2500));
}

TEST_F(CutSampleCardTest, ToolCutsAndReportsFailures) {
    const std::string tool = KORVANE_TOOL;
    const std::string source = recordings_.at(0).path.string();
    const std::string output = (out_.path() / "tool.mp4").string();
    // Into a folder the copy is named as the viewer names it, after its start.
    const std::filesystem::path named = out_.path() / "20240502_091155_M.mp4";
    std::filesystem::copy_file(source, named);
    const std::filesystem::path folder = out_.path() / "copies";
    std::filesystem::create_directory(folder);
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {source + " 00:00:10 00:00:12 " + output, 0,
         "Saved seconds 10 to 12 of " + source + " as " + output +
             "; the copy starts at 10.000 s, on the start second"},
        {early_.at(0).path.string() + " 10 12 " + output + ".early.mp4", 0,
         "the copy starts at 9.999 s, at the key frame before it"},
        {named.string() + " 10 44 " + folder.string(), 0,
         "as " + (folder / "20240502_091205_M_copy(1).mp4").string() +
             "; the copy starts at 10.000 s, on the start second\n"
             "The copy starts at 2024-05-02 09:12:05 by the recorder's clock.\n"},
        {named.string() + " 10 44 " + output + ".named.mp4", 0,
         "The copy starts at 2024-05-02 09:12:05 by the recorder's clock (the viewer dates a "
         "recording by its name, and this name does not tell that time).\n"},
        {source + " 10 12 " + output, 1, "already exists"},
        {source + " 70 80 " + output + ".2.mp4", 1, "holds no samples"},
        {source + " 00:01 12 " + output + ".3.mp4", 1, "HH:MM:SS"},
        {source + " 10", 1, "give SRC START END DST"},
        {"--help", 0, "Usage: korvane-tool cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = RunCommand(tool + " cut " + c.arguments);
        EXPECT_EQ(WEXITSTATUS(result.status), c.status) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
    const CommandResult probe =
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + output);
    EXPECT_EQ(probe.output, "3.000000\n");
}

}  // namespace
