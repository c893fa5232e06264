/*
 * Answers a catalogue query in one of four output forms. For recordings, trips or events, a
 * builder runs the catalogue query and makes one Answer per row, holding its JSON object, its
 * fixed-width table line and, for GeoJSON, its geometry. PrintQuery chooses the builder by `what`,
 * then writes either a header with lines, one JSON object per line, a JSON array, or a
 * FeatureCollection of Features. A failing query returns its error before anything is printed.
 */
#include "queryoutput.h"

#include "catalogueobjects.h"
#include "core/model/localtime.h"
#include "recordingfile.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using catalogueobjects::Printable;

// One answer: its JSON object, its line of the table and its place on a map.
struct Answer {
    // Built by catalogueobjects; the same object serves as a Feature's properties in GeoJSON.
    JsonDocument object;
    std::string line;
    JsonDocument geometry;  // null without a place
};

JsonDocument Position(double latitude, double longitude) {
    return JsonDocument::array({longitude, latitude});  // GeoJSON: longitude first
}

// A LineString of the fixes (a Point for one fix); null without any.
Expected<JsonDocument> TrackOf(const sqlite::Connection& db,
                               const std::vector<std::int64_t>& recordings) {
    // The fixes of all the given recordings are joined in the order of the ids, so a trip's track
    // runs through its drives in the order trip.drives lists them.
    JsonDocument coordinates = JsonDocument::array();
    for (const std::int64_t recording : recordings) {
        const Expected<std::vector<catalogue::FixRow>> fixes = catalogue::FixesOf(db, recording);
        if (!fixes) {
            return fixes.error();
        }
        for (const catalogue::FixRow& fix : *fixes) {
            coordinates.push_back(Position(fix.latitude, fix.longitude));
        }
    }
    if (coordinates.empty()) {
        // Becomes a null geometry in the Feature.
        return JsonDocument(nullptr);
    }
    if (coordinates.size() == 1) {
        // A single position gives a Point, since a GeoJSON LineString needs at least two.
        return JsonDocument{{"type", "Point"}, {"coordinates", coordinates[0]}};
    }
    return JsonDocument{{"type", "LineString"}, {"coordinates", std::move(coordinates)}};
}

