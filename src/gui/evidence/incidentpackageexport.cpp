/*
 * Drives the incident package export. Run pauses the session, works out the paused moment on the
 * recorder's clock, asks for the range and folder, builds the package request, then asks the
 * composer for the report data. Start gives the request a PDF writer for that report, opens a
 * progress dialog polled every 100 ms and runs MakePackage on a BackgroundJob. The job ends in
 * Finish, or the dialog's cancel ends it in Cancel; both drop job_ and the progress dialog and
 * emit finished. Between composition and either end, running() stays true.
 */
#include "gui/evidence/incidentpackageexport.h"

#include "core/base/version.h"
#include "core/model/localtime.h"
#include "core/playback/playbacksession.h"
#include "gui/base/uitext.h"
#include "gui/evidence/incidentrangedialog.h"
#include "gui/report/reportcomposer.h"
#include "report/reportpdf.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

// Local seconds become a UTC QDateTime so that Qt applies no zone shift; the fields are the
// recorder's clock as they stand.
QDateTime ToQDateTime(std::int64_t localSeconds) {
    const DateTime time = FromLocalSeconds(localSeconds);
    return QDateTime(QDate(time.year, time.month, time.day),
                     QTime(time.hour, time.minute, time.second), Qt::UTC);
}

// The inverse of ToQDateTime: only the date and time fields are read, so the QDateTime's time spec
// has no effect on the result.
std::int64_t ToLocal(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return ToLocalSeconds(DateTime{date.year(), date.month(), date.day(), clock.hour(),
                                   clock.minute(), clock.second()});
}

// A folder name in `parent` that is not taken: "Incident 20240502_081030", then " (2)" and on.
std::filesystem::path FreeFolder(const std::filesystem::path& parent, const QDateTime& from) {
    // The name holds the range's start as yyyyMMdd_HHmmss.
    const std::string base = "Incident " + from.toString("yyyyMMdd_HHmmss").toStdString();
    std::filesystem::path candidate = parent / base;
    std::error_code error;
    // n starts at 2, so the first taken name is followed by " (2)". If exists fails, the
    // error_code overload returns false, the loop stops and the current candidate is used.
    for (int n = 2; std::filesystem::exists(candidate, error); ++n) {
        candidate = parent / (base + " (" + std::to_string(n) + ")");
    }
    return candidate;
}

}  // namespace

IncidentPackageExport::IncidentPackageExport(PlaybackSession& session, ReportComposer& composer,
                                             QWidget* owner)
    : QObject(owner), session_(session), composer_(composer), owner_(owner) {}

IncidentPackageExport::~IncidentPackageExport() = default;

void IncidentPackageExport::Run(const QString& folder) {
    const auto status = session_.status();
    const RecordingPtr recording = status->recording;
    // running() also covers the composition stage, so a second Run during composition returns here
    // too.
    if (recording == nullptr || running()) {
        return;
    }
    session_.Pause();
    // The position is a fraction of the duration. Example: position 0.25 of a 120 s recording adds
    // llround(30.0) = 30 s, and with kDefaultSpanSeconds 30 the dialog offers moment − 30 to
    // moment + 30.
    const std::int64_t moment =
        ToLocalSeconds(recording->createdTime) +
        std::llround(status->position * static_cast<double>(recording->durationSeconds));
    IncidentRangeDialog dialog(ToQDateTime(moment - kDefaultSpanSeconds),
                               ToQDateTime(moment + kDefaultSpanSeconds), folder, owner_);
    // A cancelled dialog returns with playback still paused.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    evidence::PackageRequest request;
    // The request lists every recording of the playlist, not only the current one.
    for (const RecordingPtr& listed : *status->recordings) {
        request.recordings.push_back(listed->path);
    }
    request.fromSeconds = ToLocal(dialog.from());
    request.toSeconds = ToLocal(dialog.to());
    // encodeName gives the folder in the local file-name encoding, so a path with non-ASCII
    // characters keeps its bytes in std::filesystem::path.
    request.destination = FreeFolder(
        std::filesystem::path(QFile::encodeName(dialog.folder()).toStdString()), dialog.from());
    request.settingsFile = evidence::FindCardSettingsFile(recording->path);
    request.softwareAgent = std::string("Korvane Viewer ") + ProgramVersion();
    // Today's date in ISO form, yyyy-MM-dd.
    request.baggingDate = QDate::currentDate().toString(Qt::ISODate).toStdString();

    // The printed report of the paused moment goes in as report.pdf with the summary of the
    // range, which the package's job draws once it has measured the range and hashed the
    // originals; pictures the composition could not take are told now.
    composing_ = composer_.ComposeReportData([this, request = std::move(request)](
                                                 ReportData report, QStringList problems) mutable {
        // Cleared here; running() stays true through job_, which Start sets within this same call.
        composing_ = false;
        if (!problems.isEmpty() && owner_ != nullptr) {
            QMessageBox::warning(owner_, uitext::Text(TextId::IncidentPackageTitle),
                                 uitext::Text(TextId::IncidentNoReport).arg(problems.join('\n')));
        }
        Start(std::move(request), std::move(report));
    });
    // When composition did not start, the package is made at once with an empty ReportData.
    if (!composing_) {
        Start(std::move(request), ReportData{});
    }
}

