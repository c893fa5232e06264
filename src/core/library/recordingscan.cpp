/*
 * Turns recording file names into times, types and list order. ParseNameTime reads a date and time
 * from the underscore-separated tokens of a name in three forms: a marker with six fields, a
 * marker with date and time tokens, or an unmarked date and time. NameWithStartTime writes a new
 * start time into those same fields and checks that it reads back. ParseRecordingTime falls back
 * to the file's modification time. AddRecording builds a descriptor from path, time and type, and
 * SortAndNumber orders the list by time and numbers it.
 */
#include "core/library/recordingscan.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace recordingscan {

namespace {

namespace fs = std::filesystem;

// Leading tokens that select the marked name forms in ParseNameTime.
constexpr std::array<std::string_view, 6> kMarkers = {"REC", "EVT", "PRK", "MDI", "PAK", "EVS"};

// Splits on '_' and drops empty pieces, so "A__B_" gives A and B. The <= bound lets the last
// token, which ends at the end of the text, be taken.
std::vector<std::string_view> Tokens(std::string_view name) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('_', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (end > start) {
            tokens.push_back(name.substr(start, end - start));
        }
        start = end + 1;
    }
    return tokens;
}

bool IsMarker(std::string_view token) {
    return std::find(kMarkers.begin(), kMarkers.end(), token) != kMarkers.end();
}

// The integer a text starts with: leading white space, an optional sign and the digits that
// follow; 0 when there are none. Saturates instead of overflowing.
int LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Each step clamps to INT_MAX, so the next multiply cannot overflow long long;
        // "99999999999" gives INT_MAX and "-99999999999" gives -INT_MAX.
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    }
    return static_cast<int>(negative ? -value : value);
}

// Substrings that, like the recorder tool's string class, take what is there when the text is
// shorter than asked.
std::string_view Left(std::string_view text, std::size_t count) {
    return text.substr(0, std::min(count, text.size()));
}
std::string_view Mid(std::string_view text, std::size_t first, std::size_t count) {
    // The start is checked here because substr throws when first is past the size; a count that
    // runs past the end is cut by substr.
    return first >= text.size() ? std::string_view() : text.substr(first, count);
}
std::string_view Right(std::string_view text, std::size_t count) {
    // A text shorter than `count` is returned whole, so Right("5", 2) is "5".
    return text.substr(text.size() - std::min(count, text.size()));
}

// "hhmmss": hour = first two characters, minute = characters 3-4, second = last two.
void ReadTimeText(std::string_view text, DateTime& time) {
    // The second is taken from the end, so a four-character "1234" reads as 12:34:34.
    time.hour = LeadingInteger(Left(text, 2));
    time.minute = LeadingInteger(Mid(text, 2, 2));
    time.second = LeadingInteger(Right(text, 2));
}

// A date and time that exists: the range of an automation date (years 100 to 9999) and a real
// day of a real month. The day is bounded first: the calendar type keeps it in one byte, where
// day 260 would pass as the 4th.
bool IsValid(const DateTime& time) {
    using namespace std::chrono;
    if (time.year < 100 || time.year > 9999 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > 31 || time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 ||
        time.second < 0 || time.second > 59) {
        return false;
    }
    // ok() rejects days past the end of their month, so 2023-02-29 and any 31st of April fail
    // here.
    return year_month_day{year{time.year}, month{static_cast<unsigned>(time.month)},
                          day{static_cast<unsigned>(time.day)}}
        .ok();
}

