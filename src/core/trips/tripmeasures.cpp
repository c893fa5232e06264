/*
 * Measures how far and how fast recordings went by GPS. MeasureRecording walks one recording's
 * fixes and keeps, besides its totals, its first and last fix; CombineMeasures adds those results
 * in the order given and bridges each recording's last fix to the next one's first.
 * MeasureRecordings and MeasureTrip collect recordings, measure each and combine them. Because
 * every bridge uses the endpoint fixes, combining gives the same distance as one walk over all
 * fixes in order.
 */
#include "core/trips/tripmeasures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace trips {

double HaversineMeters(double latitude1, double longitude1, double latitude2, double longitude2) {
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double sinLatitude = std::sin((latitude2 - latitude1) * kRadians / 2.0);
    const double sinLongitude = std::sin((longitude2 - longitude1) * kRadians / 2.0);
    // For two points on the equator one degree of longitude apart, sinLongitude is sin(0.5°) ≈
    // 0.0087266, a ≈ 7.6e-5, and the result is 2 × 6371008.8 × asin(0.0087266) ≈ 111195 m.
    const double a = sinLatitude * sinLatitude + std::cos(latitude1 * kRadians) *
                                                     std::cos(latitude2 * kRadians) * sinLongitude *
                                                     sinLongitude;
    // Rounding can take a past 1 for nearly opposite points.
    return 2.0 * kEarthRadiusMeters * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}

RecordingMeasures MeasureRecording(const CRecordingInfo& recording) {
    RecordingMeasures measures;
    // Points into recording.gpsSamples, which is not changed during the loop, so it stays valid
    // until last is copied.
    const GpsSample* previous = nullptr;
    for (const GpsSample& fix : recording.gpsSamples) {
        if (!fix.IsFix()) {
            continue;
        }
        if (previous != nullptr) {
            measures.own.distanceMeters += HaversineMeters(previous->latitude, previous->longitude,
                                                           fix.latitude, fix.longitude);
        } else {
            // Only the first fix lands here, because previous is set at the end of every pass that
            // counts a fix.
            measures.first = fix;
        }
        // A speed the decoder did not fill (negative) or that is no number is no speed.
        if (std::isfinite(fix.speedKmh) && fix.speedKmh > measures.own.maxSpeedKmh) {
            measures.own.maxSpeedKmh = fix.speedKmh;
        }
        ++measures.own.fixes;
        previous = &fix;
    }
    // Without any fix, first and last both keep their unfilled defaults and fixes stays 0.
    if (previous != nullptr) {
        measures.last = *previous;
    }
    return measures;
}

TripMeasures CombineMeasures(std::span<const RecordingMeasures> recordings) {
    TripMeasures measures;
    const GpsSample* previous = nullptr;
    for (const RecordingMeasures& recording : recordings) {
        // A recording without fixes neither adds nor breaks the chain: the next bridge runs from
        // the last recording that had one.
        if (recording.own.fixes == 0) {
            continue;
        }
        if (previous != nullptr) {
            measures.distanceMeters +=
                HaversineMeters(previous->latitude, previous->longitude, recording.first.latitude,
                                recording.first.longitude);
        }
        measures.distanceMeters += recording.own.distanceMeters;
        measures.maxSpeedKmh = std::max(measures.maxSpeedKmh, recording.own.maxSpeedKmh);
        measures.fixes += recording.own.fixes;
        // Points into the span's element, which outlives the loop.
        previous = &recording.last;
    }
    return measures;
}

TripMeasures MeasureRecordings(std::span<const CRecordingInfo* const> recordings) {
    std::vector<RecordingMeasures> each;
    each.reserve(recordings.size());
    for (const CRecordingInfo* recording : recordings) {
        // Null entries are dropped here, so they contribute no fixes and no bridge.
        if (recording != nullptr) {
            each.push_back(MeasureRecording(*recording));
        }
    }
    return CombineMeasures(each);
}

TripMeasures MeasureTrip(const Trip& trip, const Recordings& recordings) {
    std::vector<const CRecordingInfo*> chain;
    chain.reserve(trip.recordings.size());
    for (const std::size_t index : trip.recordings) {
        // An index past the list gives nullptr, which MeasureRecordings drops like a null entry.
        chain.push_back(index < recordings.size() ? recordings[index].get() : nullptr);
    }
    return MeasureRecordings(chain);
}

}  // namespace trips
