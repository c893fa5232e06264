// Time from opening the save dialog until both of its previews show their first frames, against
// one MPlayer alone showing its first frame in a window of the same size, in the same run. Each
// round measures both, in turn; a preview counts as showing a frame once the X server holds a
// picture in its window (polled every 5 ms).
//
// savedialog_benchmark RECORDING ROUNDS
// Last line: savedialog: dialog_ms=<median> dialog_max_ms=<n> single_ms=<median> ratio=<r>
//            within_1s=<rounds>/<rounds>
#include "core/library/mp4fileloader.h"
#include "core/model/recordinginfo.h"
#include "gui/dialogs/csavevideodialog.h"
#include "gui/dialogs/mplayerpreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Any wait that passes this 20-second limit returns -1, and main then stops with status 1.
constexpr int kLimitMs = 20000;

// Samples every fourth pixel in each direction, one pixel in 16, and counts those brighter than
// gray 24. The frame counts as shown once more than half the samples are lit: a 640x360 grab has
// 14400 samples and needs over 7200 lit, since lit * 32 must exceed 230400.
bool ShowsAFrame(MplayerPreview& preview) {
    const QImage picture =
        QGuiApplication::primaryScreen()->grabWindow(preview.surfaceId()).toImage();
    qsizetype lit = 0;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            lit += qGray(picture.pixel(x, y)) > 24;
        }
    }
    return lit * 16 * 2 > qsizetype(picture.width()) * picture.height();
}

// Milliseconds from `timer`'s start until `shown` holds, or a negative value after the limit.
double WaitUntilShown(const QElapsedTimer& timer, const std::function<bool()>& shown) {
    while (timer.elapsed() < kLimitMs) {
        // Events are processed before each check so the dialog and the preview widgets can update
        // between polls.
        QCoreApplication::processEvents();
        if (shown()) {
            // nsecsElapsed keeps fractions of a millisecond, which elapsed() would drop.
            return static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
        QThread::msleep(5);
    }
    return -1.0;
}

// Returns an empty folder and "no" to every question, so nothing can stop the dialog to wait for a
// user.
class NoPrompt : public IVideoCapturePrompt {
public:
    QString PickFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    void Inform(QWidget*, const QString&) override {}
    void OpenFolder(const QString&) override {}
};

double DialogRound(const CRecordingInfo& recording) {
    QElapsedTimer timer;
    // The clock starts before the dialog is built, so its construction counts toward the dialog's
    // time.
    timer.start();
    CSaveVideoDialog dialog(recording, "/", std::make_shared<NoPrompt>());
    dialog.show();
    return WaitUntilShown(timer, [&] {
        return ShowsAFrame(dialog.startPreview()) && ShowsAFrame(dialog.endPreview());
    });
}

double SingleRound(const CRecordingInfo& recording, const QSize& size) {
    // The window is shown before the timer starts, so this round times only the preview's Start
    // and its first frame.
    QWidget window;
    auto* preview = new MplayerPreview(&window);
    preview->setFixedSize(size);
    window.show();
    while (!window.isVisible()) {
        QCoreApplication::processEvents();
    }
    QElapsedTimer timer;
    timer.start();
    preview->Start(recording.path, 0);
    return WaitUntilShown(timer, [&] { return ShowsAFrame(*preview); });
}

// With an even count this takes the upper of the two middle values: for four values, the third
// after sorting.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: savedialog_benchmark RECORDING ROUNDS\n", stderr);
        return 2;
    }
    const std::filesystem::path path = argv[1];
    CRecordingInfo recording({}, RecordingType::Always, path.string(), path.filename().string());
    MP4FileLoader loader;
    // The metadata is read once up front, and each round reuses it.
    if (const Expected<void> read = loader.GetMetadataFromMP4File(recording); !read) {
        std::fprintf(stderr, "savedialog_benchmark: %s\n", read.error().detail.c_str());
        return 1;
    }
    QSize previewSize;
    {
        // A throwaway dialog is shown and laid out only to learn its preview size. The single
        // player's window gets that size, so both sides draw the same area.
        CSaveVideoDialog probe(recording, "/", std::make_shared<NoPrompt>());
        probe.show();
        QCoreApplication::processEvents();
        previewSize = probe.startPreview().size();
    }
    // A missing or non-numeric count gives 0 from atoi, which is raised to one round.
    const int rounds = std::max(1, std::atoi(argv[2]));
    std::vector<double> dialog, single;
    int withinLimit = 0;
    for (int round = 1; round <= rounds; ++round) {
        dialog.push_back(DialogRound(recording));
        single.push_back(SingleRound(recording, previewSize));
        if (dialog.back() < 0 || single.back() < 0) {
            std::fputs("savedialog_benchmark: a preview showed no frame\n", stderr);
            return 1;
        }
        // The within_1s tally counts rounds whose dialog time is at most 1000 ms.
        withinLimit += dialog.back() <= 1000.0;
        std::printf("round %d: dialog %.0f ms, single player %.0f ms\n", round, dialog.back(),
                    single.back());
    }
    std::printf("recording: %s, %d s, previews %dx%d\n", path.c_str(), recording.durationSeconds,
                previewSize.width(), previewSize.height());
    // The ratio divides the dialog's median by the single player's median.
    std::printf(
        "savedialog: dialog_ms=%.0f dialog_max_ms=%.0f single_ms=%.0f ratio=%.2f within_1s=%d/%d\n",
        Median(dialog), *std::max_element(dialog.begin(), dialog.end()), Median(single),
        Median(dialog) / Median(single), withinLimit, rounds);
    return 0;
}
