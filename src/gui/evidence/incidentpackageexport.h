#pragma once

#include "core/base/expected.h"
#include "core/evidence/incidentpackage.h"
#include "gui/base/backgroundjob.h"
#include "report/reportdata.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class PlaybackSession;
class QProgressDialog;
class ReportComposer;
class QWidget;

// The viewer's "Export Incident Package…": pauses playback, asks for the range (by default the
// paused moment less and plus kDefaultSpan) and the folder, composes the printed report at the
// paused moment, then makes the package of the playlist's recordings on a background job (which
// draws the report with the range's summary as data/report.pdf), with a progress dialog whose
// Cancel leaves nothing written, and tells the outcome over `owner`, offering to open the new
// folder. GUI thread only.
class IncidentPackageExport : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultSpanSeconds = 30;

    IncidentPackageExport(PlaybackSession& session, ReportComposer& composer, QWidget* owner);
    // Stops a package being made (which then leaves nothing) and waits for it.
    ~IncidentPackageExport() override;

    // Starts with `folder` as the folder offered; nothing without a current recording or while
    // a package is being made.
    void Run(const QString& folder);
    bool running() const { return job_ != nullptr || composing_; }

signals:
    // `message` is what the outcome's message box says.
    void finished(bool ok, const QString& message);

private:
    void Start(evidence::PackageRequest request, ReportData report);
    void Finish(const Expected<evidence::Package>& made, const QString& destination);
    void Cancel();

    PlaybackSession& session_;
    ReportComposer& composer_;
    QPointer<QWidget> owner_;
    bool composing_ = false;
    QPointer<QProgressDialog> progress_;
    std::unique_ptr<BackgroundJob<Expected<evidence::Package>>> job_;
};
