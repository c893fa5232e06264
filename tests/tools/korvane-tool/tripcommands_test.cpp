// `korvane-tool trips`, `join`, `cut --from --to` and the GeoJSON format of `gpx`, run as a script
// would on a generated card, their results checked by ffprobe, ffmpeg, gpsbabel and the
// metadata reader.

#include "core/library/mp4fileloader.h"
#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"
#include "toolrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CardEntry;
using testsupport::FileNames;
using testsupport::ReadFile;
using tooltest::DecodedFrames;
using tooltest::Output;
using tooltest::Quote;
using tooltest::RunTool;
using tooltest::ToolRun;
using Json = nlohmann::json;

// The metadata of a recording as the viewer reads it.
CRecordingInfo Read(const fs::path& path) {
    // Builds an empty record that holds only the path and file name; the loader fills in the rest.
    // A failed read is recorded as a test failure, but the record is still returned.
    CRecordingInfo recording({}, RecordingType::Unknown, path.string(), path.filename().string());
    const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(recording);
    EXPECT_TRUE(read) << path << ": " << (read ? "" : read.error().detail);
    return recording;
}

// Great-circle distance in metres on a sphere of mean radius 6371008.8 m. For example, 0.001° of
// latitude gives about 111.2 m.
double Haversine(double lat1, double lon1, double lat2, double lon2) {
    const double radians = M_PI / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * radians / 2), 2) +
                     std::cos(lat1 * radians) * std::cos(lat2 * radians) *
                         std::pow(std::sin((lon2 - lon1) * radians / 2), 2);
    return 2 * 6371008.8 * std::asin(std::sqrt(a));
}

// "2024-05-02 08:10:00" plus `seconds`.
std::string Later(const std::string& time, int seconds) {
    // Parses "YYYY-MM-DD HH:MM:SS". Fields that fail to parse stay 0.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    // Only the time of day is carried, with no day rollover. For example, 08:10:00 plus 4 s gives
    // total 29404, which prints as 08:10:04.
    const int total = hour * 3600 + minute * 60 + second + seconds;  // within the day here
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                  total / 3600, total / 60 % 60, total % 60);
    return text;
}

// A card of eight four-second recordings: four continuous ones back to back (the first three
// with two channels, the fourth with one; tagged and untagged metadata in turn), two event
// recordings during them and two parking recordings after.
class TripCommands : public ::testing::Test {
protected:
    // Asserts the card's shape that the tests depend on. The first four entries are continuous,
    // the first and third have two channels and the fourth has one, and the first and third share
    // a metadata layout that the second lacks.
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        ASSERT_TRUE(testsupport::MakeSampleCard(
            folder_->path() / "card", "--count 8 --duration 4 --resolution 64x48 --no-extras",
            folder_->path() / "manifest.tsv"));
        entries_ =
            new std::vector<CardEntry>(testsupport::ReadManifest(folder_->path() / "manifest.tsv"));
        // A failed ASSERT here ends only SetUpTestSuite, so the tests then run against whatever
        // was read.
        ASSERT_EQ(entries_->size(), 8u);
        const auto& e = *entries_;
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_EQ(e[i].kind, "Always");
        }
        ASSERT_EQ(e[0].channels, 2);
        ASSERT_EQ(e[2].channels, 2);
        ASSERT_EQ(e[3].channels, 1);
        ASSERT_EQ(e[0].layout, e[2].layout);
        ASSERT_NE(e[0].layout, e[1].layout);
    }
    static void TearDownTestSuite() {
        delete entries_;
        delete folder_;
    }

    static fs::path Card() { return folder_->path() / "card"; }
    // Entry indices are positions in manifest order, which the shape checks above pin down.
    static fs::path PathOf(std::size_t entry) { return Card() / (*entries_)[entry].path; }
    static std::string Name(std::size_t entry) { return PathOf(entry).filename().string(); }
    static const CardEntry& Entry(std::size_t entry) { return (*entries_)[entry]; }

    static TempDir* folder_;
    static std::vector<CardEntry>* entries_;
    TempDir work_;
};

