// `korvane-tool index`, `query` and `export` on two generated cards, run as a script would: the
// answers against the rules (the trips command, the G-sensor rule computed here, a brute-force
// distance), re-indexing, a SIGKILL in the middle of a run, bad catalogue files and odd names.

#include "core/library/mp4fileloader.h"
#include "core/trips/tripmeasures.h"
#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"
#include "toolrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::CardEntry;
using testsupport::ReadFile;
using tooltest::Quote;
using tooltest::RunTool;
using tooltest::ToolRun;
using Json = nlohmann::json;

// Runs `query` with `--json` on the given catalogue. If the exit status is not 0, the failure is
// recorded and an empty array is returned instead of parsing the empty output, so the caller's
// comparison fails rather than throwing.
Json Query(const fs::path& db, const std::string& what) {
    const ToolRun run = RunTool("query --db " + Quote(db.string()) + " " + what + " --json");
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    return run.status == 0 ? Json::parse(run.out) : Json::array();
}

// Collecting into a set drops order and duplicates. A recording that several fixes or events point
// at counts once, and comparisons don't depend on the order the tool prints in.
std::set<std::string> Paths(const Json& answers, const char* key = "path") {
    std::set<std::string> paths;
    for (const Json& answer : answers) {
        paths.insert(answer[key].get<std::string>());
    }
    return paths;
}

// The G-sensor events of a recording by the rule, computed plainly: runs of samples whose
// magnitude is above the median plus 0.4 g.
std::size_t JoltsOf(const fs::path& path) {
    // The recording's metadata is read straight through the library loader, not through the tool,
    // so the expected jolt count does not come from the code under test.
    CRecordingInfo recording({}, RecordingType::Unknown, path.string(), path.filename().string());
    EXPECT_TRUE(MP4FileLoader().GetMetadataFromMP4File(recording));
    std::vector<double> magnitudes;
    for (const GSensorSample& s : recording.gSensorSamples) {
        magnitudes.push_back(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z));
    }
    // The median needs a sorted copy, while `magnitudes` keeps the time order in which the runs
    // are counted.
    std::vector<double> sorted = magnitudes;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // For example, magnitudes {1.0, 1.2, 0.9, 1.1} sort to {0.9, 1.0, 1.1, 1.2}; n is even, so the
    // median is (1.0 + 1.1) / 2 = 1.05. No samples gives median 0 and no runs.
    const double median = n == 0  ? 0
                          : n % 2 ? sorted[n / 2]
                                  : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A run is counted at each sample above the threshold whose predecessor is not above it.
        // With threshold 1.45, the magnitudes 1.0, 1.6, 1.7, 1.0, 1.5 give two runs: one starting
        // at 1.6 and one at 1.5.
        if (magnitudes[i] > median + 0.4 && (i == 0 || !(magnitudes[i - 1] > median + 0.4))) {
            ++runs;
        }
    }
    return runs;
}

class Catalogue : public ::testing::Test {
protected:
    // The two cards are generated once for the whole suite and kept in heap-allocated statics
    // until TearDownTestSuite. If an ASSERT fails, the function returns early and `cards_` holds
    // only the cards made so far.
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        cards_ = new std::map<std::string, std::vector<CardEntry>>;
        for (const auto& [name, options] :
             {std::pair<std::string, std::string>{"alpha", "--count 8 --seed 3"},
              {"bravo", "--count 6 --seed 9"}}) {
            // The manifest that MakeSampleCard writes is read back as the list of CardEntry. It is
            // the reference every expected answer below is built from.
            const fs::path manifest = folder_->path() / (name + ".tsv");
            ASSERT_TRUE(testsupport::MakeSampleCard(
                folder_->path() / name, options + " --duration 4 --resolution 64x48 --no-extras",
                manifest));
            (*cards_)[name] = testsupport::ReadManifest(manifest);
        }
    }
    static void TearDownTestSuite() {
        delete cards_;
        delete folder_;
    }

    // The shared card directories are read by every test. Tests that change files (mtime, removal,
    // truncation) first copy them into their own `work_` directory.
    static fs::path Card(const std::string& name) { return folder_->path() / name; }

    // A catalogue of both cards, each under its own camera.
    fs::path IndexBoth() {
        // The catalogue lives in `work_`, a directory of each test's own, so every test starts
        // from a fresh catalogue.
        const fs::path db = work_.path() / "cards.db";
        // Both cards go into the same catalogue, each tagged with its own name as `--camera`. The
        // `--camera bravo` filter below relies on this.
        for (const char* card : {"alpha", "bravo"}) {
            const ToolRun run = RunTool("index " + Quote(Card(card).string()) + " --db " +
                                        Quote(db.string()) + " --camera " + card);
            EXPECT_EQ(run.status, 0) << run.err;
        }
        return db;
    }

    // Holds both generated card directories and their manifests for the whole suite.
    static TempDir* folder_;
    // Card name to its manifest entries, filled by SetUpTestSuite.
    static std::map<std::string, std::vector<CardEntry>>* cards_;
    // Directory of each test's own, for catalogues, copies and exports.
    TempDir work_;
};

