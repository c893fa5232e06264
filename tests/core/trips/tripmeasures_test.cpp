// A trip's distance and top speed from the GPS fixes of its recordings.

#include "core/trips/tripmeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using trips::HaversineMeters;
using trips::MeasureRecordings;
using trips::TripMeasures;

// One degree of a great circle on the mean earth.
constexpr double kDegree = trips::kEarthRadiusMeters * std::numbers::pi / 180.0;

CRecordingInfo Recording(std::vector<GpsSample> fixes) {
    CRecordingInfo recording({2024, 5, 1, 8, 0, 0}, RecordingType::Always, "/r.mp4", "r.mp4");
    recording.durationSeconds = static_cast<std::int32_t>(fixes.size());
    recording.gpsSamples = std::move(fixes);
    return recording;
}

TEST(TripMeasures, HaversineOnTheMeanEarth) {
    EXPECT_NEAR(HaversineMeters(0, 0, 0, 1), kDegree, 1e-6);
    EXPECT_NEAR(HaversineMeters(0, 0, 1, 0), kDegree, 1e-6);
    EXPECT_NEAR(kDegree, 111195.08, 0.01);
    EXPECT_EQ(HaversineMeters(37.5, 127.0, 37.5, 127.0), 0.0);
    // Half the earth round, with no rounding past the antipode.
    EXPECT_NEAR(HaversineMeters(0, 0, 0, 180), kDegree * 180, 1e-3);
    EXPECT_NEAR(HaversineMeters(90, 0, -90, 0), kDegree * 180, 1e-3);
    // Seoul City Hall to Gangnam station, as computed independently.
    EXPECT_NEAR(HaversineMeters(37.5663, 126.9779, 37.4979, 127.0276), 8778.0193, 1e-3);
    // Along a parallel away from the equator a degree of longitude is shorter.
    EXPECT_NEAR(HaversineMeters(60, 0, 60, 1), kDegree / 2, 5.0);
}

// Consecutive fixes across recordings, in the order given; samples that are no position (the
// decoder's unfilled -1/-1, the recorder's 0/0) are skipped, and so are their speeds.
TEST(TripMeasures, DistanceAlongFixesAcrossRecordings) {
    const CRecordingInfo first =
        Recording({{37.000, 127.0, 30.0}, {-1, -1, -1}, {37.001, 127.0, 45.5}});
    const CRecordingInfo second =
        Recording({{0, 0, 250.0}, {37.002, 127.0, 44.0}, {37.003, 127.0, 12.0}});
    const CRecordingInfo* chain[] = {&first, &second};
    const TripMeasures measures = MeasureRecordings(chain);
    EXPECT_NEAR(measures.distanceMeters, 3 * 0.001 * kDegree, 1e-6);
    EXPECT_EQ(measures.maxSpeedKmh, 45.5);
    EXPECT_EQ(measures.fixes, 4u);
}

TEST(TripMeasures, NoGpsIsNoDistanceAndNoSpeed) {
    const CRecordingInfo unread = Recording({});
    const CRecordingInfo noFix = Recording({{0, 0, 0}, {-1, -1, -1}, {0, 0, 20.0}});
    const CRecordingInfo* chain[] = {&unread, nullptr, &noFix};
    const TripMeasures measures = MeasureRecordings(chain);
    EXPECT_EQ(measures.distanceMeters, 0.0);
    EXPECT_EQ(measures.maxSpeedKmh, 0.0);
    EXPECT_EQ(measures.fixes, 0u);
}

TEST(TripMeasures, OneFixIsNoDistanceButASpeed) {
    const CRecordingInfo one = Recording({{37.5, 127.0, 12.5}});
    const CRecordingInfo* chain[] = {&one};
    const TripMeasures measures = MeasureRecordings(chain);
    EXPECT_EQ(measures.distanceMeters, 0.0);
    EXPECT_EQ(measures.maxSpeedKmh, 12.5);
    EXPECT_EQ(measures.fixes, 1u);
}

// A trip's recordings are measured in its order, events left out.
TEST(TripMeasures, MeasureTripTakesItsContinuousRecordings) {
    auto a = std::make_shared<CRecordingInfo>(Recording({{37.0, 127.0, 10.0}}));
    auto event = std::make_shared<CRecordingInfo>(Recording({{38.0, 127.0, 99.0}}));
    auto b = std::make_shared<CRecordingInfo>(Recording({{37.0, 127.001, 20.0}}));
    const Recordings recordings = {a, event, b};
    trips::Trip trip;
    trip.recordings = {0, 2, 7};  // an index past the list counts as no fixes
    trip.events = {1};
    const TripMeasures measures = trips::MeasureTrip(trip, recordings);
    EXPECT_NEAR(measures.distanceMeters, HaversineMeters(37.0, 127.0, 37.0, 127.001), 1e-9);
    EXPECT_EQ(measures.maxSpeedKmh, 20.0);
}

}  // namespace
