// Redraw of the G-sensor graph for a one-hour recording's samples (36,000 per axis, three axes)
// at 1600 pixels wide, against the floor measured in the same run: one QPainter polyline of 1600
// points on an image of the graph's size. Both are timed round by round, interleaved; the
// figures are medians.
//
// graph_benchmark [ROUNDS]
// Last line: graph: ours_us=<n> floor_us=<n> ratio=<r>
#include "gui/widgets/cgraphstatic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 95;  // the graph's height in the player pane
constexpr std::size_t kSamples = 36000;
constexpr double kYRange = 9.0;

// A drive's accelerations: slow swings, sensor noise and a few shocks.
std::vector<double> Axis(unsigned seed, double swing) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.03);
    std::vector<double> values(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        values[i] = swing * std::sin(static_cast<double>(i) / 400.0) + noise(random);
        if (random() % 5000 == 0) {
            values[i] += 3.0;
        }
    }
    return values;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

    CGraphStatic graph;
    graph.resize(kWidth, kHeight);
    graph.SetYRange(kYRange);
    const QColor colours[] = {{255, 100, 0}, {255, 255, 100}, {0, 255, 64}};
    for (unsigned axis = 0; axis < 3; ++axis) {
        graph.SetPoints(graph.AddSeries(colours[axis], 1), Axis(axis + 1, 0.1 * (axis + 1)));
    }

    // The floor: the first axis thinned to one point per column, scaled as the graph scales.
    const std::vector<double>& first = graph.series().front().points;
    QPolygon polyline;
    for (int x = 0; x < kWidth; ++x) {
        const double value = first[static_cast<std::size_t>(x) * kSamples / kWidth];
        polyline << QPoint(x, kHeight / 2 - static_cast<int>(kHeight * value / kYRange));
    }
    QImage floorImage(kWidth, kHeight, QImage::Format_RGB32);
    floorImage.fill(Qt::black);

    std::vector<double> ours;
    std::vector<double> floor;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        graph.Redraw();
        ours.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);

        timer.start();
        {
            QPainter painter(&floorImage);
            painter.setPen(QPen(colours[0], 1));
            painter.drawPolyline(polyline);
        }
        floor.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    const double oursUs = Median(ours);
    const double floorUs = Median(floor);
    std::printf("graph: %zu samples x 3 axes, %dx%d pixels, %d rounds (medians)\n", kSamples,
                kWidth, kHeight, rounds);
    std::printf("graph: ours_us=%.1f floor_us=%.1f ratio=%.2f\n", oursUs, floorUs,
                oursUs / floorUs);
    return 0;
}
