#include "report/reportpages.h"

#include "core/base/usertexts.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

// Heights of the three fonts as cell heights (ascent plus descent) in page units.
constexpr int kTitleHeight = 40;
constexpr int kSectionHeight = 20;
constexpr int kTextHeight = 15;

// Where the pictures go. A channel picture fills its box as far as its shape allows (a 1280 ×
// 720 recording at half its size); the map is shown at its own size, smaller if it must be.
constexpr QRectF kChannel1Box(80, 220, 640, 360);
constexpr QRectF kChannel2Box(80, 620, 640, 360);
constexpr QRectF kMapBox(80, 150, 680, 350);

// The summary's lines: their step, their first line's place and the indentation of a level.
constexpr int kSummaryLineStep = 24;
constexpr int kSummaryTop = 90;
constexpr int kSummaryIndent = 30;

const QColor kInk(20, 20, 20);
const QColor kRule(150, 150, 150);

// The report's face with the given cell height in page units, measured without the hinting of
// any one device. NanumBarunGothic rather than NanumGothic: the latter's space glyph is shared
// with control characters, and a PDF file then tells its readers the spaces are U+0001.
QFont ReportFont(int cellHeight, QFont::Weight weight) {
    QFont font;
    font.setFamilies({"NanumBarunGothic", "NanumGothic", "DejaVu Sans", "sans-serif"});
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(cellHeight);
    const qreal height = QFontMetricsF(font).height();
    if (height > 0) {
        font.setPixelSize(std::max(1, int(std::lround(cellHeight * cellHeight / height))));
    }
    return font;
}

// Pictures of this size and larger are printed at half their size, pixel for pixel without
// smoothing, and clipped to their box; smaller ones are scaled to fit it.
constexpr QSize kHalfSizeFrom(1280, 720);

enum class Fit {
    Channel,     // a channel's picture: half size from kHalfSizeFrom on, else scaled to the box
    ShrinkOnly,  // the map's picture: made smaller to fit the box, never larger
};

// Draws `picture` into the top left of `box`.
void DrawPicture(QPainter& painter, const QImage& picture, const QRectF& box, Fit fit) {
    if (picture.isNull()) {
        return;
    }
    const bool halfSize = fit == Fit::Channel && picture.width() >= kHalfSizeFrom.width() &&
                          picture.height() >= kHalfSizeFrom.height();
    qreal scale = std::min(box.width() / picture.width(), box.height() / picture.height());
    if (halfSize) {
        scale = 0.5;
    } else if (fit == Fit::ShrinkOnly) {
        scale = std::min<qreal>(scale, 1.0);
    }
    const QRectF target(box.topLeft(), QSizeF(picture.size()) * scale);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !halfSize);
    painter.drawImage(target, picture);
    painter.restore();
    painter.setPen(QPen(kRule, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target.intersected(box));
}

}  // namespace

// The running rectangle the page texts are placed with: before each line its left and top move
// by the given amounts while its right and bottom stay, and the line is centred vertically in
// it, even when its top has passed its bottom (a vertical step then moves the text by half).
class ReportPages::Lines {
public:
    Lines(QPainter& painter, qreal right, qreal bottom)
        : painter_(painter), right_(right), bottom_(bottom) {}

    void Next(qreal left, qreal top, const QFont& font, const QString& text,
              Qt::Alignment alignment = Qt::AlignLeft) {
        left_ += left;
        top_ += top;
        Draw(painter_, QRectF(QPointF(left_, top_), QPointF(right_, bottom_)), font, text,
             alignment);
    }

