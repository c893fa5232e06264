#pragma once

#include "core/base/expected.h"
#include "core/catalogue/nearbox.h"
#include "core/catalogue/recordingrow.h"
#include "core/catalogue/sqlitedatabase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Searching an open catalogue (catalogueschema.h's OpenForReading). Each query answers in time
// order; every filter that is set must hold.
namespace catalogue {

struct QueryFilter {
    std::optional<std::int64_t> from;  // local seconds: what ends at or after this
    std::optional<std::int64_t> to;    // what starts at or before this
    // Recordings: the type's name (TypeName); events: the kind (kEventRecordingKind, ...).
    std::optional<std::string> type;
    std::optional<std::string> camera;
    // Recordings and trips: any of their fixes within the radius; events: their place.
    std::optional<NearQuery> near;
    // Events: how far their peak stands above their recording's median; recordings and trips:
    // an event of theirs that does.
    std::optional<double> minG;
    // Events: their speed; recordings and trips: their top speed.
    std::optional<double> minSpeedKmh;
};

struct RecordingResult {
    std::int64_t id = 0;
    RecordingRow row;  // without fixes and events
};

struct TripResult {
    std::int64_t id = 0;
    std::string camera;
    std::int64_t start = 0;
    std::int64_t end = 0;
    double distanceMeters = 0.0;
    double maxSpeedKmh = 0.0;
    std::vector<std::int64_t> drives;  // recording ids, in time order
    std::vector<std::string> driveNames;
    std::vector<std::int64_t> events;
    std::vector<std::string> eventNames;
};

struct EventResult {
    std::int64_t id = 0;
    std::int64_t recording = 0;
    std::string recordingName;
    std::string recordingPath;
    std::string camera;
    std::int64_t time = 0;  // local seconds
    EventRow row;
};

Expected<std::vector<RecordingResult>> QueryRecordings(const sqlite::Connection& db,
                                                       const QueryFilter& filter);
Expected<std::vector<TripResult>> QueryTrips(const sqlite::Connection& db,
                                             const QueryFilter& filter);
Expected<std::vector<EventResult>> QueryEvents(const sqlite::Connection& db,
                                               const QueryFilter& filter);

// The fixes of one recording, in time order.
Expected<std::vector<FixRow>> FixesOf(const sqlite::Connection& db, std::int64_t recording);

// Every fix of the catalogue with its recording's id, in the order of the recordings' ids, for
// whatever walks them all (an export); `visit` returns false to stop.
Expected<void> ForEachFix(const sqlite::Connection& db,
                          const std::function<bool(std::int64_t recording, const FixRow&)>& visit);

}  // namespace catalogue
