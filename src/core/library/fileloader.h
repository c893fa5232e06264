#pragma once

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
    // Receives a message for the user from the string table (NotMp4File "Not mp4 type file.",
    // VideoFileNotFound "Video File Not Found."): a message box in the viewer, standard error in
    // the tool.
    using MessageHandler = std::function<void(TextId text)>;
    // Receives the number of recordings found so far, after each one, on the loading thread;
    // returning false ends the load early with what was found so far.
    using ProgressHandler = std::function<bool(std::size_t recordingsFound)>;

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

    void SetMessageHandler(MessageHandler handler) { messageHandler_ = std::move(handler); }
    void SetProgressHandler(ProgressHandler handler) { progressHandler_ = std::move(handler); }

protected:
    // Whether the file at `path`, whose name ends in "mp4", is a recording this loader reads.
    // LoadFiles skips the others without a message.
    virtual bool IsReadableRecording(const std::string& path) = 0;

    void ShowMessage(TextId text) const {
        if (messageHandler_) {
            messageHandler_(text);
        }
    }

    RecordingList recordings;  // built by the last LoadFiles

private:
    MessageHandler messageHandler_;
    ProgressHandler progressHandler_;
};

// Makes a new loader for every metadata read (a loader serves one read at a time).
using FileLoaderFactory = std::function<std::unique_ptr<CFileLoader>()>;
