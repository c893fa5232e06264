// make-sample-card: writes a folder tree like the recorder's SD card, filled with recordings in
// the recorder's own MP4 layout, for demos, tests and benchmarks.

#include "cardplan.h"
#include "civiltime.h"
#include "core/base/version.h"
#include "core/settings/tarsensetupdata.h"
#include "encodedvideo.h"
#include "recordingwriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Printed whole for --help and after any argument error.
constexpr const char* kUsage = R"(Usage: make-sample-card [options] CARD_FOLDER

Writes a folder tree like the Korvane recorder's SD card into CARD_FOLDER (which must be new
or empty): CL_KORVANE/MP4_INFINITE (continuous), CL_KORVANE/MP4_EVENT, CL_KORVANE/MP4_PARKING
and setting/velmar_setup.new. The recordings follow one simulated day: a drive through Seoul,
then parked. Each is an MP4 file in the recorder's layout with two H.264 channels (a few with
one) and a metadata track of GPS fixes and G-sensor readings. ffmpeg encodes each channel's
test pattern once; the recordings share those frames.

Options:
  --count N             recordings to write (default 12): half continuous, a quarter event,
                        a quarter parking
  --duration S|MIN-MAX  seconds per recording (default 20-60); continuous ones take MAX
  --resolution WxH      frame size of both channels (default 1280x720)
  --rear-resolution WxH frame size of the rear channel alone (default: that of --resolution)
  --codec KIND          h264 (default) or h265, for both channels
  --bitrate KBPS        constant bit rate of each channel (default: constant quality, which
                        keeps the files small); 6500 makes a 60-second recording of ~100 MB
  --seed N              varies the drive, the times and the names (default 1)
  --layout KIND         metadata layout: tagged, untagged or mixed (default mixed)
  --no-extras           leave out the entries the viewer must skip (a name ending in "MP4",
                        an "avi" file, a truncated recording)
  --frame-times KIND    on-second (default): frame k of a channel starts at k x 1000 / 30 ms
                        rounded, each second's key frame exactly on the second; early: frame
                        k ends at k x 1000 / 30 ms rounded up, less 1 ms, so each key frame
                        starts 1 ms before its second (9,999 ms for second 10)
  --key-frames S        seconds from one key frame to the next (default 1, at most 10)
  --edit-list KIND      none (default); delayed: each video track has an edit list that shows
                        nothing for 500 ms, then the whole track
  --manifest FILE       list every entry written, one per line, tab-separated: kind, path
                        below CARD_FOLDER, channels, layout, start time, seconds
  --help                show this text
  --version             show the version
)";

// The parsed command line. `manifest` stays empty when --manifest was not given, and main then
// writes none.
struct Arguments {
    CardOptions card;
    fs::path output;
    fs::path manifest;
};

// Accepts only unsigned decimal digits within [low, high]: "--count 0" fails the range, and "12k",
// "+5" or "" fail the digit test.
std::optional<long> ParseNumber(std::string_view text, long low, long high) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Two numbers joined by `separator`, or one number for both when `separator` is absent and
// `single` allows it.
bool ParsePair(std::string_view text, char separator, bool single, long low, long high, int& first,
               int& second) {
    const std::size_t cut = text.find(separator);
    if (cut == std::string_view::npos && !single) {
        return false;
    }
    const auto a = ParseNumber(text.substr(0, cut), low, high);
    // Without a separator and with `single` set, one number fills both, e.g. "30" gives 30 and 30,
    // while "20-60" gives 20 and 60. An empty side, as in "20-", fails ParseNumber.
    const auto b = cut == std::string_view::npos ? a : ParseNumber(text.substr(cut + 1), low, high);
    if (!a || !b) {
        return false;
    }
    first = static_cast<int>(*a);
    second = static_cast<int>(*b);
    return true;
}

