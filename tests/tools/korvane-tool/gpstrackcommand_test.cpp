// `korvane-tool gpx` in each of its formats, read back by readers that share no code with ours
// (gpsbabel for all three, gpxpy for GPX), against the fixes of a generated card.

#include "core/library/mp4fileloader.h"
#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CardEntry;
using testsupport::ReadFile;
using tooltest::Quote;
using tooltest::RunTool;
using tooltest::ToolRun;

// A point as the readers give it back: its UTC time "YYYY/MM/DD HH:MM:SS" and its position.
struct Point {
    std::string time;
    double latitude = 0.0;
    double longitude = 0.0;
};

// "2024-05-02 08:10:00" local time at +09:00, `seconds` later, in UTC.
std::string UtcTime(const std::string& start, int seconds) {
    // Parses the local start, takes 9 hours off for the +09:00 zone and adds `seconds`. For
    // example, "2024-05-02 08:10:00" plus 5 seconds gives "2024/05/01 23:10:05", across midnight.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(start.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    using namespace std::chrono;
    const auto time = sys_days{std::chrono::year{year} / month / day} + hours(hour - 9) +
                      minutes(minute) + std::chrono::seconds(second + seconds);
    // Splitting at the day boundary gives the calendar date and the time of day formatted below.
    const auto midnight = floor<days>(time);
    const year_month_day date{midnight};
    const hh_mm_ss clock{time - midnight};
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u %02d:%02d:%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()));
    return text;
}

// The points of a "No,Latitude,Longitude,...,Date,Time" table that gpsbabel's unicsv writes
// (its lines end in CR LF).
std::vector<Point> ReadUnicsv(std::string table) {
    // Removing the carriage returns keeps them out of the last field of each line.
    std::erase(table, '\r');
    std::istringstream lines(table);
    std::string line;
    // The first line is the header. Columns are found by name, so their order in gpsbabel's output
    // does not matter.
    std::getline(lines, line);
    std::vector<std::string> header;
    std::istringstream names(line);
    for (std::string name; std::getline(names, name, ',');) {
        header.push_back(name);
    }
    std::vector<Point> points;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Point point;
        std::string date;
        // Fields are read in header order. Date comes before Time, so `date` is already set when
        // the Time column builds `point.time`.
        for (std::size_t column = 0; column < header.size(); ++column) {
            std::string field;
            std::getline(fields, field, ',');
            if (header[column] == "Latitude") {
                point.latitude = std::stod(field);
            } else if (header[column] == "Longitude") {
                point.longitude = std::stod(field);
            } else if (header[column] == "Date") {
                date = field;
            } else if (header[column] == "Time") {
                point.time = date + " " + field;
            }
        }
        // A column the header lacks leaves its field at 0 or empty, which then fails the
        // comparison.
        points.push_back(point);
    }
    return points;
}

// The same from "time latitude longitude" lines.
std::vector<Point> ReadLines(const std::string& text) {
    std::istringstream lines(text);
    std::vector<Point> points;
    // Each point is four whitespace-separated tokens: date, time, latitude, longitude, as the
    // gpxpy script prints them. Reading stops at the first line that lacks them.
    for (std::string date, time; lines >> date >> time;) {
        Point point{date + " " + time};
        lines >> point.latitude >> point.longitude;
        points.push_back(point);
    }
    return points;
}

// Runs a shell command with stdout in a temporary file, expects exit 0 and returns the captured
// text; the directory goes away on return.
std::string Capture(const std::string& command) {
    const TempDir work;
    const fs::path out = work.path() / "out";
    EXPECT_EQ(std::system((command + " >" + Quote(out.string())).c_str()), 0) << command;
    return ReadFile(out);
}

// A Python script that prints every track point in UTC in the same form UtcTime produces, so times
// compare as plain strings.
constexpr const char* kGpxpy =
    "import gpxpy, sys, datetime\n"
    "for track in gpxpy.parse(open(sys.argv[1])).tracks:\n"
    "    for segment in track.segments:\n"
    "        for p in segment.points:\n"
    "            t = p.time.astimezone(datetime.timezone.utc)\n"
    "            print(t.strftime('%Y/%m/%d %H:%M:%S'), p.latitude, p.longitude)\n";

