/*
 * Builds the degree boxes for a near query and the exact test that follows them. BoxesAround turns
 * the radius into an angle at the earth's centre and pads it with a small slack. Where the circle
 * reaches a pole, or its longitude span cannot be bounded, it falls back to full longitude bands.
 * IsNear then decides by the haversine distance.
 */
#include "core/catalogue/nearbox.h"

#include "core/trips/tripmeasures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace catalogue {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// Slack against rounding at the boxes' edges (about a millimetre).
constexpr double kSlackDegrees = 1e-8;

}  // namespace

std::vector<DegreeBox> BoxesAround(const NearQuery& near) {
    // A negative radius counts as zero; the angle is in radians.
    const double angle = std::max(near.radiusMeters, 0.0) / trips::kEarthRadiusMeters;
    const double latitudeSpan = angle * kDegrees + kSlackDegrees;
    const double minLatitude = near.centre.latitude - latitudeSpan;
    const double maxLatitude = near.centre.latitude + latitudeSpan;
    if (minLatitude <= -90.0 || maxLatitude >= 90.0 || angle >= std::numbers::pi / 2) {
        return {{std::max(minLatitude, -90.0), std::min(maxLatitude, 90.0), -180.0, 180.0}};
    }
    // The widest longitude a great circle of this radius reaches from the centre's latitude.
    const double sine = std::sin(angle) / std::cos(near.centre.latitude / kDegrees);
    // Near a pole sin(angle) / cos(latitude) reaches 1, where asin has no answer, so every
    // longitude is taken.
    if (sine >= 1.0) {
        return {{minLatitude, maxLatitude, -180.0, 180.0}};
    }
    const double longitudeSpan = std::asin(sine) * kDegrees + kSlackDegrees;
    const double west = near.centre.longitude - longitudeSpan;
    const double east = near.centre.longitude + longitudeSpan;
    if (west < -180.0) {
        return {{minLatitude, maxLatitude, west + 360.0, 180.0},
                {minLatitude, maxLatitude, -180.0, east}};
    }
    // Past the antimeridian the box is split. Centre 179.9 with a span of 0.2 gives west 179.7 and
    // east 180.1, so the boxes are 179.7 to 180 and -180 to -179.9.
    if (east > 180.0) {
        return {{minLatitude, maxLatitude, west, 180.0},
                {minLatitude, maxLatitude, -180.0, east - 360.0}};
    }
    return {{minLatitude, maxLatitude, west, east}};
}

bool IsNear(const NearQuery& near, const Place& place) {
    return trips::HaversineMeters(near.centre.latitude, near.centre.longitude, place.latitude,
                                  place.longitude) <= near.radiusMeters;
}

}  // namespace catalogue