TempDir* TripCommands::folder_ = nullptr;
std::vector<CardEntry>* TripCommands::entries_ = nullptr;

// Expects one trip of the four continuous recordings, 4 × 4 s = 16 s, ending where the fourth
// recording ends. The two event recordings are listed in order of their start.
TEST_F(TripCommands, TripsGroupTheCardsDriveWithItsEventsDistanceAndTopSpeed) {
    const ToolRun run = RunTool("trips " + Quote(Card().string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json trips = Json::parse(run.out);
    ASSERT_EQ(trips.size(), 1u) << run.out;
    const Json& trip = trips[0];
    EXPECT_EQ(trip["start"], Entry(0).start);
    EXPECT_EQ(trip["end"], Later(Entry(3).start, Entry(3).seconds));
    EXPECT_EQ(trip["durationSeconds"], 16);
    EXPECT_EQ(trip["recordings"], Json({Name(0), Name(1), Name(2), Name(3)}));
    std::vector<std::size_t> events = {4, 5};
    // Start texts of one format compare in time order as strings, so the events are sorted by
    // start.
    if (Entry(5).start < Entry(4).start) {
        std::swap(events[0], events[1]);
    }
    EXPECT_EQ(trip["events"], Json({Name(events[0]), Name(events[1])}));

    // The distance and top speed from the fixes as the metadata reader gives them.
    double distance = 0.0, top = 0.0;
    // Carried across recordings, so the distance also includes the step from one recording's last
    // fix to the next one's first.
    const GpsSample* previous = nullptr;
    std::vector<CRecordingInfo> read;
    // All recordings are read before the loop, so `previous` points into vectors that no longer
    // grow and stay valid.
    for (std::size_t i = 0; i < 4; ++i) {
        read.push_back(Read(PathOf(i)));
    }
    for (const CRecordingInfo& recording : read) {
        for (const GpsSample& fix : recording.gpsSamples) {
            if (previous) {
                distance +=
                    Haversine(previous->latitude, previous->longitude, fix.latitude, fix.longitude);
            }
            top = std::max(top, fix.speedKmh);
            previous = &fix;
        }
    }
    ASSERT_GT(distance, 10.0);
    // The tool is expected to round to one decimal, so the same rounding here allows an exact
    // comparison.
    EXPECT_EQ(trip["distanceMeters"].get<double>(), std::round(distance * 10) / 10);
    EXPECT_EQ(trip["maxSpeedKmh"].get<double>(), std::round(top * 10) / 10);
    EXPECT_NE(run.out.find("\"distanceMeters\": "), std::string::npos);
}

// Two continuous recordings 6 s apart are two trips by default and one with --gap 6.
TEST_F(TripCommands, TheGapDecidesWhereATripEnds) {
    // The copies are named 12:00:00 and 12:00:10 and last 4 s each, so the gap between them is 10
    // − 4 = 6 s. The expected times follow these names, not the card's start times.
    fs::copy_file(PathOf(0), work_.path() / "REC_20240101_120000_FR.mp4");
    fs::copy_file(PathOf(2), work_.path() / "REC_20240101_120010_FR.mp4");
    const std::string folder = Quote(work_.path().string());
    const ToolRun split = RunTool("trips " + folder);
    ASSERT_EQ(split.status, 0) << split.err;
    const Json two = Json::parse(split.out);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["end"], "2024-01-01 12:00:04");
    EXPECT_EQ(two[1]["start"], "2024-01-01 12:00:10");
    const ToolRun joined = RunTool("trips --gap 6 " + folder);
    ASSERT_EQ(joined.status, 0) << joined.err;
    const Json one = Json::parse(joined.out);
    ASSERT_EQ(one.size(), 1u);
    // With `--gap 6` the two copies form one trip from 12:00:00 to 12:00:14, which is 14 s.
    EXPECT_EQ(one[0]["durationSeconds"], 14);
    EXPECT_EQ(one[0]["events"], Json::array());

    // A negative gap, a fraction, 86401 (one more than the seconds in a day) and a missing value
    // are all usage errors.
    for (const char* gap : {"--gap -1", "--gap 5.5", "--gap 86401", "--gap"}) {
        SCOPED_TRACE(gap);
        const ToolRun wrong = RunTool(std::string("trips ") + gap + " " + folder);
        EXPECT_EQ(wrong.status, 2);
        EXPECT_NE(wrong.err.find("Usage:"), std::string::npos) << wrong.err;
    }
    // A folder that does not exist ends with status 1 but still prints an empty JSON array.
    const ToolRun empty = RunTool("trips " + Quote((work_.path() / "none").string()));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "[]\n");
}

