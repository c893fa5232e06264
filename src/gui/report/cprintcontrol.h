#pragma once

#include "gui/report/cviewprintpreview.h"
#include "report/reportdata.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The main window's printing: holds the report the print command composed last, prints it
// through the system print dialog and opens the preview window.
//
// Owned by the main window (a child object); GUI thread only.
class CPrintControl : public QObject {
    Q_OBJECT

public:
    explicit CPrintControl(QWidget* window);

    void SetReport(ReportData report) { report_ = std::move(report); }
    const ReportData& report() const { return report_; }
    // Where the preview's save dialog starts.
    void SetPdfFolder(QString folder) { pdfFolder_ = std::move(folder); }

    // The system print dialog, then both pages to the printer chosen; false when the dialog was
    // cancelled or printing failed (which is told).
    bool PrintReport();
    // Opens the preview window of the report; while one is open, only brings it to the front.
    void ShowPrintPreview();
    bool IsPreviewOpen() const { return !preview_.isNull(); }
    CViewPrintPreview* preview() const { return preview_.data(); }

    // The print dialog for `report` over `parent`, then the printing.
    static bool PrintWithDialog(const ReportData& report, QWidget* parent);

private:
    QWidget* window_;
    ReportData report_;
    QString pdfFolder_;
    QPointer<CViewPrintPreview> preview_;
};
