#pragma once

#include <vector>

class CRecordingInfo;

// One point of a recording's track as the map draws it.
struct RoutePoint {
    double latitude = 0.0;
    double longitude = 0.0;
    double speedKmh = 0.0;
};

// The recording's positions in time order, samples without a fix left out.
std::vector<RoutePoint> RouteOf(const CRecordingInfo& recording);