TempDir* Catalogue::folder_ = nullptr;
std::map<std::string, std::vector<CardEntry>>* Catalogue::cards_ = nullptr;

TEST_F(Catalogue, QueriesGiveTheRecordingsTripsAndEventsOfTheRules) {
    const fs::path db = IndexBoth();
    const Json recordings = Query(db, "recordings");
    // The expected paths are the card directory joined with the manifest's relative path,
    // lexically normalised to the form the tool prints. Only entries that are recordings count.
    std::set<std::string> expected;
    std::map<std::string, const CardEntry*> entries;
    for (const auto& [card, manifest] : *cards_) {
        for (const CardEntry& entry : manifest) {
            if (entry.IsRecording()) {
                const std::string path = (Card(card) / entry.path).lexically_normal().string();
                expected.insert(path);
                entries[path] = &entry;
            }
        }
    }
    // ASSERT, so that `entries[...]` below only sees known paths; an unknown key would insert a
    // null pointer that is then dereferenced.
    ASSERT_EQ(Paths(recordings), expected);
    for (const Json& recording : recordings) {
        const CardEntry& entry = *entries[recording["path"]];
        SCOPED_TRACE(entry.path);
        EXPECT_EQ(recording["name"], fs::path(entry.path).filename().string());
        EXPECT_EQ(recording["type"], entry.kind);
        EXPECT_EQ(recording["start"], entry.start);
        EXPECT_EQ(recording["durationSeconds"], entry.seconds);
        EXPECT_EQ(recording["channels"], entry.channels);
        EXPECT_EQ(recording["damaged"], false);
        EXPECT_EQ(recording["missing"], false);
    }

    // A trip is what the trips command prints for that card.
    for (const char* card : {"alpha", "bravo"}) {
        // The catalogue's trips for a camera must equal, JSON value for JSON value, what the
        // `trips` command prints when run on that card directly.
        const ToolRun trips = RunTool("trips " + Quote(Card(card).string()));
        ASSERT_EQ(trips.status, 0) << trips.err;
        EXPECT_EQ(Query(db, std::string("trips --camera ") + card), Json::parse(trips.out));
    }

    // One event for each Event recording, and the G-sensor's by the rule.
    const Json events = Query(db, "events");
    // Per-path counters: events of kind "recording" in one map, every other kind counted as a
    // G-sensor jolt.
    std::map<std::string, std::size_t> recordingEvents, jolts;
    for (const Json& event : events) {
        ++(event["kind"] == "recording" ? recordingEvents : jolts)[event["path"]];
        EXPECT_EQ(event["recording"],
                  fs::path(event["path"].get<std::string>()).filename().string());
    }
    std::size_t joltCount = 0;
    for (const auto& [path, entry] : entries) {
        SCOPED_TRACE(path);
        // The loop runs over every recording, not over the events, so a recording with no event is
        // checked too (the map default of 0). Only Event recordings carry exactly one recording
        // event.
        EXPECT_EQ(recordingEvents[path], entry->kind == "Event" ? 1u : 0u);
        EXPECT_EQ(jolts[path], JoltsOf(path));
        joltCount += jolts[path];
    }
    // Guards against a vacuous pass: if the generated cards held no jolts, every 0 == 0 above
    // would succeed.
    EXPECT_GT(joltCount, 0u) << "the cards should hold some jolts";

    // Filters, each against the answers filtered here.
    struct FilterCase {
        std::string what, filter;
        std::function<bool(const Json&)> keeps;
    };
    // The recording in the middle of the list gives a start time that `--to` cuts inside the data,
    // so the filter both keeps and drops rows.
    const Json& some = recordings[recordings.size() / 2];
    // The first ten characters of that start, used as a day bound for the events filter.
    const std::string day = some["start"].get<std::string>().substr(0, 10);
    const FilterCase filters[] = {
        {"recordings", "--type event", [](const Json& r) { return r["type"] == "Event"; }},
        {"recordings", "--camera bravo",
         [](const Json& r) {
             // The camera filter is checked by path, because each card's directory is named after
             // the camera it was indexed under.
             return r["path"].get<std::string>().find("/bravo/") != std::string::npos;
         }},
        {"recordings", "--to '" + some["start"].get<std::string>() + "'",
         [&](const Json& r) { return r["start"] <= some["start"]; }},
        {"recordings", "--min-speed 30", [](const Json& r) { return r["maxSpeedKmh"] >= 30.0; }},
        {"events", "--type gsensor --min-g 0.5",
         [](const Json& e) { return e["kind"] == "gsensor" && e["aboveMedianG"] >= 0.5; }},
        {"events", "--to " + day + " --min-speed 20",
         [](const Json& e) { return !e["speedKmh"].is_null() && e["speedKmh"] >= 20.0; }},
    };
    for (const FilterCase& c : filters) {
        SCOPED_TRACE(c.what + " " + c.filter);
        // The unfiltered answer is filtered here with `copy_if`, which keeps the order. So the
        // tool's filtered answer must keep the unfiltered order as well as the same rows.
        const Json all = c.what == "recordings" ? recordings : events;
        std::vector<Json> kept;
        std::copy_if(all.begin(), all.end(), std::back_inserter(kept), c.keeps);
        const Json found = Query(db, c.what + " " + c.filter);
        EXPECT_EQ(found, Json(kept));
    }
}

