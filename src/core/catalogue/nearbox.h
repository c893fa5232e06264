#pragma once

#include <vector>

// The bounding boxes, in degrees, that hold every point within a distance of a place on the
// mean earth: what an R*Tree is asked before the exact great-circle distance decides. Pure
// functions: any thread, no I/O.
namespace catalogue {

struct Place {
    double latitude = 0.0;
    double longitude = 0.0;
};

struct NearQuery {
    Place centre;
    double radiusMeters = 0.0;
};

struct DegreeBox {
    double minLatitude = 0.0;
    double maxLatitude = 0.0;
    double minLongitude = 0.0;
    double maxLongitude = 0.0;
};

// One box, or two where the circle crosses the antimeridian; a circle that reaches a pole
// takes every longitude. The boxes are a little larger than the circle needs, never smaller.
std::vector<DegreeBox> BoxesAround(const NearQuery& near);

// Whether `place` is within the query's radius by the great-circle distance.
bool IsNear(const NearQuery& near, const Place& place);

}  // namespace catalogue