// A card of two recordings, one in each metadata layout.
class GpsTrackCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        // One card with two short recordings. The ASSERT_NE below checks that the generator gave
        // them different metadata layouts.
        ASSERT_TRUE(testsupport::MakeSampleCard(
            folder_->path() / "card", "--count 2 --duration 3 --resolution 64x48 --no-extras",
            folder_->path() / "manifest.tsv"));
        entries_ =
            new std::vector<CardEntry>(testsupport::ReadManifest(folder_->path() / "manifest.tsv"));
        ASSERT_EQ(entries_->size(), 2u);
        ASSERT_NE(entries_->front().layout, entries_->back().layout);
    }
    static void TearDownTestSuite() {
        delete entries_;
        delete folder_;
    }

    static std::string PathOf(const CardEntry& entry) {
        return (folder_->path() / "card" / entry.path).string();
    }

    // The points every reader must give back for the card's recordings, last one first (the
    // order they are passed in), with the card's zone.
    static std::vector<Point> Expected() {
        std::vector<Point> points;
        // Reverse order, because the test passes `back()` before `front()` to the tool and expects
        // points in argument order.
        for (auto entry = entries_->rbegin(); entry != entries_->rend(); ++entry) {
            const std::string path = PathOf(*entry);
            CRecordingInfo recording({}, RecordingType::Unknown, path, fs::path(path).filename());
            MP4FileLoader loader;
            EXPECT_TRUE(loader.GetMetadataFromMP4File(recording)) << path;
            // One fix per second, so the count equals the duration and fix k lies k seconds after
            // the start.
            EXPECT_EQ(recording.gpsSamples.size(), static_cast<std::size_t>(entry->seconds));
            for (std::size_t k = 0; k < recording.gpsSamples.size(); ++k) {
                points.push_back({UtcTime(entry->start, static_cast<int>(k)),
                                  recording.gpsSamples[k].latitude,
                                  recording.gpsSamples[k].longitude});
            }
        }
        return points;
    }

    static TempDir* folder_;
    static std::vector<CardEntry>* entries_;
    TempDir work_;
};

TempDir* GpsTrackCommand::folder_ = nullptr;
std::vector<CardEntry>* GpsTrackCommand::entries_ = nullptr;

TEST_F(GpsTrackCommand, EveryFormatReadsBackAsTheRecordingsFixes) {
    const struct {
        const char* format;
        const char* gpsbabelFormat;
        bool xml;
    } cases[] = {{"gpx", "gpx", true}, {"kml", "kml", true}, {"csv", "unicsv", false}};
    const std::vector<Point> expected = Expected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const fs::path output = work_.path() / (std::string("track.") + c.format);
        // The `--utc-offset +09:00` matches the 9 hours UtcTime takes off.
        const ToolRun run =
            RunTool(std::string("gpx --format ") + c.format + " --utc-offset +09:00 --output " +
                    Quote(output.string()) + " " + Quote(PathOf(entries_->back())) + " " +
                    Quote(PathOf(entries_->front())));
        ASSERT_EQ(run.status, 0) << run.err;
        // gpsbabel reads the tracks (`-t`) in the matching input format and writes unicsv in UTC
        // to stdout. A second, independent reader is added for GPX only.
        std::vector<std::vector<Point>> readBack = {
            ReadUnicsv(Capture("gpsbabel -t -i " + std::string(c.gpsbabelFormat) + " -f " +
                               Quote(output.string()) + " -o unicsv,utc=0 -F -"))};
        if (std::string(c.format) == "gpx") {
            readBack.push_back(ReadLines(
                Capture("/usr/bin/python3 -c " + Quote(kGpxpy) + " " + Quote(output.string()))));
        }
        for (const std::vector<Point>& points : readBack) {
            // Every reader must give back exactly as many points, in order, each time equal and
            // each position within 1e-6 degrees.
            ASSERT_EQ(points.size(), expected.size()) << ReadFile(output);
            for (std::size_t i = 0; i < points.size(); ++i) {
                EXPECT_EQ(points[i].time, expected[i].time) << i;
                EXPECT_NEAR(points[i].latitude, expected[i].latitude, 1e-6) << i;
                EXPECT_NEAR(points[i].longitude, expected[i].longitude, 1e-6) << i;
            }
        }
        // XML outputs must also be well-formed by xmllint; the CSV must begin with the tool's own
        // header, ending in CR LF.
        if (c.xml) {
            EXPECT_EQ(std::system(("xmllint --noout " + Quote(output.string())).c_str()), 0);
        } else {
            EXPECT_TRUE(ReadFile(output).starts_with("name,time,latitude,longitude,speed_kmh\r\n"));
        }
    }
}

TEST_F(GpsTrackCommand, WrongUseIsRefused) {
    const std::string recording = Quote(PathOf(entries_->front()));
    // Cases: an unknown format, an out-of-range offset, an option without its value, an unknown
    // option, and no FILE. Each gives its own message.
    const std::pair<std::string, const char*> cases[] = {
        {"--format shp " + recording, "bad --format shp"},
        {"--utc-offset +15:00 " + recording, "bad --utc-offset +15:00"},
        {"--format", "gpx: --format"},
        {"--bogus " + recording, "gpx: The following argument was not expected: --bogus"},
        {"--format kml", "give at least one FILE"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool("gpx " + arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
        // Refused use writes nothing to stdout, so a script reading it gets no partial output.
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
