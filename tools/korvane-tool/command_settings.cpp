#include "commands.h"
#include "core/settings/settingfields.h"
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

constexpr const char* kCommand = "settings";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What a field takes, as the help and the refusals word it.
std::string ValidValues(const SettingField& field) {
    const std::string range = std::to_string(field.low) + ".." + std::to_string(field.high);
    switch (field.type) {
        case SettingType::Number:
            return field.ranged ? "a whole number " + range : "a whole number";
        case SettingType::Switch:
            return "0 or 1";
        case SettingType::ClockText:
            return "digits " + range;
        case SettingType::Offset:
            return "an offset S,HH,MM (hours " + range + ", minutes 0.." +
                   std::to_string(kOffsetMinutesHigh) + ")";
    }
    return {};
}

std::string MakeUsage() {
    std::string usage = R"(Usage: korvane-tool settings DIR [--set FIELD=VALUE...]

Reads the recorder's settings from the card rooted at DIR (DIR/setting/velmar_setup.new, else
velmar_setup.old) and prints them as one JSON object with one member per field below: numbers
as numbers, voiceRecord as true or false, the clock fields and the offset as the texts stored.
A card without a settings file shows the defaults, with the clock fields taken from the local
clock.

--set FIELD=VALUE... changes the named fields, writes DIR/setting/velmar_setup.new as the
viewer's settings dialog does, and prints the saved settings. Each value must be exactly valid
for its field (a clock value may be padded with spaces to its width, as the card holds it:
" 7"). Any other value is refused with exit status 2, and the card is left as it was.

Fields:
)";
    for (const SettingField& field : kSettingFields) {
        std::string line = "  " + std::string(field.name);
        line.resize(20, ' ');
        usage += line + std::string(field.description) + "\n" + std::string(20, ' ') +
                 ValidValues(field) + "\n";
    }
    return usage;
}

const char* Usage() {
    static const std::string usage = MakeUsage();
    return usage.c_str();
}

void PrintSettings(const CTarsenSetupData& data) {
    JsonDocument document = JsonDocument::object();
    for (const SettingField& field : kSettingFields) {
        const std::string name(field.name);
        switch (field.type) {
            case SettingType::Number:
                document[name] = data.Number(field.id);
                break;
            case SettingType::Switch:
                document[name] = data.Number(field.id) == 1;
                break;
            case SettingType::ClockText:
            case SettingType::Offset:
                document[name] = data.Text(field.id);
                break;
        }
    }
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

// Stores `value` in `field` when it is written exactly as the field takes it; the record's
// setter then checks the range.
bool ApplyExactly(CTarsenSetupData& data, const SettingField& field, const std::string& value) {
    switch (field.type) {
        case SettingType::Number: {
            const std::optional<std::int32_t> parsed = ParseInteger(value);
            return parsed && data.SetNumber(field.id, *parsed);
        }
        case SettingType::Switch:
            return (value == "0" || value == "1") && data.SetNumber(field.id, value == "1");
        case SettingType::ClockText:
            return IsClockText(value, static_cast<std::size_t>(field.width)) &&
                   data.SetText(field.id, value);
        case SettingType::Offset:
            return IsOffsetText(value) && data.SetText(field.id, value);
    }
    return false;
}

// Applies one FIELD=VALUE. Returns an empty text when the value was taken as it is, else the
// complaint: a value that is not exactly valid for its field is refused rather than replaced,
// so that nothing the user did not ask for reaches the card.
std::string Apply(CTarsenSetupData& data, const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        return "\"" + assignment + "\" is not FIELD=VALUE";
    }
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    const SettingField* field = FindSettingField(name);
    if (field == nullptr) {
        return "unknown field \"" + name + "\"";
    }
    if (!ApplyExactly(data, *field, value)) {
        return name + " takes " + ValidValues(*field) + ", not \"" + value + "\"";
    }
    return {};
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
        return ReportFailure(kCommand, complaint, Usage());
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
    if (const Expected<void> loaded = data.LoadFromFolder(); !loaded) {
        return ReportFailure(kCommand, loaded.error().detail);
    }
    for (const std::string& assignment : assignments) {
        const std::string complaint = Apply(data, assignment);
        if (!complaint.empty()) {
            return ReportFailure(kCommand, complaint, Usage());
        }
    }
    if (setting) {
        if (const Expected<void> saved = data.SaveToFile(); !saved) {
            return ReportFailure(kCommand, saved.error().detail);
        }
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
    return {Usage(), [options] { return RunSettingsCommand(*options); }};
}