// Whatever the layout of the metadata, the joined file decodes frame for frame, holds as many
// frames as its recordings, and its GPS and G-sensor samples are theirs in order.
TEST_F(TripCommands, JoinKeepsEveryFrameAndTheGpsTrackInOrder) {
    // The first join repeats recording 0 and puts recording 2 between, all in one layout. The
    // second pairs recording 1, of the other layout, with an event recording.
    const std::vector<std::vector<std::size_t>> joins = {{0, 2, 0}, {1, 5}};
    for (const std::vector<std::size_t>& join : joins) {
        SCOPED_TRACE(Entry(join[0]).layout);
        const fs::path output = work_.path() / ("joined-" + Entry(join[0]).layout + ".mp4");
        std::string files;
        // Frames per video track. Each input must have two tracks, as asserted below.
        std::vector<int> frames = {0, 0};
        std::vector<GpsSample> gps;
        std::vector<double> gSensor;
        int seconds = 0;
        for (const std::size_t entry : join) {
            files += Quote(PathOf(entry).string()) + " ";
            const std::vector<int> decoded = DecodedFrames(PathOf(entry));
            ASSERT_EQ(decoded.size(), 2u);
            frames[0] += decoded[0];
            frames[1] += decoded[1];
            const CRecordingInfo recording = Read(PathOf(entry));
            gps.insert(gps.end(), recording.gpsSamples.begin(), recording.gpsSamples.end());
            for (const GSensorSample& sample : recording.gSensorSamples) {
                gSensor.push_back(sample.x);
            }
            seconds += Entry(entry).seconds;
        }
        const ToolRun run = RunTool("join " + files + "-o " + Quote(output.string()));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Joined " + std::to_string(join.size()) + " recordings"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(DecodedFrames(output), frames);
        EXPECT_EQ(
            Output("ffmpeg -v error -nostdin -i " + Quote(output.string()) + " -map 0:v -f null -"),
            "");
        const CRecordingInfo joined = Read(output);
        EXPECT_EQ(joined.durationSeconds, seconds);
        EXPECT_EQ(joined.videoTrackCount, 2);
        // Whether the output is tagged follows the layout of the first file joined.
        EXPECT_EQ(joined.tagged, Entry(join[0]).layout == "tagged");
        ASSERT_EQ(joined.gpsSamples.size(), gps.size());
        for (std::size_t k = 0; k < gps.size(); ++k) {
            EXPECT_EQ(joined.gpsSamples[k].latitude, gps[k].latitude) << k;
            EXPECT_EQ(joined.gpsSamples[k].longitude, gps[k].longitude) << k;
            EXPECT_EQ(joined.gpsSamples[k].speedKmh, gps[k].speedKmh) << k;
        }
        ASSERT_EQ(joined.gSensorSamples.size(), gSensor.size());
        for (std::size_t k = 0; k < gSensor.size(); ++k) {
            EXPECT_EQ(joined.gSensorSamples[k].x, gSensor[k]) << k;
        }
        // The tool's gpx reads the same track.
        const ToolRun gpx = RunTool("gpx --format csv " + Quote(output.string()));
        ASSERT_EQ(gpx.status, 0) << gpx.err;
        // The CSV has a header line plus one line per fix.
        EXPECT_EQ(std::count(gpx.out.begin(), gpx.out.end(), '\n'),
                  static_cast<long>(gps.size()) + 1);
    }
}

