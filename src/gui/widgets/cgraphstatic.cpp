/*
 * Turns each series' values into per-column pixel runs and writes them into an RGB32 image over a
 * cached grid-and-scale background; painting only copies that image and adds the cursor line.
 * Redraw rebuilds the background when the size changes, copies it into the reused surface, then
 * asks ColumnsOf for each visible series' cached rows and hands them to DrawSeries, which fills
 * them through SpanWriter. RowScale, Column and ValuesOfColumn hold the two mappings, value to row
 * and index to column, that RowOf, ColumnOf and the cache share. The value setters only mark a
 * series' cache stale, so a change appears at the next Redraw.
 */
#include "gui/widgets/cgraphstatic.h"

#include "gui/skin/skincolors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kScaleFontPixels = 10;
constexpr int kGridStep = 23;  // between the dotted horizontal lines
// The plot's width is cut into this many steps for the dotted vertical lines.
constexpr int kVerticalGridCount = 12;
const QColor kCursorColour(200, 200, 200, 150);

// Value to pixel row, computed once per drawing.
struct RowScale {
    // The widget's height over yRange: one unit of value moves the curve this many rows.
    double pixelsPerUnit;
    // Row of the zero value, (plot.bottom() + 1) / 2; a 100-pixel-high widget has plot rows 2 to
    // 97 and centre 49.
    int centre;
    int top;
    int bottom;

    // The offset is truncated toward zero before it is subtracted, so small values of either sign
    // land on the centre row; with a height of 100 and yRange 3, value 1 gives offset 33 and row
    // 16, and value 3 gives row -51, clamped to the top row 2. Infinities clamp to an edge.
    int Row(double value) const {
        const double offset = std::trunc(pixelsPerUnit * value);
        // NaN is the only value unequal to itself; it is drawn on the centre row instead of going
        // through the clamp.
        if (!(offset == offset)) {
            return centre;  // NaN
        }
        const double row = centre - offset;
        return static_cast<int>(
            std::clamp(row, static_cast<double>(top), static_cast<double>(bottom)));
    }
};

RowScale ScaleOf(const CGraphStatic& graph) {
    const QRect plot = graph.plotRect();
    // Built from the current height and yRange, so a scale taken before a resize or SetYRange no
    // longer matches.
    return {graph.height() / graph.yRange(), (plot.bottom() + 1) / 2, plot.top(), plot.bottom()};
}

// The column, counted from the plot's first, of value `index` of `count` over `columns`.
int Column(std::size_t index, std::size_t count, std::size_t columns) {
    // Example: 4 values over 100 columns put value 0 in column 25 and value 3 in column 100,
    // clamped to 99; a count of 0 gives column 0. columns must be at least 1, which plotRect's
    // minimum width keeps.
    const std::size_t column = count == 0 ? 0 : (index + 1) * columns / count;
    return static_cast<int>(std::min(column, columns - 1));
}

// The values of a series of `count` that fall into column `c` of `columns`: value k lies in
// column min(floor((k + 1) x columns / count), columns - 1).
struct ValueRange {
    std::size_t begin;
    std::size_t end;
};
ValueRange ValuesOfColumn(std::size_t c, std::size_t count, std::size_t columns) {
    auto firstOf = [count, columns](std::size_t column) {
        // The first k with floor((k + 1) x columns / count) >= column is ceil(column x count /
        // columns) - 1; with 4 values over 100 columns, column 25 gives [0, 1) and column 24 gives
        // the empty [0, 0).
        const std::size_t k = (column * count + columns - 1) / columns;  // ceil, then - 1
        return k == 0 ? 0 : k - 1;
    };
    // The last column also takes every value whose column was clamped to columns - 1, so it runs
    // to count; firstOf(columns - 1) is at most count - 1, so it is never empty for a non-empty
    // series.
    return {firstOf(c), c + 1 == columns ? count : firstOf(c + 1)};
}

