// How far apart the two channels' pictures are while the viewer plays a two-channel recording.
// A grab of the window holds both channel panes at one instant; the time code that the sample-card
// maker burns into every frame of each channel ("CH1 FRONT  00:00:03.400") is read back from the
// grab with tesseract, and the difference of the two is the channels' offset as a user sees it.
// Playback goes through what users do to it: a seek, double rate, back to 1x, a pause and resume,
// another seek; grabs run throughout, the moments right after each included.
//
// sync_benchmark RECORDING SECONDS WORK_FOLDER
// Last line: sync: frames=<pairs read> p95_ms=<n> max_ms=<n>
#include "channelpanesplayer.h"
#include "core/engine/vlcfunctionexecutor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kPaneWidth = 800;
constexpr int kPaneHeight = 450;
constexpr int kGap = 10;
constexpr int kGrabIntervalMs = 200;
// Channel 2 starts once the recording's metadata is read; grabs before then show one channel.
constexpr int kFirstGrabMs = 2000;

struct Grab {
    int atMs = 0;
    QImage channel[2];
};

// The strip of a pane that holds the burned-in label, made black on white and twice as large
// for the OCR.
QImage LabelStrip(const QImage& pane) {
    QImage strip = pane.copy(0, 0, pane.width() * 3 / 4, pane.height() * 3 / 20)
                       .convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < strip.height(); ++y) {
        uchar* line = strip.scanLine(y);
        for (int x = 0; x < strip.width(); ++x) {
            line[x] = line[x] > 216 ? 0 : 255;
        }
    }
    return strip.scaled(strip.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The time code's seconds in milliseconds, read from `image`; nothing when unreadable.
std::optional<int> ReadTimeCode(const QImage& image, const std::filesystem::path& file) {
    if (!image.save(QString::fromStdString(file.string()))) {
        return std::nullopt;
    }
    const std::string command = "tesseract '" + file.string() +
                                "' stdout --psm 7 -c tessedit_char_whitelist=0123456789:. "
                                "2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        pclose(pipe);
    }
    static const std::regex kCode(R"((\d\d):(\d\d)\.(\d\d\d))");
    std::smatch match;
    if (!std::regex_search(text, match, kCode)) {
        return std::nullopt;
    }
    return (std::stoi(match[1]) * 60 + std::stoi(match[2])) * 1000 + std::stoi(match[3]);
}

std::vector<Grab> Play(const std::string& recording, int seconds) {
    std::vector<Grab> grabs;
    ChannelPanesPlayer player(recording, QRect(0, 0, kPaneWidth, 2 * kPaneHeight + kGap),
                              QRect(0, 0, kPaneWidth, kPaneHeight),
                              QRect(0, kPaneHeight + kGap, kPaneWidth, kPaneHeight));
    PlaybackSession& session = player.session();

    // What a user does meanwhile, at these milliseconds after the start.
    const std::vector<std::pair<int, std::function<void()>>> actions = {
        {4000, [&] { session.Seek(0.3f); }},     {8000, [&] { session.SetRate(2.0f); }},
        {11000, [&] { session.SetRate(1.0f); }}, {13000, [&] { session.TogglePlay(); }},
        {14000, [&] { session.TogglePlay(); }},  {16000, [&] { session.Seek(0.2f); }},
    };
    for (const auto& [at, action] : actions) {
        if (at < seconds * 1000) {
            QTimer::singleShot(at, qApp, action);
        }
    }
    QElapsedTimer clock;
    clock.start();
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, qApp, [&] {
        if (clock.elapsed() < kFirstGrabMs) {
            return;
        }
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(player.window().winId()).toImage();
        Grab grab;
        grab.atMs = static_cast<int>(clock.elapsed());
        grab.channel[0] = shot.copy(0, 0, kPaneWidth, kPaneHeight);
        grab.channel[1] = shot.copy(0, kPaneHeight + kGap, kPaneWidth, kPaneHeight);
        grabs.push_back(std::move(grab));
    });
    grabber.start(kGrabIntervalMs);
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    grabber.stop();
    return grabs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RECORDING SECONDS WORK_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string recording = argv[1];
    const int seconds = std::atoi(argv[2]);
    const std::filesystem::path work = argv[3];
    std::filesystem::create_directories(work);
    QApplication app(argc, argv);
    if (VlcFunctionExecutor::GetInstance() == nullptr) {
        std::fprintf(stderr, "sync_benchmark: no media engine\n");
        return 1;
    }
    const std::vector<Grab> grabs = Play(recording, seconds);
    std::vector<int> offsets;
    int unreadable = 0;
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        const Grab& grab = grabs[i];
        std::optional<int> codes[2];
        for (int channel = 0; channel < 2; ++channel) {
            const auto name = "grab-" + std::to_string(i) + "-" + std::to_string(channel + 1);
            grab.channel[channel].save(QString::fromStdString((work / (name + ".png")).string()));
            codes[channel] =
                ReadTimeCode(LabelStrip(grab.channel[channel]), work / (name + "-label.png"));
        }
        if (!codes[0] || !codes[1]) {
            ++unreadable;
            continue;
        }
        const int offset = std::abs(*codes[1] - *codes[0]);
        offsets.push_back(offset);
        std::fprintf(stderr, "sync_benchmark: at %5d ms channel 1 %6d channel 2 %6d offset %d\n",
                     grab.atMs, *codes[0], *codes[1], offset);
    }
    if (offsets.empty()) {
        std::fprintf(stderr, "sync_benchmark: no grab could be read (%d tried)\n", unreadable);
        return 1;
    }
    std::sort(offsets.begin(), offsets.end());
    const std::size_t p95 = std::min(
        offsets.size() - 1, static_cast<std::size_t>(std::ceil(offsets.size() * 0.95)) - 1);
    std::fprintf(stderr, "sync_benchmark: %d grabs unreadable\n", unreadable);
    std::printf("sync: frames=%zu p95_ms=%d max_ms=%d\n", offsets.size(), offsets[p95],
                offsets.back());
    return 0;
}
