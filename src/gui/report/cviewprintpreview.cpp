/*
 * A QPrintPreviewWidget renders the pages by calling PrintReportPages on its own printer whenever
 * it needs them, and the toolbar's actions drive that widget, the save dialog and the print
 * dialog. The printer member only fixes the page layout the preview draws on. Saving goes through
 * SaveAsPdf, which suggests a name and opens a dialog without waiting, then through WritePdf once
 * a file is picked. Printing reuses CPrintControl's dialog with this window as parent.
 */
#include "gui/report/cviewprintpreview.h"

#include "gui/base/accessiblerole.h"
#include "gui/base/uitext.h"
#include "gui/report/cprintcontrol.h"
#include "gui/report/reportprint.h"
#include "report/reportpages.h"
#include "report/reportpdf.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using uitext::Text;

CViewPrintPreview::CViewPrintPreview(ReportData report, QString pdfFolder, QWidget* owner)
    : QWidget(owner, Qt::Window),
      report_(std::move(report)),
      pdfFolder_(std::move(pdfFolder)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Closing deletes the window, which clears the QPointer that CPrintControl keeps to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("printPreview");
    setWindowTitle(kTitle);
    SetAccessibleRole(this, QAccessible::Window);
    // A page and a half tall where the screen allows, the status line always on it.
    const QRect screen = owner->screen()->availableGeometry();
    resize(std::min(900, screen.width()), std::min(960, screen.height()));

    // The layout is set before the preview widget is built on this printer, so the first rendering
    // already has the report's page shape.
    printer_->setPageLayout(ReportPages::PageLayout());
    pages_ = new QPrintPreviewWidget(printer_.get(), this);
    pages_->setObjectName("previewPages");
    pages_->setAccessibleName(Text(TextId::PreviewPages));
    connect(pages_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QString error;
        // A rendering error is dropped here; the preview shows whatever was drawn.
        PrintReportPages(*printer, report_, error);
    });
    // Every re-render refreshes the current and total page label.
    connect(pages_, &QPrintPreviewWidget::previewChanged, this, &CViewPrintPreview::ShowPageNumber);

    status_ = new QLabel(this);
    status_->setObjectName("previewStatus");
    status_->setContentsMargins(8, 4, 8, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // CreateToolbar must run first, because the toolbar is then found as this window's child to
    // place it at the top.
    CreateToolbar();
    layout->addWidget(findChild<QToolBar*>());
    layout->addWidget(pages_, 1);
    layout->addWidget(status_);
    // Starts with the page width filling the view.
    pages_->fitToWidth();
}

CViewPrintPreview::~CViewPrintPreview() = default;

void CViewPrintPreview::CreateToolbar() {
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("previewToolbar");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets an object name for lookup and is connected with the toolbar as context, so
    // the connection ends when the toolbar does.
    const auto add = [toolbar](const char* name, const QString& text, auto&& slot) {
        QAction* action = toolbar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, toolbar, slot);
        return action;
    };
    add("printAction", Text(TextId::PreviewPrint), [this] { Print(); });
    add("saveAsPdfAction", Text(TextId::PreviewSaveAsPdf), [this] { SaveAsPdf(); });
    toolbar->addSeparator();
    add("previousPageAction", Text(TextId::PreviewPreviousPage), [this] {
        // Paging here calls the widget directly, so the page label is refreshed right after.
        pages_->setCurrentPage(pages_->currentPage() - 1);
        ShowPageNumber();
    });
    add("nextPageAction", Text(TextId::PreviewNextPage), [this] {
        pages_->setCurrentPage(pages_->currentPage() + 1);
        ShowPageNumber();
    });
    pageNumber_ = new QLabel(toolbar);
    pageNumber_->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(pageNumber_);
    toolbar->addSeparator();
    add("onePageAction", Text(TextId::PreviewOnePage),
        [this] { pages_->setViewMode(QPrintPreviewWidget::SinglePageView); });
    add("twoPagesAction", Text(TextId::PreviewTwoPages),
        [this] { pages_->setViewMode(QPrintPreviewWidget::FacingPagesView); });
    add("zoomInAction", uitext::Text(TextId::ZoomIn), [this] { pages_->zoomIn(); });
    add("zoomOutAction", uitext::Text(TextId::ZoomOut), [this] { pages_->zoomOut(); });
    toolbar->addSeparator();
    add("closeAction", uitext::Text(TextId::Close), [this] { close(); });
}

void CViewPrintPreview::ShowPageNumber() {
    // Shows, for example, "1 / 2" on the first of two pages.
    pageNumber_->setText(QString("%1 / %2").arg(pages_->currentPage()).arg(pages_->pageCount()));
}

void CViewPrintPreview::SaveAsPdf() {
    // A report of "drive.front.mp4" suggests "drive.front-report.pdf" in pdfFolder_; a report with
    // no file name suggests "report-report.pdf".
    const QString suggested = QDir(pdfFolder_)
                                  .filePath((report_.fileName.isEmpty()
                                                 ? QString("report")
                                                 : QFileInfo(report_.fileName).completeBaseName()) +
                                            "-report.pdf");
    auto* dialog =
        new QFileDialog(this, Text(TextId::SaveAsPdfTitle), suggested, Text(TextId::PdfFileFilter));
    dialog->setObjectName("savePdfDialog");
    // The dialog deletes itself when closed, and open() returns at once. The file comes back
    // through fileSelected, and a name typed without a suffix gets ".pdf".
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix("pdf");
    dialog->selectFile(suggested);
    connect(dialog, &QFileDialog::fileSelected, this, &CViewPrintPreview::WritePdf);
    dialog->open();
}

bool CViewPrintPreview::WritePdf(const QString& path) {
    QString error;
    if (!SaveReportAsPdf(report_, path, error)) {
        // Clearing the status keeps an earlier saved line from standing beside a failure.
        status_->clear();
        QMessageBox::warning(this, windowTitle(), error);
        return false;
    }
    status_->setText(Text(TextId::SavedAsPdf).arg(QDir::toNativeSeparators(path)));
    return true;
}

bool CViewPrintPreview::Print() {
    // Printing from here puts the dialog over the preview and names the job after the preview's
    // title.
    return CPrintControl::PrintWithDialog(report_, this);
}
