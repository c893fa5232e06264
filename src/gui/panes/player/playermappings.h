#pragma once

#include "core/model/recordinginfo.h"
#include "core/settings/vieweroptions.h"

#include <cstdint>
#include <string>

// The player pane's value mappings: slider positions to what the engine is sent, playback
// positions to the texts shown. Pure functions, any thread.
namespace playermappings {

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

// "HH:MM:SS" of a number of seconds, the hours counted modulo 24.
std::string ClockText(std::int32_t seconds);
// The wall-clock time `seconds` after `created`, "HH:MM:SS"; "-01:-01:-01" for a date that does
// not exist.
std::string WallClockText(const DateTime& created, std::int32_t seconds);

// The vehicle speed shown for a GPS speed in km/h: 0 at 4 km/h or less (the receiver's drift
// while standing), in the chosen unit, "%.1f", at most 999.9 (the display's digits).
std::string VehicleSpeedText(double speedKmh, SpeedUnit unit);

}  // namespace playermappings
