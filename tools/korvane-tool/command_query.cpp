/*
 * Implements the query command. DefineQueryCommand binds the command line to a shared QueryOptions
 * and returns a callback that runs after parsing. The callback first checks --db, WHAT and the
 * output flags. ReadFilter then turns the filter texts into a catalogue::QueryFilter, and RunQuery
 * opens the catalogue with OpenForReading and hands WHAT, the filter and the output form to
 * PrintQuery. Mistakes in use are reported together with kUsage; a failure to open or print is
 * reported without it.
 */
#include "catalogueobjects.h"
#include "commands.h"
#include "core/catalogue/catalogueschema.h"
#include "core/model/localtime.h"
#include "queryoutput.h"
#include "recordingfile.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool query --db FILE WHAT [FILTERS] [--json|--jsonl|--geojson]

Searches the catalogue FILE that "index" fills. WHAT is one of:
  recordings  {name, path, camera, type, start, durationSeconds, channels, damaged, cutShort,
              problem, sizeBytes, modifiedNs, fixes, distanceMeters, maxSpeedKmh, missing}
  trips       the objects "korvane-tool trips" prints
  events      {recording, path, camera, kind ("recording" for an Event recording, "gsensor"
              for a jolt), time, offsetSeconds, latitude, longitude, speedKmh, peakG,
              aboveMedianG, missing}
in time order. "missing" says the file is not there now. Every filter given must hold:
  --from TIME, --to TIME   what ends at or after, starts at or before TIME ("YYYY-MM-DD",
                           "YYYY-MM-DD HH:MM[:SS]"; a date alone --to means its end), local time
  --type NAME              recordings: Always, Event, Parking or ParkingMotion; events: their kind
  --camera NAME            the camera given to "index"
  --near LAT,LON --radius METRES
                           events whose place, recordings and trips any of whose GPS fixes lie
                           within METRES by the great-circle distance
  --min-g G                events standing at least G above their recording's median
                           magnitude; recordings and trips with such an event
  --min-speed KMH          events at that speed or more; recordings and trips whose top speed is
Output: a table (default), --json (an array), --jsonl (one object a line) or --geojson (a
FeatureCollection: recordings and trips as LineStrings of their fixes, events as Points).

Exit status: 0 done (also when nothing matches), 1 failed (no catalogue, not one, newer than
this program), 2 wrong use.
)";

constexpr const char* kCommand = "query";

// Filled by CLI11 while it parses; the callback reads it only after parsing.
struct QueryOptions {
    std::string database;
    std::string what;
    std::string from, to, type, camera, near;
    // -1 is the value when --radius is absent. ReadFilter takes a radius only together with
    // --near, and then requires it to be 0 or more.
    double radius = -1.0;
    double minG = 0.0, minSpeed = 0.0;
    // The option handles let ReadFilter tell an absent filter from one given with its default
    // value: --min-g 0 has a count of 1 and sets filter.minG to 0.
    CLI::Option *fromOption, *toOption, *typeOption, *cameraOption, *nearOption, *radiusOption,
        *minGOption, *minSpeedOption;
    // The callback refuses more than one of these flags.
    bool json = false, jsonl = false, geojson = false;
};

// Local seconds of "YYYY-MM-DD[( |T)HH:MM[:SS]]"; a date alone is its first second, or its last
// with `endOfDay`.
std::optional<std::int64_t> ParseTime(const std::string& text, bool endOfDay) {
    DateTime time;
    // Defaults to ' ' so that a date alone, which never reaches %c, passes the separator check
    // below.
    char separator = ' ';
    // Receives any character after the seconds; reading one makes the count 8, which is refused.
    char rest = 0;
    // The count tells the form: "2024-05-01" gives 3, "2024-05-01 08:30" gives 6 and
    // "2024-05-01T08:30:15" gives 7. A date followed only by a separator gives 4 and is refused.
    const int fields =
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &time.year, &time.month, &time.day,
                    &separator, &time.hour, &time.minute, &time.second, &rest);
    if (fields == 3) {
        time.hour = endOfDay ? 23 : 0;
        time.minute = time.second = endOfDay ? 59 : 0;
    } else if (fields == 6) {
        // With HH:MM alone and endOfDay set, the whole minute is included, so --to "2024-05-01
        // 08:30" runs to 08:30:59.
        time.second = endOfDay ? 59 : 0;
    }
    // The day is only checked against 31 here; the round trip below is the only further check.
    if ((fields != 3 && fields != 6 && fields != 7) || (separator != ' ' && separator != 'T') ||
        time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 ||
        time.minute > 59 || time.second > 59 || time.hour < 0 || time.minute < 0 ||
        time.second < 0) {
        return std::nullopt;
    }
    const std::int64_t seconds = ToLocalSeconds(time);
    // A time whose fields FromLocalSeconds does not give back unchanged is refused.
    return FromLocalSeconds(seconds) == time ? std::optional(seconds) : std::nullopt;
}

std::optional<catalogue::Place> ParsePlace(const std::string& text) {
    catalogue::Place place;
    char rest = 0;
    // Exactly two numbers are required, so "51.5,-0.12x" (3 fields) is refused. The !(…<=…) form
    // also refuses NaN, because every comparison with NaN is false.
    if (std::sscanf(text.c_str(), "%lf,%lf%c", &place.latitude, &place.longitude, &rest) != 2 ||
        !(std::fabs(place.latitude) <= 90.0) || !(std::fabs(place.longitude) <= 180.0)) {
        return std::nullopt;
    }
    return place;
}

