// One start of the viewer, timed from the moment its process was started (the caller passes
// that moment in): until the main window has painted, and, with a card, until the card's
// recordings are in the playlist. The floor is a bare Qt window in the same kind of process.
//
// startup_benchmark START_REALTIME_NS floor
// startup_benchmark START_REALTIME_NS viewer CARD
// Prints: window_ms=<n> [loaded_ms=<n> recordings=<n>]
#include "core/bus/viewercontext.h"
#include "core/playback/playbacksession.h"
#include "gui/app/imagelibrarycheck.h"
#include "gui/app/mainwindow.h"
#include "gui/app/mediaenginecheck.h"
#include "gui/skin/darkstyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double MillisecondsSince(long long startNs) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    return static_cast<double>(nowNs - startNs) / 1e6;
}

// Notes the first paint of a window.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) { window.installEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        painted_ = painted_ || event->type() == QEvent::Paint;
        return false;
    }

private:
    bool painted_ = false;
};

template <typename Condition>
void ProcessEventsUntil(Condition condition) {
    while (!condition()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::string(argv[2]) == "viewer" && argc < 4)) {
        std::fprintf(stderr, "usage: %s START_REALTIME_NS floor|viewer [CARD]\n", argv[0]);
        return 2;
    }
    const long long start = std::atoll(argv[1]);
    const bool floor = std::string(argv[2]) == "floor";
    QApplication application(argc, argv);
    if (floor) {
        QWidget window;
        window.resize(MainWindow::kMinimumSize);
        FirstPaint paint(window);
        window.show();
        ProcessEventsUntil([&] { return paint.painted(); });
        std::printf("window_ms=%.1f\n", MillisecondsSince(start));
        return 0;
    }

    // What the viewer does before its window shows (see CKorvaneViewerApp::Run).
    ApplyDarkStyle(application);
    if (!ConfirmImageLibrary() || !ConfirmMediaEngine()) {
        return 1;
    }
    CViewerContext context;
    MainWindow window(context);
    FirstPaint paint(window);
    window.show();
    ProcessEventsUntil([&] { return paint.painted(); });
    const double windowMs = MillisecondsSince(start);
    window.OnDropFiles({argv[3]});
    ProcessEventsUntil([&] { return !window.session().status()->recordings->empty(); });
    std::printf("window_ms=%.1f loaded_ms=%.1f recordings=%zu\n", windowMs,
                MillisecondsSince(start), window.session().status()->recordings->size());
    return 0;
}