bool ParseArguments(int argc, char** argv, Arguments& arguments, std::string& error) {
    std::vector<std::string_view> positional;
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        std::string_view value;
        const bool isOption = name.starts_with("--");
        // --help and --no-extras take no value. Every other option takes its value after "=" or
        // from the next argument.
        if (isOption && name != "--help" && name != "--no-extras") {
            const std::size_t equals = name.find('=');
            if (equals != std::string_view::npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
            } else if (i + 1 < argc) {
                // The next argument is consumed as the value whatever it looks like, even if it
                // starts with "--".
                value = argv[++i];
            } else {
                error = std::string(name) + " needs a value";
                return false;
            }
        }
        CardOptions& card = arguments.card;
        bool valid = true;
        if (!isOption) {
            // Anything not starting with "--" is positional; more than one is refused after the
            // loop.
            positional.push_back(name);
        } else if (name == "--no-extras") {
            card.extras = false;
        } else if (name == "--count") {
            const auto count = ParseNumber(value, 1, 100000);
            valid = count.has_value();
            // On a bad value the field gets a fallback and `valid` turns false, so parsing stops
            // with an error before the fallback is used.
            card.count = static_cast<int>(count.value_or(0));
        } else if (name == "--duration") {
            // "60-20" parses but fails the order check.
            valid = ParsePair(value, '-', true, 1, 600, card.minSeconds, card.maxSeconds) &&
                    card.minSeconds <= card.maxSeconds;
        } else if (name == "--resolution") {
            // Both sides must be even, e.g. 1280x720 passes and 1281x720 fails; a single number is
            // refused because the separator is required here.
            valid = ParsePair(value, 'x', false, 32, 4096, card.width, card.height) &&
                    card.width % 2 == 0 && card.height % 2 == 0;
        } else if (name == "--rear-resolution") {
            // Since the range starts at 32, the default 0 (use the front's size) survives only
            // when this option is absent.
            valid = ParsePair(value, 'x', false, 32, 4096, card.rearWidth, card.rearHeight) &&
                    card.rearWidth % 2 == 0 && card.rearHeight % 2 == 0;
        } else if (name == "--codec") {
            valid = value == "h264" || value == "h265";
            card.h265 = value == "h265";
        } else if (name == "--bitrate") {
            const auto kbps = ParseNumber(value, 100, 100000);
            valid = kbps.has_value();
            card.bitrateKbps = static_cast<int>(kbps.value_or(0));
        } else if (name == "--seed") {
            // The range is exactly that of uint32_t, so every accepted seed fits the cast.
            const auto seed = ParseNumber(value, 0, 4294967295L);
            valid = seed.has_value();
            card.seed = static_cast<std::uint32_t>(seed.value_or(0));
        } else if (name == "--layout") {
            using Layouts = CardOptions::Layouts;
            valid = value == "tagged" || value == "untagged" || value == "mixed";
            card.layouts = value == "tagged"     ? Layouts::Tagged
                           : value == "untagged" ? Layouts::Untagged
                                                 : Layouts::Mixed;
        } else if (name == "--frame-times") {
            using FrameTimes = CardOptions::FrameTimes;
            valid = value == "on-second" || value == "early";
            card.frameTimes = value == "early" ? FrameTimes::Early : FrameTimes::OnTheSecond;
        } else if (name == "--key-frames") {
            const auto seconds = ParseNumber(value, 1, 10);
            valid = seconds.has_value();
            card.keyFrameSeconds = static_cast<int>(seconds.value_or(1));
        } else if (name == "--edit-list") {
            valid = value == "none" || value == "delayed";
            card.delayedVideo = value == "delayed";
        } else if (name == "--manifest") {
            // No check here: an empty value leaves the manifest off, since main writes one only
            // for a non-empty path.
            arguments.manifest = fs::path(value);
        } else {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (!valid) {
            error = "bad value for " + std::string(name) + ": " + std::string(value);
            return false;
        }
    }
    // Exactly one CARD_FOLDER, and options may come before or after it.
    if (positional.size() != 1) {
        error = "give exactly one CARD_FOLDER";
        return false;
    }
    arguments.output = fs::path(positional.front());
    return true;
}

// A private folder for ffmpeg's output, removed with its contents.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "make-sample-card-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder. On failure path_ stays
        // empty, which main checks before encoding.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~WorkFolder() {
        std::error_code ignored;
        // The error_code overload does not throw, so a failed cleanup cannot escape the
        // destructor.
        fs::remove_all(path_, ignored);
    }
    // Copying is barred so that one folder is not removed by two owners.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Everything the recordings of one card share: the two encoded channels and the drive.