void IncidentPackageExport::Start(evidence::PackageRequest request, ReportData report) {
    // decodeName reverses encodeName; this text is what the success message shows and the folder
    // that gets opened.
    const QString destination = QFile::decodeName(request.destination.c_str());
    // The writer owns the report by move. When the package calls it, it attaches the range summary
    // and saves the PDF at the given path.
    request.writeReport = [report = std::move(report)](
                              const evidence::IncidentSummary& summary,
                              const std::filesystem::path& path) mutable -> Expected<void> {
        report.summary = std::make_shared<const evidence::IncidentSummary>(summary);
        QString error;
        if (!SaveReportAsPdf(report, QFile::decodeName(path.c_str()), error)) {
            // A PDF failure becomes a WriteFailed error that carries Qt's error text.
            return Error{ErrorCode::WriteFailed, error.toStdString()};
        }
        return {};
    };
    // The range 0 to 100 matches the percentage that the job reports.
    progress_ = new QProgressDialog(uitext::Text(TextId::IncidentMaking),
                                    uitext::Text(TextId::Cancel), 0, 100, owner_);
    progress_->setWindowTitle(uitext::Text(TextId::IncidentPackageTitle));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    // With auto close and auto reset off, reaching 100 neither hides nor resets the dialog; it
    // stays until Finish or Cancel deletes it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // canceled comes from the Cancel button or from closing the dialog.
    connect(progress_, &QProgressDialog::canceled, this, [this] { Cancel(); });
    job_ = std::make_unique<BackgroundJob<Expected<evidence::Package>>>(
        this,
        [request = std::move(request)](JobControl& control) {
            return evidence::MakePackage(request, [&control](std::uint64_t done,
                                                             std::uint64_t total) {
                // Progress is done * 100 / total; for example, 250 of 1000 gives 25. A total of
                // zero reports 0 instead of dividing by zero, and returning false once cancelled
                // tells MakePackage to stop.
                control.SetProgress(total > 0 ? static_cast<std::size_t>(done * 100 / total) : 0);
                return !control.Cancelled();
            });
        },
        [this, destination](Expected<evidence::Package> made) { Finish(made, destination); });
    // The timer is a child of progress_, so deleting the dialog also ends the polling; the slot
    // still checks both pointers.
    auto* poll = new QTimer(progress_);
    connect(poll, &QTimer::timeout, this, [this] {
        if (job_ != nullptr && progress_ != nullptr) {
            progress_->setValue(static_cast<int>(job_->Progress()));
        }
    });
    poll->start(100);
    progress_->show();
}

void IncidentPackageExport::Cancel() {
    // The job removes what it built once it sees the cancel; waiting for it takes that long.
    job_.reset();
    if (progress_ != nullptr) {
        progress_->deleteLater();
    }
    const QString message = uitext::Text(TextId::IncidentCancelled);
    // owner_ is a QPointer, so no box is shown once the owner widget is gone; finished is emitted
    // either way.
    if (owner_ != nullptr) {
        QMessageBox::information(owner_, uitext::Text(TextId::IncidentPackageTitle), message);
    }
    emit finished(false, message);
}

void IncidentPackageExport::Finish(const Expected<evidence::Package>& made,
                                   const QString& destination) {
    // Dropping job_ first makes running() false before the outcome box appears.
    job_.reset();
    if (progress_ != nullptr) {
        progress_->blockSignals(true);  // closing is no cancel
        progress_->deleteLater();
    }
    const QString title = uitext::Text(TextId::IncidentPackageTitle);
    if (!made) {
        // NotFound gets its own text with no detail; every other error shows its detail in the
        // general text.
        const QString message = made.error().code == ErrorCode::NotFound
                                    ? uitext::Text(TextId::IncidentNoRecording)
                                    : uitext::Text(TextId::IncidentNotMade)
                                          .arg(QString::fromStdString(made.error().detail));
        if (owner_ != nullptr) {
            QMessageBox::warning(owner_, title, message);
        }
        emit finished(false, message);
        return;
    }
    const QString message = uitext::Text(TextId::IncidentMade).arg(destination);
    // The folder opens only on Yes; finished reports ok = true whatever the answer.
    if (owner_ != nullptr && QMessageBox::question(owner_, title, message) == QMessageBox::Yes) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(destination));
    }
    emit finished(true, message);
}