// The filters of the command line, or the complaint about the first that is wrong.
std::optional<std::string> ReadFilter(const QueryOptions& o, catalogue::QueryFilter& filter) {
    // The parsed optional is stored in the filter and then tested, so the filter is set only on
    // success.
    if (o.fromOption->count() > 0 && !(filter.from = ParseTime(o.from, false))) {
        return "bad --from " + o.from;
    }
    // endOfDay is set here, so a date alone as --to covers that whole day.
    if (o.toOption->count() > 0 && !(filter.to = ParseTime(o.to, true))) {
        return "bad --to " + o.to;
    }
    if (o.typeOption->count() > 0) {
        if (o.what == "trips") {
            return "--type does not apply to trips";
        }
        // The filter holds the name TypeName gives back for the parsed type, not the text as
        // typed.
        if (o.what == "recordings") {
            const RecordingType type = catalogue::TypeFromName(o.type);
            if (type == RecordingType::Unknown) {
                return "bad --type " + o.type + " (Always, Event, Parking or ParkingMotion)";
            }
            filter.type = catalogue::TypeName(type);
        } else if (o.type != catalogue::kEventRecordingKind &&
                   o.type != catalogue::kGSensorEventKind) {
            return "bad --type " + o.type + " (recording or gsensor)";
        } else {
            filter.type = o.type;
        }
    }
    if (o.cameraOption->count() > 0) {
        filter.camera = o.camera;
    }
    // Refuses exactly one of the pair being given.
    if ((o.nearOption->count() > 0) != (o.radiusOption->count() > 0)) {
        return "--near and --radius go together";
    }
    if (o.nearOption->count() > 0) {
        const std::optional<catalogue::Place> place = ParsePlace(o.near);
        if (!place) {
            return "bad --near " + o.near + " (LAT,LON in degrees)";
        }
        // isfinite refuses inf and NaN, which the negative check alone would let through.
        if (!std::isfinite(o.radius) || o.radius < 0.0) {
            return "bad --radius (metres, 0 or more)";
        }
        filter.near = catalogue::NearQuery{*place, o.radius};
    }
    // Only finiteness is checked, so a negative --min-g or --min-speed is accepted as given.
    if (o.minGOption->count() > 0) {
        if (!std::isfinite(o.minG)) {
            return "bad --min-g";
        }
        filter.minG = o.minG;
    }
    if (o.minSpeedOption->count() > 0) {
        if (!std::isfinite(o.minSpeed)) {
            return "bad --min-speed";
        }
        filter.minSpeedKmh = o.minSpeed;
    }
    return std::nullopt;
}

// Returns 0 on success; otherwise it returns what ReportFailure returns, without the usage text,
// since the command line was already accepted.
int RunQuery(const QueryOptions& options, const catalogue::QueryFilter& filter) {
    const Expected<sqlite::Connection> db = catalogue::OpenForReading(options.database);
    if (!db) {
        return ReportFailure(kCommand, db.error().detail);
    }
    // The callback allows at most one flag, so this chain picks that flag's form or, when none was
    // given, the table.
    const OutputForm form = options.json      ? OutputForm::Json
                            : options.jsonl   ? OutputForm::JsonLines
                            : options.geojson ? OutputForm::GeoJson
                                              : OutputForm::Table;
    if (Expected<void> printed = PrintQuery(*db, options.what, filter, form); !printed) {
        return ReportFailure(kCommand, printed.error().detail);
    }
    return 0;
}

}  // namespace

CommandDefinition DefineQueryCommand(CLI::App& command) {
    // Shared so that the option bindings and the callback both refer to the same object after this
    // function returns.
    auto o = std::make_shared<QueryOptions>();
    command.add_option("--db", o->database);
    command.add_option("WHAT", o->what);
    o->fromOption = command.add_option("--from", o->from);
    o->toOption = command.add_option("--to", o->to);
    o->typeOption = command.add_option("--type", o->type);
    o->cameraOption = command.add_option("--camera", o->camera);
    o->nearOption = command.add_option("--near", o->near);
    o->radiusOption = command.add_option("--radius", o->radius);
    o->minGOption = command.add_option("--min-g", o->minG);
    o->minSpeedOption = command.add_option("--min-speed", o->minSpeed);
    command.add_flag("--json", o->json);
    command.add_flag("--jsonl", o->jsonl);
    command.add_flag("--geojson", o->geojson);
    // Checks that need no parsing run first; ReadFilter returns on the first bad filter, and only
    // then is the catalogue opened.
    return {kUsage, [o] {
                if (o->database.empty()) {
                    return ReportFailure(kCommand, "give the catalogue with --db FILE", kUsage);
                }
                if (o->what != "recordings" && o->what != "trips" && o->what != "events") {
                    return ReportFailure(kCommand, "WHAT is recordings, trips or events", kUsage);
                }
                // Counts the flags given; two or more is a usage error.
                if (int{o->json} + int{o->jsonl} + int{o->geojson} > 1) {
                    return ReportFailure(kCommand, "give one of --json, --jsonl, --geojson",
                                         kUsage);
                }
                catalogue::QueryFilter filter;
                if (const std::optional<std::string> wrong = ReadFilter(*o, filter)) {
                    return ReportFailure(kCommand, *wrong, kUsage);
                }
                return RunQuery(*o, filter);
            }};
}
