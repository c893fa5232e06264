#pragma once

#include "core/model/recordinginfo.h"
#include "core/trips/tripgrouping.h"

#include <cstddef>
#include <span>

// What the GPS tells of a trip: how far it went and how fast. Computed from GPS samples already
// read (CRecordingInfo::gpsSamples); recordings whose metadata is not read count as having no
// fixes. Pure functions: any thread, no I/O.
namespace trips {

// The mean radius of the earth (IUGG), in metres.
inline constexpr double kEarthRadiusMeters = 6371008.8;

// The great-circle distance between two positions in degrees, by the haversine formula on a
// sphere of kEarthRadiusMeters.
double HaversineMeters(double latitude1, double longitude1, double latitude2, double longitude2);

struct TripMeasures {
    double distanceMeters = 0.0;  // along consecutive fixes
    double maxSpeedKmh = 0.0;     // the largest GPS speed of a fix; 0 without one
    std::size_t fixes = 0;        // the fixes counted
};

// The measures of `recordings` taken in the order given (time order): the distance is the sum of
// the great-circle distances between consecutive fixes, across recordings, counting only samples
// that are positions (GpsSample::IsFix); the top speed is the largest speed among those fixes.
TripMeasures MeasureRecordings(std::span<const CRecordingInfo* const> recordings);

// The measures of `trip`'s continuous recordings, `recordings` being the list it was grouped
// from (the spans' order). Null entries and indices outside the list count as no fixes.
TripMeasures MeasureTrip(const Trip& trip, const Recordings& recordings);

}  // namespace trips
