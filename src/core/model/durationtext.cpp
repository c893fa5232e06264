/*
 * Formats lengths and positions as HH:MM:SS and parses them back; ParseSecondsText reads what
 * FormatSeconds writes whenever the hours have at most nine digits.
 */
#include "core/model/durationtext.h"

#include <cstdio>

namespace {

// The value of 1 to `maxDigits` decimal digits; nothing for an empty text or any other char.
std::optional<std::int64_t> Digits(std::string_view text, std::size_t maxDigits) {
    // The nine-digit cap keeps the value far inside int64, even after it is multiplied by 3600.
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string FormatSeconds(std::int64_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    char text[32];
    // Hours are not wrapped at 24: 360000 s gives "100:00:00".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::optional<std::int64_t> ParseSecondsText(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Exactly "MM:SS" must follow the first colon: for "1:02:05" the colon is at 1, the size is 7
    // and the second colon is at 4.
    if (colon == std::string_view::npos || text.size() != colon + 6 || text[colon + 3] != ':') {
        return std::nullopt;
    }
    const auto hours = Digits(text.substr(0, colon), 9);
    const auto minutes = Digits(text.substr(colon + 1, 2), 2);
    const auto seconds = Digits(text.substr(colon + 4, 2), 2);
    if (!hours || !minutes || !seconds || *minutes >= 60 || *seconds >= 60) {
        return std::nullopt;
    }
    return *hours * 3600 + *minutes * 60 + *seconds;
}