struct CardSources {
    EncodedVideo front;
    EncodedVideo rear;
    // Durations cover maxSeconds worth of frames, and every recording takes a prefix of them.
    std::vector<std::uint32_t> frameDurations;  // milliseconds, for the longest recording
    // The number of samples from one sync sample to the next; main sets it from --key-frames.
    std::uint32_t syncInterval = EncodedVideo::kFramesPerSecond;
    bool delayedVideo = false;
};

// How long the edit list of a delayed video track shows nothing.
constexpr std::uint32_t kVideoDelayMs = 500;

bool WriteOne(const PlannedRecording& planned, const CardSources& sources, const Drive& drive,
              const fs::path& path, std::string& error) {
    const MetadataSamples metadata =
        BuildMetadata(drive, planned.driveSecond, planned.seconds, planned.start, planned.layout);
    // A 20-second recording takes the first 600 frames of each channel; main has checked that both
    // channels hold at least maxSeconds worth.
    const std::size_t frames =
        static_cast<std::size_t>(planned.seconds) * EncodedVideo::kFramesPerSecond;
    std::vector<RecordingTrack> tracks;
    // Front comes first and then rear; a one-channel recording stops after the front, so the
    // metadata track always comes last.
    for (const EncodedVideo* video : {&sources.front, &sources.rear}) {
        if (video == &sources.rear && !planned.twoChannel) {
            break;
        }
        RecordingTrack& track = tracks.emplace_back();
        track.sampleDescription = video->SampleDescription();
        track.width = video->width();
        track.height = video->height();
        track.syncInterval = sources.syncInterval;
        for (std::size_t i = 0; i < frames; ++i) {
            // The spans point into the EncodedVideo buffers, so `sources` must outlive the write.
            track.samples.push_back(video->Sample(i));
        }
        track.durations.assign(sources.frameDurations.begin(),
                               sources.frameDurations.begin() + static_cast<long>(frames));
        if (sources.delayedVideo) {
            const std::uint64_t shown =
                std::accumulate(track.durations.begin(), track.durations.end(), std::uint64_t{0});
            // Per the usage text, this shows nothing for 500 ms and then the whole track. `shown`
            // is the sum of the frame durations, e.g. 20000 ms for a 20-second recording with
            // on-second frame times.
            track.edits = {{kVideoDelayMs, -1, 1, 0}, {shown, 0, 1, 0}};
        }
    }
    RecordingTrack& meta = tracks.emplace_back();
    meta.kind = RecordingTrack::Kind::Metadata;
    meta.constantSize = metadata.constantSize;
    meta.durations = metadata.durations;
    for (const auto& sample : metadata.samples) {
        meta.samples.emplace_back(sample);
    }
    // The start is passed as a count of local seconds.
    return WriteRecording(path, tracks, planned.start.time_since_epoch().count(), error);
}

// The recorder's settings file with its defaults and the card's clock.
bool WriteSettings(const fs::path& card, std::chrono::local_seconds clock, std::string& error) {
    // std::tm counts years from 1900 and months from 0.
    const DateTime time = ToDateTime(clock);
    std::tm cardClock{};
    cardClock.tm_year = time.year - 1900;
    cardClock.tm_mon = time.month - 1;
    cardClock.tm_mday = time.day;
    cardClock.tm_hour = time.hour;
    cardClock.tm_min = time.minute;
    cardClock.tm_sec = time.second;
    // The settings take their clock from this lambda, which returns the drive start in place of
    // the current time.
    CTarsenSetupData settings([cardClock] { return cardClock; });
    settings.SetSettingFolder(card);
    const Expected<void> saved = settings.SaveToFile();
    if (!saved) {
        error = saved.error().detail;
    }
    return saved.has_value();
}

struct ManifestLine {
    std::string kind;
    fs::path path;
    int channels;
    std::string layout;
    std::chrono::local_seconds start;
    int seconds;
};

