// The recording list pane filled with 10,000 recordings and switched through its four filters,
// against the floor: a plain QTableView over a QStandardItemModel holding the same rows, in the
// same window size, in the same run. Both are timed until the rows are drawn. Medians of RUNS.
//
// list_benchmark [RUNS]
// Last line: list: rows=10000 fill_ms=<n> floor_ms=<n> ratio=<r> filter_ms=<n>
#include "core/bus/viewercontext.h"
#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/panes/list/recordinglistmodel.h"
#include "gui/panes/list/videolistcontrol.h"
#include "gui/widgets/cskinlistctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr QSize kPane{280, 420};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A card's worth of recordings: a minute apart, the four kinds in turn.
RecordingList MakeRecordings() {
    constexpr RecordingType kTypes[] = {RecordingType::Always, RecordingType::Event,
                                        RecordingType::Always, RecordingType::Parking,
                                        RecordingType::ParkingMotion};
    RecordingList list;
    for (int k = 0; k < kRows; ++k) {
        const DateTime start{2024, 5, 1 + k / 1440, k / 60 % 24, k % 60, 0};
        const std::string name = "REC_" + std::to_string(k) + ".mp4";
        auto recording =
            std::make_unique<CRecordingInfo>(start, kTypes[k % 5], "/card/" + name, name);
        recording->listIndex = k + 1;
        list.push_back(std::move(recording));
    }
    return list;
}

double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The pane: from the notification of a new playlist until its rows are drawn. The pane shows a
// filter of fewer rows when it is called (the switches end on Parking).
double FillPane(VideoListControl& pane, CViewerContext& context,
                const std::shared_ptr<const Recordings>& recordings) {
    QElapsedTimer timer;
    timer.start();
    context.Notify(bus::RecordingsOpened{recordings});
    while (pane.rows().rowCount() != kRows) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    pane.window()->repaint();
    return Milliseconds(timer);
}

// The floor: the same rows as standard items in a plain table view, drawn.
double FillFloor(const RecordingList& recordings) {
    QWidget window;
    window.resize(kPane);
    auto* view = new QTableView(&window);
    view->resize(kPane);
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    auto* model = new QStandardItemModel(kRows, 4, view);
    for (int row = 0; row < kRows; ++row) {
        const CRecordingInfo& recording = *recordings[static_cast<std::size_t>(row)];
        model->setItem(row, 0, new QStandardItem(QString::number(recording.listIndex)));
        model->setItem(row, 1, new QStandardItem(QString::fromStdString(recording.dateText)));
        model->setItem(row, 2, new QStandardItem(QString::fromStdString(recording.timeText)));
        model->setItem(row, 3, new QStandardItem(QString::fromStdString(recording.GetTypeText())));
    }
    view->setModel(model);
    window.repaint();
    return Milliseconds(timer);
}

// One switch to `filter`, drawn.
double SwitchFilter(VideoListControl& pane, ListFilter filter) {
    QElapsedTimer timer;
    timer.start();
    pane.ShowFilter(filter);
    pane.window()->repaint();
    return Milliseconds(timer);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 7;

    CViewerContext context;
    PlaybackSession session(context);
    Recordings recordings;
    for (auto& recording : MakeRecordings()) {
        recordings.push_back(std::move(recording));
    }
    const auto published = std::make_shared<const Recordings>(std::move(recordings));
    QWidget window;
    window.resize(kPane);
    auto* pane = new VideoListControl(session, &window);
    pane->resize(kPane);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> fills;
    std::vector<double> floors;
    std::vector<double> filters;
    const RecordingList reference = MakeRecordings();
    for (int run = 0; run < runs + 1; ++run) {  // the first round warms up and is left out
        const double fill = FillPane(*pane, context, published);
        const double floor = FillFloor(reference);
        double slowest = 0.0;
        for (const ListFilter filter :
             {ListFilter::All, ListFilter::Event, ListFilter::Always, ListFilter::Parking}) {
            slowest = std::max(slowest, SwitchFilter(*pane, filter));
        }
        if (run > 0) {
            fills.push_back(fill);
            floors.push_back(floor);
            filters.push_back(slowest);
        }
    }
    context.StopRunning();
    delete pane;
    context.Shutdown();

    const double fill = Median(fills);
    const double floor = Median(floors);
    std::printf("list: rows=%d fill_ms=%.1f floor_ms=%.1f ratio=%.2f filter_ms=%.1f\n", kRows, fill,
                floor, fill / floor, Median(filters));
    return 0;
}
