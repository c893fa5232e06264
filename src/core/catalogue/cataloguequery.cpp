/*
 * Answers filtered queries over the catalogue: recordings, trips, events, and fixes. Each query
 * turns the filters that are set into a WHERE clause through AddFilter and a per-kind
 * FilterColumns table, then Conditions prepares the SELECT and binds its values in order. Collect
 * steps through the rows. A near filter is answered first by Near over the place tables. Its ids
 * then become an IN list for recordings and events, while for trips they are checked after the
 * members are read.
 */
#include "core/catalogue/cataloguequery.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace catalogue {
namespace {

using IdSet = std::unordered_set<std::int64_t>;

// The ids of the rows of `table`'s places (fix_places or event_places) within the radius: the
// R*Tree gives the candidates in the bounding boxes, the great-circle distance decides; each
// row's id is mapped to `owner` (its recording for fixes, itself for events).
Expected<IdSet> Near(const sqlite::Connection& db, const NearQuery& near, const char* sql) {
    // One statement is prepared and bound again for each box from BoxesAround. The box test is an
    // overlap test (max at least the low edge, min at most the high edge) and only yields
    // candidates; IsNear decides. Ids are collected in a set, so a point found in two boxes counts
    // once.
    Expected<sqlite::Statement> candidates = db.Prepare(sql);
    if (!candidates) {
        return candidates.error();
    }
    IdSet found;
    for (const DegreeBox& box : BoxesAround(near)) {
        candidates->Bind(1, box.minLatitude).Bind(2, box.maxLatitude);
        candidates->Bind(3, box.minLongitude).Bind(4, box.maxLongitude);
        const Expected<void> read = candidates->ForEachRow([&](const sqlite::Statement& row) {
            if (IsNear(near, {row.Real(1), row.Real(2)})) {
                found.insert(row.Int(0));
            }
            return true;
        });
        if (!read) {
            return read.error();
        }
    }
    return found;
}

// Selects the recording column, so a recording with many near fixes enters the set once.
constexpr const char* kRecordingsNear =
    "SELECT recording, latitude, longitude FROM fix_places "
    "WHERE max_lat >= ?1 AND min_lat <= ?2 AND max_lon >= ?3 AND min_lon <= ?4";
constexpr const char* kEventsNear =
    "SELECT id, latitude, longitude FROM event_places "
    "WHERE max_lat >= ?1 AND min_lat <= ?2 AND max_lon >= ?3 AND min_lon <= ?4";

// A WHERE clause assembled from the filters that are set, with its values bound in order.
class Conditions {
public:
    // With a binder, the first '?' is replaced by a numbered parameter counted from 1 in call
    // order. For example, the second bound condition "camera = ?" becomes "camera = ?2". A
    // condition without a binder goes in verbatim. Conditions are joined with AND after " WHERE ".
    void Add(std::string condition, std::function<void(sqlite::Statement&, int)> bind = {}) {
        if (bind) {
            condition.replace(condition.find('?'), 1, "?" + std::to_string(++parameters_));
            binds_.push_back({parameters_, std::move(bind)});
        }
        text_ += (text_.empty() ? " WHERE " : " AND ") + condition;
    }
    // `column` is one of `ids` (numbers, so written into the text).
    void AddIds(const std::string& column, const IdSet& ids) {
        // The ids are integers, so writing them into the text needs no quoting. An empty set gives
        // "IN ()", which SQLite treats as matching no row.
        std::string list;
        for (const std::int64_t id : ids) {
            list += (list.empty() ? "" : ",") + std::to_string(id);
        }
        Add(column + " IN (" + list + ")");
    }
    void AddNumber(std::string condition, double value) {
        Add(std::move(condition), [value](sqlite::Statement& s, int i) { s.Bind(i, value); });
    }
    void AddInteger(std::string condition, std::int64_t value) {
        Add(std::move(condition), [value](sqlite::Statement& s, int i) { s.Bind(i, value); });
    }
    void AddText(std::string condition, std::string value) {
        Add(std::move(condition), [value](sqlite::Statement& s, int i) { s.Bind(i, value); });
    }

