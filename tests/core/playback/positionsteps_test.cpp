#include "core/playback/positionsteps.h"

#include <gtest/gtest.h>

namespace {

using namespace positionsteps;

TEST(PositionSteps, RewindAndFastForwardSteps) {
    const struct {
        bool paused;
        int duration, chunks, interval;
        int step;
    } cases[] = {
        {false, 60, 1800, 5, 830},  // (10000 / 60) x 5: the slider's range, not the recording
        {true, 60, 1800, 5, 5},     // paused: one chunk
        {false, 0, 1800, 5, 0},     // no length: no step (it divided by zero)
        {true, 60, 0, 5, 0},        // paused without chunks: no step
        {false, -3, 1800, 5, 0},   {false, 20000, 1800, 5, 0},  // longer than the slider has units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PositionStep(c.paused, c.duration, c.chunks, c.interval), c.step)
            << c.paused << " " << c.duration << " " << c.chunks;
    }
    EXPECT_EQ(SteppedPosition(100, -830), 0.0f);
    EXPECT_EQ(SteppedPosition(9900, 830), 1.0f);
    EXPECT_FLOAT_EQ(SteppedPosition(5000, -830), 0.417f);
}

TEST(PositionSteps, PositionsToUnits) {
    EXPECT_EQ(UnitsOf(0.12345f), 1234);
    EXPECT_EQ(UnitsOf(0.12349f), 1234);
    for (int value : {4061, 4005, 9999, 1, 10000}) {  // what the pane sends comes back whole
        EXPECT_EQ(UnitsOf(static_cast<float>(value) / kPositionMaximum), value) << value;
    }
}

}  // namespace
