// The R*Tree boxes of a near query hold every place within the radius, wherever on the earth.

#include "core/catalogue/nearbox.h"

#include "core/trips/tripmeasures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using catalogue::BoxesAround;
using catalogue::DegreeBox;
using catalogue::NearQuery;

bool InAnyBox(const std::vector<DegreeBox>& boxes, double latitude, double longitude) {
    for (const DegreeBox& box : boxes) {
        if (latitude >= box.minLatitude && latitude <= box.maxLatitude &&
            longitude >= box.minLongitude && longitude <= box.maxLongitude) {
            return true;
        }
    }
    return false;
}

// Random places around each centre, many just inside the radius: every one the great-circle
// distance calls near lies in a box.
TEST(NearBox, BoxesHoldEveryPlaceWithinTheRadius) {
    const NearQuery queries[] = {
        {{37.5665, 126.9780}, 500.0},  // a city street
        {{0.0, 179.999}, 2000.0},      // across the antimeridian eastwards
        {{-33.9, -179.9995}, 1000.0},  // and westwards
        {{89.999, 10.0}, 5000.0},      // over the pole
        {{-60.0, 20.0}, 300000.0},     // far south, a wide circle
        {{51.5, -0.12}, 0.0},          // the very place only
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const NearQuery& query : queries) {
        SCOPED_TRACE(std::to_string(query.centre.latitude) + "," +
                     std::to_string(query.centre.longitude));
        const std::vector<DegreeBox> boxes = BoxesAround(query);
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(InAnyBox(boxes, query.centre.latitude, query.centre.longitude));
        const double span = query.radiusMeters / trips::kEarthRadiusMeters * 57.3 * 3 + 1e-6;
        int near = 0;
        for (int i = 0; i < 20000; ++i) {
            const double latitude =
                std::clamp(query.centre.latitude + unit(random) * span, -90.0, 90.0);
            double longitude = query.centre.longitude + unit(random) * span * 40;
            longitude = longitude > 180    ? longitude - 360
                        : longitude < -180 ? longitude + 360
                                           : longitude;
            if (catalogue::IsNear(query, {latitude, longitude})) {
                ++near;
                ASSERT_TRUE(InAnyBox(boxes, latitude, longitude)) << latitude << "," << longitude;
            }
        }
        if (query.radiusMeters > 0) {
            EXPECT_GT(near, 0);
        }
    }
}

}  // namespace