// Writes vertical runs of one colour straight into an RGB32 image: a curve is one run per
// column, which no line drawing does faster.
class SpanWriter {
public:
    // bits() is taken once here, so the image must not be reallocated or detached while the writer
    // is used; pen widths below 1 become 1.
    SpanWriter(QImage& image, const QColor& colour, int penWidth, int firstX)
        : bits_(image.bits()),
          stride_(image.bytesPerLine()),
          width_(image.width()),
          height_(image.height()),
          rgb_(colour.rgb()),
          penWidth_(std::max(1, penWidth)),
          firstX_(firstX) {}

    // Rows `a` to `b` (either order) of plot column `column`.
    void Span(int column, int a, int b) const {
        // Rows are clamped to the image; the pen width widens the run to the right of the column
        // only, stopping at the image's right edge, and a left edge below 0 is cut at 0.
        const int top = std::max(0, std::min(a, b));
        const int bottom = std::min(height_ - 1, std::max(a, b));
        const int left = firstX_ + column;
        const int right = std::min(width_ - 1, left + penWidth_ - 1);
        for (int y = top; y <= bottom; ++y) {
            // Each row is reached through bytesPerLine rather than width times four; RGB32 holds
            // one QRgb per pixel.
            auto* line = reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(y) * stride_);
            for (int x = std::max(0, left); x <= right; ++x) {
                line[x] = rgb_;
            }
        }
    }

private:
    uchar* bits_;
    qsizetype stride_;
    int width_;
    int height_;
    QRgb rgb_;
    int penWidth_;
    int firstX_;
};

}  // namespace

CGraphStatic::CGraphStatic(QWidget* parent) : QWidget(parent) {
    // paintEvent covers the whole widget, with the surface or a background fill, so Qt need not
    // erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CGraphStatic::AddSeries(const QColor& colour, int penWidth) {
    // series_ and columns_ grow together so that one index names a series and its cache in both.
    series_.push_back({colour, penWidth, true, {}});
    columns_.emplace_back();
    return static_cast<int>(series_.size()) - 1;
}

void CGraphStatic::AddPoint(double value, int series) {
    if (series >= 0 && static_cast<std::size_t>(series) < series_.size()) {
        series_[static_cast<std::size_t>(series)].points.push_back(value);
        // A default Columns has an invalid size that never equals size(), which marks the rows
        // stale for ColumnsOf; nothing is drawn until the next Redraw.
        columns_[static_cast<std::size_t>(series)] = {};
    }
}

void CGraphStatic::SetPoints(int series, std::vector<double> values) {
    if (series >= 0 && static_cast<std::size_t>(series) < series_.size()) {
        series_[static_cast<std::size_t>(series)].points = std::move(values);
        columns_[static_cast<std::size_t>(series)] = {};
    }
}

void CGraphStatic::RemoveAllSeries() {
    series_.clear();
    columns_.clear();
}

void CGraphStatic::SetYRange(double range) {
    // Zero, negative and NaN ranges are ignored, since RowScale divides by the range; the caches
    // compare yRange, so the next Redraw rebuilds them.
    if (range > 0.0) {
        yRange_ = range;
    }
}

void CGraphStatic::SetCursor(double fraction) {
    // Repaints only on a change, and only the cursor line moves: the surface is not redrawn.
    if (fraction != cursor_) {
        cursor_ = fraction;
        update();
    }
}

QRect CGraphStatic::labelRect() const {
    return QRect(0, 2, 10, std::max(0, height() - 4));
}

QRect CGraphStatic::plotRect() const {
    // The plot starts at x 12, two pixels right of the 10-wide scale column, with 2-pixel margins
    // elsewhere, and is kept at least 1 x 1 so column counts and divisions never reach zero; a 100
    // x 100 widget gives x 12 to 97 and rows 2 to 97.
    return QRect(12, 2, std::max(1, width() - 14), std::max(1, height() - 4));
}

int CGraphStatic::RowOf(double value) const {
    return ScaleOf(*this).Row(value);
}

int CGraphStatic::ColumnOf(std::size_t index, std::size_t count) const {
    const QRect plot = plotRect();
    // The first curve column is one right of the left grid line at plot.left(), matching the
    // firstX that DrawSeries gives SpanWriter.
    return plot.left() + 1 + Column(index, count, static_cast<std::size_t>(plot.width()));
}

