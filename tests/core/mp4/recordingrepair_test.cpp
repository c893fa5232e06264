// Repairs of recordings cut short by a power loss. The broken files are sample-card recordings
// (two H.264 channels, front and rear at different sizes or at the same size, a tagged or
// untagged metadata track) truncated at chosen points; each repair is checked against the
// recording it was cut from: ffmpeg's frame hashes per stream, the decoded metadata and
// ffprobe's duration. The refusals go through korvane-tool as a user meets them.

#include "core/mp4/recordingrepair.h"

#include "core/library/mp4fileloader.h"
#include "core/mp4/mp4fileparser.h"
#include "cutcheck.h"
#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/pdftools.h"
#include "testsupport/tempdir.h"
#include "tools/korvane-tool/toolrun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::CommandOutput;
using testsupport::ReadFile;
using tooltest::Quote;
using tooltest::RunTool;

constexpr int kFramesPerSecond = 30;

// A card's two-channel recordings and its one-channel one.
struct Card {
    std::vector<fs::path> twoChannel;
    fs::path oneChannel;
};

Card MakeCard(const fs::path& folder, const std::string& options) {
    Card card;
    const fs::path manifest = folder / "manifest.tsv";
    EXPECT_TRUE(testsupport::MakeSampleCard(folder / "card", options + " --no-extras", manifest));
    for (const testsupport::CardEntry& entry : testsupport::ReadManifest(manifest)) {
        (entry.channels == 2 ? card.twoChannel.emplace_back() : card.oneChannel) =
            folder / "card" / entry.path;
    }
    return card;
}

// The places of every track's samples in a recording.
struct Samples {
    std::vector<std::vector<std::uint64_t>> offsets;
    std::vector<std::vector<std::uint32_t>> sizes;

    // The samples of each track that lie wholly before `cut`.
    std::vector<std::uint32_t> Before(std::int64_t cut) const {
        std::vector<std::uint32_t> counts;
        for (std::size_t t = 0; t < offsets.size(); ++t) {
            std::uint32_t count = 0;
            while (count < offsets[t].size() &&
                   static_cast<std::int64_t>(offsets[t][count] + sizes[t][count]) <= cut) {
                ++count;
            }
            counts.push_back(count);
        }
        return counts;
    }
};

Samples ReadSamples(const fs::path& recording) {
    MP4FileParser parser;
    EXPECT_TRUE(parser.Open(recording));
    Samples samples;
    for (const cutcheck::TrackTables& track : cutcheck::ReadTables(parser).tracks) {
        samples.offsets.push_back(track.offsets);
        samples.sizes.push_back(track.sizes);
    }
    return samples;
}

// ffmpeg's MD5 of each decoded frame of one video stream; a decoder complaint fails the test.
std::vector<std::string> FrameHashes(const fs::path& recording, int stream) {
    const std::string output =
        CommandOutput("ffmpeg -nostdin -v error -i " + Quote(recording.string()) +
                      " -map 0:v:" + std::to_string(stream) + " -f framemd5 - 2>&1");
    std::vector<std::string> hashes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("#")) {
            continue;
        }
        EXPECT_TRUE(!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) << line;
        hashes.push_back(line.substr(line.rfind(' ') + 1));
    }
    return hashes;
}

double ProbedSeconds(const fs::path& recording) {
    return std::atof(CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                   Quote(recording.string()))
                         .c_str());
}

CRecordingInfo LoadMetadata(const fs::path& path) {
    CRecordingInfo recording({2024, 5, 2, 8, 10, 0}, RecordingType::Always, path.string(),
                             path.filename().string());
    const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(recording);
    EXPECT_TRUE(read) << (read ? "" : read.error().detail);
    return recording;
}

// A copy of `recording` in `folder`, cut off after its first `size` bytes.
fs::path CutCopy(const fs::path& recording, std::int64_t size, const fs::path& folder,
                 const std::string& name) {
    const fs::path copy = folder / (name + ".mp4");
    fs::copy_file(recording, copy);
    fs::resize_file(copy, static_cast<std::uintmax_t>(size));
    return copy;
}

class RecordingRepairTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        // Four recordings of 6 s each; the fourth has the front channel alone.
        sized_ = MakeCard(dir_->path() / "sized",
                          "--count 4 --duration 6 --resolution 320x240 "
                          "--rear-resolution 192x112 --layout tagged");
        same_ = MakeCard(dir_->path() / "same",
                         "--count 3 --duration 6 --resolution 192x112 --layout untagged --seed 4");
        hevc_ = MakeCard(dir_->path() / "hevc",
                         "--count 3 --duration 6 --resolution 256x144 "
                         "--rear-resolution 192x112 --codec h265 "
                         "--layout untagged --seed 5");
        // Another camera: other frame sizes, key frames 2 s apart.
        other_ = MakeCard(dir_->path() / "other",
                          "--count 1 --duration 4 --resolution 256x144 --key-frames 2 "
                          "--layout tagged --seed 9");
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static inline std::unique_ptr<TempDir> dir_;
    static inline Card sized_, same_, hevc_, other_;
    TempDir work_;
};

// Where a recording is cut, from its samples: tracks 0 and 1 are the channels, 2 the metadata.
struct CutPoint {
    const char* name;
    std::function<std::int64_t(const Samples&, std::int64_t fileSize)> at;
};

const CutPoint kCutPoints[] = {
    {"a quarter", [](const Samples&, std::int64_t size) { return size / 4; }},
    {"half", [](const Samples&, std::int64_t size) { return size / 2; }},
    {"mid-NAL",
     [](const Samples& s, std::int64_t) {
         return static_cast<std::int64_t>(s.offsets[0][75] + s.sizes[0][75] / 2);
     }},
    {"mid-chunk",
     [](const Samples& s, std::int64_t) {
         return static_cast<std::int64_t>(s.offsets[2][2] + s.sizes[2][2] / 2);
     }},
    {"just after a key frame",
     [](const Samples& s, std::int64_t) {
         return static_cast<std::int64_t>(s.offsets[0][60] + s.sizes[0][60]);
     }},
    {"inside the first second",
     [](const Samples& s, std::int64_t) {
         return static_cast<std::int64_t>(s.offsets[1][10] + 5);
     }},
};

// Every frame that lay wholly before the cut comes back and decodes as in the original, the
// metadata decodes to the original's records before the cut, and a repaired second lasts a
// second; the broken file and the reference keep their bytes.
TEST_F(RecordingRepairTest, RepairKeepsEverySampleBeforeTheCut) {
    ASSERT_EQ(sized_.twoChannel.size(), 3u);
    ASSERT_EQ(same_.twoChannel.size(), 3u);
    ASSERT_EQ(hevc_.twoChannel.size(), 3u);
    int cardNumber = 0;
    for (const Card* card : {&sized_, &same_, &hevc_}) {
        ++cardNumber;
        const fs::path& original = card->twoChannel[1];
        const fs::path& reference = card->twoChannel[0];
        const Samples samples = ReadSamples(original);
        const std::vector<std::string> front = FrameHashes(original, 0);
        const std::vector<std::string> rear = FrameHashes(original, 1);
        const CRecordingInfo metadata = LoadMetadata(original);
        const std::string referenceBytes = ReadFile(reference);
        for (const CutPoint& point : kCutPoints) {
            SCOPED_TRACE(original.filename().string() + ", cut " + point.name);
            const std::int64_t cut =
                point.at(samples, static_cast<std::int64_t>(fs::file_size(original)));
            const fs::path broken = CutCopy(original, cut, work_.path(),
                                            point.name + ("-" + std::to_string(cardNumber)));
            const std::string brokenBytes = ReadFile(broken);
            const fs::path repaired = RepairedPath(broken);

            const Expected<RepairedRecording> result = RepairRecording(broken, reference, repaired);
            ASSERT_TRUE(result) << result.error().detail;
            const std::vector<std::uint32_t> kept = samples.Before(cut);
            ASSERT_EQ(result->tracks.size(), 3u);
            for (std::size_t t = 0; t < 3; ++t) {
                EXPECT_EQ(result->tracks[t].samples, kept[t]) << "track " << t + 1;
            }
            EXPECT_EQ(ReadFile(broken), brokenBytes);
            EXPECT_EQ(ReadFile(reference), referenceBytes);

            const auto firstOf = [](const std::vector<std::string>& all, std::uint32_t count) {
                return std::vector<std::string>(all.begin(), all.begin() + count);
            };
            EXPECT_EQ(FrameHashes(repaired, 0), firstOf(front, kept[0]));
            EXPECT_EQ(FrameHashes(repaired, 1), firstOf(rear, kept[1]));

            // The records before the cut, GPS and G-sensor alike, in the original's order.
            std::size_t gps = 0, gSensor = 0;
            for (std::uint32_t s = 0; s < kept[2]; ++s) {
                const char first = brokenBytes[samples.offsets[2][s]];
                gps += metadata.tagged || first == 'G' ? 1 : 0;
                gSensor += metadata.tagged || first == 'M' ? 1 : 0;
            }
            const CRecordingInfo back = LoadMetadata(repaired);
            EXPECT_EQ(back.tagged, metadata.tagged && kept[2] > 0);
            ASSERT_EQ(back.gpsSamples.size(), gps);
            ASSERT_EQ(back.gSensorSamples.size(), gSensor);
            for (std::size_t k = 0; k < gps; ++k) {
                EXPECT_EQ(back.gpsSamples[k].latitude, metadata.gpsSamples[k].latitude);
                EXPECT_EQ(back.gpsSamples[k].longitude, metadata.gpsSamples[k].longitude);
                EXPECT_EQ(back.gpsSamples[k].speedKmh, metadata.gpsSamples[k].speedKmh);
            }
            for (std::size_t k = 0; k < gSensor; ++k) {
                EXPECT_EQ(back.gSensorSamples[k].x, metadata.gSensorSamples[k].x);
                EXPECT_EQ(back.gSensorSamples[k].secondZ, metadata.gSensorSamples[k].secondZ);
            }
            EXPECT_NEAR(ProbedSeconds(repaired), static_cast<double>(kept[0]) / kFramesPerSecond,
                        1.0 / kFramesPerSecond);
        }
    }
}

