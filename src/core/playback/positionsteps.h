#pragma once

#include <cstdint>

// Playback positions in the units of the position slider, and the steps of Rewind and Fast
// Forward. Pure functions, any thread.
namespace positionsteps {

constexpr int kPositionMaximum = 10000;  // a position of 1.0 is 10000 units

// The units one Rewind or Fast Forward moves: while paused the range over the recording's chunk
// count, else over its duration times the scan interval in seconds. 0, no step at all, when that
// measure is 0 or negative.
int PositionStep(bool paused, std::int32_t durationSeconds, std::int32_t videoChunkCount,
                 std::int32_t scanInterval);
// The playback position `steps` (negative backwards) away from `units`, within 0..1.
float SteppedPosition(int units, int steps);
// The units of a playback position: position × 10000, truncated (a position of units / 10000 in
// single precision gives those units back).
int UnitsOf(float position);

}  // namespace positionsteps