    Expected<sqlite::Statement> Prepare(const sqlite::Connection& db, const std::string& select,
                                        const std::string& order) const {
        // Binders run only when preparation succeeds; `order` follows the WHERE clause.
        Expected<sqlite::Statement> statement = db.Prepare(select + text_ + order);
        if (statement) {
            for (const auto& [index, bind] : binds_) {
                bind(*statement, index);
            }
        }
        return statement;
    }

private:
    std::string text_;
    int parameters_ = 0;
    std::vector<std::pair<int, std::function<void(sqlite::Statement&, int)>>> binds_;
};

// Steps through `statement`, handing each row to `read`.
template <typename Result, typename Read>
Expected<std::vector<Result>> Collect(Expected<sqlite::Statement> statement, Read read) {
    // A failed statement passes its error through. A row whose reader returns nothing is skipped,
    // though every reader here returns a value.
    if (!statement) {
        return statement.error();
    }
    std::vector<Result> results;
    const Expected<void> stepped = statement->ForEachRow([&](const sqlite::Statement& row) {
        if (std::optional<Result> result = read(row)) {
            results.push_back(std::move(*result));
        }
        return true;
    });
    if (!stepped) {
        return stepped.error();
    }
    return results;
}

Expected<IdSet> RecordingsNear(const sqlite::Connection& db, const QueryFilter& filter) {
    // Gives an empty set without a near filter; callers test filter.near before using it, so this
    // empty set is never read as nothing being near.
    return filter.near ? Near(db, *filter.near, kRecordingsNear) : IdSet();
}

// What each filter asks of one kind of row, as a condition with one '?'; null where a filter
// does not apply (the near filter is answered apart, through the R*Tree).
struct FilterColumns {
    // `from` is compared with a row's end, so any row overlapping the range matches. A recording
    // starting at 100 and lasting 60 matches from = 130.
    const char* from;
    const char* to;
    const char* type;
    const char* camera;
    const char* minSpeedKmh;
    const char* minG;
};

// The minimum-g filter matches a recording when any one of its events reaches the value.
constexpr FilterColumns kRecordingColumns = {
    "start + duration >= ?",
    "start <= ?",
    "type = ?",
    "camera = ?",
    "max_speed_kmh >= ?",
    "EXISTS (SELECT 1 FROM events e WHERE e.recording = recordings.id AND e.above_median_g >= ?)"};
// Trips have no type column, so AddFilter skips the type filter for them.
constexpr FilterColumns kTripColumns = {
    "end >= ?",
    "start <= ?",
    nullptr,
    "camera = ?",
    "max_speed_kmh >= ?",
    "EXISTS (SELECT 1 FROM trip_members m JOIN events e ON e.recording = m.recording "
    "WHERE m.trip = trips.id AND e.above_median_g >= ?)"};
// Prefixed because the events query reads from events e joined with recordings r.
constexpr FilterColumns kEventColumns = {"e.time >= ?",      "e.time <= ?",
                                         "e.kind = ?",       "r.camera = ?",
                                         "e.speed_kmh >= ?", "e.above_median_g >= ?"};

// The order of these checks fixes the parameter numbers, which must match the order of the
// binders.
void AddFilter(Conditions& where, const QueryFilter& filter, const FilterColumns& columns) {
    if (filter.from) {
        where.AddInteger(columns.from, *filter.from);
    }
    if (filter.to) {
        where.AddInteger(columns.to, *filter.to);
    }
    if (filter.type && columns.type) {
        where.AddText(columns.type, *filter.type);
    }
    if (filter.camera) {
        where.AddText(columns.camera, *filter.camera);
    }
    if (filter.minSpeedKmh) {
        where.AddNumber(columns.minSpeedKmh, *filter.minSpeedKmh);
    }
    if (filter.minG) {
        where.AddNumber(columns.minG, *filter.minG);
    }
}

}  // namespace

Expected<std::vector<RecordingResult>> QueryRecordings(const sqlite::Connection& db,
                                                       const QueryFilter& filter) {
    const Expected<IdSet> near = RecordingsNear(db, filter);
    if (!near) {
        return near.error();
    }
    Conditions where;
    AddFilter(where, filter, kRecordingColumns);
    // Added after AddFilter, as text with no parameter, so the numbering is unaffected.
    if (filter.near) {
        where.AddIds("id", *near);
    }
    // First and last coordinates are not read back; problem comes from column 12 through Bytes.
    return Collect<RecordingResult>(
        where.Prepare(db,
                      "SELECT id, path, name, size, mtime_ns, camera, type, start, duration, "
                      "channels, damaged, cut_short, problem, fix_count, distance_m, "
                      "max_speed_kmh FROM recordings",
                      " ORDER BY start, path"),
        [&](const sqlite::Statement& s) -> std::optional<RecordingResult> {
            RecordingResult result{s.Int(0)};
            RecordingRow& row = result.row;
            row.path = s.Bytes(1);
            row.name = s.Bytes(2);
            row.size = s.Int(3);
            row.mtimeNs = s.Int(4);
            row.camera = s.Bytes(5);
            row.type = TypeFromName(s.Bytes(6));
            row.start = s.Int(7);
            row.durationSeconds = static_cast<std::int32_t>(s.Int(8));
            row.channels = static_cast<std::int32_t>(s.Int(9));
            row.damaged = s.Int(10) != 0;
            row.cutShort = s.Int(11) != 0;
            row.problem = s.Bytes(12);
            row.measures.own.fixes = static_cast<std::size_t>(s.Int(13));
            row.measures.own.distanceMeters = s.Real(14);
            row.measures.own.maxSpeedKmh = s.Real(15);
            return result;
        });
}