// What the scan, the reader and `info` say of a file without its movie box, and of other
// damage: only a media data box that runs to the end of the file or past it can be repaired.
TEST_F(RecordingRepairTest, ACutShortRecordingIsToldFromOtherDamage) {
    const fs::path& original = sized_.twoChannel[1];
    MP4FileParser whole;
    ASSERT_TRUE(whole.Open(original));
    NodeList moov;
    whole.FindNodesIn(moov, whole.RootNodes(), "moov");
    ASSERT_EQ(moov.size(), 1u);
    const std::int64_t movieAt = moov.front()->offset;
    const struct {
        const char* name;
        std::int64_t size;
        bool repairable;
    } cases[] = {
        {"inside the media data", movieAt / 2, true},
        {"where the movie box starts", movieAt, true},
        {"inside the movie box", movieAt + 40, false},
        {"inside the file type box", 12, false},
    };
    const fs::path folder = work_.path() / "REC";
    fs::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path broken =
            CutCopy(original, c.size, folder,
                    std::string("REC_20240502_0810") + std::to_string(10 + (&c - cases)) + "_FR");
        MP4FileParser parser;
        const bool opened = parser.Open(broken).has_value();
        EXPECT_FALSE(opened && c.repairable);
        EXPECT_EQ(parser.CutShortMedia().has_value(), c.repairable);
        const tooltest::ToolRun info = RunTool("info " + Quote(broken.string()));
        EXPECT_EQ(info.status, 1);
        EXPECT_EQ(info.err.find("cut short, can be repaired") != std::string::npos, c.repairable)
            << info.err;
    }
    const tooltest::ToolRun scan = RunTool("scan " + Quote(folder.string()));
    std::size_t told = 0;
    for (std::size_t at = 0;
         (at = scan.err.find("cut short, can be repaired", at)) != std::string::npos; ++at) {
        ++told;
    }
    EXPECT_EQ(told, 2u) << scan.err;
}

