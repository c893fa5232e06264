#include "recordingfile.h"

#include "core/base/usertexts.h"
#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"
#include "core/model/localtime.h"

#include <cstdio>
#include <filesystem>

std::unique_ptr<CRecordingInfo> LoadRecording(const std::string& path, std::string& error) {
    const std::string fileName = std::filesystem::path(path).filename().string();
    auto recording = std::make_unique<CRecordingInfo>(recordingscan::ParseRecordingTime(path),
                                                      recordingscan::ClassifyRecording(fileName),
                                                      path, fileName);
    if (const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(*recording); !read) {
        error = read.error().detail.empty() ? "no video found" : read.error().detail;
        if (error.find(path) == std::string::npos) {
            error = path + ": " + error;
        }
        return nullptr;
    }
    return recording;
}

RecordingList ListRecordings(const std::vector<std::string>& paths, std::string_view command) {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        (recordingscan::IsDroppedFolder(path) ? folders : files).push_back(path);
    }
    MP4FileLoader loader;
    loader.SetProblemHandler([command](const Error& problem) {
        std::fprintf(stderr, "korvane-tool %.*s: %s\n", static_cast<int>(command.size()),
                     command.data(), usertexts::Text(LoadProblemText(problem)).c_str());
    });
    loader.SetCutShortHandler([command](const std::string& path) {
        std::fprintf(stderr,
                     "korvane-tool %.*s: %s: cut short, can be repaired (korvane-tool repair)\n",
                     static_cast<int>(command.size()), command.data(), path.c_str());
    });
    return loader.LoadFiles(folders, files);
}

std::string FormatDateTime(const DateTime& time, char separator) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", time.year, time.month,
                  time.day, separator, time.hour, time.minute, time.second);
    return text;
}

std::optional<std::int32_t> ParseGapSeconds(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    return value <= 86400 ? std::optional<std::int32_t>(value) : std::nullopt;
}

// "YYYY-MM-DD HH:MM:SS", a valid date and time of day, as a count of local seconds.
std::optional<std::int64_t> ParseWallClock(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto field = [text](std::size_t at, std::size_t length) -> std::optional<std::int64_t> {
        const std::string_view digits = text.substr(at, length);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        std::int64_t value = 0;
        for (const char c : digits) {
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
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
