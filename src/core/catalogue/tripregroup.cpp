/*
 * Rebuilds the trips and trip_members tables from the recordings table. ReadCameras loads every
 * recording not cut short into one CameraRecordings per camera, in start order. RegroupTrips then
 * clears the old trips, runs GroupTrips over each camera's spans, and inserts one trips row per
 * group plus one trip_members row per drive or event recording of that group. The indices
 * GroupTrips returns point into a camera's parallel vectors, so ids, spans and measures must stay
 * the same length and order. Nothing here begins or commits a transaction: a failure midway
 * returns its Error and leaves the partial writes to the caller's transaction.
 */
#include "core/catalogue/tripregroup.h"

#include "core/catalogue/recordingrow.h"
#include "core/trips/tripgrouping.h"
#include "core/trips/tripmeasures.h"

#include <string>
#include <vector>

namespace catalogue {
namespace {

// One camera's recordings in the order of their starts, as a playlist holds them.
struct CameraRecordings {
    std::string camera;
    // Row ids of the recordings, index for index with spans and measures: a grouping index i names
    // ids[i], spans[i] and measures[i].
    std::vector<std::int64_t> ids;
    std::vector<trips::RecordingSpan> spans;
    std::vector<trips::RecordingMeasures> measures;
};

// Reads seven consecutive columns starting at `first`: fix count, distance, top speed, then
// latitude and longitude of the first and of the last position; the third coordinate of both ends
// is set to -1.0.
trips::RecordingMeasures MeasuresOf(const sqlite::Statement& row, int first) {
    trips::RecordingMeasures measures;
    measures.own.fixes = static_cast<std::size_t>(row.Int(first));
    measures.own.distanceMeters = row.Real(first + 1);
    measures.own.maxSpeedKmh = row.Real(first + 2);
    measures.first = {row.Real(first + 3), row.Real(first + 4), -1.0};
    measures.last = {row.Real(first + 5), row.Real(first + 6), -1.0};
    return measures;
}

// ORDER BY camera keeps each camera's rows together, which the grouping below depends on; start
// then path orders one camera's recordings, with path deciding between equal starts.
Expected<std::vector<CameraRecordings>> ReadCameras(const sqlite::Connection& db) {
    Expected<sqlite::Statement> rows = db.Prepare(
        "SELECT id, camera, start, duration, type, fix_count, distance_m, max_speed_kmh, "
        "first_lat, first_lon, last_lat, last_lon FROM recordings WHERE cut_short = 0 "
        "ORDER BY camera, start, path");
    if (!rows) {
        return rows.error();
    }
    std::vector<CameraRecordings> cameras;
    const Expected<void> read = rows->ForEachRow([&cameras](const sqlite::Statement& row) {
        std::string camera = row.Bytes(1);
        // Compares with the last entry only, so it relies on the ORDER BY: rows for cameras A, A,
        // B give two entries, with two recordings under A.
        if (cameras.empty() || cameras.back().camera != camera) {
            cameras.push_back({std::move(camera)});
        }
        CameraRecordings& recordings = cameras.back();
        recordings.ids.push_back(row.Int(0));
        recordings.spans.push_back(
            {row.Int(2), static_cast<std::int32_t>(row.Int(3)), TypeFromName(row.Bytes(4))});
        // Columns 5 to 11 are fix_count through last_lon, in the order MeasuresOf expects.
        recordings.measures.push_back(MeasuresOf(row, 5));
        return true;
    });
    if (!read) {
        return read.error();
    }
    return cameras;
}

}  // namespace

Expected<std::size_t> RegroupTrips(const sqlite::Connection& db, std::int32_t gapSeconds) {
    const Expected<std::vector<CameraRecordings>> cameras = ReadCameras(db);
    if (!cameras) {
        return cameras.error();
    }
    // The old trips are deleted only after the read has succeeded, so a failed read changes no
    // table; the gap is written into every trip_rules row.
    if (Expected<void> cleared =
            db.Execute("DELETE FROM trip_members; DELETE FROM trips; UPDATE trip_rules SET gap = " +
                       std::to_string(gapSeconds));
        !cleared) {
        return cleared.error();
    }
    Expected<sqlite::Statement> trip = db.Prepare(
        "INSERT INTO trips (camera, start, end, distance_m, max_speed_kmh) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    Expected<sqlite::Statement> member = db.Prepare(
        "INSERT INTO trip_members (trip, recording, role, position) VALUES (?1, ?2, ?3, ?4)");
    if (!trip || !member) {
        // When both statements fail to prepare, the trips statement's error is the one reported.
        return !trip ? trip.error() : member.error();
    }
    std::size_t count = 0;
    for (const CameraRecordings& camera : *cameras) {
        // Each trip lists its drive recordings in `recordings` and its event recordings in
        // `events`, both as indices into camera.spans.
        for (const trips::Trip& grouped : trips::GroupTrips(camera.spans, gapSeconds).trips) {
            std::vector<trips::RecordingMeasures> chain;
            for (const std::size_t index : grouped.recordings) {
                chain.push_back(camera.measures[index]);
            }
            // Only the drive recordings feed the trip's measures, in trip order; event recordings
            // add nothing.
            const trips::TripMeasures measures = trips::CombineMeasures(chain);
            trip->Bind(1, camera.camera).Bind(2, grouped.start).Bind(3, grouped.end);
            trip->Bind(4, measures.distanceMeters).Bind(5, measures.maxSpeedKmh);
            if (Expected<void> inserted = trip->Run(); !inserted) {
                return inserted.error();
            }
            // Read straight after the trips insert, because the member inserts below go through
            // the same connection and would change the last row id.
            const std::int64_t id = db.LastInsertId();
            // Both roles share one loop, and position counts from 0 within each role: two drives
            // and one event give (drive, 0), (drive, 1), (event, 0).
            const std::pair<const char*, const std::vector<std::size_t>*> roles[] = {
                {"drive", &grouped.recordings}, {"event", &grouped.events}};
            for (const auto& [role, indices] : roles) {
                for (std::size_t position = 0; position < indices->size(); ++position) {
                    // Maps the grouping index back to the recording's row id.
                    member->Bind(1, id).Bind(2, camera.ids[(*indices)[position]]);
                    member->Bind(3, std::string_view(role));
                    member->Bind(4, static_cast<std::int64_t>(position));
                    if (Expected<void> inserted = member->Run(); !inserted) {
                        return inserted.error();
                    }
                }
            }
            // One count per trips row inserted; this is the returned total.
            ++count;
        }
    }
    return count;
}

}  // namespace catalogue