// Through the tool: the repair is written beside the broken file and never over anything;
// a reference of another camera or with one channel, a file of zeros after its header and a
// cut inside the file type box are refused with status 2, their reason, and nothing written.
TEST_F(RecordingRepairTest, TheToolRepairsOnceAndRefusesWhatItCannotRepair) {
    const fs::path& original = sized_.twoChannel[2];
    const fs::path& reference = sized_.twoChannel[0];
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(original));
    const fs::path broken = CutCopy(original, size * 2 / 3, work_.path(), "REC_20240502_081020_FR");
    const tooltest::ToolRun run =
        RunTool("repair " + Quote(broken.string()) + " --reference " + Quote(reference.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path repaired = work_.path() / "REC_20240502_081020_FR-repaired.mp4";
    EXPECT_TRUE(fs::is_regular_file(repaired));
    EXPECT_NE(run.out.find("track 1 (video): "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("track 3 (metadata): "), std::string::npos) << run.out;
    // VLC, the engine the viewer plays through, plays it to its end (as nobody: not as root).
    if (!CommandOutput("command -v cvlc").empty()) {
        fs::permissions(work_.path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(repaired,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        const std::string asUser =
            geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp "
                           : "";
        const std::string played = CommandOutput(
            "timeout 60 " + asUser +
            "cvlc -vv --play-and-exit --no-video-title-show --vout=dummy --aout=dummy " +
            Quote(repaired.string()) + " 2>&1");
        EXPECT_NE(played.find("end of playlist, exiting"), std::string::npos);
        EXPECT_EQ(played.find("demux error"), std::string::npos) << played;
        EXPECT_EQ(played.find("decoder error"), std::string::npos) << played;
    }
    const std::string repairedBytes = ReadFile(repaired);
    const tooltest::ToolRun again =
        RunTool("repair " + Quote(broken.string()) + " --reference " + Quote(reference.string()));
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(ReadFile(repaired), repairedBytes);

    // What a recorder leaves after the cut inside its media data, blocks it never wrote or
    // bytes of an older file, costs nothing before it: the same samples come back, and the
    // output says why it stops.
    const std::string cutOff = ReadFile(broken);
    MP4FileParser whole;
    ASSERT_TRUE(whole.Open(original));
    NodeList media;
    whole.FindNodesIn(media, whole.RootNodes(), "mdat");
    ASSERT_FALSE(media.empty());
    const auto padding = static_cast<std::size_t>((media.front()->End() - size * 2 / 3) / 2);
    const std::string kept = run.out.substr(run.out.find('\n') + 1);  // the tracks' lines
    const struct {
        const char* name;
        char filler;
        const char* ending;
    } tails[] = {{"zeros", '\0', "never written"}, {"stale bytes", '\xAB', "does not follow"}};
    for (const auto& tail : tails) {
        SCOPED_TRACE(tail.name);
        const fs::path padded = work_.path() / (std::string(tail.name) + ".mp4");
        testsupport::WriteFile(padded, cutOff + std::string(padding, tail.filler));
        const fs::path output = work_.path() / (std::string(tail.name) + "-repaired.mp4");
        const tooltest::ToolRun repairedTail =
            RunTool("repair " + Quote(padded.string()) + " --reference " +
                    Quote(reference.string()) + " -o " + Quote(output.string()));
        ASSERT_EQ(repairedTail.status, 0) << repairedTail.err;
        EXPECT_NE(repairedTail.out.find(tail.ending), std::string::npos) << repairedTail.out;
        EXPECT_EQ(repairedTail.out.substr(repairedTail.out.find('\n') + 1), kept);
    }

    std::string zeros = ReadFile(original).substr(0, 40);    // the file type and media data headers
    zeros.resize(static_cast<std::size_t>(size / 2), '\0');  // the media data runs past it
    testsupport::WriteFile(work_.path() / "zeros.mp4", zeros);
    const struct {
        const char* name;
        fs::path broken;
        fs::path reference;
        const char* reason;
    } refusals[] = {
        {"another camera", broken, other_.twoChannel.at(0), "does not fit"},
        {"one channel", broken, sized_.oneChannel, "does not fit"},
        {"zeros after the header", work_.path() / "zeros.mp4", reference, "nothing to recover"},
        {"cut inside the file type box", CutCopy(original, 12, work_.path(), "ftyp"), reference,
         "not a recording cut short"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const std::string before = ReadFile(refusal.broken);
        const std::string referenceBefore = ReadFile(refusal.reference);
        const fs::path output = work_.path() / "refused.mp4";
        const tooltest::ToolRun refused =
            RunTool("repair " + Quote(refusal.broken.string()) + " --reference " +
                    Quote(refusal.reference.string()) + " -o " + Quote(output.string()));
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_NE(refused.err.find(refusal.reason), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(ReadFile(refusal.broken), before);
        EXPECT_EQ(ReadFile(refusal.reference), referenceBefore);
    }
}

}  // namespace
