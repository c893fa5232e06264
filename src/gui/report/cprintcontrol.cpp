/*
 * Keeps the last composed report and either prints it or opens a single preview window holding its
 * own copy of it.
 */
#include "gui/report/cprintcontrol.h"

#include "gui/report/cviewprintpreview.h"
#include "gui/report/reportprint.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

CPrintControl::CPrintControl(QWidget* window) : QObject(window), window_(window) {}

bool CPrintControl::PrintReport() {
    return PrintWithDialog(report_, window_);
}

bool CPrintControl::PrintWithDialog(const ReportData& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    // The print job is named after the parent's window title, which also titles any error box.
    printer.setDocName(parent->window()->windowTitle());
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("printDialog");
    // Two fixed pages: nothing to choose among them.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    QString error;
    // Only a printing failure is told; a cancelled dialog returns false silently.
    if (!PrintReportPages(printer, report, error)) {
        QMessageBox::warning(parent, parent->window()->windowTitle(), error);
        return false;
    }
    return true;
}

void CPrintControl::ShowPrintPreview() {
    // The pointer goes null when the preview closes and deletes itself, so the next call builds a
    // new preview from the current report.
    if (preview_.isNull()) {
        preview_ = new CViewPrintPreview(report_, pdfFolder_, window_);
    }
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
}
