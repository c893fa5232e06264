#include "gui/widgets/cgraphstatic.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor kCurve(255, 100, 0);

// 480 x 100 with the G-sensor pane's range: the plot is x 12..465, y 2..97, its middle row 49.
class GraphStaticTest : public ::testing::Test {
protected:
    GraphStaticTest() {
        graph.resize(480, 100);
        graph.SetYRange(9.0);
    }

    void Draw(std::vector<double> values) {
        graph.RemoveAllSeries();
        graph.SetPoints(graph.AddSeries(kCurve, 1), std::move(values));
        graph.Redraw();
    }
    bool Curve(int x, int y) const { return graph.surface().pixelColor(x, y) == kCurve; }
    // The rows of column x the curve covers.
    std::vector<int> CurveRows(int x) const {
        std::vector<int> rows;
        for (int y = 0; y < graph.height(); ++y) {
            if (Curve(x, y)) {
                rows.push_back(y);
            }
        }
        return rows;
    }
    // The column of value k of n: the fraction (k + 1) / n of the plot's 466 columns after x 12.
    static int Column(long k, long n) {
        return 13 + static_cast<int>(std::min((k + 1) * 466 / n, 465L));
    }

    CGraphStatic graph;
};

TEST_F(GraphStaticTest, RowsFromValuesClampedToThePlot) {
    const struct {
        double value;
        int row;
    } cases[] = {
        {0.0, 49},   {2.0, 27},  // 49 - trunc(100 x 2 / 9)
        {-2.0, 71},  {4.5, 2},   // the plot's top
        {10.0, 2},               // above it: kept at the top, not beyond
        {-10.0, 97},             // below it: kept at the bottom (was drawn outside)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graph.RowOf(c.value), c.row) << c.value;
    }
    Draw({-10.0, -10.0, 10.0, 10.0});
    EXPECT_EQ(CurveRows(Column(0, 4)).back(), 97);
    EXPECT_EQ(CurveRows(Column(3, 4)).front(), 2);
    for (int x = 0; x < graph.width(); ++x) {
        EXPECT_FALSE(Curve(x, 0) || Curve(x, 1) || Curve(x, 98) || Curve(x, 99)) << x;
    }
}

// A one-hour recording (36,000 samples) is drawn whole, and a spike anywhere shows.
TEST_F(GraphStaticTest, EveryValueOfALongSeriesCountsAndSpikesAreKept) {
    const long n = 36000;
    std::vector<double> values(static_cast<std::size_t>(n), 0.0);
    const long spikes[] = {100, 2047, 20000, n - 1};
    for (const long k : spikes) {
        values[static_cast<std::size_t>(k)] = k % 2 == 0 ? 2.0 : -2.0;
    }
    Draw(values);
    for (const long k : spikes) {
        const std::vector<int> rows = CurveRows(Column(k, n));
        ASSERT_FALSE(rows.empty()) << k;
        EXPECT_EQ(k % 2 == 0 ? rows.front() : rows.back(), k % 2 == 0 ? 27 : 71) << k;
    }
    // Between spikes the line rests on the middle row, one short line per column.
    EXPECT_EQ(CurveRows(Column(10000, n)), std::vector<int>{49});
    EXPECT_EQ(CurveRows(12), std::vector<int>{});  // the grid's line, left of the first column
}

TEST_F(GraphStaticTest, FewValuesAreJoinedAcrossTheColumnsBetweenThem) {
    std::vector<double> values(60, 0.0);
    values[1] = 4.0;
    Draw(values);
    EXPECT_GE(Column(1, 60) - Column(0, 60), 7);  // about 7.8 pixels apart
    // From the plot's first column (the first value held before its time) to the last value.
    for (int x = 13; x <= Column(59, 60); ++x) {
        EXPECT_FALSE(CurveRows(x).empty()) << x;
    }
    EXPECT_EQ(CurveRows(13), std::vector<int>{49});
    EXPECT_EQ(CurveRows(Column(1, 60)).front(), graph.RowOf(4.0));

    // The line between two values is straight: halfway across, halfway between their rows.
    Draw({-2.0, 2.0});
    const int from = Column(0, 2);
    const int to = Column(1, 2);
    for (int step = 1; step < 4; ++step) {
        const int x = from + (to - from) * step / 4;
        const std::vector<int> rows = CurveRows(x);
        ASSERT_FALSE(rows.empty()) << x;
        EXPECT_NEAR(rows.front(), 71 - (71 - 27) * step / 4, 1) << x;
    }
}

TEST_F(GraphStaticTest, ResizeRedrawsTheSameValuesAtTheNewScale) {
    graph.show();
    Draw(std::vector<double>(466, 2.0));
    EXPECT_FALSE(CurveRows(200).empty());
    EXPECT_EQ(CurveRows(200).front(), 27);
    graph.resize(480, 200);
    QApplication::processEvents();
    EXPECT_EQ(graph.surface().size(), QSize(480, 200));
    EXPECT_EQ(CurveRows(200).front(), 99 - 44);

    // New values, a new range and a value added redraw at the same size: nothing is kept from
    // the curve drawn before.
    graph.SetPoints(0, std::vector<double>(466, -2.0));
    graph.Redraw();
    EXPECT_EQ(CurveRows(200).front(), 99 + 44);
    graph.SetYRange(18.0);
    graph.Redraw();
    EXPECT_EQ(CurveRows(200).front(), 99 + 22);
    graph.AddPoint(4.0, 0);
    graph.Redraw();
    EXPECT_EQ(CurveRows(478).front(), 99 - 44);  // the last column

    graph.RemoveAllSeries();
    graph.Redraw();
    EXPECT_TRUE(CurveRows(200).empty());
}

TEST_F(GraphStaticTest, APressOnThePlotTellsItsFraction) {
    graph.show();
    QSignalSpy clicked(&graph, &CGraphStatic::clickedAt);
    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(12 + 233, 50));
    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(5, 50));  // on the scale: nothing
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_DOUBLE_EQ(clicked.at(0).at(0).toDouble(), 0.5);
}

}  // namespace
