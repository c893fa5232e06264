#include "core/settings/vieweroptions.h"

#include "core/platform/regularfile.h"
#include "core/platform/replacefile.h"

#include <SimpleIni.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

constexpr const char* kDirectorySection = "DIRECTORY";
constexpr const char* kOptionSection = "OPTION";
constexpr const char* kMapSection = "MAP";
constexpr std::size_t kMaxValueLength = 511;
// An options file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

std::string ReadValue(const CSimpleIniA& ini, const char* section, const char* key) {
    std::string value = ini.GetValue(section, key, "");
    if (value.size() > kMaxValueLength) {
        value.resize(kMaxValueLength);
    }
    return value;
}

// A plain non-empty digit string; anything else (signs, spaces, letters) is not a number here.
bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The value of a digit string, saturated so that a very long one stays out of range.
std::int64_t DigitsValue(const std::string& digits) {
    std::int64_t value = 0;
    for (char c : digits) {
        value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX + std::int64_t{1});
    }
    return value;
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsExistingFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// Loads a regular file (or one a link leads to) only: a FIFO named option.ini would keep the
// viewer waiting for a writer, and a folder or a device is no options file.
bool LoadIni(CSimpleIniA& ini, const std::filesystem::path& path) {
    std::string text;
    std::string error;
    return ReadRegularFile(path, kMaxFileBytes, text, error) && ini.LoadData(text) >= 0;
}

std::string CurrentFolder() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

}  // namespace

ViewerOptions::ViewerOptions() : saveDirectory(CurrentFolder()) {}

bool ViewerOptions::IsMapTileUrl(const std::string& text) {
    const std::size_t scheme = text.find("://");
    const std::string_view name = std::string_view(text).substr(0, scheme);
    const bool web = scheme != std::string::npos && (name == "http" || name == "https");
    const bool hasHost = web && scheme + 3 < text.size() && text[scheme + 3] != '/';
    const bool printable = std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c > ' ' && c < 0x7f && c != '"' && c != '\\' && c != '<' && c != '>';
    });
    return hasHost && printable && text.find("{z}") != std::string::npos &&
           text.find("{x}") != std::string::npos && text.find("{y}") != std::string::npos;
}

std::filesystem::path ViewerOptions::DefaultOptionFilePath() {
    static const std::filesystem::path startupPath =
        std::filesystem::path(CurrentFolder()) / "option.ini";
    return startupPath;
}

ViewerOptions ViewerOptions::OpenOptions(const std::filesystem::path& optionFilePath) {
    ViewerOptions options;
    std::error_code error;
    if (std::filesystem::exists(optionFilePath, error)) {
        options.LoadOptions(optionFilePath);
    } else {
        options.SaveOptions(optionFilePath);
    }
    return options;
}

void ViewerOptions::LoadOptions(const std::filesystem::path& optionFilePath) {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    if (!LoadIni(ini, optionFilePath)) {
        return;  // not an options file that can be read: the options stay as they are
    }

    rootDirectory = ReadValue(ini, kDirectorySection, "ROOT_DIRECTORY");
    eventDirectory = ReadValue(ini, kDirectorySection, "EVENT_DIRECTORY");
    continuousDirectory = ReadValue(ini, kDirectorySection, "CONTINUOS_DIRECTORY");

    const std::string save = ReadValue(ini, kOptionSection, "SAVE_DIRECTORY");
    saveDirectory = IsExistingFolder(save) ? save : CurrentFolder();

    if (const std::string play = ReadValue(ini, kOptionSection, "PLAY_VALUE"); IsDigits(play)) {
        const std::int64_t value = DigitsValue(play);
        playValue = value >= 1 && value <= 10 ? static_cast<std::int32_t>(value) : 5;
    }
    if (const std::string level = ReadValue(ini, kOptionSection, "LOG_LEVEL"); IsDigits(level)) {
        logLevel = static_cast<std::int32_t>(std::min<std::int64_t>(DigitsValue(level), INT32_MAX));
    }
    if (const std::string type = ReadValue(ini, kOptionSection, "LOG_TYPE"); IsDigits(type)) {
        logType = static_cast<std::int32_t>(std::min<std::int64_t>(DigitsValue(type), INT32_MAX));
    }
    if (const std::string gap = ReadValue(ini, kOptionSection, "TRIP_GAP_SECONDS"); IsDigits(gap)) {
        const std::int64_t value = DigitsValue(gap);
        tripGapSeconds =
            value <= kMaxTripGapSeconds ? static_cast<std::int32_t>(value) : kDefaultTripGapSeconds;
    }
    useLog = UpperCase(ReadValue(ini, kOptionSection, "USE_LOG")) == "TRUE";
    speedUnit = UpperCase(ReadValue(ini, kOptionSection, "SPEED_UNIT")) == "MPH"
                    ? SpeedUnit::MilesPerHour
                    : SpeedUnit::KilometresPerHour;

    const std::string tiles = ReadValue(ini, kMapSection, "TILE_URL");
    mapTileUrl = IsMapTileUrl(tiles) ? tiles : kDefaultMapTileUrl;
}

bool ViewerOptions::SaveOptions(const std::filesystem::path& optionFilePath) const {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    // Keep the keys of others, in their order; a file that is there but cannot be read as
    // options is left alone rather than replaced.
    std::error_code status;
    if (std::filesystem::exists(optionFilePath, status) && !LoadIni(ini, optionFilePath)) {
        return false;
    }

    ini.SetValue(kDirectorySection, "ROOT_DIRECTORY", rootDirectory.c_str());
    ini.SetValue(kDirectorySection, "EVENT_DIRECTORY", eventDirectory.c_str());
    ini.SetValue(kDirectorySection, "CONTINUOS_DIRECTORY", continuousDirectory.c_str());
    ini.SetValue(kOptionSection, "SAVE_DIRECTORY", saveDirectory.c_str());
    ini.SetValue(kOptionSection, "PLAY_VALUE", std::to_string(playValue).c_str());
    ini.SetValue(kOptionSection, "USE_LOG", useLog ? "TRUE" : "FALSE");
    ini.SetValue(kOptionSection, "LOG_LEVEL", std::to_string(logLevel).c_str());
    ini.SetValue(kOptionSection, "LOG_TYPE", std::to_string(logType).c_str());
    ini.SetValue(kOptionSection, "SPEED_UNIT",
                 speedUnit == SpeedUnit::MilesPerHour ? "MPH" : "KMH");
    ini.SetValue(kOptionSection, "TRIP_GAP_SECONDS", std::to_string(tripGapSeconds).c_str());
    ini.SetValue(kMapSection, "TILE_URL", mapTileUrl.c_str());
    ini.SetSpaces(false);  // "KEY=value", as the recorder's own tools write INI files
    std::string text;
    std::string error;
    return ini.Save(text, /*addSignature=*/false) >= 0 &&
           ReplaceFileContents(optionFilePath, text, error);
}
