#include "commands.h"
#include "core/settings/tarsensetupdata.h"
#include "jsonoutput.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr const char* kUsage = R"(Usage: korvane-tool settings DIR [--set FIELD=VALUE...]

Reads the recorder's settings from the card rooted at DIR (DIR/setting/velmar_setup.new, else
velmar_setup.old) and prints them as one JSON object: videoQuality, frameRate,
shockSensitivity, soundVolume, parkingWatch (numbers), year, month, day, hour, minute, second
(the texts as stored), voiceRecord (true or false) and gmtOffset ("S,HH,MM"). A card without a
settings file shows the defaults, with the clock fields taken from the local clock.

--set FIELD=VALUE... changes the named fields (voiceRecord takes 0 or 1), writes
DIR/setting/velmar_setup.new as the viewer's settings dialog does, and prints the saved
settings. Each value must be exactly valid for its field: quality 0..3, sensitivity and volume
0..10, parking 0..5 and the frame rate as whole numbers; year 1000..3000, month 1..12, day 1..31,
hour 0..23, minute and second 0..59 as digits (a clock value may be padded with spaces to its
width, as the card holds it: " 7"); offset "S,HH,MM" with hours 1..12. Any other value is refused
with exit status 2, and the card is left as it was.
)";

constexpr const char* kCommand = "settings";

void PrintSettings(const CTarsenSetupData& data) {
    const JsonDocument document = {
        {"videoQuality", data.videoQuality()},
        {"frameRate", data.frameRate()},
        {"shockSensitivity", data.shockSensitivity()},
        {"soundVolume", data.soundVolume()},
        {"parkingWatch", data.parkingWatch()},
        {"year", data.year()},
        {"month", data.month()},
        {"day", data.day()},
        {"hour", data.hour()},
        {"minute", data.minute()},
        {"second", data.second()},
        {"voiceRecord", data.voiceRecord()},
        {"gmtOffset", data.gmtOffset()},
    };
    std::fputs(FormatJson(document).c_str(), stdout);
}

std::optional<std::int32_t> ParseInteger(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A clock value as the file holds it: digits, at most `width` characters, padded with leading
// spaces or not ("7", "07" and " 7" for a month).
bool IsClockText(std::string_view text, std::size_t width) {
    const std::size_t digits = text.find_first_not_of(' ');
    return !text.empty() && text.size() <= width && digits != std::string_view::npos &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(), IsDigit);
}

// "S,HH,MM" exactly: a sign, a comma, two digits, a comma, two digits.
bool IsOffsetText(std::string_view text) {
    return text.size() == 7 && (text[0] == '+' || text[0] == '-') && text[1] == ',' &&
           IsDigit(text[2]) && IsDigit(text[3]) && text[4] == ',' && IsDigit(text[5]) &&
           IsDigit(text[6]);
}

std::string Refusal(const std::string& field, const std::string& value, const char* valid) {
    return field + " takes " + valid + ", not \"" + value + "\"";
}