// The other forms say the same as --json: one object a line, and GeoJSON features whose
// properties are those objects, at their fixes (longitude first).
TEST_F(Catalogue, JsonLinesAndGeoJsonCarryTheSameAnswers) {
    const fs::path db = IndexBoth();
    for (const char* what : {"recordings", "trips", "events"}) {
        SCOPED_TRACE(what);
        const Json answers = Query(db, what);
        // An empty answer would make every later check pass trivially.
        ASSERT_FALSE(answers.empty());
        const std::string base = "query --db " + Quote(db.string()) + " " + what;
        const ToolRun lines = RunTool(base + " --jsonl");
        ASSERT_EQ(lines.status, 0) << lines.err;
        Json fromLines = Json::array();
        std::istringstream in(lines.out);
        // JSON Lines output: one object per line, read back into an array that must equal the
        // `--json` array element by element.
        for (std::string line; std::getline(in, line);) {
            fromLines.push_back(Json::parse(line));
        }
        EXPECT_EQ(fromLines, answers);

        const ToolRun geo = RunTool(base + " --geojson");
        ASSERT_EQ(geo.status, 0) << geo.err;
        const Json collection = Json::parse(geo.out);
        EXPECT_EQ(collection["type"], "FeatureCollection");
        // Features are matched to answers by index, so GeoJSON must keep the same order and count.
        ASSERT_EQ(collection["features"].size(), answers.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const Json& feature = collection["features"][i];
            EXPECT_EQ(feature["properties"], answers[i]);
            const Json& geometry = feature["geometry"];
            // An event's geometry is null exactly when it has no fix (null latitude). Otherwise it
            // is a point with longitude first, as GeoJSON requires.
            if (std::string(what) == "events") {
                ASSERT_EQ(geometry.is_null(), answers[i]["latitude"].is_null());
                if (!geometry.is_null()) {
                    EXPECT_EQ(geometry["coordinates"],
                              Json({answers[i]["longitude"], answers[i]["latitude"]}));
                }
            } else if (!geometry.is_null()) {
                // For recordings and trips, only the rough position of the first coordinate is
                // checked, within 0.1 degrees. That coordinate is either a Point's own or the
                // first of a line's list.
                const Json& first = geometry["type"] == "Point" ? geometry["coordinates"]
                                                                : geometry["coordinates"][0];
                EXPECT_NEAR(first[0].get<double>(), 126.97, 0.1);  // the drive is in Seoul
                EXPECT_NEAR(first[1].get<double>(), 37.57, 0.1);
            }
        }
    }
}

