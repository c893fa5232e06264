#pragma once

#include "report/reportdata.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

// The print preview window "Car Korvane Print Preview": both pages of one report, with
// commands to print them, page through them, show one or two pages, zoom, save them as a PDF
// file, and close.
//
// It keeps its own copy of the report, so what it shows is what it prints and saves, whatever
// the main window composes meanwhile. A top-level window owned by the main window; deletes
// itself when closed. GUI thread only.
class CViewPrintPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Car Korvane Print Preview";

    // `pdfFolder` is where the save dialog starts.
    CViewPrintPreview(ReportData report, QString pdfFolder, QWidget* owner);
    ~CViewPrintPreview() override;

    // Asks for a file name (a save dialog, without waiting for it) and writes the pages there.
    void SaveAsPdf();
    // Writes the pages to `path` as PDF; tells the outcome in the window or a message box.
    bool WritePdf(const QString& path);
    // The system print dialog, then the pages to the printer chosen.
    bool Print();

private:
    void CreateToolbar();
    void ShowPageNumber();

    ReportData report_;
    QString pdfFolder_;
    std::unique_ptr<QPrinter> printer_;  // the preview's page shape
    QPrintPreviewWidget* pages_ = nullptr;
    QLabel* pageNumber_ = nullptr;
    QLabel* status_ = nullptr;
};
