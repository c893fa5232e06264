/*
 * Turns a recording's GPS samples into route points in their order, keeping only fixes. A speed
 * that is not finite becomes 0, and a negative one is clamped, e.g. -3.5 to 0.
 */
#include "gui/panes/map/gpsroute.h"

#include "core/model/recordinginfo.h"

#include <algorithm>
#include <cmath>

std::vector<RoutePoint> RouteOf(const CRecordingInfo& recording) {
    std::vector<RoutePoint> route;
    route.reserve(recording.gpsSamples.size());
    for (const GpsSample& sample : recording.gpsSamples) {
        if (sample.IsFix()) {
            const double speed =
                std::isfinite(sample.speedKmh) ? std::max(sample.speedKmh, 0.0) : 0.0;
            route.push_back({sample.latitude, sample.longitude, speed});
        }
    }
    return route;
}
