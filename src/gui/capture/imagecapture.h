#pragma once

#include "gui/capture/snapshotwait.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>

class CViewerContext;
class QWidget;

// The Image Capture command: pauses playback, has each channel write its picture of the current
// recording into the capture folder, waits a bounded time for the files and checks that they
// decode. Only then does it tell the user the image is saved and offer to open the folder;
// otherwise it says what failed (a folder that cannot be written, a picture that never came).
//
// GUI thread only. The wait runs on the event loop, so the window keeps painting and the
// dispatcher, which delivers the request, may hand work to the GUI thread meanwhile.
class ImageCapture : public QObject {
    Q_OBJECT

public:
    // Opens a folder in the desktop's file manager; false when that could not be started.
    using FolderOpener = std::function<bool(const QString& folder)>;

    // The boxes are owned by `window`, which must outlive this object's pending capture.
    ImageCapture(CViewerContext& context, QWidget* window);

    // Replaces the opener (xdg-open); for tests.
    void SetFolderOpener(FolderOpener opener) { openFolder_ = std::move(opener); }
    void SetWaitLimit(std::chrono::milliseconds limit) { waitLimit_ = limit; }

    // Captures the current recording at its current position into `folder` (created when
    // missing, one level). False, doing nothing, without a current recording or while a capture
    // is pending. `finished` runs once the user has answered the box that tells the outcome.
    bool Run(const std::filesystem::path& folder, std::function<void()> finished);
    bool IsPending() const { return pending_; }

    // The default opener: xdg-open, detached.
    static bool OpenWithFileManager(const QString& folder);

private:
    void Conclude(const QString& requested, const QStringList& files,
                  const std::vector<QImage>& pictures);
    void AskToOpenFolder(const QString& requested);
    void Tell(const QString& text);
    void Finish();

    CViewerContext& context_;
    QWidget* window_;
    SnapshotWait wait_;
    FolderOpener openFolder_ = OpenWithFileManager;
    std::chrono::milliseconds waitLimit_ = SnapshotWait::kDefaultLimit;
    bool pending_ = false;
    QString folder_;  // of the pending capture
    std::function<void()> finished_;
};
