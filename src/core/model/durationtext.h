#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lengths and positions within a recording as the viewer shows them: HH:MM:SS, with as many
// hour digits as the value needs (two at least), so that a text of any length reads back.

// "00:00:59", "01:02:05", "100:00:00". A negative value gives "00:00:00".
std::string FormatSeconds(std::int64_t seconds);

// The seconds of "H:MM:SS" with one or more hour digits (at most nine) and minutes and seconds
// of two digits below 60; nothing for any other text.
std::optional<std::int64_t> ParseSecondsText(std::string_view text);