// Wrong use of index and query: the usage, exit status 2, and the catalogue untouched.
TEST_F(Catalogue, WrongUseIsToldWithTheUsage) {
    const fs::path db = IndexBoth();
    // Bytes snapshot taken before any wrong command runs; the final comparison shows none of them
    // wrote to the catalogue.
    const std::string bytes = ReadFile(db);
    const std::string card = Quote(Card("alpha").string());
    const std::string in = " --db " + Quote(db.string());
    // Cases include a missing card or `--db`, out-of-range numbers, unknown subjects and types,
    // `--near` without `--radius`, invalid dates and times, two output forms at once, and `export`
    // without an output directory. Each must exit with status 2 and print the usage.
    for (const std::string& arguments : std::vector<std::string>{
             "index" + in, "index " + card, "index " + card + in + " --event-g -1",
             "index " + card + in + " --gap 1.5", std::string("query recordings"),
             "query" + in + " cars", "query" + in + " trips --type Event",
             "query" + in + " recordings --type Car", "query" + in + " events --type brake",
             "query" + in + " events --near 37.5,127",
             "query" + in + " events --near 91,127 --radius 5",
             "query" + in + " events --near 37.5,127 --radius -1",
             "query" + in + " events --from 2024-02-30",
             "query" + in + " events --to 2024-05-02T25", "query" + in + " events --json --jsonl",
             "export --db " + Quote(db.string())}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadFile(db), bytes);
}

// Recordings near a place: the R*Tree's answer is the brute-force answer over every fix.
TEST_F(Catalogue, NearAgreesWithTheDistanceToEveryFix) {
    const fs::path db = IndexBoth();
    // The export writes the catalogue's recordings and fixes as JSON Lines; these are the raw data
    // for the brute-force reference.
    const fs::path out = work_.path() / "export";
    const ToolRun exported =
        RunTool("export --db " + Quote(db.string()) + " --jsonl " + Quote(out.string()));
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::map<std::int64_t, std::string> pathOf;
    std::istringstream recordingLines(ReadFile(out / "recordings.jsonl"));
    for (std::string line; std::getline(recordingLines, line);) {
        const Json r = Json::parse(line);
        // Fixes carry only a `recordingId`, so this id-to-path map turns the brute-force hits into
        // paths comparable with the query's answer.
        pathOf[r["id"]] = r["path"];
    }
    std::vector<Json> fixes;
    std::istringstream fixLines(ReadFile(out / "fixes.jsonl"));
    for (std::string line; std::getline(fixLines, line);) {
        fixes.push_back(Json::parse(line));
    }
    ASSERT_GT(fixes.size(), 20u);
    // A fixed seed keeps the picked fixes, and so any failure, reproducible.
    std::mt19937 random(5);
    for (const double radius : {0.0, 15.0, 120.0, 800.0, 20000.0}) {
        const Json& at = fixes[random() % fixes.size()];
        // The query point is moved off the fix (0.0003 degrees of latitude is about 33 m), so
        // small radii may match nothing or only neighbours. The brute force then expects the same.
        const double latitude = at["latitude"].get<double>() + 0.0003;
        const double longitude = at["longitude"].get<double>() - 0.0002;
        std::set<std::string> brute;
        for (const Json& fix : fixes) {
            if (trips::HaversineMeters(latitude, longitude, fix["latitude"], fix["longitude"]) <=
                radius) {
                brute.insert(pathOf[fix["recordingId"]]);
            }
        }
        // Nine decimals give the tool the point the brute force used, up to rounding far below a
        // metre.
        char near[96];
        std::snprintf(near, sizeof near, "--near %.9f,%.9f --radius %.1f", latitude, longitude,
                      radius);
        SCOPED_TRACE(near);
        EXPECT_EQ(Paths(Query(db, std::string("recordings ") + near)), brute);
    }
}

