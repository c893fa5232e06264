/*
 * Turns the time arguments of the command line into second counts. Plain digit strings are read
 * here; any other time text goes to ParseSecondsText. Wall-clock stamps are split at fixed
 * positions and checked by a round trip through the local-time conversion.
 */
#include "timearguments.h"

#include "core/model/durationtext.h"
#include "core/model/localtime.h"
#include "core/model/recordinginfo.h"

namespace {

bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Nine digits at most keeps the value under one billion, far inside int64 and inside the int32
// casts made by ParseWallClock.
std::optional<std::int64_t> Number(std::string_view digits) {
    if (!IsDigits(digits) || digits.size() > 9) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> ParseTime(std::string_view text) {
    // Only all-digit text is a plain second count, e.g. "75" gives 75, while "00:01:15" goes to
    // ParseSecondsText; an empty text also goes there.
    return IsDigits(text) ? Number(text) : ParseSecondsText(text);
}

std::optional<std::int64_t> ParseWallClock(std::string_view text) {
    // Fixing the separators first makes each field below a fixed-width slice that Number must find
    // all digits in, so "2024-5-01 ..." fails on length or position.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto field = [text](std::size_t at, std::size_t length) {
        return Number(text.substr(at, length));
    };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // Only the time of day is range-checked here; month and day are left to the conversion round
    // trip below.
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 ||
        *second > 59) {
        return std::nullopt;
    }
    const DateTime time{static_cast<std::int32_t>(*year),   static_cast<std::int32_t>(*month),
                        static_cast<std::int32_t>(*day),    static_cast<std::int32_t>(*hour),
                        static_cast<std::int32_t>(*minute), static_cast<std::int32_t>(*second)};
    const std::int64_t seconds = ToLocalSeconds(time);
    // A day past the month's end would roll over: such a time is no valid one.
    return FromLocalSeconds(seconds) == time ? std::optional(seconds) : std::nullopt;
}
