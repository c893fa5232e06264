// Trip grouping, case by case: which continuous recordings chain into one trip, which event
// recordings belong to which trips, and what stands alone.

#include "core/trips/tripgrouping.h"

#include "core/model/localtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using trips::RecordingSpan;
using trips::TripGrouping;

// The one-letter names only shorten the rows of kCases; each stands for the RecordingType spelled
// out on its own line.
constexpr RecordingType A = RecordingType::Always;
constexpr RecordingType E = RecordingType::Event;
constexpr RecordingType P = RecordingType::Parking;
constexpr RecordingType M = RecordingType::ParkingMotion;
constexpr RecordingType U = RecordingType::Unknown;

// A recording of the day 2024-05-01, given by its start "HH:MM:SS".
struct Recording {
    // Clock text "HH:MM:SS" that At turns into local seconds on 2024-05-01.
    const char* start;
    // Length in seconds; the cases use 0 for a recording whose length is not known, which counts
    // as its first second.
    std::int32_t seconds;
    RecordingType type;
};

// One trip as the grouping should report it: indexes into the case's recording list, in the order
// the grouping lists them, and the clock times of its start and end.
struct ExpectedTrip {
    std::vector<std::size_t> recordings;
    std::vector<std::size_t> events;
    const char* start;
    const char* end;
};

// One table row. `alone` is compared as an ordered vector, so it lists indexes in the order
// GroupTrips reports them, which is by start. Rows that leave out `gap` get the library default,
// and they expect a 5 s gap to join and a 6 s gap to split.
struct Case {
    const char* name;
    std::vector<Recording> recordings;
    std::vector<ExpectedTrip> trips;
    std::vector<std::size_t> alone;
    std::int32_t gap = trips::kDefaultGapSeconds;
};

// If the text does not parse, sscanf leaves the unread fields at 0, so a malformed clock reads as
// that part of midnight.
std::int64_t At(const char* clock) {
    DateTime time{2024, 5, 1, 0, 0, 0};
    std::sscanf(clock, "%d:%d:%d", &time.hour, &time.minute, &time.second);
    return ToLocalSeconds(time);
}

