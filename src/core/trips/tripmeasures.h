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

// What one recording adds to the measures of a trip: its own measures and its first and last
// fixes, which join it to the recordings before and after it. A catalogue keeps this much of a
// recording instead of its samples and still measures its trips exactly as from the samples.
struct RecordingMeasures {
    TripMeasures own;  // along its own fixes
    GpsSample first;   // its first and last fixes; unfilled (-1) without a fix
    GpsSample last;
};

// The measures of one recording, counting only samples that are positions (GpsSample::IsFix);
// a speed that is negative or no number counts as none.
RecordingMeasures MeasureRecording(const CRecordingInfo& recording);

// The measures of recordings taken in the order given (time order): their own distances plus
// the great-circle distance from each one's last fix to the next one's first (recordings without
// a fix are passed over), and the largest of their top speeds.
TripMeasures CombineMeasures(std::span<const RecordingMeasures> recordings);

// The measures of `recordings` taken in the order given (time order): the distance is the sum of
// the great-circle distances between consecutive fixes, across recordings, counting only samples
// that are positions (GpsSample::IsFix); the top speed is the largest speed among those fixes.
// Computed as CombineMeasures of each one's MeasureRecording, so both give the same numbers.
TripMeasures MeasureRecordings(std::span<const CRecordingInfo* const> recordings);

// The measures of `trip`'s continuous recordings, `recordings` being the list it was grouped
// from (the spans' order). Null entries and indices outside the list count as no fixes.
TripMeasures MeasureTrip(const Trip& trip, const Recordings& recordings);

}  // namespace trips