std::optional<DateTime> LastWriteTime(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    std::tm local{};
    // The modification time is converted to local time; a failed conversion yields no time.
    if (localtime_r(&status.st_mtime, &local) == nullptr) {
        return std::nullopt;
    }
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

// One field of a name rewritten: `length` characters at `offset` become `digits`.
struct FieldEdit {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string digits;
};

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `values` written with `widths` digits each, or nothing when a value does not fit its width.
std::optional<std::string> Digits(std::initializer_list<std::pair<int, int>> values) {
    std::string digits;
    for (const auto& [value, width] : values) {
        char field[16];
        // %0*d pads with zeros up to the width. A longer value writes more than width characters
        // and is refused, as 123 at width 2 writes 3. Negative values are refused as well.
        const int written = std::snprintf(field, sizeof field, "%0*d", width, value);
        if (value < 0 || written != width) {
            return std::nullopt;
        }
        digits += field;
    }
    return digits;
}

// The edit that makes `token` of `name` read `digits`, when the token is plain digits of their
// length; the last token may carry the extension after them.
std::optional<FieldEdit> EditToken(std::string_view name, std::string_view token,
                                   const std::optional<std::string>& digits) {
    // The token must start with exactly as many digits as are written, then end or continue with
    // '.'; "20230115.mp4" takes an 8-digit date, and "2023011x" is refused.
    if (!digits || token.size() < digits->size() || !IsDigits(token.substr(0, digits->size())) ||
        (token.size() > digits->size() && token[digits->size()] != '.')) {
        return std::nullopt;
    }
    // The offset comes from pointer arithmetic, so `token` must be a view into `name` itself, as
    // Tokens returns.
    return FieldEdit{static_cast<std::size_t>(token.data() - name.data()), digits->size(), *digits};
}

}  // namespace

bool HasRecordingExtension(std::string_view name) {
    return name.ends_with("mp4");
}

std::optional<DateTime> ParseNameTime(std::string_view fileName) {
    const std::vector<std::string_view> tokens = Tokens(fileName);
    // Fewer than three tokens give no time, even for the unmarked form that reads only two of
    // them.
    if (tokens.size() < 3) {
        return std::nullopt;
    }
    DateTime time;
    const bool marked = IsMarker(tokens[0]);
    // Each of year, month, day, hour, minute and second is its own token, as in
    // EVT_2023_01_15_08_30_00.mp4. LeadingInteger stops at the '.' of the last token.
    if (marked && tokens.size() >= 7) {
        time = {LeadingInteger(tokens[1]), LeadingInteger(tokens[2]), LeadingInteger(tokens[3]),
                LeadingInteger(tokens[4]), LeadingInteger(tokens[5]), LeadingInteger(tokens[6])};
    } else if (marked && tokens.size() >= 4) {
        const std::string_view date = tokens[1];
        time.year = LeadingInteger(Left(date, 4));
        time.month = LeadingInteger(Mid(date, 4, 2));
        time.day = LeadingInteger(Right(date, 2));
        ReadTimeText(tokens[2], time);
    } else {
        const std::string_view date = tokens[0];
        // An unmarked date token of 8 or more characters reads year and month from its start. A
        // shorter one is yymmdd in the 2000s, so 230115 reads as 2023-01-15. The day always comes
        // from the last two characters.
        if (date.size() >= 8) {
            time.year = LeadingInteger(Left(date, 4));
            time.month = LeadingInteger(Mid(date, 4, 2));
        } else {
            time.year = LeadingInteger("20" + std::string(Left(date, 2)));
            time.month = LeadingInteger(Mid(date, 2, 2));
        }
        time.day = LeadingInteger(Right(date, 2));
        ReadTimeText(tokens[1], time);
    }
    if (!IsValid(time)) {
        return std::nullopt;
    }
    return time;
}

