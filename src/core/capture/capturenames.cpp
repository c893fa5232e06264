/*
 * Builds the file names for still captures and saved ranges. A time stamp comes from a DateTime or
 * the local clock, and an image name is a recording's name plus that stamp. A saved range's name
 * first moves the start time the recording name tells, then probes the folder for the first free
 * _copy(n) name.
 */
#include "core/capture/capturenames.h"

#include "core/engine/snapshotpath.h"
#include "core/library/recordingscan.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace capturenames {

namespace {

// Beyond any folder a user keeps; the search for a free name ends there.
constexpr int kMaxCopyNumber = 100000;

}  // namespace

std::string TimeStamp(const DateTime& time, int milliseconds) {
    char buffer[96];
    // A precision of 0 with %.d prints nothing for a value of 0, while %.2d pads hour, minute and
    // second to two digits.
    std::snprintf(buffer, sizeof buffer, "-%d-%d-%d-%.2dh%.2dm%.2ds%.d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, milliseconds);
    return buffer;
}

std::string TimeStampNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // This is the part of the current second, so 12.345 s past a whole second gives 345.
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                              std::chrono::milliseconds(1000);
    // std::tm counts years from 1900 and months from 0.
    const DateTime time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
    return TimeStamp(time, static_cast<int>(milliseconds.count()));
}

std::string CaptureImageName(std::string_view recordingFileName, std::string_view stamp) {
    // The last four characters are cut whatever they are; the name is not checked for a dot.
    std::string name = WithoutLastCharacters(recordingFileName, 4);
    name.append(stamp).append(".png");
    return name;
}

std::string ReportSnapshotName(std::string_view stamp) {
    std::string name = "tempVideoSnapshotFile";
    name.append(stamp).append(".png");
    return name;
}

std::string SavedRangeName(const std::filesystem::path& folder, std::string_view recordingFileName,
                           std::int64_t startSecond) {
    // For "a.mp4" the dot sits at index 1 and the extension is "mp4".
    const std::size_t dot = recordingFileName.size() >= 4 ? recordingFileName.size() - 4 : 0;
    std::string extension(recordingFileName.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (folder.empty() || recordingFileName.size() < 4 || recordingFileName[dot] != '.' ||
        (extension != "mp4" && extension != "avi")) {
        return {};
    }
    std::string named(recordingFileName);
    // The name is rewritten only when it parses as a time, and value_or keeps the original name if
    // the rewrite fails.
    if (const auto start = recordingscan::ParseNameTime(recordingFileName)) {
        named = recordingscan::NameWithStartTime(recordingFileName, AddSeconds(*start, startSecond))
                    .value_or(named);
    }
    const std::string base = named.substr(0, named.size() - 4);
    const std::string ending = named.substr(named.size() - 4);  // the extension with its dot
    // Tries _copy(1), _copy(2), and so on up to kMaxCopyNumber.
    for (int n = 1; n <= kMaxCopyNumber; ++n) {
        std::string name = base + "_copy(" + std::to_string(n) + ")" + ending;
        std::error_code error;
        // symlink_status does not follow links, so a dangling link still counts as taken. The type
        // is checked before the error, so a name reported not found is returned at once.
        const auto type = std::filesystem::symlink_status(folder / name, error).type();
        if (type == std::filesystem::file_type::not_found) {
            return name;
        }
        if (error) {
            return {};  // the folder cannot be read
        }
    }
    return {};
}

}  // namespace capturenames