// snprintf cuts off any line longer than 511 characters, since the buffer holds 512 bytes
// including the terminator.
std::string Format(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

std::string Time(std::int64_t seconds) {
    return FormatDateTime(FromLocalSeconds(seconds));
}

// A missing value prints as "-" so that the table's columns stay aligned, e.g. an event without a
// speed.
std::string Number(const std::optional<double>& value, const char* format) {
    return value ? Format(format, *value) : std::string("-");
}

Expected<std::vector<Answer>> RecordingAnswers(const sqlite::Connection& db,
                                               const catalogue::QueryFilter& filter, bool map) {
    const auto found = catalogue::QueryRecordings(db, filter);
    if (!found) {
        return found.error();
    }
    std::vector<Answer> answers;
    for (const catalogue::RecordingResult& recording : *found) {
        const catalogue::RecordingRow& row = recording.row;
        Answer answer{catalogueobjects::RecordingObject(recording)};
        // "missing" is read from the JSON object that RecordingObject made, so the table flags
        // agree with the JSON.
        const std::string flags = std::string(row.damaged ? "damaged " : "") +
                                  (row.cutShort ? "cut-short " : "") +
                                  (answer.object["missing"].get<bool>() ? "missing" : "");
        // Speed in one decimal in a six-column field, e.g. 50 becomes "50.0  ".
        answer.line = Format(
            "%-19s %6d  %-13s %-12s %2d  %-6.1f %-24s %s", Time(row.start).c_str(),
            row.durationSeconds, catalogue::TypeName(row.type), Printable(row.camera).c_str(),
            row.channels, row.measures.own.maxSpeedKmh, flags.c_str(), Printable(row.path).c_str());
        // A track costs one more catalogue query per recording, so it is fetched only for GeoJSON.
        if (map) {
            Expected<JsonDocument> track = TrackOf(db, {recording.id});
            if (!track) {
                return track.error();
            }
            answer.geometry = std::move(*track);
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

Expected<std::vector<Answer>> TripAnswers(const sqlite::Connection& db,
                                          const catalogue::QueryFilter& filter, bool map) {
    const auto found = catalogue::QueryTrips(db, filter);
    if (!found) {
        return found.error();
    }
    std::vector<Answer> answers;
    for (const catalogue::TripResult& trip : *found) {
        Answer answer{catalogueobjects::TripObjectOf(trip)};
        // Columns: start, end, metres, top speed, number of drives and number of events, then the
        // camera.
        answer.line =
            Format("%-19s %-19s %10.1f %6.1f %4zu %4zu  %s", Time(trip.start).c_str(),
                   Time(trip.end).c_str(), trip.distanceMeters, trip.maxSpeedKmh,
                   trip.drives.size(), trip.events.size(), Printable(trip.camera).c_str());
        if (map) {
            Expected<JsonDocument> track = TrackOf(db, trip.drives);
            if (!track) {
                return track.error();
            }
            answer.geometry = std::move(*track);
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

Expected<std::vector<Answer>> EventAnswers(const sqlite::Connection& db,
                                           const catalogue::QueryFilter& filter) {
    const auto found = catalogue::QueryEvents(db, filter);
    if (!found) {
        return found.error();
    }
    std::vector<Answer> answers;
    for (const catalogue::EventResult& event : *found) {
        const catalogue::EventRow& row = event.row;
        Answer answer{catalogueobjects::EventObject(event)};
        answer.line = Format(
            "%-19s %-9s %6s %6s %11s %11s %-12s %s", Time(event.time).c_str(), row.kind.c_str(),
            Number(row.aboveMedianG, "%.2f").c_str(), Number(row.speedKmh, "%.1f").c_str(),
            Number(row.latitude, "%.6f").c_str(), Number(row.longitude, "%.6f").c_str(),
            Printable(event.camera).c_str(), Printable(event.recordingPath).c_str());
        // A point needs both coordinates; otherwise the geometry stays null.
        if (row.latitude && row.longitude) {
            answer.geometry = {{"type", "Point"},
                               {"coordinates", Position(*row.latitude, *row.longitude)}};
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

// Any `what` other than "recordings" or "trips" gets the events header, matching PrintQuery's
// fallback to EventAnswers.
const char* HeaderOf(const std::string& what) {
    if (what == "recordings") {
        return "START               SECONDS  TYPE          CAMERA       CH  KM/H   FLAGS"
               "                    PATH\n";
    }
    if (what == "trips") {
        return "START               END                   METRES   KM/H RECS EVTS  CAMERA\n";
    }
    return "TIME                KIND      ABOVE-G   KM/H    LATITUDE   LONGITUDE CAMERA       "
           "PATH\n";
}

}  // namespace

Expected<void> PrintQuery(const sqlite::Connection& db, const std::string& what,
                          const catalogue::QueryFilter& filter, OutputForm form) {
    const bool map = form == OutputForm::GeoJson;
    // EventAnswers takes no map flag, because an event's point comes from its own row and needs no
    // extra query.
    Expected<std::vector<Answer>> answers = what == "recordings" ? RecordingAnswers(db, filter, map)
                                            : what == "trips"    ? TripAnswers(db, filter, map)
                                                                 : EventAnswers(db, filter);
    if (!answers) {
        return answers.error();
    }
    switch (form) {
        case OutputForm::Table:
            std::fputs(HeaderOf(what), stdout);
            for (const Answer& answer : *answers) {
                std::fputs((answer.line + "\n").c_str(), stdout);
            }
            break;
        case OutputForm::JsonLines:
            for (const Answer& answer : *answers) {
                std::fputs(FormatJsonLine(answer.object).c_str(), stdout);
            }
            break;
        case OutputForm::Json:
        case OutputForm::GeoJson: {
            JsonDocument array = JsonDocument::array();
            for (Answer& answer : *answers) {
                // The answers are not used again, so their objects and geometries are moved.
                // GeoJSON wraps each object as a Feature's properties, with its geometry, which
                // may be null.
                array.push_back(form == OutputForm::Json
                                    ? std::move(answer.object)
                                    : JsonDocument{{"type", "Feature"},
                                                   {"geometry", std::move(answer.geometry)},
                                                   {"properties", std::move(answer.object)}});
            }
            std::fputs(
                FormatJson(form == OutputForm::Json ? array
                                                    : JsonDocument{{"type", "FeatureCollection"},
                                                                   {"features", std::move(array)}})
                    .c_str(),
                stdout);
            break;
        }
    }
    return {};
}