void CGraphStatic::Redraw() {
    // A null surface makes paintEvent fill the background instead.
    if (size().isEmpty()) {
        surface_ = QImage();
        return;
    }
    // background_ starts null, so the first non-empty Redraw always builds it.
    if (background_.size() != size()) {
        // Grid and scale change only with the size.
        background_ = QImage(size(), QImage::Format_RGB32);
        background_.fill(kBackgroundColor);
        QPainter painter(&background_);
        DrawGrid(painter);
        DrawScale(painter);
    }
    // Reusing the surface's buffer spares a fresh allocation, and its page faults, per redraw.
    if (surface_.size() != background_.size() || surface_.format() != background_.format()) {
        surface_ = QImage(background_.size(), background_.format());
    }
    // A flat copy is valid only because the check above gives both images the same size and
    // format, and so the same byte count and stride.
    std::memcpy(surface_.bits(), background_.constBits(),
                static_cast<std::size_t>(background_.sizeInBytes()));
    // Series are drawn in index order, so a later series covers an earlier one where they cross.
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i].visible) {
            DrawSeries(surface_, series_[i], ColumnsOf(i));
        }
    }
    update();
}

const CGraphStatic::Columns& CGraphStatic::ColumnsOf(std::size_t index) {
    Columns& columns = columns_[index];
    // Stale when the widget size or yRange changed since the rows were built, or when AddPoint or
    // SetPoints reset the entry.
    if (columns.size == size() && columns.yRange == yRange_) {
        return columns;
    }
    const std::vector<double>& points = series_[index].points;
    const auto width = static_cast<std::size_t>(plotRect().width());
    const RowScale scale = ScaleOf(*this);
    columns.size = size();
    columns.yRange = yRange_;
    // An empty series gets no columns, so DrawSeries draws nothing for it; otherwise there is one
    // entry per plot column, unfilled until set below.
    columns.rows.assign(points.empty() ? 0 : width, {});
    for (std::size_t c = 0; c < columns.rows.size(); ++c) {
        const ValueRange range = ValuesOfColumn(c, points.size(), width);
        if (range.begin >= range.end) {
            continue;
        }
        const auto [low, high] =
            std::minmax_element(points.begin() + static_cast<std::ptrdiff_t>(range.begin),
                                points.begin() + static_cast<std::ptrdiff_t>(range.end));
        // top comes from the highest value, since larger values sit on smaller rows; first and
        // last are what DrawSeries joins to the neighbouring columns.
        columns.rows[c] = {scale.Row(points[range.begin]), scale.Row(points[range.end - 1]),
                           scale.Row(*high), scale.Row(*low), true};
    }
    return columns;
}

void CGraphStatic::DrawGrid(QPainter& painter) const {
    const QRect plot = plotRect();
    const int left = plot.left();
    // right is one past the plot's last column; for a 100-wide widget the solid lines fall at x 12
    // and 99, with the curves between them in 13 to 98.
    const int right = plot.left() + plot.width();
    const int top = plot.top();
    const int bottom = plot.top() + plot.height();
    painter.setPen(QPen(kGridColor, 1, Qt::SolidLine));
    painter.drawLine(left, top, left, bottom);
    painter.drawLine(right + 1, top, right + 1, bottom);

    painter.setPen(QPen(kGridColor, 1, Qt::DotLine));
    // The dotted vertical lines are (width + 1) / 12 pixels apart, at least 1, and stop 5 pixels
    // short of the top and bottom.
    const int step = std::max(1, (right - left + 1) / kVerticalGridCount);
    for (int x = left + step; x <= right; x += step) {
        painter.drawLine(x, top + 5, x, bottom - 5);
    }
    // Horizontal dotted lines climb from 25 pixels above the bottom; at a height of 100 (bottom
    // 98) they fall at rows 73, 50 and 27, the next, 4, being above top + 10.
    for (int y = bottom - 25; y >= top + 10; y -= kGridStep) {
        painter.drawLine(left + 5, y, right, y);
    }
}

