// The G-sensor event rule: runs of samples above the recording's median plus the threshold.

#include "core/catalogue/gsensorevents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using catalogue::FindGSensorEvents;
using catalogue::GSensorEvent;

// A sample with no number, used to show that it ends a run and is never reported as a peak.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One table row: the magnitudes given to FindGSensorEvents, the threshold above their median, and
// the peak indices expected, in order.
struct Case {
    const char* what;
    std::vector<double> magnitudes;
    double threshold;
    std::vector<std::size_t> peaks;  // expected peak indices
};

// The level is the median plus the threshold, and a sample must be strictly above it. In "one
// jolt" the median is 1.0, so the level is 1.4 and only index 2 (1.6) passes. In the even-count
// case the sorted values 0, 1, 2, 3 have median 1.5, so the level is 2.9 and only index 3 passes.
TEST(GSensorEvents, RunsAboveTheMedianPlusTheThresholdAreOneEventEach) {
    const Case cases[] = {
        {"no samples", {}, 0.4, {}},
        {"steady driving", {1.0, 1.0, 1.1, 0.9, 1.0}, 0.4, {}},
        {"one jolt", {1.0, 1.0, 1.6, 1.0, 1.0}, 0.4, {2}},
        {"exactly at the level is not above it", {1.0, 1.0, 1.5, 1.0, 1.0}, 0.5, {}},
        {"a run is one event at its first peak",
         {1.0, 1.5, 2.0, 2.0, 1.8, 1.0, 1.0, 1.0},
         0.4,
         {2}},
        {"two runs are two events", {1.0, 1.9, 1.0, 1.0, 1.0, 1.7, 1.0}, 0.4, {1, 5}},
        {"the median of an even count is the mean of the middle two",
         {0.0, 1.0, 2.0, 3.0},
         1.4,
         {3}},
        {"a larger threshold hides smaller jolts", {1.0, 1.9, 1.0, 1.0, 1.0, 1.7, 1.0}, 0.8, {1}},
        {"no number ends a run and is never an event",
         {1.0, 1.9, kNaN, 1.8, 1.0, 1.0},
         0.4,
         {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<GSensorEvent> events = FindGSensorEvents(c.magnitudes, c.threshold);
        std::vector<std::size_t> peaks;
        for (const GSensorEvent& event : events) {
            peaks.push_back(event.peak);
            // peakG must be the raw magnitude at the peak index, not the amount by which it rises
            // above the median.
            EXPECT_EQ(event.peakG, c.magnitudes[event.peak]);
        }
        EXPECT_EQ(peaks, c.peaks);
    }
}

TEST(GSensorEvents, PeakIsMeasuredAboveTheMedianMagnitude) {
    // Only the last three fields are non-zero. (-0.6, 0, 0.8) has length 1.0 and (0, 1.2, 1.6) has
    // length 2.0, which are the two magnitudes checked below.
    const std::vector<GSensorSample> samples = {{0, 0, 0, 0.0, 0.0, 1.0},
                                                {0, 0, 0, 0.0, 0.0, 1.0},
                                                {0, 0, 0, -0.6, 0.0, 0.8},
                                                {0, 0, 0, 0.0, 0.0, 1.0},
                                                {0, 0, 0, 0.0, 1.2, 1.6}};
    std::vector<double> magnitudes;
    for (const GSensorSample& sample : samples) {
        magnitudes.push_back(catalogue::Magnitude(sample));
    }
    EXPECT_DOUBLE_EQ(magnitudes[2], 1.0);
    EXPECT_DOUBLE_EQ(magnitudes[4], 2.0);
    // The magnitudes are 1, 1, 1, 1, 2, so the median is 1.0 and the level 1.4. Only index 4
    // passes, and it lies 2.0 - 1.0 = 1.0 above the median.
    const std::vector<GSensorEvent> events = FindGSensorEvents(magnitudes, 0.4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].peak, 4u);
    EXPECT_DOUBLE_EQ(events[0].aboveMedianG, 1.0);
}

}  // namespace
