#include "core/settings/tarsensetupdata.h"

#include "core/platform/desktopfolder.h"
#include "core/platform/regularfile.h"
#include "core/platform/replacefile.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <system_error>
#include <vector>

namespace {

// A settings file is a few hundred bytes; anything far larger is not one and is not read
// into memory.
constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

constexpr std::size_t kFileLineCount = 26;
// The header of the section whose one line is the time-zone offset, without a key.
constexpr std::string_view kOffsetSection = "[GMT]";

// Every field has a line of its own among the file's lines, and the table is in SettingId order.
constexpr bool FieldLinesAreDistinct() {
    for (std::size_t i = 0; i < kSettingFields.size(); ++i) {
        const SettingField& field = kSettingFields[i];
        if (IndexOf(field.id) != i || field.fileLine < 1 ||
            field.fileLine > static_cast<int>(kFileLineCount)) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (kSettingFields[j].fileLine == field.fileLine) {
                return false;
            }
        }
    }
    return true;
}
static_assert(FieldLinesAreDistinct());

std::string Format(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

// Range tests read the number as unsigned, so every negative number is out of range.
bool InRange(std::int32_t value, std::uint32_t low, std::uint32_t high) {
    const auto unsignedValue = static_cast<std::uint32_t>(value);
    return unsignedValue >= low && unsignedValue <= high;
}

// A stored text is written back verbatim; one that would break the file's lines (a line break,
// the reader's "^" line separator or the ";" that ends a value) is not accepted.
bool KeepsLineIntact(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ';' || c == '^';
    });
}

// The file's lines, each without its line break (CR LF or LF), followed by one "^"; empty
// when the file does not exist. False, with `error` set, when it exists but cannot be read.
bool ReadSettingFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    text.clear();
    std::error_code status;
    if (!std::filesystem::exists(file, status)) {
        return true;
    }
    std::string bytes;
    if (!ReadRegularFile(file, kMaxFileBytes, bytes, error)) {
        return false;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        text.append(line).append("^");
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('^'), text.size());
        if (end > 0) {
            lines.push_back(text.substr(0, end));
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// Leading white space, an optional sign, then at least one digit.
bool StartsNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) {
        return false;
    }
    text.remove_prefix(start);
    if (text.front() == '+' || text.front() == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

}  // namespace

std::tm SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

CTarsenSetupData::CTarsenSetupData(LocalClock clock)
    : clock_(std::move(clock)), captureFolder_(DesktopFolder()) {
    // The clock fields share one reading, so that a minute's turn cannot split them.
    const std::tm now = clock_();
    for (const SettingField& field : kSettingFields) {
        if (field.type == SettingType::ClockText) {
            texts_[IndexOf(field.id)] =
                Format(now.*field.clockMember + field.clockBias, field.width);
        } else {
            StoreDefault(field);
        }
    }
    std::error_code error;
    settingFolder_ = std::filesystem::current_path(error) / kFolderName;
}

bool CTarsenSetupData::Prepare() {
    return true;
}

