#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The times that commands take on their command lines (cut, render).

// "75" or "HH:MM:SS" (minutes and seconds below 60) as seconds.
std::optional<std::int64_t> ParseTime(std::string_view text);

// "YYYY-MM-DD HH:MM:SS", a valid date and time of day, as a count of local seconds.
std::optional<std::int64_t> ParseWallClock(std::string_view text);
