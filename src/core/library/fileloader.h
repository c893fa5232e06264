#pragma once

#include "core/base/expected.h"
#include "core/base/textid.h"
#include "core/model/recordinginfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using RecordingList = std::vector<std::unique_ptr<CRecordingInfo>>;

// Base of the recording loaders: builds recordings from chosen folders and files, and reads a
// recording's metadata. The format-specific subclass decides which files are recordings and
// how their metadata is read (MP4FileLoader); the folder walk and the naming rules are shared.
class CFileLoader {
public:
    // Receives what went wrong with a load, as it happens: names that are no MP4 recording were
    // left out (ErrorCode::Unsupported), or no recording was found (ErrorCode::NotFound). The
    // viewer shows LoadProblemText in a message box, the tool on standard error.
    using ProblemHandler = std::function<void(const Error& problem)>;
    // Receives the number of recordings found so far, after each one, on the loading thread;
    // returning false ends the load early with what was found so far.
    using ProgressHandler = std::function<bool(std::size_t recordingsFound)>;
    // Receives the path of each recording cut short by a power loss that the load meets
    // (MP4FileParser::CutShortMedia): it is left out of the list, as it cannot be played, but
    // it can be repaired.
    using CutShortHandler = std::function<void(const std::string& path)>;

    CFileLoader() = default;
    virtual ~CFileLoader() = default;
    CFileLoader(const CFileLoader&) = delete;
    CFileLoader& operator=(const CFileLoader&) = delete;

    // Fills the metadata fields of `recording`; true when the file's video could be found.
    virtual bool LoadMetadata(CRecordingInfo& recording) = 0;

    // Walks `folders` recursively and takes `files`, keeps the recordings the reader accepts,
    // sorts them oldest first and numbers them. The caller owns the result.
    RecordingList LoadFiles(const std::vector<std::string>& folders,
                            const std::vector<std::string>& files);

    void SetProblemHandler(ProblemHandler handler) { problemHandler_ = std::move(handler); }
    void SetProgressHandler(ProgressHandler handler) { progressHandler_ = std::move(handler); }
    void SetCutShortHandler(CutShortHandler handler) { cutShortHandler_ = std::move(handler); }

protected:
    // Whether the file at `path`, whose name ends in "mp4", is a recording this loader reads.
    // LoadFiles skips the others without a message.
    virtual bool IsReadableRecording(const std::string& path) = 0;

    void Report(Error problem) const {
        if (problemHandler_) {
            problemHandler_(problem);
        }
    }

    void ReportCutShort(const std::string& path) const {
        if (cutShortHandler_) {
            cutShortHandler_(path);
        }
    }

    RecordingList recordings;  // built by the last LoadFiles

private:
    ProblemHandler problemHandler_;
    ProgressHandler progressHandler_;
    CutShortHandler cutShortHandler_;
};

// The user text that words a problem of a load: "Not mp4 type file." for names left out,
// "Video File Not Found." when nothing was found.
TextId LoadProblemText(const Error& problem);

// Makes a new loader for every metadata read (a loader serves one read at a time).
using FileLoaderFactory = std::function<std::unique_ptr<CFileLoader>()>;
