#include "core/trips/tripplayback.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

RecordingPtr At(int hour, int minute, int second, std::int32_t seconds, RecordingType type) {
    auto recording = std::make_shared<CRecordingInfo>(DateTime{2024, 5, 1, hour, minute, second},
                                                      type, "r.mp4", "r.mp4");
    recording->durationSeconds = seconds;
    return recording;
}

// The parts play back to back whatever lies between them; each event is marked where its start
// is played, one in a gap at the next part's start.
TEST(TripTimelineOfTest, TheTimelineOfATripMarksItsEventsWhereTheyArePlayed) {
    constexpr RecordingType A = RecordingType::Always;
    constexpr RecordingType E = RecordingType::Event;
    const Recordings recordings = {
        At(10, 0, 0, 60, A),   // 0: 0..60 s of the trip
        At(10, 0, 30, 20, E),  // 1: 30 s in
        At(10, 1, 3, 0, A),    // 2: not read, no time
        At(10, 1, 3, 60, A),   // 3: after a gap of 3 s: 60..120 s
        At(10, 1, 1, 20, E),   // 4: in the gap: at 60 s
        At(10, 2, 0, 20, E),   // 5: 57 s into part 3: 117 s
    };
    trips::Trip trip;
    trip.recordings = {0, 2, 3};
    trip.events = {1, 4, 5, 9};  // 9: not in the list, left out
    const TripTimeline timeline = trips::TimelineOf(recordings, trip);
    ASSERT_EQ(timeline.parts().size(), 3u);
    EXPECT_EQ(timeline.parts()[1].index, 2u);
    EXPECT_EQ(timeline.parts()[1].durationMs, 0);
    EXPECT_EQ(timeline.parts()[2].startMs, 60'000);
    EXPECT_EQ(timeline.TotalMs(), 120'000);
    EXPECT_EQ(timeline.eventsMs(), (std::vector<std::int64_t>{30'000, 60'000, 117'000}));
}

}  // namespace
