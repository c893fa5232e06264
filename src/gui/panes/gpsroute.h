#pragma once

#include <vector>

class CRecordingInfo;

// One point of a recording's track as the map draws it.
struct RoutePoint {
    double latitude = 0.0;
    double longitude = 0.0;
    double speedKmh = 0.0;
};

// Whether a GPS sample holds a position: finite, within the earth's ranges, and neither the
// decoder's unfilled value (-1, -1) nor the recorder's no-fix value (0, 0).
bool IsFix(double latitude, double longitude);

// The recording's positions in time order, samples without a fix left out.
std::vector<RoutePoint> RouteOf(const CRecordingInfo& recording);