// Entries a viewer must skip: a name whose extension is in capitals, a file of another type,
// and a recording cut short before its movie box.
bool WriteExtras(const fs::path& card, const CardPlan& plan, const CardSources& sources,
                 const Drive& drive, int seconds, std::vector<ManifestLine>& manifest,
                 std::string& error) {
    // Extras are timed a day before the drive, while every planned recording starts at driveStart
    // or later, so their names cannot collide.
    const auto dayBefore = plan.driveStart - std::chrono::days(1);
    // Both MP4 extras are the same continuous, two-channel, tagged recording of `seconds` seconds,
    // written under two names.
    PlannedRecording planned{RecordingKind::Always, {}, dayBefore, 0, seconds, true,
                             MetadataLayout::Tagged};
    const DateTime time = ToDateTime(dayBefore);
    // This one differs from a normal recording only in the capitals of its extension.
    const fs::path capitals = KindFolder(RecordingKind::Always) /
                              FormatDateTime("REC_%04d%02d%02d_%02d%02d%02d_FR.MP4", time);
    const fs::path truncated = KindFolder(RecordingKind::Event) /
                               FormatDateTime("EVT_%04d%02d%02d_%02d%02d%02d_FR.mp4", time);
    const fs::path other = KindFolder(RecordingKind::Event) /
                           FormatDateTime("EVT_%04d%02d%02d_%02d%02d%02d_F.avi", time);
    if (!WriteOne(planned, sources, drive, card / capitals, error) ||
        !WriteOne(planned, sources, drive, card / truncated, error)) {
        return false;
    }
    std::error_code failure;
    // The file keeps three fifths of its bytes, e.g. 1000000 becomes 600000; the multiply comes
    // first so the division does not drop the size to zero.
    fs::resize_file(card / truncated, fs::file_size(card / truncated) * 3 / 5, failure);
    std::ofstream avi(card / other, std::ios::binary);
    // The explicit length of 32 keeps the embedded NUL bytes, at which the const char* constructor
    // would stop. Twelve more zero bytes follow, 44 bytes in all.
    avi << std::string("RIFF\x24\0\0\0AVI LIST\x0c\0\0\0hdrlavih\0\0\0\0", 32)
        << std::string(12, '\0');
    // Resize and stream errors are reported together, and manifest entries are added only once all
    // three files exist.
    if (failure || !avi) {
        error = "cannot write the extra entries";
        return false;
    }
    manifest.push_back({"UppercaseExtension", capitals, 2, "tagged", dayBefore, seconds});
    manifest.push_back({"Truncated", truncated, 2, "tagged", dayBefore, seconds});
    // Zero channels and the layout "-" mark the entry that is not an MP4 file.
    manifest.push_back({"OtherExtension", other, 0, "-", dayBefore, 0});
    return true;
}

