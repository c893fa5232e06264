#pragma once

#include "core/model/recordinginfo.h"
#include "core/model/triptimeline.h"
#include "core/trips/tripgrouping.h"

// A trip as the viewer plays it: the timeline of a trip grouped from a playlist's recordings.
namespace trips {

// The timeline of `trip`, whose indices are into `recordings` (the recordings it was grouped
// from, their lengths read): its continuous recordings one after another, each for its own
// length, and each event recording marked where its start falls on that clock (an event that
// starts in a gap between two recordings is marked at the start of the later one). A recording
// of unknown length (not read, or null) takes no time but keeps its place, so that playback
// still comes to it.
TripTimeline TimelineOf(const Recordings& recordings, const Trip& trip);

}  // namespace trips
