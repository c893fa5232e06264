// The main window's still capture and printed report: Image Capture, Print (and Ctrl+P) and
// File Print with its preview window. GUI thread.
#include "core/base/logtexts.h"
#include "core/playback/playbacksession.h"
#include "gui/app/mainwindow.h"
#include "gui/app/mappicture.h"
#include "gui/capture/imagecapture.h"
#include "gui/evidence/incidentpackageexport.h"
#include "gui/panes/map/gpsmapcontrol.h"
#include "gui/panes/player/cvideoplayerpane.h"
#include "gui/report/cprintcontrol.h"
#include "gui/report/reportcomposer.h"

#include <QFile>
#include <QMessageBox>

#include <filesystem>

// The order of construction matters. mapPicture_ keeps references to the map and player panes, so
// both must already exist. It must exist before it is handed to the composer, and the incident
// export is built on that same composer.
void MainWindow::CreateReportCommands() {
    imageCapture_ = new ::ImageCapture(*session_, this);
    reportComposer_ = new ReportComposer(*session_, this);
    printControl_ = new CPrintControl(this);
    mapPicture_ = std::make_unique<MapPicture>(*mapPane_, *playerPane_);
    reportComposer_->SetMapPictureSource(mapPicture_.get());
    incidentExport_ = new IncidentPackageExport(*session_, *reportComposer_, this);
}

void MainWindow::CaptureStills() {
    WriteLog(logline::kCaptureStillsClick);
    // Stills go into the capture folder beneath the save folder: "/data" and "capture" give
    // "/data/capture".
    const std::filesystem::path folder =
        std::filesystem::path(options_.saveDirectory) / options_.captureDirectory;
    imageCapture_->Run(folder, [] { WriteLog(logline::kCaptureStillsEnd); });
}

// The report is composed asynchronously. The printAfterCompose_ flag is therefore read now into
// `print`, because OnFilePrint sets it back to true as soon as this call returns, before the
// report is ready.
void MainWindow::OnBnClickedPrintBtn() {
    WriteLog(logline::kPrintClick);
    session_->Pause();
    const bool print = printAfterCompose_;
    reportComposer_->ComposeReportData([this, print](ReportData report, QStringList problems) {
        printControl_->SetReport(std::move(report));
        printControl_->SetPdfFolder(QFile::decodeName(options_.saveDirectory.c_str()));
        if (!problems.isEmpty()) {
            // Any problems appear, one per line, in a blocking warning before the report is
            // printed or previewed.
            QMessageBox::warning(this, windowTitle(), problems.join('\n'));
        }
        if (print) {
            printControl_->PrintReport();
        } else {
            printControl_->ShowPrintPreview();
        }
        WriteLog(logline::kPrintEnd);
    });
}

// Reuses the Print path with printAfterCompose_ cleared for this one call, so the composed report
// opens in the preview instead of going to the printer.
void MainWindow::OnFilePrint() {
    if (printControl_->IsPreviewOpen()) {
        printControl_->ShowPrintPreview();  // only brought to the front
        return;
    }
    printAfterCompose_ = false;
    OnBnClickedPrintBtn();
    printAfterCompose_ = true;
}
