/*
 * Checks that TripTimeline lays parts end to end on one millisecond clock and converts between
 * trip positions from 0 to 1, milliseconds and places within a part.
 */
#include "core/model/triptimeline.h"

#include <gtest/gtest.h>

namespace {

// Parts of 60, 0 (a recording of unknown length) and 30 seconds.
TripTimeline Sample() {
    // Events -5 and 100000 lie outside the 90000 ms trip and come back as 0 and 90000.
    return TripTimeline({4, 5, 6}, {60'000, 0, 30'000}, {100'000, -5, 70'000});
}

TEST(TripTimelineTest, PartsFollowOneAnotherOnOneClock) {
    const TripTimeline trip = Sample();
    EXPECT_EQ(trip.TotalMs(), 90'000);
    ASSERT_EQ(trip.parts().size(), 3u);
    EXPECT_EQ(trip.parts()[2].index, 6u);
    EXPECT_EQ(trip.parts()[2].startMs, 60'000);
    EXPECT_EQ(trip.eventsMs(), (std::vector<std::int64_t>{0, 70'000, 90'000}))
        << "events are sorted and kept within the trip";
    // MsAt takes the part's place in parts(), not its index: place 2 starts at 60000, and half of
    // 30000 adds 15000.
    EXPECT_EQ(trip.MsAt(2, 0.5f), 75'000);
    EXPECT_EQ(trip.MsAt(7, 0.5f), 90'000) << "past the last part: the end";
    EXPECT_FLOAT_EQ(trip.PositionOf(45'000), 0.5f);
}

TEST(TripTimelineTest, APositionIsPlayedInThePartThatHoldsIt) {
    const TripTimeline trip = Sample();
    const struct {
        float position;
        std::size_t part;
        float within;
    } cases[] = {
        {0.0f, 0, 0.0f},        {-1.0f, 0, 0.0f}, {0.5f, 0, 0.75f},
        {2.0f / 3.0f, 2, 0.0f},  // the boundary belongs to the next part with a length
        {0.9f, 2, 0.7f},        {1.0f, 2, 1.0f},  {3.0f, 2, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const TripTimeline::Place place = trip.PlaceAt(c.position);
        EXPECT_EQ(place.part, c.part);
        EXPECT_NEAR(place.position, c.within, 1e-3);
    }
    // An empty timeline answers part 0 and position 0 rather than dividing by its zero total.
    EXPECT_EQ(TripTimeline().PlaceAt(0.5f).part, 0u);
    EXPECT_EQ(TripTimeline().PositionOf(10), 0.0f);
}

}  // namespace
