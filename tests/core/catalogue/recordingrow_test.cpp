// What the catalogue keeps of a recording: fixes thinned to the one the viewer shows each
// second, and the events at their moments and places.

#include "core/catalogue/recordingrow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using catalogue::FixRow;
using catalogue::ThinnedFixes;

GpsSample Fix(int n) {
    return {37.5 + n * 0.001, 127.0, 10.0 * n};
}

CRecordingInfo Recording(bool tagged, int seconds, std::vector<GpsSample> fixes) {
    CRecordingInfo recording({2024, 5, 1, 8, 0, 0}, RecordingType::Always, "/r.mp4", "r.mp4");
    recording.tagged = tagged;
    recording.durationSeconds = seconds;
    recording.gpsSamples = std::move(fixes);
    return recording;
}

TEST(RecordingRow, FixesAreThinnedToTheOneShownEachSecond) {
    const GpsSample none{-1, -1, -1};
    struct Case {
        const char* what;
        CRecordingInfo recording;
        std::vector<double> offsets;  // expected, one a fix
        std::vector<int> fixes;       // which Fix(n) each is
    };
    const Case cases[] = {
        {"untagged: one a second",
         Recording(false, 3, {Fix(0), Fix(1), Fix(2)}),
         {0, 1, 2},
         {0, 1, 2}},
        {"tagged, two a second: the first of each second",
         Recording(true, 3, {Fix(0), Fix(1), Fix(2), Fix(3), Fix(4), Fix(5)}),
         {0, 1, 2},
         {0, 2, 4}},
        {"no position is no fix", Recording(false, 3, {Fix(0), none, {0, 0, 5}}), {0}, {0}},
        {"tagged without a duration: the first fix",
         Recording(true, 0, {Fix(0), Fix(1)}),
         {0},
         {0}},
        {"no samples", Recording(false, 5, {}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<FixRow> fixes = ThinnedFixes(c.recording);
        ASSERT_EQ(fixes.size(), c.offsets.size());
        for (std::size_t i = 0; i < fixes.size(); ++i) {
            EXPECT_EQ(fixes[i].offset, c.offsets[i]);
            EXPECT_EQ(fixes[i].latitude, Fix(c.fixes[i]).latitude);
            EXPECT_EQ(fixes[i].speedKmh, Fix(c.fixes[i]).speedKmh);
        }
    }
}

// An Event recording is an event at its G-sensor peak, and a jolt another, each at the fix shown
// at its moment.
TEST(RecordingRow, EventsStandAtTheirMomentsAndPlaces) {
    CRecordingInfo recording = Recording(false, 4, {Fix(0), Fix(1), Fix(2), Fix(3)});
    recording.type = RecordingType::Event;
    recording.gSensorSamples = {
        {0, 0, 0, 0, 0, 1.0}, {0, 0, 0, 0, 0, 1.0}, {0, 0, 0, 0, 0, 1.0}, {0, 0, 0, 0.0, 1.2, 1.6},
        {0, 0, 0, 0, 0, 1.0}, {0, 0, 0, 0, 0, 1.0}, {0, 0, 0, 0, 0, 1.0}, {0, 0, 0, 0, 0, 1.0}};
    recording.BuildGSensorTimes();  // every half second: sample 3 at 2.0 s
    const std::vector<catalogue::EventRow> events = catalogue::RecordingEvents(recording, 0.4);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, catalogue::kEventRecordingKind);
    EXPECT_EQ(events[1].kind, catalogue::kGSensorEventKind);
    for (const catalogue::EventRow& event : events) {
        EXPECT_EQ(event.offset, 2.0);
        EXPECT_EQ(event.latitude, Fix(2).latitude);
        EXPECT_EQ(event.speedKmh, Fix(2).speedKmh);
        EXPECT_DOUBLE_EQ(*event.peakG, 2.0);
        EXPECT_DOUBLE_EQ(*event.aboveMedianG, 1.0);
    }
    recording.type = RecordingType::Always;
    recording.gSensorSamples.assign(8, {0, 0, 0, 0, 0, 1.0});
    EXPECT_TRUE(catalogue::RecordingEvents(recording, 0.4).empty());
}

}  // namespace