std::string CTarsenSetupData::MakeFileText() const {
    // The fixed lines; the lines left empty here that a field names are its value lines.
    std::array<std::string, kFileLineCount> lines = {
        "#setting Information",
        "#Video Quality 3 : High, 2 : Middle, 1 : Low",
        "#Frame Rate 3 : High, 2 : Middle, 1 : Low",
        "#Sound Volume 10 : High, 5 : Middle, 1 : Low, 0 : MUTE",
        "#Shock Sensitivity 10 : High, 5 : Middle, 0 : Low",
        "#Parking Watch = 0 : NONE, 1 : 5Min, 2 : 10Min, 3 : 15Min, 4 : 20Min, 5 : 30Min",
        "#Voice Record = 0 : OFF, 1 : ON;",
        "",
        "[Setting]",
    };
    lines[16] = std::string(kOffsetSection);
    lines[19] = "[Time]";
    for (const SettingField& field : kSettingFields) {
        std::string& line = lines[static_cast<std::size_t>(field.fileLine - 1)];
        line = field.fileKey.empty() ? "" : std::string(field.fileKey) + " = ";
        line += FileValue(field.id) + ";";
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

Expected<void> CTarsenSetupData::SaveToFile() {
    std::error_code folderError;
    if (!std::filesystem::is_directory(settingFolder_, folderError)) {
        std::filesystem::create_directory(settingFolder_, folderError);
        if (folderError) {
            return Error{ErrorCode::WriteFailed,
                         "Cannot create " + settingFolder_.string() + ": " + folderError.message()};
        }
    }
    std::string error;
    if (!ReplaceFileContents(settingFolder_ / kFileName, MakeFileText(), error)) {
        return Error{ErrorCode::WriteFailed, error};
    }
    return {};
}

Expected<void> CTarsenSetupData::LoadFromFolder() {
    std::string error;
    std::string text;
    bool readable = ReadSettingFile(settingFolder_ / kFileName, text, error);
    if (text.empty()) {
        std::string fallbackError;
        if (!ReadSettingFile(settingFolder_ / kFallbackFileName, text, fallbackError)) {
            error += (error.empty() ? "" : "\n") + fallbackError;
            readable = false;
        }
    }
    if (!text.empty()) {
        ParseFileText(text);
    }
    if (!readable) {
        return Error{ErrorCode::NotReadable, error};
    }
    return {};
}

void CTarsenSetupData::ParseFileText(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The key stops one character before the first "=" (the writer's space); the value
        // starts after "= " and ends before the first ";". A key line without any ";" is the
        // end of a file cut short and is not applied: its value may be missing or cut.
        const std::size_t equals = line.find('=');
        const std::size_t semicolon = line.find(';');
        std::string_view key;
        std::string_view value;
        if (equals != std::string_view::npos && equals >= 1 &&
            semicolon != std::string_view::npos) {
            key = line.substr(0, equals - 1);
            if (semicolon >= equals + 2) {
                value = line.substr(equals + 2, semicolon - equals - 2);
            }
        }
        const auto keyed = std::find_if(kSettingFields.begin(), kSettingFields.end(),
                                        [key](const SettingField& field) {
                                            return !field.fileKey.empty() && field.fileKey == key;
                                        });
        if (keyed != kSettingFields.end()) {
            ApplyFileValue(keyed->id, value);
        } else if (line == kOffsetSection && i + 1 < lines.size()) {
            // The offset line is consumed whether or not it holds a usable value.
            const std::string_view offsetLine = lines[++i];
            const std::size_t end = offsetLine.find(';');
            if (end != std::string_view::npos && end >= 1) {
                SetGmtOffset(offsetLine.substr(0, end));
            }
        }
    }
}

void CTarsenSetupData::SetSettingFolder(const std::filesystem::path& path) {
    // A card's mount point may well contain the letters "setting" (a user or label name) or lie
    // below a folder of that name, so only a last component "setting" names the setting folder
    // itself.
    const std::filesystem::path folder = path.has_filename() ? path : path.parent_path();
    settingFolder_ = folder.filename() == kFolderName ? folder : folder / kFolderName;
}

void CTarsenSetupData::SetCaptureFolder(const std::filesystem::path& path) {
    captureFolder_ = path;
}

bool CTarsenSetupData::InFieldRange(const SettingField& field, std::int32_t value) {
    if (!field.ranged) {
        return true;
    }
    // The file's numbers are tested as unsigned: every negative number is out of range.
    return InRange(value, static_cast<std::uint32_t>(field.low),
                   static_cast<std::uint32_t>(field.high));
}

void CTarsenSetupData::StoreDefault(const SettingField& field) {
    const std::size_t index = IndexOf(field.id);
    switch (field.type) {
        case SettingType::Number:
        case SettingType::Switch:
            numbers_[index] = field.defaultNumber;
            break;
        case SettingType::ClockText:
            texts_[index] = Format(clock_().*field.clockMember + field.clockBias, field.width);
            break;
        case SettingType::Offset:
            texts_[index] = field.defaultText;
            break;
    }
}

bool CTarsenSetupData::SetNumber(SettingId id, std::int32_t value) {
    const SettingField& field = FieldOf(id);
    assert(field.type == SettingType::Number || field.type == SettingType::Switch);
    const bool valid = InFieldRange(field, value);
    if (field.type == SettingType::Switch) {
        numbers_[IndexOf(id)] = value == 1 ? 1 : 0;
    } else if (valid) {
        numbers_[IndexOf(id)] = value;
    } else {
        StoreDefault(field);
    }
    return valid;
}

bool CTarsenSetupData::SetText(SettingId id, std::string_view text) {
    const SettingField& field = FieldOf(id);
    assert(field.type == SettingType::ClockText || field.type == SettingType::Offset);
    bool valid = KeepsLineIntact(text);
    if (field.type == SettingType::Offset) {
        // Characters 2 and 5 separate the parts and are not examined.
        valid = valid && text.size() == 7 && (text[0] == '+' || text[0] == '-') &&
                InFieldRange(field, ReadInteger(text.substr(2, 2))) &&
                InRange(ReadInteger(text.substr(5, 2)), 0, kOffsetMinutesHigh);
    } else {
        // An empty text would read as 0, a valid hour, and be written back as nothing at all.
        valid = valid && StartsNumber(text) && InFieldRange(field, ReadInteger(text));
    }
    if (valid) {
        texts_[IndexOf(id)] = text;
    } else {
        StoreDefault(field);
    }
    return valid;
}

std::string CTarsenSetupData::FileValue(SettingId id) const {
    switch (FieldOf(id).type) {
        case SettingType::Number:
        case SettingType::Switch:
            return std::to_string(Number(id));
        case SettingType::ClockText:
        case SettingType::Offset:
            break;
    }
    return Text(id);
}

void CTarsenSetupData::ApplyFileValue(SettingId id, std::string_view value) {
    switch (FieldOf(id).type) {
        case SettingType::Number:
        case SettingType::Switch:
            SetNumber(id, ReadInteger(value));
            return;
        case SettingType::ClockText:
        case SettingType::Offset:
            SetText(id, value);
            return;
    }
}

std::int32_t CTarsenSetupData::ReadInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT32_MAX} + 1);
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
