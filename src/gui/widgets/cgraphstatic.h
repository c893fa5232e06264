#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstddef>
#include <vector>

// A line graph of whole series over a fixed grid and scale, drawn into an off-screen image that
// painting only copies.
//
// A series spans the plot's whole width however many values it holds: value k of n belongs to
// the fraction (k + 1) / n of the width (a time axis: each value measured at the end of its
// interval), and the first value also stands for the time before it. Each pixel column shows the
// run from the lowest to the highest of its values, joined to the column before, so a spike is
// never lost and a long series costs one short run per column; columns without values of their
// own carry the straight line between their neighbours. Values are kept as given and scaled when
// drawn (yRange spans the widget's height), each clamped to the plot, so a resize draws the same
// curves at the new size. The grid and the scale are drawn once per size, and each series'
// columns (the rows of their first, last, lowest and highest values) are worked out once per
// change of its values, the size or the scale, so a redraw costs one span a column however long
// the series is.
//
// GUI thread only.
class CGraphStatic : public QWidget {
    Q_OBJECT

public:
    static inline const QColor kBackgroundColor{0, 0, 0};
    static inline const QColor kGridColor{100, 100, 100};

    struct GraphSeries {
        QColor color;
        int penWidth = 1;
        bool visible = true;
        std::vector<double> points;
    };

    explicit CGraphStatic(QWidget* parent = nullptr);

    // Appends a visible, empty series and returns its index.
    int AddSeries(const QColor& colour, int penWidth);
    // Appends one value to a series; ignored for an index that names none.
    void AddPoint(double value, int series);
    // Replaces the values of a series; ignored for an index that names none.
    void SetPoints(int series, std::vector<double> values);
    void RemoveAllSeries();
    const std::vector<GraphSeries>& series() const { return series_; }

    // The value at the plot's top edge above its middle line (3.0 at construction).
    void SetYRange(double range);
    double yRange() const { return yRange_; }

    // Draws the off-screen image anew (background, grid, scale, curves) and asks for a repaint.
    void Redraw();
    const QImage& surface() const { return surface_; }

    // The playback cursor, as a fraction of the plot's width; a negative fraction hides it.
    void SetCursor(double fraction);
    double cursor() const { return cursor_; }

    // The scale's column and the curves' area, from the widget's size.
    QRect labelRect() const;
    QRect plotRect() const;
    // The pixel row a value is drawn at, kept inside the plot.
    int RowOf(double value) const;
    // The pixel column of value `index` of a series of `count` values.
    int ColumnOf(std::size_t index, std::size_t count) const;

signals:
    // A press on the plot, as a fraction of its width (0 at its left edge, 1 at its right).
    void clickedAt(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The pixel rows of what one column holds of a series; `filled` is false for a column
    // without values of its own.
    struct ColumnRows {
        int first = 0;
        int last = 0;
        int top = 0;  // of the highest value
        int bottom = 0;
        bool filled = false;
    };
    // A series' columns and the size and scale they were worked out for.
    struct Columns {
        QSize size;
        double yRange = 0.0;
        std::vector<ColumnRows> rows;
    };

    void DrawGrid(QPainter& painter) const;
    void DrawScale(QPainter& painter) const;
    void DrawSeries(QImage& image, const GraphSeries& series, const Columns& columns) const;
    // The columns of series `index` at the current size and scale, worked out anew when stale.
    const Columns& ColumnsOf(std::size_t index);

    std::vector<GraphSeries> series_;
    std::vector<Columns> columns_;  // per series; an empty size when stale
    double yRange_ = 3.0;
    double cursor_ = -1.0;
    QImage background_;  // grid and scale at the widget's size
    QImage surface_;     // the background with the curves, what painting copies
};