// Recordings whose video starts half a second late (an edit list), with key frames two seconds
// apart and frames that start a millisecond early: every frame of the joined file and of a cut
// across them decodes once, none twice.
TEST_F(TripCommands, JoinAndCutOfDelayedRecordingsShowEveryFrameOnce) {
    // A separate card in the work folder, so the shared card stays as it is.
    const fs::path card = work_.path() / "card";
    ASSERT_TRUE(testsupport::MakeSampleCard(card,
                                            "--count 4 --duration 4 --resolution 64x48 "
                                            "--edit-list delayed --key-frames 2 --frame-times "
                                            "early --layout tagged --no-extras",
                                            work_.path() / "manifest.tsv"));
    const std::vector<CardEntry> entries = testsupport::ReadManifest(work_.path() / "manifest.tsv");
    ASSERT_EQ(entries[0].channels, 2);
    ASSERT_EQ(entries[1].channels, 2);
    const std::string first = Quote((card / entries[0].path).string());
    const std::string second = Quote((card / entries[1].path).string());
    const fs::path joined = work_.path() / "joined.mp4";
    const ToolRun join =
        RunTool("join " + first + " " + second + " " + first + " -o " + Quote(joined.string()));
    ASSERT_EQ(join.status, 0) << join.err;
    // Three 4-second files at 30 frames per second make 3 × 120 = 360 frames per track, with no
    // frame dropped or doubled by the delay.
    EXPECT_EQ(DecodedFrames(joined), (std::vector<int>{360, 360}));
    // Three files with 4 fixes each give 12 fixes.
    EXPECT_EQ(Read(joined).gpsSamples.size(), 12u);

    const fs::path range = work_.path() / "range.mp4";
    // The cut runs from 3 s into the first recording to 2 s into the second, inclusive. With key
    // frames 2 s apart, the copy starts at the key frame at 2 s.
    const ToolRun cut = RunTool("cut --from " + Quote(Later(entries[0].start, 3)) + " --to " +
                                Quote(Later(entries[1].start, 2)) + " " + first + " " + second +
                                " " + Quote(range.string()));
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.out.find("at the key frame before it"), std::string::npos) << cut.out;
    const std::vector<int> frames = DecodedFrames(range);
    ASSERT_EQ(frames.size(), 2u);
    // From the key frame of second 2 of the first (two seconds of it) to the end of second 2 of
    // the second, whose frames are shown from 0.5 s on.
    EXPECT_EQ(frames[0], frames[1]);
    // The 60 frames from the first file's key frame at 2 s, plus 2 to 3 s of the second, since its
    // video shows from 0.5 s onward: between 120 and 150 frames.
    EXPECT_GE(frames[0], 2 * 30 + 2 * 30);
    EXPECT_LE(frames[0], 2 * 30 + 3 * 30);
    EXPECT_EQ(
        Output("ffmpeg -v error -nostdin -i " + Quote(range.string()) + " -map 0:v -f null -"), "");
}

