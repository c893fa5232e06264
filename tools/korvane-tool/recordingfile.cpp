/*
 * Connects the command-line tool to the library's recording loader. LoadRecording reads one file:
 * it builds the recording from its path and name, then has a fresh MP4FileLoader fill in the
 * metadata. ListRecordings splits paths into folders and files and hands both to LoadFiles, with
 * the loader's problems printed on standard error. Two small helpers format a DateTime and parse
 * the --gap value. The functions share no state, and each call builds its own loader.
 */
#include "recordingfile.h"

#include "core/base/usertexts.h"
#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"

#include <cstdio>
#include <filesystem>

std::unique_ptr<CRecordingInfo> LoadRecording(const std::string& path, std::string& error) {
    const std::string fileName = std::filesystem::path(path).filename().string();
    // Start time and kind come from the path and file name alone; the object must exist first
    // because the loader fills its metadata in place.
    auto recording = std::make_unique<CRecordingInfo>(recordingscan::ParseRecordingTime(path),
                                                      recordingscan::ClassifyRecording(fileName),
                                                      path, fileName);
    if (const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(*recording); !read) {
        // An empty detail becomes a generic message. The path is prefixed only when the message
        // does not already contain it, so it appears once, e.g. "/a/b.mp4: no video found".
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
    // Every path lands in exactly one of the two lists, chosen by IsDroppedFolder.
    for (const std::string& path : paths) {
        (recordingscan::IsDroppedFolder(path) ? folders : files).push_back(path);
    }
    MP4FileLoader loader;
    // The handlers capture the view, not the text; the loader is local, so they run only while
    // this call does, and %.*s prints the view without needing a terminator.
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
    // Forty bytes hold the 19-character form and its terminator with room to spare if a field
    // prints wider than its width.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", time.year, time.month,
                  time.day, separator, time.hour, time.minute, time.second);
    return text;
}

std::optional<std::int32_t> ParseGapSeconds(std::string_view text) {
    // At most five digits keeps the value below 100000, so the loop cannot overflow int32. "-5"
    // and "1e3" fail the digit test, and "86401" fails the limit below.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    // A day of 86400 seconds is the largest gap accepted; 0 is allowed.
    return value <= 86400 ? std::optional<std::int32_t>(value) : std::nullopt;
}
