/*
 * Reduces a recording's GPS samples to the points the map draws. IsFix judges each sample, and
 * RouteOf keeps those that pass in stored order, with their speed cleaned.
 */
#include "gui/panes/gpsroute.h"

#include "core/model/recordinginfo.h"

#include <algorithm>
#include <cmath>

bool IsFix(double latitude, double longitude) {
    const bool finite = std::isfinite(latitude) && std::isfinite(longitude);
    const bool inRange = std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
    const bool unfilled = latitude == -1.0 && longitude == -1.0;
    // These are exact comparisons: (0, 0) is rejected even though it lies in range, while (0,
    // 0.000001) passes.
    const bool noFix = latitude == 0.0 && longitude == 0.0;
    return finite && inRange && !unfilled && !noFix;
}

std::vector<RoutePoint> RouteOf(const CRecordingInfo& recording) {
    std::vector<RoutePoint> route;
    route.reserve(recording.gpsSamples.size());
    for (const GpsSample& sample : recording.gpsSamples) {
        if (IsFix(sample.latitude, sample.longitude)) {
            const double speed =
                std::isfinite(sample.speedKmh) ? std::max(sample.speedKmh, 0.0) : 0.0;
            route.push_back({sample.latitude, sample.longitude, speed});
        }
    }
    return route;
}