// Recordings that cannot be joined are refused before anything is written, naming the first file
// and track that differ (status 2), or the file cut short (status 1).
TEST_F(TripCommands, JoinRefusesRecordingsThatDoNotGoTogetherAndWritesNothing) {
    const fs::path truncated = work_.path() / "REC_20240502_081004_FR.mp4";
    fs::copy_file(PathOf(2), truncated);
    // Keeps 60% of the bytes, so the copy ends partway through.
    fs::resize_file(truncated, fs::file_size(truncated) * 3 / 5);
    const fs::path output = work_.path() / "joined.mp4";
    const struct {
        std::vector<fs::path> files;
        int status;
        std::string message;
    } cases[] = {
        {{PathOf(0), PathOf(2), PathOf(1)},
         2,
         PathOf(1).string() + ": track 3 differs: its GPS and G-sensor records are in the"},
        {{PathOf(0), PathOf(3)}, 2, PathOf(3).string() + ": track 2 differs: "},
        {{PathOf(0), truncated}, 1, truncated.string() + " is cut short (truncated): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string files;
        for (const fs::path& file : c.files) {
            files += Quote(file.string()) + " ";
        }
        // Each case is tried as a join and as a cut over the first 30 s, and both must refuse in
        // the same way.
        for (const std::string& command :
             {"join " + files + "-o " + Quote(output.string()),
              "cut --from " + Quote(Entry(0).start) + " --to " + Quote(Later(Entry(0).start, 30)) +
                  " " + files + Quote(output.string())}) {
            SCOPED_TRACE(command);
            const ToolRun run = RunTool(command);
            EXPECT_EQ(run.status, c.status);
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            // Only the truncated input is left; no output or partial file was written.
            EXPECT_EQ(FileNames(work_.path()), std::set<std::string>{truncated.filename()});
        }
    }
    for (const std::string& arguments :
         {std::string("-o ") + Quote(output.string()), Quote(PathOf(0).string())}) {
        const ToolRun run = RunTool("join " + arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    }
    // An existing output file is refused with status 1 and keeps its contents.
    testsupport::WriteFile(output, "mine");
    const ToolRun existing =
        RunTool("join " + Quote(PathOf(0).string()) + " -o " + Quote(output.string()));
    EXPECT_EQ(existing.status, 1);
    EXPECT_NE(existing.err.find("already exists"), std::string::npos) << existing.err;
    EXPECT_EQ(ReadFile(output), "mine");
}

// A wall-clock range over two recordings: the last two seconds of the first and the first two
// of the other, cut and joined in one pass.
TEST_F(TripCommands, CutFromToOverSeveralRecordingsOfATrip) {
    const fs::path output = work_.path() / "range.mp4";
    // Seconds 2 and 3 of recording 0, then seconds 0 and 1 of recording 2: 4 s, or 120 frames per
    // track. Recording 1, which lies between them in time, is not given and is not filled in.
    const std::string from = Later(Entry(0).start, 2);
    const std::string to = Later(Entry(2).start, 1);
    const ToolRun run = RunTool("cut --from " + Quote(from) + " --to " + Quote(to) + " " +
                                Quote(PathOf(2).string()) + " " + Quote(PathOf(0).string()) + " " +
                                Quote(output.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("from 2 recordings"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the copy starts at " + from + ".000, on the start second"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(DecodedFrames(output), (std::vector<int>{120, 120}));
    const CRecordingInfo first = Read(PathOf(0));
    const CRecordingInfo second = Read(PathOf(2));
    const CRecordingInfo range = Read(output);
    EXPECT_EQ(range.durationSeconds, 4);
    ASSERT_EQ(range.gpsSamples.size(), 4u);
    // One fix per second, so these are the fixes of the seconds kept.
    const GpsSample expected[] = {first.gpsSamples[2], first.gpsSamples[3], second.gpsSamples[0],
                                  second.gpsSamples[1]};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(range.gpsSamples[k].latitude, expected[k].latitude) << k;
        EXPECT_EQ(range.gpsSamples[k].longitude, expected[k].longitude) << k;
    }

    // A missing --to, a reversed range, a date with no time, 30 February, no input files, and a
    // range 60 s after the last recording. Each ends with status 1 and writes nothing.
    const std::pair<std::string, std::string> wrong[] = {
        {"--from " + Quote(from) + " " + Quote(PathOf(0).string()) + " x.mp4", "give both"},
        {"--from " + Quote(to) + " --to " + Quote(from) + " " + Quote(PathOf(0).string()) +
             " x.mp4",
         "is before --from"},
        {"--from 2024-05-02 --to " + Quote(to) + " " + Quote(PathOf(0).string()) + " x.mp4",
         "\"YYYY-MM-DD HH:MM:SS\""},
        {"--from " + Quote("2024-02-30 00:00:00") + " --to " + Quote(to) + " " +
             Quote(PathOf(0).string()) + " x.mp4",
         "\"YYYY-MM-DD HH:MM:SS\""},
        {"--from " + Quote(from) + " --to " + Quote(to) + " x.mp4", "give FILE... DST"},
        {"--from " + Quote(Later(Entry(3).start, 60)) + " --to " +
             Quote(Later(Entry(3).start, 70)) + " " + Quote(PathOf(0).string()) + " " +
             Quote((work_.path() / "x.mp4").string()),
         "holds no part of the recordings"},
    };
    for (const auto& [arguments, message] : wrong) {
        SCOPED_TRACE(arguments);
        const ToolRun refused = RunTool("cut " + arguments);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
    }
    // The refused cuts left nothing behind, not even x.mp4 in the work folder.
    EXPECT_EQ(FileNames(work_.path()), std::set<std::string>{"range.mp4"});
}

// GeoJSON: a LineString per recording, or per trip, whose positions are [longitude, latitude];
// the times and speeds in its properties; a Point for each event recording. gpsbabel reads the
// lines back as routes and the points as waypoints.
TEST_F(TripCommands, GeoJsonHoldsTheFixesAsLinesAndTheEventsAsPoints) {
    // Features follow the order of the files given: the event's line, then recording 0's line,
    // then the event's Point.
    const std::size_t event = 4;
    const fs::path output = work_.path() / "tracks.geojson";
    const ToolRun run =
        RunTool("gpx --format GeoJSON --utc-offset +09:00 --output " + Quote(output.string()) +
                " " + Quote(PathOf(event).string()) + " " + Quote(PathOf(0).string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(ReadFile(output));
    EXPECT_EQ(document["type"], "FeatureCollection");
    const Json& features = document["features"];
    ASSERT_EQ(features.size(), 3u);
    std::vector<GpsSample> fixes;
    for (const std::size_t entry : {event, std::size_t{0}}) {
        const CRecordingInfo recording = Read(PathOf(entry));
        const Json& feature = features[entry == event ? 0 : 1];
        EXPECT_EQ(feature["type"], "Feature");
        EXPECT_EQ(feature["geometry"]["type"], "LineString");
        EXPECT_EQ(feature["properties"]["name"], Name(entry));
        EXPECT_EQ(feature["properties"]["kind"], Entry(entry).kind);
        const Json& coordinates = feature["geometry"]["coordinates"];
        ASSERT_EQ(coordinates.size(), recording.gpsSamples.size());
        for (std::size_t k = 0; k < coordinates.size(); ++k) {
            EXPECT_EQ(coordinates[k][0], recording.gpsSamples[k].longitude) << k;
            EXPECT_EQ(coordinates[k][1], recording.gpsSamples[k].latitude) << k;
            EXPECT_EQ(feature["properties"]["speedsKmh"][k], recording.gpsSamples[k].speedKmh);
        }
        // The second fix's time is the recorded clock time one second in, labelled +09:00 but not
        // shifted by it.
        EXPECT_EQ(feature["properties"]["times"][1], Entry(entry).start.substr(0, 10) + "T" +
                                                         Later(Entry(entry).start, 1).substr(11) +
                                                         "+09:00");
        fixes.insert(fixes.end(), recording.gpsSamples.begin(), recording.gpsSamples.end());
    }
    const Json& point = features[2];
    EXPECT_EQ(point["geometry"]["type"], "Point");
    EXPECT_EQ(point["properties"]["name"], Name(event));
    EXPECT_EQ(point["properties"]["kind"], "Event");
    const CRecordingInfo eventRecording = Read(PathOf(event));
    // The event's Point is at its middle fix: with 4 fixes that is index 2.
    const std::size_t middle = eventRecording.gpsSamples.size() / 2;
    EXPECT_EQ(point["geometry"]["coordinates"][0], eventRecording.gpsSamples[middle].longitude);
    EXPECT_EQ(point["geometry"]["coordinates"][1], eventRecording.gpsSamples[middle].latitude);

    // An independent reader: the routes' points are the fixes, latitude first in its output.
    std::istringstream routes(
        Output("gpsbabel -r -i geojson -f " + Quote(output.string()) + " -o unicsv -F -"));
    std::string line;
    std::getline(routes, line);
    std::size_t count = 0;
    while (std::getline(routes, line)) {
        double latitude = 0, longitude = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%*d,%lf,%lf", &latitude, &longitude), 2) << line;
        ASSERT_LT(count, fixes.size());
        EXPECT_NEAR(latitude, fixes[count].latitude, 1e-6) << count;
        EXPECT_NEAR(longitude, fixes[count].longitude, 1e-6) << count;
        ++count;
    }
    // Every fix appears as a route point, in the event-then-recording-0 order gathered above.
    EXPECT_EQ(count, fixes.size());
    EXPECT_NE(Output("gpsbabel -w -i geojson -f " + Quote(output.string()) + " -o unicsv -F -")
                  .find(Name(event)),
              std::string::npos);

    // With --trips: one line across the trip's continuous recordings and a point per event.
    std::string card;
    // The whole card goes in. The one trip plus two event Points make three features, so the
    // parking recordings add none.
    for (std::size_t i = 0; i < entries_->size(); ++i) {
        card += Quote(PathOf(i).string()) + " ";
    }
    const ToolRun trips = RunTool("gpx --format geojson --trips " + card);
    ASSERT_EQ(trips.status, 0) << trips.err;
    const Json grouped = Json::parse(trips.out);
    ASSERT_EQ(grouped["features"].size(), 3u);
    const Json& trip = grouped["features"][0];
    EXPECT_EQ(trip["properties"]["name"], "Trip " + Entry(0).start);
    EXPECT_EQ(trip["properties"]["kind"], "Trip");
    EXPECT_EQ(trip["properties"]["recordings"], Json({Name(0), Name(1), Name(2), Name(3)}));
    std::size_t tripFixes = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        tripFixes += Read(PathOf(i)).gpsSamples.size();
    }
    EXPECT_EQ(trip["geometry"]["coordinates"].size(), tripFixes);
    for (const std::size_t k : {1, 2}) {
        EXPECT_EQ(grouped["features"][k]["geometry"]["type"], "Point");
        // Each event Point names the trip it belongs to.
        EXPECT_EQ(grouped["features"][k]["properties"]["tracks"], Json({"Trip " + Entry(0).start}));
    }
    const ToolRun gpx = RunTool("gpx --trips " + card);
    ASSERT_EQ(gpx.status, 0) << gpx.err;
    EXPECT_EQ(std::count(gpx.out.begin(), gpx.out.end(), '\n') > 0, true);
    // find and rfind agree only when "<trk>" occurs at most once.
    EXPECT_EQ(gpx.out.find("<trk>"), gpx.out.rfind("<trk>"));  // one track
    // --gap without --trips is a usage error.
    const ToolRun gapAlone = RunTool("gpx --gap 3 " + card);
    EXPECT_EQ(gapAlone.status, 2);
    EXPECT_NE(gapAlone.err.find("--gap groups trips"), std::string::npos) << gapAlone.err;
}

}  // namespace

namespace {

// The commands are listed, and each one's usage says what it does.
TEST(TripCommandsHelp, TheNewCommandsAreListedAndExplained) {
    const ToolRun help = RunTool("--help");
    ASSERT_EQ(help.status, 0) << help.err;
    for (const char* command : {"trips", "join", "cut", "gpx"}) {
        // Each command appears in the list indented by two spaces and followed by a space.
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
    // Usage texts are matched in full for trips and join and by a fragment for cut and gpx.
    const std::pair<const char*, const char*> usages[] = {
        {"trips", "Usage: korvane-tool trips [--gap SECONDS] PATH..."},
        {"join", "Usage: korvane-tool join FILE... -o OUT"},
        {"cut", "korvane-tool cut --from TIME --to TIME FILE... DST"},
        {"gpx", "[--format gpx|kml|csv|geojson] [--trips [--gap SECONDS]]"},
    };
    for (const auto& [command, usage] : usages) {
        const ToolRun run = RunTool(std::string(command) + " --help");
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find(usage), std::string::npos) << run.out;
    }
}

}  // namespace