    // One line centred vertically in `rect` (whose top may lie below its bottom) and aligned
    // left, right or centred horizontally.
    static void Draw(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text,
                     Qt::Alignment alignment) {
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(text);
        qreal x = rect.left();
        if (alignment & Qt::AlignRight) {
            x = rect.right() - width;
        } else if (alignment & Qt::AlignHCenter) {
            x = rect.left() + (rect.width() - width) / 2;
        }
        const qreal top = (rect.top() + rect.bottom() - metrics.height()) / 2;
        painter.setFont(font);
        painter.setPen(kInk);
        painter.drawText(QPointF(x, top + metrics.ascent()), text);
    }

private:
    QPainter& painter_;
    qreal left_ = 0;
    qreal top_ = 0;
    qreal right_;
    qreal bottom_;
};

void ReportPages::BeginPrinting(const QSizeF& printableArea) {
    titleFont_ = ReportFont(kTitleHeight, QFont::Bold);
    sectionFont_ = ReportFont(kSectionHeight, QFont::Bold);
    textFont_ = ReportFont(kTextHeight, QFont::Normal);
    boldTextFont_ = ReportFont(kTextHeight, QFont::Bold);

    const QFontMetricsF title(titleFont_);
    const QString sample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
    charWidth_ = int(title.horizontalAdvance(sample) / 52);
    lineHeight_ = int(std::lround(title.height()));
    pageHeight_ =
        printableArea.width() > 0
            ? int(std::lround(kPageWidth * printableArea.height() / printableArea.width()))
            : kPageWidth;
    const QDateTime now = QDateTime::currentDateTime();
    summaryLines_ = report_.summary ? SummaryLines(*report_.summary) : std::vector<SummaryLine>{};
    // Below the header and the section title, above the footer. A page never starts with an
    // original's digest, which stays with its name.
    const auto perPage = static_cast<std::size_t>(
        std::max(2, (pageHeight_ - 4 * lineHeight_ - kSummaryTop) / kSummaryLineStep));
    summaryPageStarts_.clear();
    for (std::size_t start = 0; start < summaryLines_.size();) {
        summaryPageStarts_.push_back(start);
        std::size_t next = start + perPage;
        if (next < summaryLines_.size() && summaryLines_[next].indent > 1) {
            --next;
        }
        start = next;
    }
    printedAt_ = QString::asprintf("%d-%d-%d  %.2d:%.2d:%.2d ", now.date().year(),
                                   now.date().month(), now.date().day(), now.time().hour(),
                                   now.time().minute(), now.time().second());
}

int ReportPages::pageCount() const {
    return kPageCount + static_cast<int>(summaryPageStarts_.size());
}

void ReportPages::PrintPage(QPainter& painter, int page, const QRectF& target) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Page units onto the device: the same scale both ways, as the page height follows the
    // printable area's shape.
    const qreal scale = target.width() / kPageWidth;
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.translate(1, 0);

    DrawHeader(painter);
    painter.save();
    painter.translate(0, 2 * lineHeight_);
    if (page == 1) {
        DrawFirstPage(painter);
    } else if (page == 2) {
        DrawSecondPage(painter);
    } else {
        DrawSummaryPage(painter, page - kPageCount - 1);
    }
    painter.restore();
    DrawFooter(painter, page);
    painter.restore();
}

void ReportPages::DrawHeader(QPainter& painter) const {
    // Spans what the footer spans, so the two rules frame the page alike.
    const QRectF band(charWidth_, 10, kPageWidth - 2 * charWidth_, 2 * lineHeight_);
    Lines::Draw(painter, band, boldTextFont_, "TARSEN", Qt::AlignLeft);
    Lines::Draw(painter, band, boldTextFont_, printedAt_, Qt::AlignRight);
    painter.setPen(QPen(kRule, 1));
    painter.drawLine(QPointF(band.left(), band.bottom()), band.bottomRight());
}

void ReportPages::DrawFooter(QPainter& painter, int page) const {
    const QRectF band(charWidth_, pageHeight_ - 2 * lineHeight_, kPageWidth - 2 * charWidth_,
                      2 * lineHeight_);
    painter.setPen(QPen(kRule, 1));
    painter.drawLine(band.topLeft(), band.topRight());
    Lines::Draw(painter, band, boldTextFont_, Text(TextId::CustomerCompany), Qt::AlignLeft);
    Lines::Draw(painter, band, boldTextFont_, QString("Page %1 of %2").arg(page).arg(pageCount()),
                Qt::AlignRight);
}

