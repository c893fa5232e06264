/*
 * Runs one capture at a time. Run checks and prepares the folder, clears earlier files of the same
 * name and asks the session to write the pictures. The session's answer is posted to the GUI
 * thread, where Conclude checks the files and opens one message box with the outcome. Closing that
 * box, or the warning shown when the folder cannot be opened, calls Finish, which clears the
 * pending flag and runs the caller's callback.
 */
#include "gui/capture/imagecapture.h"

#include "core/capture/capturenames.h"
#include "core/engine/snapshotpath.h"
#include "core/platform/writablefolder.h"
#include "core/playback/playbacksession.h"
#include "gui/base/guithread.h"
#include "gui/base/uitext.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QWidget>

#include <system_error>
#include <utility>

namespace {

using uitext::Text;

// Turns a path in the local file-name encoding into a QString.
QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Why no picture can be saved into `folder`, by the cause the folder check found.
QString FolderProblem(ErrorCode cause, const QString& folder) {
    switch (cause) {
        case ErrorCode::NotFound:
            return Text(TextId::ImageFolderMissing).arg(folder);
        case ErrorCode::NotRegularFile:
            return Text(TextId::ImageFolderIsAFile).arg(folder);
        case ErrorCode::NoSpace:
            return Text(TextId::ImageFolderDiskFull).arg(folder);
        // Any other cause is reported as a read-only folder.
        default:
            return Text(TextId::ImageFolderReadOnly).arg(folder);
    }
}

}  // namespace

ImageCapture::ImageCapture(PlaybackSession& session, QWidget* window)
    : QObject(window), session_(session), window_(window) {}

bool ImageCapture::OpenWithFileManager(const QString& folder) {
    return QProcess::startDetached("xdg-open", {folder});
}

bool ImageCapture::Run(const std::filesystem::path& folder, std::function<void()> finished) {
    // A second request while a box is still open is refused, so pending_ and finished_ belong to
    // one capture at a time.
    if (pending_) {
        return false;
    }
    const RecordingPtr recording = session_.status()->recording;
    if (recording == nullptr) {
        return false;
    }
    session_.Pause();
    pending_ = true;
    finished_ = std::move(finished);
    folder_ = FromLocal(folder.string());

    // The save folder too may be missing (a desktop folder a new user does not have yet).
    if (const Expected<void> ready = PrepareWritableFolder(folder); !ready) {
        Tell(FolderProblem(ready.error().code, folder_));
        // True because the capture was taken on: the warning box ends it and `finished` still
        // runs.
        return true;
    }

    const std::filesystem::path path =
        folder / capturenames::CaptureImageName(recording->fileName, capturenames::TimeStampNow());
    std::error_code failed;
    for (const std::string& file :
         ChannelSnapshotPaths(path.string(), recording->videoTrackCount)) {
        // Errors go into `failed` and are ignored, so a file that is not there is no obstacle.
        std::filesystem::remove(file, failed);  // a capture in the same millisecond replaces it
    }
    // The session answers on the dispatcher once the engines have written (or given up).
    session_.Capture(path.string(), [this, requested = FromLocal(path.string())](
                                        const PlaybackSession::CaptureResult& result) {
        // Posting to this object drops the answer if the ImageCapture is destroyed first.
        guithread::Post(this, [this, requested, result] {
            Conclude(requested, result.written, result.missing);
        });
    });
    return true;
}

void ImageCapture::Conclude(const QString& requested, const std::vector<std::string>& written,
                            const std::vector<std::string>& reportedMissing) {
    QStringList missing;
    for (const std::string& file : reportedMissing) {
        missing << FromLocal(file);
    }
    // A written file counts only if it decodes as PNG, not merely because it exists.
    for (const std::string& file : written) {
        if (QImage(FromLocal(file), "PNG").isNull()) {
            missing << FromLocal(file);  // there, but not a picture
        }
    }
    // With nothing written and nothing reported missing, the requested name itself is listed, so
    // the user never gets a success box without a file.
    if (written.empty() && missing.isEmpty()) {
        missing << requested;  // the recording went away before the request was carried out
    }
    if (missing.isEmpty()) {
        // The files as written, with their channel's mark where there are two.
        QStringList files;
        for (const std::string& file : written) {
            files << FromLocal(file);
        }
        AskToOpenFolder(files.join('\n'));
    } else {
        Tell(Text(TextId::ImageNotArrived).arg(missing.join('\n')));
    }
}

void ImageCapture::AskToOpenFolder(const QString& requested) {
    // The path, then the question on a line of its own.
    auto* box = new QMessageBox(QMessageBox::Question, window_->windowTitle(),
                                requested + '\n' + uitext::Text(TextId::ImageSavedOpenFolder),
                                QMessageBox::Yes | QMessageBox::No, window_);
    // The boxes delete themselves when closed; open() shows them window-modal without blocking the
    // caller.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("captureSavedBox");
    box->button(QMessageBox::Yes)->setText(Text(TextId::Yes));
    box->button(QMessageBox::No)->setText(Text(TextId::No));
    box->setDefaultButton(QMessageBox::No);
    connect(box, &QMessageBox::finished, this, [this, box] {
        // Only a failed opener leads to the warning box; that box's own Finish then ends the
        // capture, so Finish runs once either way.
        if (box->clickedButton() == box->button(QMessageBox::Yes) && !openFolder_(folder_)) {
            Tell(Text(TextId::FolderNotOpened).arg(folder_));
            return;
        }
        Finish();
    });
    box->open();
}

void ImageCapture::Tell(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, window_->windowTitle(), text, QMessageBox::Ok,
                                window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("captureFailedBox");
    box->button(QMessageBox::Ok)->setText(uitext::Text(TextId::Ok));
    connect(box, &QMessageBox::finished, this, &ImageCapture::Finish);
    box->open();
}

void ImageCapture::Finish() {
    pending_ = false;
    // exchange clears finished_ before the call, so a callback that starts a new Run keeps its own
    // callback.
    if (auto finished = std::exchange(finished_, nullptr)) {
        finished();
    }
}