void CGraphStatic::DrawScale(QPainter& painter) const {
    QFont font = painter.font();
    font.setPixelSize(kScaleFontPixels);
    font.setWeight(QFont::Light);
    painter.setFont(font);
    painter.setPen(skin::kText);
    const QRect labels = labelRect();
    const int bottom = labels.top() + labels.height();
    // The three fixed labels sit at the top, 5 pixels above the centre row, and 10 pixels above
    // the bottom.
    const struct {
        const char* text;
        int top;
    } marks[] = {{"4", labels.top()}, {"0", bottom / 2 - 5}, {"-4", bottom - 10}};
    for (const auto& mark : marks) {
        // Right-aligned on the scale's column; a wider text may reach to the widget's left edge.
        painter.drawText(QRect(0, mark.top, labels.right() + 1, kScaleFontPixels + 2),
                         Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, mark.text);
    }
}

void CGraphStatic::DrawSeries(QImage& image, const GraphSeries& series,
                              const Columns& columns) const {
    // SpanWriter writes 32-bit pixels directly, so any other format is left undrawn.
    if (series.points.empty() || image.format() != QImage::Format_RGB32) {
        return;
    }
    SpanWriter out(image, series.color, series.penWidth, plotRect().left() + 1);

    // Left of the first value's column the curve holds the first value.
    int previousColumn = -1;
    // Columns before the first filled one are interpolated from this row to that column's first
    // row, which is the same row, giving a flat lead-in.
    int previousRow = ScaleOf(*this).Row(series.points.front());
    for (std::size_t c = 0; c < columns.rows.size(); ++c) {
        const ColumnRows& rows = columns.rows[c];
        if (!rows.filled) {
            continue;
        }
        const int column = static_cast<int>(c);
        const int first = rows.first;
        // Columns without values of their own on the straight line from the previous value.
        const int from = previousRow;
        for (int x = previousColumn + 1; x < column; ++x) {
            const double along =
                static_cast<double>(x - previousColumn) / (column - previousColumn);
            // Example: previous column 10 at row 50 and column 14 starting at row 30 give gap rows
            // 45, 40 and 35, each span reaching back to the row before so the line has no holes.
            const int row = from + static_cast<int>(std::lround((first - from) * along));
            out.Span(x, previousRow, row);
            previousRow = row;
        }
        // The span of the column's values, reaching back to where the curve came from.
        const int top = std::min(rows.top, previousRow);
        const int bottom = std::max(rows.bottom, previousRow);
        out.Span(column, top, bottom);
        previousColumn = column;
        // The next column joins from this column's last value, not its lowest or highest.
        previousRow = rows.last;
    }
}

void CGraphStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Before the first non-empty Redraw, or at an empty size, there is no surface.
    if (surface_.isNull()) {
        painter.fillRect(rect(), kBackgroundColor);
        return;
    }
    painter.drawImage(0, 0, surface_);
    if (cursor_ >= 0.0) {
        const QRect plot = plotRect();
        // The fraction is capped at 1 and the column at the plot's last; with a plot 86 wide, 0.5
        // draws at x 56 and 1.0 at x 98.
        const int column = static_cast<int>(std::min(cursor_, 1.0) * plot.width());
        const int x = plot.left() + 1 + std::min(column, plot.width() - 1);
        painter.setPen(kCursorColour);
        painter.drawLine(x, plot.top(), x, plot.bottom());
    }
}

void CGraphStatic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background and every series' columns depend on the size, so each resize redraws the
    // surface.
    Redraw();
}

void CGraphStatic::mousePressEvent(QMouseEvent* event) {
    const QRect plot = plotRect();
    const int x = event->position().toPoint().x();
    // Presses by other buttons, or outside x plot.left() to plot.right() + 1, go to QWidget.
    if (event->button() != Qt::LeftButton || x < plot.left() || x > plot.right() + 1) {
        QWidget::mousePressEvent(event);
        return;
    }
    // With a plot 86 wide starting at x 12, x 12 gives 0 and x 98 gives 1.
    const double fraction = static_cast<double>(x - plot.left()) / plot.width();
    emit clickedAt(std::clamp(fraction, 0.0, 1.0));
}