void ReportPages::DrawFirstPage(QPainter& painter) const {
    DrawPicture(painter, report_.channel1Image, kChannel1Box, Fit::Channel);
    if (report_.twoChannels) {
        DrawPicture(painter, report_.channel2Image, kChannel2Box, Fit::Channel);
    }
    const QString moment =
        QString("● %1 : %2  (%3)")
            .arg(Text(TextId::RecordedTime), report_.momentText, report_.fileName);
    Lines lines(painter, kPageWidth - 2 * charWidth_, 2 * lineHeight_ + 40);
    Lines::Draw(painter, QRectF(QPointF(0, 0), QPointF(kPageWidth, 2 * lineHeight_ + 40)),
                titleFont_, "Car Korvane Report", Qt::AlignHCenter);  // in the middle of the page
    lines.Next(30, 140, sectionFont_, "1. 촬영 정보");
    lines.Next(30, 80, textFont_, "● 촬영 이미지");
    lines.Next(0, 40, textFont_, moment);
    lines.Next(30, 40, textFont_, "▶ 채널 1");
    lines.Next(0, 800, textFont_, "▶ 채널 2");
}

void ReportPages::DrawSecondPage(QPainter& painter) const {
    DrawPicture(painter, report_.mapImage, kMapBox, Fit::ShrinkOnly);
    Lines lines(painter, kPageWidth - 2 * charWidth_, 2 * lineHeight_);
    lines.Next(30, 0, sectionFont_, "2. 위치 정보");
    lines.Next(30, 90, textFont_, "● " + report_.latitudeLine);
    lines.Next(0, 40, textFont_, "● " + report_.longitudeLine);
    lines.Next(0, 40, textFont_, "● 지도");
    lines.Next(-30, 800, sectionFont_, "3. 충격 정보");
    lines.Next(30, 80, textFont_, "● 충격 센서 값");
    lines.Next(0, 40, textFont_, "▶ " + report_.gSensorLine);
}

void ReportPages::DrawSummaryPage(QPainter& painter, int summaryPage) const {
    Lines lines(painter, kPageWidth - 2 * charWidth_, 2 * lineHeight_);
    lines.Next(30, 0, sectionFont_, Text(TextId::SummaryHeading));
    const auto page = static_cast<std::size_t>(summaryPage);
    const std::size_t first = summaryPageStarts_[page];
    const std::size_t end =
        page + 1 < summaryPageStarts_.size() ? summaryPageStarts_[page + 1] : summaryLines_.size();
    for (std::size_t i = first; i < end; ++i) {
        const qreal top = kSummaryTop + static_cast<qreal>(i - first) * kSummaryLineStep;
        const qreal left = 60 + summaryLines_[i].indent * kSummaryIndent;
        Lines::Draw(painter, QRectF(QPointF(left, top), QPointF(kPageWidth - charWidth_, top)),
                    textFont_, summaryLines_[i].text, Qt::AlignLeft);
    }
}

QPageLayout ReportPages::PageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

bool ReportPages::Print(QPagedPaintDevice& device, const ReportData& report, QString& error,
                        const std::function<void()>& abort) {
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    ReportPages pages(report);
    pages.BeginPrinting(area.size());
    QPainter painter;
    if (!painter.begin(&device)) {
        error = Text(TextId::PrinterNotStarted);
        return false;
    }
    for (int page = 1; page <= pages.pageCount(); ++page) {
        if (page > 1 && !device.newPage()) {
            if (abort) {
                abort();
            }
            error = Text(TextId::PageNotPrinted);
            return false;
        }
        pages.PrintPage(painter, page, QRectF(QPointF(0, 0), area.size()));
    }
    return painter.end();
}
