#pragma once

#include "core/model/recordinginfo.h"
#include "core/settings/vieweroptions.h"

#include <cstdint>
#include <string>

// The player pane's value mappings: slider positions to what the engine is sent, playback
// positions to the texts shown. Pure functions, any thread.
namespace playermappings {

constexpr int kPositionMaximum = 10000;  // the position slider's range is 0..10000
constexpr int kSpeedMinimum = 1;
constexpr int kSpeedMaximum = 7;
constexpr int kSpeedDefault = 4;
constexpr int kBrightnessDefault = 50;
constexpr int kVolumeDefault = 30;

// The playback rate of a speed slider position (1..7: 0.1 to 2.0; 4 is 1.0); positions outside
// the range count as its nearest end.
float RateForSpeedPosition(int position);
// "1.00 x".
std::string RateText(float rate);
// The brightness handed to the engine: the slider position over 50 (1.0 at the default).
float BrightnessForPosition(int position);

// The position slider units one Rewind or Fast Forward moves: while paused the slider's range
// over the recording's chunk count, else over its duration times the scan interval in seconds.
// 0, no step at all, when that measure is 0 or negative.
int PositionStep(bool paused, std::int32_t durationSeconds, std::int32_t videoChunkCount,
                 std::int32_t scanInterval);
// The playback position `steps` (negative backwards) away from a slider value, within 0..1.
float SteppedPosition(int sliderValue, int steps);

// The slider value of a playback position: position × 10000, truncated (a position of
// value / 10000 in single precision gives that value back).
int SliderValueOf(float position);
// The whole second of a playback position in a recording of `durationSeconds`.
std::int32_t SecondOf(float position, std::int32_t durationSeconds);
// "HH:MM:SS" of a number of seconds, the hours counted modulo 24.
std::string ClockText(std::int32_t seconds);
// The wall-clock time `seconds` after `created`, "HH:MM:SS"; "-01:-01:-01" for a date that does
// not exist.
std::string WallClockText(const DateTime& created, std::int32_t seconds);

// The vehicle speed shown for a GPS speed in km/h: 0 at 4 km/h or less (the receiver's drift
// while standing), in the chosen unit, "%.1f", at most 999.9 (the display's digits).
std::string VehicleSpeedText(double speedKmh, SpeedUnit unit);

}  // namespace playermappings
