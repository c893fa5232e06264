#pragma once

#include "report/reportdata.h"
#include "report/summarylines.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QRectF;

// Draws the pages of a report: page 1 the pictures of both channels, page 2 the position lines
// with the map and the G-sensor line, and for an incident package the summary of its range on
// as many pages as its lines need; each page with a header and a footer.
//
// Everything is laid out in one unit system, whatever the device: the page is 840 units wide
// and as high as the printable area's shape says; fonts, their measured widths and heights, the
// pictures and the texts are all in these units. A printer, the preview and a PDF file at any
// resolution therefore show the same page. Needs a QGuiApplication (fonts); any one thread at a
// time, so that a package's job can draw its report.
class ReportPages {
public:
    static constexpr int kPageWidth = 840;
    // The pages of every report; a summary follows them.
    static constexpr int kPageCount = 2;

    // Keeps a reference to `report`, which must outlive this object.
    explicit ReportPages(const ReportData& report) : report_(report) {}

    // Fonts and their measures, the page height for a printable area of this shape, and the
    // time printed in the header.
    void BeginPrinting(const QSizeF& printableArea);
    // The pages in all, known once printing has begun.
    int pageCount() const;
    // Draws page `page` (1 to pageCount()) so that it fills `target` (device coordinates of
    // `painter`).
    void PrintPage(QPainter& painter, int page, const QRectF& target) const;

    int pageHeight() const { return pageHeight_; }
    int charWidth() const { return charWidth_; }
    int lineHeight() const { return lineHeight_; }

    // A4, portrait, 15 mm margins: the page of the preview and of PDF files.
    static QPageLayout PageLayout();

    // Draws every page on `device` (a printer, a PDF writer), one after the other, in its
    // page layout's printable area at its resolution. False, with `error` set, when the device
    // cannot be drawn on or a page cannot be started; `abort` (a printer's) is called then.
    static bool Print(QPagedPaintDevice& device, const ReportData& report, QString& error,
                      const std::function<void()>& abort = {});

private:
    class Lines;

    void DrawHeader(QPainter& painter) const;
    void DrawFooter(QPainter& painter, int page) const;
    void DrawFirstPage(QPainter& painter) const;
    void DrawSecondPage(QPainter& painter) const;
    void DrawSummaryPage(QPainter& painter, int summaryPage) const;

    const ReportData& report_;
    QFont titleFont_;
    QFont sectionFont_;
    QFont textFont_;
    QFont boldTextFont_;
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int pageHeight_ = 0;
    QString printedAt_;
    std::vector<SummaryLine> summaryLines_;
    std::vector<std::size_t> summaryPageStarts_;  // the first line of each summary page
};