// The per-day case of odd names, a card taken out, and a re-index that skips what did not change.
TEST_F(Catalogue, ReindexSkipsTheUnchangedAndKeepsOddNamesFaithfully) {
    // A directory name with a byte that is not valid UTF-8, an escape sequence, a quote and a
    // newline. It exercises quoting, storage and printing of raw bytes.
    const std::string odd = std::string("car \xff\x1b[31m'\n") + "x";
    const fs::path card = work_.path() / odd;
    fs::create_directory(card);
    const auto& alpha = (*cards_)["alpha"];
    for (std::size_t i = 0; i < 4; ++i) {
        // Copied, not linked, so the mtime change and removal below leave the shared alpha card
        // untouched.
        fs::copy_file(Card("alpha") / alpha[i].path, card / fs::path(alpha[i].path).filename());
    }
    const fs::path db = work_.path() / "odd.db";
    const std::string index = "index " + Quote(card.string()) + " --db " + Quote(db.string());
    // A recording below two of the PATHs is one recording.
    const std::string also = Quote((card / fs::path(alpha[0].path).filename()).string());
    ToolRun run = RunTool(index + " " + also);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "added=4 updated=0 unchanged=0 removed=0 trips=1\n");

    const Json recordings = Query(db, "recordings");
    ASSERT_EQ(recordings.size(), 4u);
    // Decodes a hex string two digits at a time back to raw bytes. The `i + 1 < size` bound drops
    // a trailing odd digit.
    const auto bytes = [](const Json& hex) {
        std::string text;
        for (std::size_t i = 0; i + 1 < hex.get<std::string>().size(); i += 2) {
            text += static_cast<char>(std::stoi(hex.get<std::string>().substr(i, 2), nullptr, 16));
        }
        return text;
    };
    // The hex fields keep the exact bytes. Without `--camera`, the camera is the card directory's
    // name, while the plain `camera` field replaces the invalid byte with U+FFFD.
    EXPECT_EQ(fs::path(bytes(recordings[0]["pathHex"])).parent_path(), card);
    EXPECT_EQ(bytes(recordings[0]["cameraHex"]), odd);
    EXPECT_EQ(recordings[0]["camera"], "car \uFFFD\x1b[31m'\nx");
    const ToolRun table = RunTool("query --db " + Quote(db.string()) + " recordings");
    ASSERT_EQ(table.status, 0);
    // The table form must not pass the raw escape through. It shows such bytes as `\x` escapes,
    // the newline as `\x0a`.
    EXPECT_EQ(table.out.find('\x1b'), std::string::npos);
    EXPECT_NE(table.out.find("car \\xff\\x1b[31m'\\x0ax"), std::string::npos) << table.out;

    // A new mtime on recording 1 and the removal of recording 3 give the expected tally: 1
    // updated, 2 unchanged (0 and 2), 1 removed.
    fs::last_write_time(card / fs::path(alpha[1].path).filename(),
                        fs::file_time_type::clock::now());
    fs::remove(card / fs::path(alpha[3].path).filename());
    run = RunTool(index);
    EXPECT_EQ(run.out, "added=0 updated=1 unchanged=2 removed=1 trips=1\n") << run.err;

    // A card taken out: its rows stay, marked missing.
    fs::rename(card, work_.path() / "elsewhere");
    run = RunTool(index);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("not there"), std::string::npos);
    const Json kept = Query(db, "recordings");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]["missing"], true);
}

