#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

class PlaybackSession;
class QWidget;

// The Image Capture command: pauses playback, has the session write each channel's picture of
// the current recording into the capture folder and checks that the files it reports decode.
// Only then does it tell the user the image is saved and offer to open the folder; otherwise it
// says what failed: the folder by its cause (missing and cannot be created, a file in its place,
// read-only, full), or a picture that never came.
//
// GUI thread only. The session answers on the event loop, so the window keeps painting
// meanwhile.
class ImageCapture : public QObject {
    Q_OBJECT

public:
    // Opens a folder in the desktop's file manager; false when that could not be started.
    using FolderOpener = std::function<bool(const QString& folder)>;

    // The boxes are owned by `window`, which must outlive this object's pending capture.
    ImageCapture(PlaybackSession& session, QWidget* window);

    // Replaces the opener (xdg-open); for tests.
    void SetFolderOpener(FolderOpener opener) { openFolder_ = std::move(opener); }

    // Captures the current recording at its current position into `folder` (created when
    // missing, with the folders missing above it). False, doing nothing, without a current
    // recording or while a capture is pending. `finished` runs once the user has answered the box
    // that tells the outcome.
    bool Run(const std::filesystem::path& folder, std::function<void()> finished);
    bool IsPending() const { return pending_; }

    // The default opener: xdg-open, detached.
    static bool OpenWithFileManager(const QString& folder);

private:
    void Conclude(const QString& requested, const std::vector<std::string>& written,
                  const std::vector<std::string>& missing);
    void AskToOpenFolder(const QString& requested);
    void Tell(const QString& text);
    void Finish();

    PlaybackSession& session_;
    QWidget* window_;
    FolderOpener openFolder_ = OpenWithFileManager;
    bool pending_ = false;
    QString folder_;  // of the pending capture
    std::function<void()> finished_;
};
