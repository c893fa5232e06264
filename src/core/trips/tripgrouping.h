#pragma once

#include "core/model/recordinginfo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Trips: the drives that the recorder's continuous recordings make up, each with the event
// recordings made during it.
//
// Grouping needs only each recording's start, duration and type (RecordingSpan), so that a
// playlist of ten thousand recordings is grouped at once; what the GPS tells of a trip is a
// separate step over its recordings' samples (tripmeasures.h), for a caller that reads them when
// it needs them. Pure functions: any thread, no I/O.
namespace trips {

// Seconds from the end of one continuous recording to the start of the next that still make
// one trip, unless the caller says otherwise (the tool's --gap, option.ini's TRIP_GAP_SECONDS).
inline constexpr std::int32_t kDefaultGapSeconds = 5;
// A recording that starts more than this before the end of the one before it in its chain is
// taken as the recorder's clock jumping back: it starts a trip of its own.
inline constexpr std::int64_t kClockJumpSeconds = 60;

// What grouping knows of a recording.
struct RecordingSpan {
    std::int64_t start = 0;  // ToLocalSeconds of its start (core/model/localtime.h)
    std::int32_t durationSeconds = 0;
    RecordingType type = RecordingType::Unknown;

    // Its end: its start plus its duration in whole seconds.
    std::int64_t End() const { return start + durationSeconds; }
};

// One trip, as indices into the spans it was grouped from.
struct Trip {
    std::vector<std::size_t> recordings;  // its continuous (Always) recordings, in time order
    std::vector<std::size_t> events;      // the Event recordings that overlap it, in time order
    std::int64_t start = 0;               // its first recording's start
    std::int64_t end = 0;                 // the latest end of its recordings

    std::int64_t DurationSeconds() const { return end - start; }
};

struct TripGrouping {
    std::vector<Trip> trips;         // in time order
    std::vector<std::size_t> alone;  // the recordings that are in no trip, in time order
};

// Groups recordings into trips:
// - The Always recordings, in the order of their starts (equal starts in the order given), form
//   chains: a recording continues the trip before it when it starts no later than that trip's
//   end plus `gapSeconds` and no more than kClockJumpSeconds before the end of the recording
//   before it (an overlap of a second or two is the recorder's own). Otherwise it starts a new
//   trip. Every Always recording is in exactly one trip.
// - An Event recording belongs to every trip whose span (start to end) it overlaps; one whose
//   duration is not known (0) counts as its first second.
// - Event recordings that overlap no trip, and Parking, ParkingMotion and Unknown recordings,
//   stand alone.
// A negative gap counts as 0.
TripGrouping GroupTrips(std::span<const RecordingSpan> spans,
                        std::int32_t gapSeconds = kDefaultGapSeconds);

// The span of a recording: its start from its name and, once its metadata is read, its duration.
RecordingSpan SpanOf(const CRecordingInfo& recording);
// The spans of a playlist's recordings, in its order (null entries count as unknown recordings of
// no length).
std::vector<RecordingSpan> SpansOf(const Recordings& recordings);

}  // namespace trips
