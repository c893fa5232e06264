#include "core/playback/positionsteps.h"

#include <algorithm>

namespace positionsteps {

int PositionStep(bool paused, std::int32_t durationSeconds, std::int32_t videoChunkCount,
                 std::int32_t scanInterval) {
    if (paused) {
        return videoChunkCount > 0 ? kPositionMaximum / videoChunkCount : 0;
    }
    return durationSeconds > 0 ? kPositionMaximum / durationSeconds * scanInterval : 0;
}

float SteppedPosition(int units, int steps) {
    const float position = static_cast<float>(units + steps) / kPositionMaximum;
    return std::clamp(position, 0.0f, 1.0f);
}

int UnitsOf(float position) {
    // A position the pane sent itself (units / 10000) comes back as the nearest float, which may
    // lie a hair below the value: that hair does not cost a whole unit.
    constexpr double kFloatSlack = 0.001;
    return static_cast<int>(static_cast<double>(position) * kPositionMaximum + kFloatSlack);
}

}  // namespace positionsteps