// Applies one FIELD=VALUE through the record's own setters. Returns an empty text when the
// value was taken as it is, else the complaint: a value that is not exactly valid for its field
// is refused rather than replaced, so that nothing the user did not ask for reaches the card.
std::string Apply(CTarsenSetupData& data, const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        return "\"" + assignment + "\" is not FIELD=VALUE";
    }
    const std::string field = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);

    using TextSetter = bool (CTarsenSetupData::*)(std::string_view);
    struct TextField {
        const char* name;
        TextSetter set;
        std::size_t width;  // 0: the time-zone offset
        const char* valid;
    };
    static constexpr TextField kTextFields[] = {
        {"year", &CTarsenSetupData::SetYear, 4, "a year 1000..3000"},
        {"month", &CTarsenSetupData::SetMonth, 2, "a month 1..12"},
        {"day", &CTarsenSetupData::SetDay, 2, "a day 1..31"},
        {"hour", &CTarsenSetupData::SetHour, 2, "an hour 0..23"},
        {"minute", &CTarsenSetupData::SetMinute, 2, "a minute 0..59"},
        {"second", &CTarsenSetupData::SetSecond, 2, "a second 0..59"},
        {"gmtOffset", &CTarsenSetupData::SetGmtOffset, 0,
         "an offset S,HH,MM (hours 1..12, minutes 0..59)"},
    };
    for (const TextField& text : kTextFields) {
        if (field == text.name) {
            const bool form =
                text.width == 0 ? IsOffsetText(value) : IsClockText(value, text.width);
            return form && (data.*text.set)(value) ? "" : Refusal(field, value, text.valid);
        }
    }

    if (field == "voiceRecord") {
        if (value != "0" && value != "1") {
            return Refusal(field, value, "0 or 1");
        }
        data.SetVoiceRecord(value == "1");
        return {};
    }

    using NumberSetter = bool (CTarsenSetupData::*)(std::int32_t);
    struct NumberField {
        const char* name;
        NumberSetter set;  // null: no range rule
        const char* valid;
    };
    static constexpr NumberField kNumberFields[] = {
        {"videoQuality", &CTarsenSetupData::SetVideoQuality, "a whole number 0..3"},
        {"frameRate", nullptr, "a whole number"},
        {"shockSensitivity", &CTarsenSetupData::SetShockSensitivity, "a whole number 0..10"},
        {"soundVolume", &CTarsenSetupData::SetSoundVolume, "a whole number 0..10"},
        {"parkingWatch", &CTarsenSetupData::SetParkingWatch, "a whole number 0..5"},
    };
    for (const NumberField& number : kNumberFields) {
        if (field != number.name) {
            continue;
        }
        const std::optional<std::int32_t> parsed = ParseInteger(value);
        if (!parsed) {
            return Refusal(field, value, number.valid);
        }
        if (number.set == nullptr) {
            data.SetFrameRate(*parsed);
            return {};
        }
        return (data.*number.set)(*parsed) ? "" : Refusal(field, value, number.valid);
    }
    return "unknown field \"" + field + "\"";
}

// The command line as CLI11 leaves it; the runner checks the values.
struct SettingsOptions {
    std::vector<std::string> folders;
    std::vector<std::string> assignments;
    CLI::Option* setOption = nullptr;
};

// The complaint about the command line's shape, or nothing.
std::string CheckOptions(const SettingsOptions& options) {
    if (options.folders.size() > 1) {
        return "give one DIR";
    }
    if (options.folders.empty()) {
        return "give the card's folder DIR";
    }
    if (options.setOption->count() > 0 && options.assignments.empty()) {
        return "--set needs at least one FIELD=VALUE";
    }
    return {};
}

int RunSettingsCommand(const SettingsOptions& options) {
    if (const std::string complaint = CheckOptions(options); !complaint.empty()) {
        return ReportFailure(kCommand, complaint, kUsage);
    }
    const std::string& folder = options.folders.front();
    const std::vector<std::string>& assignments = options.assignments;
    const bool setting = !assignments.empty();
    std::error_code folderError;
    if (!std::filesystem::is_directory(folder, folderError)) {
        return ReportFailure(kCommand, folder + " is not a folder");
    }

    CTarsenSetupData data;
    data.SetSettingFolder(folder);
    std::string error;
    if (!data.LoadFromFolder(error)) {
        return ReportFailure(kCommand, error);
    }
    for (const std::string& assignment : assignments) {
        const std::string complaint = Apply(data, assignment);
        if (!complaint.empty()) {
            return ReportFailure(kCommand, complaint, kUsage);
        }
    }
    if (setting && !data.SaveToFile(error)) {
        return ReportFailure(kCommand, error);
    }
    PrintSettings(data);
    return 0;
}

}  // namespace

CommandDefinition DefineSettingsCommand(CLI::App& command) {
    auto options = std::make_shared<SettingsOptions>();
    command.add_option("DIR", options->folders);
    // Every value after --set (up to the next option) is one FIELD=VALUE; --set may repeat.
    options->setOption = command.add_option("--set", options->assignments)->expected(0, -1);
    return {kUsage, [options] { return RunSettingsCommand(*options); }};
}