std::optional<std::string> NameWithStartTime(std::string_view fileName, const DateTime& start) {
    // Only names ParseNameTime can already read, and only valid start times, are rewritten.
    if (!ParseNameTime(fileName) || !IsValid(start)) {
        return std::nullopt;
    }
    // The forms ParseNameTime reads, field by field.
    const std::vector<std::string_view> tokens = Tokens(fileName);
    const bool marked = IsMarker(tokens[0]);
    // A field's width is the run of leading digits in its token, so each field keeps the width it
    // had; 08 is rewritten with two digits.
    const auto width = [](std::string_view token) {
        return static_cast<int>(
            std::find_if(token.begin(), token.end(), [](char c) { return c < '0' || c > '9'; }) -
            token.begin());
    };
    std::vector<std::optional<FieldEdit>> edits;
    if (marked && tokens.size() >= 7) {
        const int values[] = {start.year, start.month,  start.day,
                              start.hour, start.minute, start.second};
        for (std::size_t field = 0; field < 6; ++field) {
            const std::string_view token = tokens[field + 1];
            edits.push_back(EditToken(fileName, token, Digits({{values[field], width(token)}})));
        }
    } else {
        const std::string_view date = tokens[marked ? 1 : 0];
        const std::string_view time = tokens[marked ? 2 : 1];
        // Mirrors ParseNameTime's short-year case, which can hold only the years 2000 to 2099.
        const bool shortYear = !marked && date.size() < 8;
        edits.push_back(EditToken(
            fileName, date,
            shortYear ? (start.year >= 2000 && start.year <= 2099
                             ? Digits({{start.year - 2000, 2}, {start.month, 2}, {start.day, 2}})
                             : std::nullopt)
                      : Digits({{start.year, 4}, {start.month, 2}, {start.day, 2}})));
        edits.push_back(EditToken(fileName, time,
                                  Digits({{start.hour, 2}, {start.minute, 2}, {start.second, 2}})));
    }
    std::string name(fileName);
    // From the end, so that the offsets before an edit stay.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        // If any one field cannot be rewritten, the whole name is refused.
        if (!*edit) {
            return std::nullopt;
        }
        name.replace((*edit)->offset, (*edit)->length, (*edit)->digits);
    }
    if (ParseNameTime(name) != start) {
        return std::nullopt;  // a form whose fields do not read back as written
    }
    return name;
}

DateTime ParseRecordingTime(const fs::path& path) {
    if (const auto fromName = ParseNameTime(path.filename().string())) {
        return *fromName;
    }
    // When the name holds no valid time this uses the modification time, and a default DateTime
    // when even that cannot be read.
    return LastWriteTime(path).value_or(DateTime{});
}

RecordingType ClassifyRecording(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
    const auto has = [stem](char letter) { return stem.find(letter) != std::string_view::npos; };
    // The checks run in this order and the first hit wins. MDI is tested first because its 'I'
    // would otherwise make it Always; a stem holding both 'I' and 'E' is Always.
    if (stem.starts_with("MDI")) {
        return RecordingType::ParkingMotion;
    }
    if (has('I') || stem.starts_with("REC")) {
        return RecordingType::Always;
    }
    if (has('E') || stem.starts_with("EVT") || stem.starts_with("EVS")) {
        return RecordingType::Event;
    }
    if (has('M') || stem.starts_with("PRK") || stem.starts_with("PAK")) {
        return RecordingType::Parking;
    }
    return RecordingType::Unknown;
}

bool IsDroppedFolder(const std::string& path) {
    std::error_code error;
    // A path counts as a folder when it is a directory on disk, or when it has no '.' after its
    // first character, so a missing "recordings" path qualifies. An is_directory error counts as
    // not a directory.
    return fs::is_directory(path, error) || path.find('.', 1) == std::string::npos;
}

void AddRecording(RecordingList& recordings, const std::string& path) {
    const std::string fileName = fs::path(path).filename().string();
    recordings.push_back(std::make_unique<CRecordingInfo>(
        ParseRecordingTime(path), ClassifyRecording(fileName), path, fileName));
}

void SortAndNumber(RecordingList& recordings) {
    // stable_sort keeps recordings with equal times in their input order, so explicit files stay
    // ahead of scanned ones at the same time.
    std::stable_sort(recordings.begin(), recordings.end(),
                     [](const auto& a, const auto& b) { return a->createdTime < b->createdTime; });
    std::int32_t index = 0;
    for (const auto& recording : recordings) {
        // Pre-increment numbers the sorted list from 1, not 0.
        recording->listIndex = ++index;
    }
}

}  // namespace recordingscan
