#pragma once

#include "core/trips/tripmeasures.h"
#include "jsonoutput.h"

#include <cstdint>
#include <span>
#include <string>

// A trip as the tool prints it, whoever grouped it ("trips" from the files, "query trips" from
// a catalogue): start and end as "YYYY-MM-DD HH:MM:SS" of local seconds, durationSeconds, the
// file names of its recordings and of its events, distanceMeters and maxSpeedKmh to one decimal.
JsonDocument TripObject(std::int64_t start, std::int64_t end,
                        std::span<const std::string> recordings,
                        std::span<const std::string> events, const trips::TripMeasures& measures);