// A catalogue of the version before the last: queries ask for an index, which brings it forward
// and keeps its rows.
TEST_F(Catalogue, AnOlderCatalogueIsBroughtForward) {
    const fs::path db = IndexBoth();
    const Json before = Query(db, "events");
    // Through the sqlite3 shell, the `trip_rules` table is dropped and the schema version set
    // back, so the file looks like an older catalogue.
    ASSERT_EQ(std::system(("sqlite3 " + Quote(db.string()) +
                           " 'DROP TABLE trip_rules; PRAGMA user_version = 2'")
                              .c_str()),
              0);
    const ToolRun old = RunTool("query --db " + Quote(db.string()) + " events");
    // A query does not upgrade; it refuses with status 1 and points at the age of the catalogue.
    EXPECT_EQ(old.status, 1);
    EXPECT_NE(old.err.find("older than this program's"), std::string::npos) << old.err;
    // Indexing only alpha brings the whole catalogue forward. Events from both cards must still
    // equal those taken before the downgrade.
    const ToolRun run = RunTool("index " + Quote(Card("alpha").string()) + " --db " +
                                Quote(db.string()) + " --camera alpha --gap 0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Query(db, "events"), before);
    EXPECT_GT(Query(db, "trips").size(), 0u);
}

// A recording cut short is listed as such and takes no part in trips, as in a playlist; a file
// named like a recording that is none is left out with a message.
TEST_F(Catalogue, RecordingsCutShortAreListedAndFilesOfNoRecordingLeftOut) {
    const fs::path card = work_.path() / "card";
    fs::create_directory(card);
    const auto& alpha = (*cards_)["alpha"];
    for (std::size_t i = 0; i < 3; ++i) {
        fs::copy_file(Card("alpha") / alpha[i].path, card / fs::path(alpha[i].path).filename());
    }
    const fs::path cut = card / fs::path(alpha[1].path).filename();
    // Halving the file's size cuts the recording short in its middle.
    fs::resize_file(cut, fs::file_size(cut) / 2);
    // A file named like a recording but holding no MP4. It must be left out with a message, which
    // is why only 3 recordings are expected.
    testsupport::WriteFile(card / "REC_20240502_090000_FR.mp4", "no recording at all");
    const fs::path db = work_.path() / "cut.db";
    const ToolRun run = RunTool("index " + Quote(card.string()) + " --db " + Quote(db.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("REC_20240502_090000_FR.mp4: left out"), std::string::npos) << run.err;
    const Json recordings = Query(db, "recordings");
    ASSERT_EQ(recordings.size(), 3u);
    for (const Json& recording : recordings) {
        // Only the cut file has `cutShort`, `damaged` and a `problem` string; the two whole copies
        // have none of them.
        const bool isCut = recording["path"] == cut.string();
        EXPECT_EQ(recording["cutShort"], isCut) << recording.dump();
        EXPECT_EQ(recording["damaged"], isCut) << recording.dump();
        EXPECT_EQ(recording["problem"].is_string(), isCut) << recording.dump();
    }
    // The `trips` command on the same card is the reference, so the cut recording must be left out
    // of trips in both.
    const ToolRun trips = RunTool("trips " + Quote(card.string()));
    ASSERT_EQ(trips.status, 0) << trips.err;
    EXPECT_EQ(Query(db, "trips"), Json::parse(trips.out));
}

// Opened read-only so counting never writes. Returns -1 if opening, preparing or stepping fails,
// for example when the table does not exist.
std::int64_t Count(const fs::path& db, const std::string& table) {
    sqlite3* connection = nullptr;
    std::int64_t count = -1;
    if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, ("SELECT count(*) FROM " + table).c_str(), -1,
                               &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    // Runs even after a failed open, since SQLite may allocate a handle anyway; closing a null
    // handle does nothing.
    sqlite3_close(connection);
    return count;
}

// Runs the sqlite3 shell's integrity check with stdout and stderr in a temporary file. A sound
// database gives exactly "ok\n"; any error text makes the comparison fail.
std::string IntegrityCheck(const fs::path& db) {
    TempDir work;
    std::system(("sqlite3 " + Quote(db.string()) + " 'PRAGMA integrity_check' >" +
                 Quote((work.path() / "out").string()) + " 2>&1")
                    .c_str());
    return ReadFile(work.path() / "out");
}

// SIGKILL at random moments of a run over many recordings: every time the catalogue opens,
// passes the integrity check and answers as before the run or as after it, never between.
TEST_F(Catalogue, AKilledIndexLeavesTheCatalogueBeforeOrAfter) {
    // 60 copies of both cards, named like alpha0 and bravo59, hard-linked so that no bytes are
    // copied while the run still sees 840 new recordings.
    constexpr int kCopies = 60;
    const fs::path many = work_.path() / "many";
    for (int copy = 0; copy < kCopies; ++copy) {
        for (const char* card : {"alpha", "bravo"}) {
            for (const CardEntry& entry : (*cards_)[card]) {
                const fs::path to = many / (card + std::to_string(copy)) / entry.path;
                fs::create_directories(to.parent_path());
                fs::create_hard_link(Card(card) / entry.path, to);
            }
        }
    }
    // How long a whole run takes here, on a catalogue of its own.
    const auto started = std::chrono::steady_clock::now();
    // The timed run uses a catalogue of its own, so the catalogue under test starts from the two
    // original cards only.
    const ToolRun timed = RunTool("index " + Quote(many.string()) + " --db " +
                                  Quote((work_.path() / "timed.db").string()));
    ASSERT_EQ(timed.status, 0) << timed.err;
    const auto runTime = std::chrono::steady_clock::now() - started;

    const fs::path db = IndexBoth();
    const std::int64_t before = Count(db, "recordings");
    // Each copy adds 14 recordings, the 8 and 6 of the two cards' `--count`. A completed run must
    // reach exactly this count.
    const std::int64_t after = before + kCopies * 14;
    std::mt19937 random(17);
    // Kills land between 5% and 90% of the measured run time.
    std::uniform_real_distribution<double> moment(0.05, 0.9);
    int killedMidway = 0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child sends its output to /dev/null and execs the tool directly, so the SIGKILL hits
        // the tool itself, not a shell. `_exit` skips the parent's exit handlers if exec fails.
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(KORVANE_TOOL_PATH, KORVANE_TOOL_PATH, "index", many.c_str(), "--db", db.c_str(),
                  nullptr);
            _exit(127);
        }
        std::this_thread::sleep_for(
            std::chrono::duration_cast<std::chrono::microseconds>(runTime * moment(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Counts only runs actually ended by the signal, not those that finished before it.
        killedMidway += WIFSIGNALED(status);
        EXPECT_EQ(IntegrityCheck(db), "ok\n");
        const std::int64_t now = Count(db, "recordings");
        // All or nothing: the number of rows is that of before the run or after it, never a value
        // between.
        EXPECT_TRUE(now == before || now == after) << now;
        if (now == after) {
            break;  // done before the kill; the later attempts have nothing left to cut
        }
    }
    // At least one kill must have landed mid-run, or the test showed nothing about interruption.
    EXPECT_GT(killedMidway, 0);
    // A final full run from whatever state the kills left must complete and reach the full count.
    const ToolRun finish = RunTool("index " + Quote(many.string()) + " --db " + Quote(db.string()));
    EXPECT_EQ(finish.status, 0) << finish.err;
    EXPECT_EQ(Count(db, "recordings"), after);
    EXPECT_EQ(IntegrityCheck(db), "ok\n");
}

// Files that are no catalogue of this program, or one that another writer holds: a clear
// message, and not a byte changed.
TEST_F(Catalogue, BadCatalogueFilesAreRefusedUnchanged) {
    const fs::path card = Card("alpha");
    struct BadCase {
        const char* what;
        std::string setup;  // sqlite3 statements, or the file's bytes for "text"
        const char* message;
    };
    const BadCase cases[] = {
        {"text", "not a database at all\n", "not an SQLite database"},
        {"newer",
         "PRAGMA application_id = 1263944497; PRAGMA user_version = 99; CREATE TABLE t(x);",
         "newer than this program"},
        {"foreign", "CREATE TABLE accounts(id INTEGER);", "another program"},
        {"locked", "", "locked by another writer"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path db = work_.path() / (std::string(c.what) + ".db");
        sqlite3* holder = nullptr;
        if (std::string(c.what) == "text") {
            testsupport::WriteFile(db, c.setup);
        } else if (std::string(c.what) == "locked") {
            // The locked case uses a real catalogue. A second connection holds a write transaction
            // open (BEGIN IMMEDIATE plus an uncommitted delete), so the tool meets a lock.
            db = IndexBoth();
            ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; DELETE FROM trips", nullptr, nullptr,
                                   nullptr),
                      SQLITE_OK);
        } else {
            // The other cases are built with the sqlite3 shell from the statements in `setup`.
            std::system(("sqlite3 " + Quote(db.string()) + " " + Quote(c.setup)).c_str());
        }
        // Snapshot taken after setup, so only the tool's own writes would change it.
        const std::string bytes = ReadFile(db);
        const ToolRun run =
            RunTool("index " + Quote(card.string()) + " --db " + Quote(db.string()));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing changed"), std::string::npos) << run.err;
        // The holder rolls back. Trips still being present shows the uncommitted delete never took
        // effect.
        if (holder != nullptr) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            EXPECT_GT(Count(db, "trips"), 0);
        }
        EXPECT_EQ(ReadFile(db), bytes);
        // `query` must refuse the three files that are not catalogues with the same message.
        if (std::string(c.what) != "locked") {
            const ToolRun query = RunTool("query --db " + Quote(db.string()) + " recordings");
            EXPECT_EQ(query.status, 1);
            EXPECT_NE(query.err.find(c.message), std::string::npos) << query.err;
        }
    }
}

}  // namespace
