#pragma once

#include "gui/report/reportdata.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPainter;
class QPrinter;
class QRectF;

// Draws the two pages of a report: page 1 the pictures of both channels, page 2 the position
// lines with the map and the G-sensor line, each with a header and a footer.
//
// Everything is laid out in one unit system, whatever the device: the page is 840 units wide
// and as high as the printable area's shape says; fonts, their measured widths and heights, the
// pictures and the texts are all in these units. A printer, the preview and a PDF file at any
// resolution therefore show the same page. GUI thread (fonts).
class ReportPages {
public:
    static constexpr int kPageWidth = 840;
    static constexpr int kPageCount = 2;

    // Keeps a reference to `report`, which must outlive this object.
    explicit ReportPages(const ReportData& report) : report_(report) {}

    // Fonts and their measures, the page height for a printable area of this shape, and the
    // time printed in the header.
    void BeginPrinting(const QSizeF& printableArea);
    // Draws page `page` (1 or 2) so that it fills `target` (device coordinates of `painter`).
    void PrintPage(QPainter& painter, int page, const QRectF& target) const;

    int pageHeight() const { return pageHeight_; }
    int charWidth() const { return charWidth_; }
    int lineHeight() const { return lineHeight_; }

    // A4, portrait, 15 mm margins: the page of the preview and of PDF files.
    static QPageLayout PageLayout();

    // Prints both pages on `printer`, one after the other. False, with `error` set, when the
    // printer cannot be drawn on or a page cannot be started; the job is then aborted.
    static bool Print(QPrinter& printer, const ReportData& report, QString& error);

private:
    class Lines;

    void DrawHeader(QPainter& painter) const;
    void DrawFooter(QPainter& painter, int page) const;
    void DrawFirstPage(QPainter& painter) const;
    void DrawSecondPage(QPainter& painter) const;

    const ReportData& report_;
    QFont titleFont_;
    QFont sectionFont_;
    QFont textFont_;
    QFont boldTextFont_;
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int pageHeight_ = 0;
    QString printedAt_;
};
