/*
 * Turns a FindRequest into catalogue queries and turns their rows into FindResult values. Find and
 * CatalogueSize each open their own read connection, and both treat a catalogue file that does not
 * exist as empty. Events keep their distance to the place when they carry a position. With a
 * place, each recording's fixes are read so that the recording is shown at the fix nearest the
 * place. ResultsOf passes errors on, so the first row that fails stops the whole answer.
 */
#include "gui/panes/find/findquery.h"

#include "core/catalogue/cataloguequery.h"
#include "core/catalogue/catalogueschema.h"
#include "core/trips/tripmeasures.h"

#include <algorithm>
#include <system_error>

namespace findquery {
namespace {

using catalogue::QueryFilter;

QueryFilter FilterOf(const FindRequest& request) {
    QueryFilter filter;
    filter.from = request.from;
    filter.to = request.to;
    filter.near = request.near;
    filter.minG = request.minG;
    return filter;
}

// The great-circle distance in metres, by the haversine formula.
double DistanceTo(const catalogue::Place& centre, double latitude, double longitude) {
    return trips::HaversineMeters(centre.latitude, centre.longitude, latitude, longitude);
}

// The rows of a query, each turned into a result by `convert` (which may fail).
template <typename Row, typename Convert>
Expected<std::vector<FindResult>> ResultsOf(Expected<std::vector<Row>> rows, Convert convert) {
    // An error from the query itself is passed on unchanged.
    if (!rows) {
        return rows.error();
    }
    std::vector<FindResult> results;
    results.reserve(rows->size());
    for (const Row& row : *rows) {
        Expected<FindResult> result = convert(row);
        // A row that fails fails the whole list rather than leaving a gap.
        if (!result) {
            return result.error();
        }
        results.push_back(std::move(*result));
    }
    return results;
}

Expected<std::vector<FindResult>> FindEvents(const sqlite::Connection& db,
                                             const FindRequest& request) {
    const auto convert = [&](const catalogue::EventResult& event) -> Expected<FindResult> {
        FindResult result{.camera = event.camera,
                          .path = event.recordingPath,
                          .name = event.recordingName,
                          .time = event.time,
                          .type = event.row.kind,
                          .g = event.row.aboveMedianG,
                          .offsetSeconds = event.row.offset};
        // An event without both coordinates gets no distance and shows an empty cell.
        if (request.near && event.row.latitude && event.row.longitude) {
            result.distanceMeters =
                DistanceTo(request.near->centre, *event.row.latitude, *event.row.longitude);
        }
        return result;
    };
    return ResultsOf(catalogue::QueryEvents(db, FilterOf(request)), convert);
}

Expected<std::vector<FindResult>> FindRecordings(const sqlite::Connection& db,
                                                 const FindRequest& request) {
    const auto convert = [&](const catalogue::RecordingResult& recording) -> Expected<FindResult> {
        FindResult result{.camera = recording.row.camera,
                          .path = recording.row.path,
                          .name = recording.row.name,
                          .time = recording.row.start,
                          .type = catalogue::TypeName(recording.row.type)};
        // Without a place, the result stays at the recording's start with offset 0.
        if (!request.near) {
            return result;
        }
        auto fixes = catalogue::FixesOf(db, recording.id);
        if (!fixes) {
            return fixes.error();
        }
        // Picks the fix closest to the centre; the distance is then worked out again for that fix.
        const auto nearest = std::ranges::min_element(*fixes, {}, [&](const auto& fix) {
            return DistanceTo(request.near->centre, fix.latitude, fix.longitude);
        });
        // A recording with no fixes keeps its start time and gets no distance.
        if (nearest != fixes->end()) {
            result.distanceMeters =
                DistanceTo(request.near->centre, nearest->latitude, nearest->longitude);
            result.offsetSeconds = nearest->offset;
            // The time shown moves to the fix, the start plus its offset truncated to whole
            // seconds; an offset of 42.7 adds 42.
            result.time += static_cast<std::int64_t>(nearest->offset);
        }
        return result;
    };
    return ResultsOf(catalogue::QueryRecordings(db, FilterOf(request)), convert);
}

bool CatalogueMissing(const std::filesystem::path& database) {
    std::error_code error;
    // Only a clear "does not exist" counts as missing. If the check itself reports an error, the
    // file is opened anyway and the open's error is returned.
    return !std::filesystem::exists(database, error) && !error;
}

}  // namespace

Expected<std::vector<FindResult>> Find(const std::filesystem::path& database,
                                       const FindRequest& request) {
    if (CatalogueMissing(database)) {
        return std::vector<FindResult>{};
    }
    auto db = catalogue::OpenForReading(database);
    if (!db) {
        return db.error();
    }
    return request.what == FindRequest::What::Events ? FindEvents(*db, request)
                                                     : FindRecordings(*db, request);
}

Expected<std::int64_t> CatalogueSize(const std::filesystem::path& database) {
    if (CatalogueMissing(database)) {
        return std::int64_t{0};
    }
    auto db = catalogue::OpenForReading(database);
    if (!db) {
        return db.error();
    }
    auto count = db->Prepare("SELECT count(*) FROM recordings");
    if (!count) {
        return count.error();
    }
    auto row = count->Step();
    if (!row) {
        return row.error();
    }
    // A count(*) query gives one row; the 0 applies when the step returns none.
    return *row ? count->Int(0) : std::int64_t{0};
}

}  // namespace findquery