// The inverse of At, keeping only the time of day. 16 bytes hold the eight characters and the
// terminator.
std::string Clock(std::int64_t seconds) {
    const DateTime time = FromLocalSeconds(seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

// Worked examples follow. For "the gap is the caller's", with gap 30 the gaps are 6 s (08:01:00 to
// 08:01:06) and 30 s (08:02:06 to 08:02:36), so all three recordings join. For the clock jump,
// recording 1 starts 61 s before recording 0 ends (08:05:00), so it opens a new trip, while a 60 s
// overlap still chains. A 0 s event at 08:00:59 covers 08:00:59 to 08:01:00 and lies inside the
// trip. The one at 08:01:00 only touches the end, so it stays alone.
const Case kCases[] = {
    {"one recording", {{"08:00:00", 60, A}}, {{{0}, {}, "08:00:00", "08:01:00"}}, {}},
    {"back to back",
     {{"08:00:00", 60, A}, {"08:01:00", 60, A}, {"08:02:00", 60, A}},
     {{{0, 1, 2}, {}, "08:00:00", "08:03:00"}},
     {}},
    {"overlapping by two seconds",
     {{"08:00:00", 60, A}, {"08:00:58", 60, A}},
     {{{0, 1}, {}, "08:00:00", "08:01:58"}},
     {}},
    {"a gap of 5 s is one trip",
     {{"08:00:00", 60, A}, {"08:01:05", 60, A}},
     {{{0, 1}, {}, "08:00:00", "08:02:05"}},
     {}},
    {"a gap of 6 s is two trips",
     {{"08:00:00", 60, A}, {"08:01:06", 60, A}},
     {{{0}, {}, "08:00:00", "08:01:00"}, {{1}, {}, "08:01:06", "08:02:06"}},
     {}},
    {"the gap is the caller's",
     {{"08:00:00", 60, A}, {"08:01:06", 60, A}, {"08:02:36", 60, A}},
     {{{0, 1, 2}, {}, "08:00:00", "08:03:36"}},
     {},
     30},
    {"a gap of 0 needs no gap at all",
     {{"08:00:00", 60, A}, {"08:01:00", 60, A}, {"08:02:01", 60, A}},
     {{{0, 1}, {}, "08:00:00", "08:02:00"}, {{2}, {}, "08:02:01", "08:03:01"}},
     {},
     0},
    {"an event inside",
     {{"08:00:00", 60, A}, {"08:00:40", 30, E}, {"08:01:00", 60, A}},
     {{{0, 2}, {1}, "08:00:00", "08:02:00"}},
     {}},
    {"an event spanning two trips belongs to both",
     {{"08:00:00", 60, A}, {"08:00:50", 60, E}, {"08:01:30", 60, A}},
     {{{0}, {1}, "08:00:00", "08:01:00"}, {{2}, {1}, "08:01:30", "08:02:30"}},
     {}},
    {"events outside every trip, parking and unknown recordings stand alone",
     {{"07:00:00", 20, E},
      {"08:00:00", 60, A},
      {"08:01:00", 30, E},  // starts as the trip ends: no overlap
      {"09:00:00", 60, P},
      {"09:10:00", 60, M},
      {"09:20:00", 60, U},
      {"08:00:10", 20, P}},  // parking during a trip is still no part of it
     {{{1}, {}, "08:00:00", "08:01:00"}},
     {0, 6, 2, 3, 4, 5}},
    {"an event of unknown length counts as its first second",
     {{"08:00:00", 60, A}, {"08:00:59", 0, E}, {"08:01:00", 0, E}},
     {{{0}, {1}, "08:00:00", "08:01:00"}},
     {2}},
    {"a clock that jumps back starts a new trip and drops nothing",
     {{"08:00:00", 300, A}, {"08:03:59", 300, A}, {"08:08:59", 60, A}},
     {{{0}, {}, "08:00:00", "08:05:00"}, {{1, 2}, {}, "08:03:59", "08:09:59"}},
     {}},
    {"an overlap of a whole minute is no clock jump",
     {{"08:00:00", 300, A}, {"08:04:00", 300, A}},
     {{{0, 1}, {}, "08:00:00", "08:09:00"}},
     {}},
    {"recordings in any order are taken by start; equal starts keep their order",
     {{"08:01:00", 60, A}, {"08:00:00", 60, A}, {"08:00:00", 60, E}, {"08:05:00", 60, A}},
     {{{1, 0}, {2}, "08:00:00", "08:02:00"}, {{3}, {}, "08:05:00", "08:06:00"}},
     {}},
    {"a recording inside a longer one keeps the longer one's end",
     {{"08:00:00", 120, A}, {"08:01:30", 10, A}, {"08:02:04", 60, A}},
     {{{0, 1, 2}, {}, "08:00:00", "08:03:04"}},
     {}},
    {"no recordings", {}, {}, {}},
    {"no continuous recordings", {{"08:00:00", 60, E}, {"08:00:30", 60, P}}, {}, {0, 1}},
};

// Test names and failure messages name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Runs GroupsAsTheRulesSay once per row of kCases.
class TripGroupingCase : public ::testing::TestWithParam<Case> {};

// Spans are built in table order, so a span's position is the index that the expectations name.
TEST_P(TripGroupingCase, GroupsAsTheRulesSay) {
    const Case& c = GetParam();
    std::vector<RecordingSpan> spans;
    for (const Recording& recording : c.recordings) {
        spans.push_back({At(recording.start), recording.seconds, recording.type});
    }
    const TripGrouping grouping = trips::GroupTrips(spans, c.gap);
    // ASSERT rather than EXPECT, so the loop below never indexes past the trips returned.
    ASSERT_EQ(grouping.trips.size(), c.trips.size());
    for (std::size_t k = 0; k < c.trips.size(); ++k) {
        // Failure messages number trips from 1.
        SCOPED_TRACE("trip " + std::to_string(k + 1));
        EXPECT_EQ(grouping.trips[k].recordings, c.trips[k].recordings);
        EXPECT_EQ(grouping.trips[k].events, c.trips[k].events);
        EXPECT_EQ(Clock(grouping.trips[k].start), c.trips[k].start);
        EXPECT_EQ(Clock(grouping.trips[k].end), c.trips[k].end);
        // DurationSeconds must agree with the end and start that were just checked.
        EXPECT_EQ(grouping.trips[k].DurationSeconds(),
                  grouping.trips[k].end - grouping.trips[k].start);
    }
    EXPECT_EQ(grouping.alone, c.alone);
    // Nothing is dropped: every recording is in one trip or alone, an event in trips or alone.
    std::vector<int> places(spans.size());
    for (const trips::Trip& trip : grouping.trips) {
        for (const std::size_t index : trip.recordings) {
            ++places[index];
        }
        for (const std::size_t index : trip.events) {
            places[index] = std::max(places[index], 0) + 1;
        }
    }
    for (const std::size_t index : grouping.alone) {
        places[index] += 100;
    }
    // Valid counts are exactly 1 (one trip), exactly 100 (alone only), or 2 to 99 for an event
    // shared by several trips. A continuous recording in two trips gives 2 and fails. An event
    // both alone and in a trip gives 101 or more and fails.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const bool event = spans[i].type == RecordingType::Event;
        EXPECT_TRUE(places[i] == 1 || places[i] == 100 ||
                    (event && places[i] > 1 && places[i] < 100))
            << "recording " << i << " is in " << places[i] << " places";
    }
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// For example, "a gap of 5 s is one trip" becomes "a_gap_of_5_s_is_one_trip". The cast keeps
// isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, TripGroupingCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The null entry still yields a span, typed Unknown, so later indexes keep matching the list. It
// then stands alone. Span 2 has no length yet and starts where span 0 ends, so it joins span 0's
// trip.
TEST(TripGrouping, SpansComeFromTheNameTimeTheDurationAndTheType) {
    auto read = std::make_shared<CRecordingInfo>(DateTime{2024, 5, 1, 8, 0, 0},
                                                 RecordingType::Always, "/a", "a.mp4");
    read->durationSeconds = 60;
    const Recordings recordings = {
        read, nullptr,
        std::make_shared<const CRecordingInfo>(DateTime{2024, 5, 1, 8, 1, 0}, RecordingType::Always,
                                               "/b", "b.mp4")};
    const std::vector<RecordingSpan> spans = trips::SpansOf(recordings);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].start, At("08:00:00"));
    EXPECT_EQ(spans[0].End(), At("08:01:00"));
    EXPECT_EQ(spans[0].type, RecordingType::Always);
    EXPECT_EQ(spans[1].type, RecordingType::Unknown);
    EXPECT_EQ(spans[2].durationSeconds, 0);  // metadata not read yet
    const TripGrouping grouping = trips::GroupTrips(spans);
    ASSERT_EQ(grouping.trips.size(), 1u);
    EXPECT_EQ(grouping.trips[0].recordings, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(grouping.alone, std::vector<std::size_t>{1});
}

// From 23:59:59 on 28 February to midnight on 1 March spans 29 February plus one second, which
// gives 86401. The round trips include times before 1970, where the seconds are negative.
TEST(LocalTime, CountsSecondsOnTheLocalClockBothWays) {
    EXPECT_EQ(ToLocalSeconds({1970, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(ToLocalSeconds({2024, 3, 1, 0, 0, 0}) - ToLocalSeconds({2024, 2, 28, 23, 59, 59}),
              86401);  // 2024 is a leap year
    EXPECT_EQ(ToLocalSeconds({1899, 12, 30, 0, 0, 0}), -2209161600);
    for (const DateTime time :
         {DateTime{2024, 12, 31, 23, 59, 59}, DateTime{1899, 12, 30, 0, 0, 0},
          DateTime{1969, 12, 31, 23, 59, 59}, DateTime{2000, 2, 29, 12, 0, 1}}) {
        EXPECT_EQ(FromLocalSeconds(ToLocalSeconds(time)), time);
    }
}

}  // namespace
