/*
 * Drives one repair at a time on the GUI thread. Run finds a reference and asks through a
 * RepairDialog. Start puts the repair on a BackgroundJob behind a progress dialog, and either
 * Finish (the job's result) or Cancel (the user) ends it. job_ is the shared state: running() is
 * true only while it is set, which gates Run, Start and Cancel, and both endings reset it before
 * telling the outcome through Tell. A 100 ms timer copies the job's progress into the dialog, and
 * the walk of the media data fills it to 90 of 100.
 */
#include "gui/repair/repaircommand.h"

#include "core/library/repairreference.h"
#include "core/platform/desktopfolder.h"
#include "core/platform/writablefolder.h"
#include "gui/base/uitext.h"
#include "gui/repair/repairdialog.h"

#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

using uitext::Text;

// The walk of the media data fills the bar this far; the copy that follows has no measure.
constexpr std::int64_t kWalkShare = 90;

std::uint64_t VideoMilliseconds(const RepairedRecording& repaired) {
    std::uint64_t longest = 0;
    for (const RepairedTrack& track : repaired.tracks) {
        if (track.handler == "vide") {
            longest = std::max(longest, track.milliseconds);
        }
    }
    return longest;
}

// Runs on the job. It prepares the destination's folder, then repairs, mapping the walk's progress
// onto 0 to kWalkShare and stopping the walk once the job is cancelled.
Expected<RepairedRecording> Repair(const std::filesystem::path& broken,
                                   const std::filesystem::path& reference,
                                   const std::filesystem::path& destination, JobControl& control) {
    if (Expected<void> folder = PrepareWritableFolder(destination.parent_path()); !folder) {
        return folder.error();
    }
    Expected<RepairedRecording> made = RepairRecording(
        broken, reference, destination, [&control](std::int64_t done, std::int64_t total) {
            // For done 50 of total 200 the bar shows 50 * 90 / 200 = 22; a total of 0 shows 0
            // instead of dividing by zero.
            control.SetProgress(total > 0 ? static_cast<std::size_t>(done * kWalkShare / total)
                                          : 0);
            return !control.Cancelled();
        });
    // A repair can complete before it notices the cancel, so a success after a cancel is still
    // turned into a Cancelled error.
    if (made && control.Cancelled()) {
        // Cancelled while the copy was written: the copy goes again.
        std::error_code ignored;
        // The removal's own error is dropped, because the outcome reported is the cancel either
        // way.
        std::filesystem::remove(destination, ignored);
        return Error{ErrorCode::Cancelled, "the repair was cancelled"};
    }
    return made;
}

}  // namespace

RepairCommand::RepairCommand(QWidget* owner) : QObject(owner), owner_(owner) {}

RepairCommand::~RepairCommand() = default;

// The detail texts carry the error's detail, while a cancel has none; any code not listed here
// counts as a failure to write.
QString RepairCommand::RefusalText(const Error& error) {
    const QString detail = QString::fromStdString(error.detail);
    switch (error.code) {
        case ErrorCode::Damaged:
            return Text(TextId::RepairNothing).arg(detail);
        case ErrorCode::Mismatch:
            return Text(TextId::RepairWrongReference).arg(detail);
        case ErrorCode::Unsupported:
            return Text(TextId::RepairUnusableReference).arg(detail);
        case ErrorCode::Exists:
            return Text(TextId::RepairExists).arg(detail);
        case ErrorCode::NotFound:
        case ErrorCode::NotReadable:
        case ErrorCode::NotRegularFile:
            return Text(TextId::RepairNotRead).arg(detail);
        case ErrorCode::Cancelled:
            return Text(TextId::RepairCancelled);
        default:
            return Text(TextId::RepairNotWritten).arg(detail);
    }
}

// The reference lookup may fail, and its error goes to the dialog, which then shows why. The
// destination folder starts at the desktop.
void RepairCommand::Run(const std::filesystem::path& broken, const Recordings& listed) {
    if (running()) {
        return;
    }
    const Expected<std::filesystem::path> reference = FindRepairReference(broken, listed);
    RepairDialog dialog(broken, reference, QFile::decodeName(DesktopFolder().c_str()), owner_);
    if (dialog.exec() == QDialog::Accepted) {
        Start(broken, dialog.reference(), dialog.destination());
    }
}

void RepairCommand::Start(const std::filesystem::path& broken,
                          const std::filesystem::path& reference,
                          const std::filesystem::path& destination) {
    if (running()) {
        return;
    }
    progress_ =
        new QProgressDialog(Text(TextId::RepairRunning), Text(TextId::Cancel), 0, 100, owner_);
    progress_->setWindowTitle(Text(TextId::RepairTitle));
    progress_->setAccessibleName(Text(TextId::RepairRunning));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // A cancel by the user ends the repair through Cancel.
    connect(progress_, &QProgressDialog::canceled, this, [this] { Cancel(); });
    // The work lambda copies the paths because it outlives this call. The completion callback gets
    // the result and the destination as display text.
    job_ = std::make_unique<BackgroundJob<Expected<RepairedRecording>>>(
        this,
        [broken, reference, destination](JobControl& control) {
            return Repair(broken, reference, destination, control);
        },
        [this, path = QFile::decodeName(destination.c_str())](Expected<RepairedRecording> made) {
            Finish(made, path);
        });
    // The timer is the dialog's child, so it goes with the dialog; the null check covers a dialog
    // already deleted.
    auto* poll = new QTimer(progress_);
    connect(poll, &QTimer::timeout, this, [this] {
        if (progress_ != nullptr) {
            progress_->setValue(progress());
        }
    });
    poll->start(100);
    progress_->show();
}

int RepairCommand::progress() const {
    return job_ != nullptr ? static_cast<int>(job_->Progress()) : 0;
}

// Reached from the progress dialog's cancel. It returns at once when no repair runs, for example
// after Finish has already reset the job.
void RepairCommand::Cancel() {
    if (!running()) {
        return;
    }
    job_.reset();  // waits for the job, which removes what it wrote
    if (progress_ != nullptr) {
        progress_->deleteLater();
    }
    Tell(false, Text(TextId::RepairCancelled));
}

void RepairCommand::Finish(const Expected<RepairedRecording>& made, const QString& destination) {
    // Resetting the job first makes running() false before the modal message box, so a new repair
    // can be started from then on.
    job_.reset();
    if (progress_ != nullptr) {
        progress_->blockSignals(true);  // closing is no cancel
        progress_->deleteLater();
    }
    if (!made) {
        Tell(false, RefusalText(made.error()));
        return;
    }
    const double seconds = static_cast<double>(VideoMilliseconds(*made)) / 1000.0;
    // `repaired` goes out before Tell, whose message box waits for the user.
    emit repaired(destination);
    Tell(true, Text(TextId::RepairDone).arg(destination).arg(seconds, 0, 'f', 1));
}

// `finished` is always emitted; a message box appears only while the owner still exists.
void RepairCommand::Tell(bool ok, const QString& message) {
    emit finished(ok, message);
    if (owner_ != nullptr) {
        if (ok) {
            QMessageBox::information(owner_, Text(TextId::RepairTitle), message);
        } else {
            QMessageBox::warning(owner_, Text(TextId::RepairTitle), message);
        }
    }
}
