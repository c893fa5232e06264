#pragma once

#include "gui/dialogs/videocaptureprompt.h"

#include <filesystem>
#include <memory>
#include <string>

class CRecordingInfo;
class QWidget;

// The Video Capture command after the caller has paused playback: runs the save dialog for a
// recording, saves the chosen range as a new file without re-encoding, then asks whether to
// open its folder, or says that it could not be saved. No file is left by a save that fails.
//
// Usage (GUI thread): VideoCaptureCommand command(window); switch (command.Run(recording,
// options.saveDirectory)) ... The caller logs, pauses and keeps the recording alive meanwhile.
class VideoCaptureCommand {
public:
    enum class Outcome {
        NoRecording,  // nothing to save: no dialog was shown
        Cancelled,    // the dialog ended without a range
        Saved,        // savedPath() holds the new file
        Failed,       // the user was told; error() says why
    };

    explicit VideoCaptureCommand(QWidget* parent,
                                 std::shared_ptr<IVideoCapturePrompt> prompt =
                                     std::make_shared<StandardVideoCapturePrompt>());

    // `recording` is the current recording with its metadata read, or null; the folder picker
    // starts at `saveFolder`.
    Outcome Run(const CRecordingInfo* recording, const std::filesystem::path& saveFolder);

    const std::filesystem::path& savedPath() const { return savedPath_; }
    const std::string& error() const { return error_; }

private:
    QWidget* parent_;
    std::shared_ptr<IVideoCapturePrompt> prompt_;
    std::filesystem::path savedPath_;
    std::string error_;
};