Expected<std::vector<TripResult>> QueryTrips(const sqlite::Connection& db,
                                             const QueryFilter& filter) {
    const Expected<IdSet> near = RecordingsNear(db, filter);
    if (!near) {
        return near.error();
    }
    Conditions where;
    AddFilter(where, filter, kTripColumns);
    Expected<std::vector<TripResult>> trips = Collect<TripResult>(
        where.Prepare(db, "SELECT id, camera, start, end, distance_m, max_speed_kmh FROM trips",
                      " ORDER BY start, camera"),
        [](const sqlite::Statement& s) -> std::optional<TripResult> {
            return TripResult{s.Int(0), s.Bytes(1), s.Int(2), s.Int(3), s.Real(4), s.Real(5)};
        });
    if (!trips) {
        return trips;
    }
    // Prepared once and bound again for each trip. Members come ordered by role, then position;
    // role "drive" fills drives, any other role fills events.
    Expected<sqlite::Statement> members = db.Prepare(
        "SELECT m.recording, r.name, m.role FROM trip_members m JOIN recordings r "
        "ON r.id = m.recording WHERE m.trip = ?1 ORDER BY m.role, m.position");
    if (!members) {
        return members.error();
    }
    std::vector<TripResult> kept;
    for (TripResult& trip : *trips) {
        members->Bind(1, trip.id);
        const Expected<void> read = members->ForEachRow([&trip](const sqlite::Statement& row) {
            const bool drive = row.Bytes(2) == "drive";
            (drive ? trip.drives : trip.events).push_back(row.Int(0));
            (drive ? trip.driveNames : trip.eventNames).push_back(row.Bytes(1));
            return true;
        });
        if (!read) {
            return read.error();
        }
        // A trip is kept when any of its drive recordings has a near fix; event members are
        // ignored for nearness.
        if (!filter.near || std::any_of(trip.drives.begin(), trip.drives.end(),
                                        [&](std::int64_t id) { return near->contains(id); })) {
            kept.push_back(std::move(trip));
        }
    }
    return kept;
}

Expected<std::vector<EventResult>> QueryEvents(const sqlite::Connection& db,
                                               const QueryFilter& filter) {
    // Uses event places, so these ids are event ids and match each event's own position, not its
    // recording's route.
    const Expected<IdSet> near = filter.near ? Near(db, *filter.near, kEventsNear) : IdSet();
    if (!near) {
        return near.error();
    }
    Conditions where;
    where.Add("r.id = e.recording");
    AddFilter(where, filter, kEventColumns);
    if (filter.near) {
        where.AddIds("e.id", *near);
    }
    return Collect<EventResult>(
        where.Prepare(db,
                      "SELECT e.id, e.recording, r.name, r.path, r.camera, e.time, e.kind, "
                      "e.offset, e.latitude, e.longitude, e.speed_kmh, e.peak_g, "
                      "e.above_median_g FROM events e, recordings r",
                      " ORDER BY e.time, r.path, e.offset"),
        [&](const sqlite::Statement& s) -> std::optional<EventResult> {
            EventResult result{s.Int(0), s.Int(1), s.Bytes(2), s.Bytes(3), s.Bytes(4), s.Int(5)};
            // Coordinates, speed and g values may be NULL, hence OptionalReal.
            result.row = {s.Bytes(6),        s.Real(7),          s.OptionalReal(8),
                          s.OptionalReal(9), s.OptionalReal(10), s.OptionalReal(11),
                          s.OptionalReal(12)};
            return result;
        });
}

Expected<std::vector<FixRow>> FixesOf(const sqlite::Connection& db, std::int64_t recording) {
    Expected<sqlite::Statement> statement = db.Prepare(
        "SELECT offset, latitude, longitude, speed_kmh FROM fixes "
        "WHERE recording = ?1 ORDER BY offset");
    // On a failed prepare, the error reaches the caller through Collect. An unknown recording
    // gives an empty list.
    if (statement) {
        statement->Bind(1, recording);
    }
    return Collect<FixRow>(std::move(statement),
                           [](const sqlite::Statement& s) -> std::optional<FixRow> {
                               return FixRow{s.Real(0), s.Real(1), s.Real(2), s.Real(3)};
                           });
}

Expected<void> ForEachFix(const sqlite::Connection& db,
                          const std::function<bool(std::int64_t, const FixRow&)>& visit) {
    Expected<sqlite::Statement> statement = db.Prepare(
        "SELECT recording, offset, latitude, longitude, speed_kmh FROM fixes "
        "ORDER BY recording, offset");
    if (!statement) {
        return statement.error();
    }
    // Rows come ordered by recording, then offset, so each recording's fixes arrive together in
    // time order. visit's result is returned as the row callback's result.
    return statement->ForEachRow([&visit](const sqlite::Statement& row) {
        return visit(row.Int(0), {row.Real(1), row.Real(2), row.Real(3), row.Real(4)});
    });
}

}  // namespace catalogue