bool WriteManifest(const fs::path& path, const std::vector<ManifestLine>& lines) {
    std::ofstream out(path);
    for (const ManifestLine& line : lines) {
        // generic_string separates with "/" on every platform, so manifest paths read the same
        // everywhere.
        out << line.kind << '\t' << line.path.generic_string() << '\t' << line.channels << '\t'
            << line.layout << '\t'
            << FormatDateTime("%04d-%02d-%02d %02d:%02d:%02d", ToDateTime(line.start)) << '\t'
            << line.seconds << '\n';
    }
    // A failed open or a failed write both show in the stream state.
    return static_cast<bool>(out);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "make-sample-card: %s\n", message.c_str());
    // Exit status 1 marks run failures; argument errors return 2.
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version win wherever they appear, before any other argument is checked, so
    // ParseArguments never sees --version.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::string_view(argv[i]) == "--version") {
            std::printf("make-sample-card %s\n", ProgramVersion());
            return 0;
        }
    }
    Arguments arguments;
    std::string error;
    if (!ParseArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "make-sample-card: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    const fs::path& card = arguments.output;
    std::error_code failure;
    // A missing or empty folder is accepted. With the error_code overload, a failed check returns
    // false and so counts as not empty.
    if (fs::exists(card) && !fs::is_empty(card, failure)) {
        return Fail(card.string() + " exists and is not empty");
    }
    // Timing covers planning, encoding and writing, but not argument checks.
    const auto began = std::chrono::steady_clock::now();
    const CardOptions& options = arguments.card;
    const CardPlan plan = PlanCard(options);
    // Impulses are added before any recording is written, since each recording's metadata is read
    // from the drive.
    Drive drive(options.seed, plan.drivingSeconds);
    for (const PlannedShock& shock : plan.shocks) {
        drive.AddImpulse(shock.tick, shock.peak);
    }

    WorkFolder work;
    if (work.path().empty()) {
        return Fail("cannot create a temporary folder");
    }
    CardSources sources;
    sources.syncInterval =
        static_cast<std::uint32_t>(EncodedVideo::KeyInterval(options.keyFrameSeconds));
    sources.delayedVideo = options.delayedVideo;
    // Both patterns last maxSeconds, the longest recording, so every recording can take a prefix
    // of the same frames.
    const TestPattern front{
        "testsrc2",         "CH1 FRONT",         options.width,           options.height,
        options.maxSeconds, options.bitrateKbps, options.keyFrameSeconds, options.h265};
    TestPattern rear = front;
    rear.source = "smptebars";
    rear.label = "CH2 REAR";
    // A rear width of 0 means the front's size; the parser accepts only 32 or more, so 0 occurs
    // only without --rear-resolution.
    if (options.rearWidth != 0) {
        rear.width = options.rearWidth;
        rear.height = options.rearHeight;
    }
    if (!sources.front.Encode(front, work.path(), error) ||
        !sources.rear.Encode(rear, work.path(), error)) {
        return Fail(error);
    }
    const std::size_t frames =
        static_cast<std::size_t>(options.maxSeconds) * EncodedVideo::kFramesPerSecond;
    // Every recording indexes frames below maxSeconds times 30, so a shorter encode is refused
    // here rather than read past.
    if (sources.front.SampleCount() < frames || sources.rear.SampleCount() < frames) {
        return Fail("ffmpeg delivered fewer frames than asked for");
    }
    // Millisecond start times of a 30 frames per second stream: durations of 33 or 34 that add
    // up to whole seconds, or to 1 ms less for early frames.
    const bool early = options.frameTimes == CardOptions::FrameTimes::Early;
    // On-second frame k starts at k x 1000 / 30 rounded to the nearest value (15 is half of 30),
    // giving 33, 67 and 1000 for frames 1, 2 and 30. Early frame k starts at that value rounded
    // up, less one: 33, 66 and 999. Frame 0 stays at 0.
    const auto at = [early](std::size_t frame) {
        constexpr std::size_t rate = EncodedVideo::kFramesPerSecond;
        return static_cast<std::uint32_t>(
            early ? (frame == 0 ? 0 : (frame * 1000 + rate - 1) / rate - 1)
                  : (frame * 1000 + 15) / rate);
    };
    for (std::size_t k = 0; k < frames; ++k) {
        // Durations are differences of start times, so they add up exactly. On-second frames give
        // 1000 ms per second; early ones give 999 ms for the first second and 1000 for each later
        // one.
        sources.frameDurations.push_back(at(k + 1) - at(k));
    }

    std::vector<ManifestLine> manifest;
    // Indexed by the enumeration's values in declaration order (Always, Event, Parking,
    // ParkingMotion), the order the summary prints.
    int kindCounts[4] = {};
    for (const PlannedRecording& planned : plan.recordings) {
        // Each kind's folder is created on first use; for an existing folder, create_directories
        // does nothing.
        fs::create_directories(card / planned.relativePath.parent_path(), failure);
        if (!WriteOne(planned, sources, drive, card / planned.relativePath, error)) {
            return Fail(error);
        }
        ++kindCounts[static_cast<int>(planned.kind)];
        manifest.push_back({KindName(planned.kind), planned.relativePath,
                            planned.twoChannel ? 2 : 1,
                            planned.layout == MetadataLayout::Tagged ? "tagged" : "untagged",
                            planned.start, planned.seconds});
    }
    // The extras take minSeconds, the shortest recording length.
    if (options.extras &&
        !WriteExtras(card, plan, sources, drive, options.minSeconds, manifest, error)) {
        return Fail(error);
    }
    // The card's clock is set to the drive start.
    if (!WriteSettings(card, plan.driveStart, error)) {
        return Fail(error);
    }
    // The manifest is written last, so it lists only entries that were all written.
    if (!arguments.manifest.empty() && !WriteManifest(arguments.manifest, manifest)) {
        return Fail("cannot write " + arguments.manifest.string());
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Counts cover planned recordings only; the three extras appear in the fixed text when they
    // were written.
    std::printf(
        "make-sample-card: %zu recordings (%d Always, %d Event, %d Parking, %d ParkingMotion)"
        "%s in %s (%.1f s)\n",
        plan.recordings.size(), kindCounts[0], kindCounts[1], kindCounts[2], kindCounts[3],
        options.extras ? " and 3 entries to skip" : "", card.string().c_str(), elapsed);
    return 0;
}
