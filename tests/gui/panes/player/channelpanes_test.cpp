// The two channel panes with the real engine, under a real display, driven by the playback
// session the way the player pane drives it.
#include "core/bus/viewercontext.h"
#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/panes/player/firstchannelvideopane.h"
#include "gui/panes/player/secondchannelvideopane.h"
#include "testsupport/buslog.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"
#include "testsupport/timeout.h"

#include <QImage>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bus::Kind;

using testsupport::BusLog;
using testsupport::ContainsRun;
using testsupport::Count;
using testsupport::Timeout;

// Position reports since the latest opening of a recording.
std::size_t PositionsSinceOpening(const testsupport::Kinds& kinds) {
    const auto opening = std::find(kinds.rbegin(), kinds.rend(), Kind::MetadataReady);
    if (opening == kinds.rend()) {
        return 0;
    }
    return static_cast<std::size_t>(std::count(kinds.rbegin(), opening, Kind::PositionChanged));
}

// Encodes a recording with one H.264 video track per lavfi source and an AAC sound track.
bool MakeRecording(const std::filesystem::path& path, const std::vector<std::string>& sources,
                   int seconds) {
    std::string command = "ffmpeg -y -loglevel error";
    const std::string duration = std::to_string(seconds);
    for (const std::string& source : sources) {
        const char* separator = source.find('=') == std::string::npos ? "=" : ":";
        command +=
            " -f lavfi -i " + source + separator + "size=320x180:rate=25:duration=" + duration;
    }
    command += " -f lavfi -i sine=frequency=440:duration=" + duration;
    for (std::size_t i = 0; i <= sources.size(); ++i) {
        command += " -map " + std::to_string(i);
    }
    command +=
        " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac '" + path.string() + "'";
    return std::system(command.c_str()) == 0;
}

RecordingList MakePlaylist(const std::vector<std::filesystem::path>& paths) {
    RecordingList list;
    for (const auto& path : paths) {
        list.push_back(std::make_unique<CRecordingInfo>(DateTime{}, RecordingType::Always,
                                                        path.string(), path.filename().string()));
    }
    return list;
}

// Mean colour of a picture.
QColor MeanColour(const QImage& image) {
    double r = 0, g = 0, b = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
        }
    }
    const double n = static_cast<double>(rgb.width()) * rgb.height();
    return QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

// What happens to the names in one folder: for each file name, the inotify events it saw.
class FolderEvents {
public:
    explicit FolderEvents(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(fd_, folder.c_str(),
                          IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderEvents() { close(fd_); }

    // The events of `name` since the last call, or-ed together.
    std::uint32_t Take(const std::string& name) {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) {
                    seen_[event->name] |= event->mask;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen_[name];
    }

private:
    int fd_;
    std::map<std::string, std::uint32_t> seen_;
};

// The player pane's hosting of the two channels: the session, then channel 1 and channel 2,
// their engines handed to the session.
struct Viewer {
    explicit Viewer(std::vector<std::filesystem::path> recordings)
        : log(context), recordings_(std::move(recordings)) {
        window.resize(660, 200);
        first = std::make_unique<CFirstChannelVideoPane>(session, &window);
        second = std::make_unique<CSecondChannelVideoPane>(session, &window);
        session.AttachEngines(&first->engine(), &second->engine());
        first->setGeometry(0, 10, 320, 180);
        second->setGeometry(330, 10, 320, 180);
        window.show();
    }
    ~Viewer() {
        // The main window's order on close: stop the bus and wait for it, then the panes.
        context.Shutdown();
        second.reset();
        first.reset();
    }

    // Loads the recordings (the first time) and plays the one at `index`.
    void Start(std::uint32_t index) {
        if (!loaded_) {
            session.SetRecordings(MakePlaylist(recordings_));
            loaded_ = true;
            if (index == 0) {
                return;
            }
        }
        session.PlayRecording(index);
    }
    // Channel 2 shows the recording's second video track.
    bool SecondTrackShown() const { return second->engine().VideoTrack() == 1; }

    CViewerContext context;
    BusLog log;
    PlaybackSession session{context};
    QWidget window;
    std::unique_ptr<CFirstChannelVideoPane> first;
    std::unique_ptr<CSecondChannelVideoPane> second;

private:
    std::vector<std::filesystem::path> recordings_;
    bool loaded_ = false;
};

}  // namespace

class ChannelPanesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        twoA_ = dir_.path() / "REC_2012_03_04_05_06_07.mp4";
        twoB_ = dir_.path() / "REC_2012_03_04_05_07_07.mp4";
        one_ = dir_.path() / "EVT_2012_03_04_05_08_07.mp4";
        // Channel 1 sees the test card, channel 2 a blue picture: easy to tell apart.
        QVERIFY(MakeRecording(twoA_, {"testsrc", "color=c=blue"}, 5));
        QVERIFY(MakeRecording(twoB_, {"testsrc2", "color=c=blue"}, 2));
        QVERIFY(MakeRecording(one_, {"testsrc"}, 3));
    }

    void playsBothChannelsAndStepsThroughThePlaylist() {
        Viewer viewer({twoA_, twoB_});
        QVERIFY(viewer.first->placeholderShown());
        viewer.Start(0);

        // Opening: metadata request, then its completion, reported back to back.
        QTRY_VERIFY_WITH_TIMEOUT(Count(viewer.log.kinds(), Kind::PositionChanged) >= 5,
                                 Timeout(5000));
        QVERIFY(ContainsRun(viewer.log.kinds(), {Kind::MetadataRequested, Kind::MetadataReady}));
        QVERIFY(Count(viewer.log.kinds(), Kind::Playing) >= 1);
        QVERIFY(!viewer.first->placeholderShown());

        // Positions grow.
        std::vector<float> positions;
        for (const bus::PositionChanged& n : viewer.log.all<bus::PositionChanged>()) {
            positions.push_back(n.position);
        }
        QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        QVERIFY(positions.back() > positions.front());
        QVERIFY(positions.back() < 1.0f);

        // Channel 2 plays the second camera; channel 1 the first, with sound.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.SecondTrackShown(), Timeout(5000));
        QCOMPARE(viewer.first->engine().VideoTrack(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.second->engine().IsPlaying(), Timeout(5000));

        QVERIFY(testsupport::TakeDisplayScreenshot("playback-two-channels.png"));

        // The end of the first recording starts the second one.
        QTRY_VERIFY_WITH_TIMEOUT(
            ContainsRun(viewer.log.kinds(), {Kind::EndReached, Kind::IndexSelected,
                                             Kind::MediaLoading, Kind::RecordingStarted}),
            Timeout(8000));
        QTRY_COMPARE_WITH_TIMEOUT(Count(viewer.log.kinds(), Kind::MetadataReady), 2ul,
                                  Timeout(5000));
        QCOMPARE(viewer.session.status()->index, 1u);

        // The end of the last one stops, back at the first recording, placeholder shown.
        QTRY_VERIFY_WITH_TIMEOUT(
            ContainsRun(viewer.log.kinds(),
                        {Kind::EndReached, Kind::IndexSelected, Kind::MediaLoading, Kind::Stopped}),
            Timeout(8000));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.first->placeholderShown(), Timeout(5000));
        QCOMPARE(viewer.session.status()->index, 0u);
        QCOMPARE(Count(viewer.log.kinds(), Kind::EndReached), 2ul);
        std::vector<std::int32_t> indexes;
        for (const bus::IndexSelected& n : viewer.log.all<bus::IndexSelected>()) {
            indexes.push_back(n.index);
        }
        QCOMPARE(indexes, (std::vector<std::int32_t>{0, 1, 0}));
    }

    void aPauseIsReportedUnlessALoadCausedIt() {
        Viewer viewer({twoB_, twoA_});
        viewer.Start(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer.SecondTrackShown() && Count(viewer.log.kinds(), Kind::PositionChanged) > 2,
            Timeout(5000));

        // A new recording while playing: the old media's pause stays unreported.
        viewer.log.clear();
        viewer.Start(1);
        QTRY_VERIFY_WITH_TIMEOUT(PositionsSinceOpening(viewer.log.kinds()) > 2, Timeout(5000));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.SecondTrackShown(), Timeout(5000));
        QCOMPARE(Count(viewer.log.kinds(), Kind::Paused), 0ul);

        // A pause of channel 1 from anywhere else is reported, and channel 2 follows it.
        viewer.log.clear();
        viewer.first->engine().TogglePlayPause();
        QTRY_COMPARE_WITH_TIMEOUT(Count(viewer.log.kinds(), Kind::Paused), 1ul, Timeout(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.second->engine().IsPlaying(), Timeout(5000));
        QVERIFY(!viewer.first->engine().IsPlaying());

        // Play toggles both again while channel 2 is active.
        viewer.session.TogglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer.first->engine().IsPlaying() && viewer.second->engine().IsPlaying(),
            Timeout(5000));
    }

    void volumeReachesChannelOneOnly() {
        Viewer viewer({twoA_});
        viewer.Start(0);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.SecondTrackShown(), Timeout(5000));
        QCOMPARE(viewer.first->engine().Volume(), PlaybackSession::kInitialVolume);

        viewer.session.SetVolume(77);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first->engine().Volume(), 77, Timeout(5000));
        QCOMPARE(viewer.second->engine().Volume(), 0);

        // The next load keeps the changed volume for channel 1 and mutes channel 2 again.
        viewer.log.clear();
        viewer.Start(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            Count(viewer.log.kinds(), Kind::MetadataReady) == 1 && viewer.SecondTrackShown(),
            Timeout(5000));
        QCOMPARE(viewer.first->engine().Volume(), 77);
        QCOMPARE(viewer.second->engine().Volume(), 0);
    }

    void snapshotsOfATwoChannelRecordingShowBothCameras() {
        Viewer viewer({twoA_});
        viewer.Start(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer.SecondTrackShown() && Count(viewer.log.kinds(), Kind::PositionChanged) > 3,
            Timeout(5000));

        TempDir captures;
        FolderEvents events(captures.path());
        const std::filesystem::path path = captures.path() / "20120304_050607.png";
        viewer.session.Capture(path.string(), {});

        const auto first = captures.path() / "20120304_050607(Track1).png";
        const auto second = captures.path() / "20120304_050607(Track2).png";
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(first) && std::filesystem::exists(second),
                                 Timeout(5000));
        QVERIFY(!std::filesystem::exists(path));
        // Each picture was written under another name and took its own only when complete: a
        // reader of the name never finds half a picture, and nothing else is left behind.
        for (const auto& file : {first, second}) {
            QCOMPARE(events.Take(file.filename().string()), std::uint32_t(IN_MOVED_TO));
        }
        QCOMPARE(std::distance(std::filesystem::directory_iterator(captures.path()),
                               std::filesystem::directory_iterator()),
                 2);
        const QImage one(QString::fromStdString(first.string()));
        const QImage two(QString::fromStdString(second.string()));
        QCOMPARE(one.size(), QSize(320, 180));  // the video's own size
        QCOMPARE(two.size(), QSize(320, 180));
        const QColor blue = MeanColour(two);
        const QColor card = MeanColour(one);
        QVERIFY2(blue.blue() > 200 && blue.red() < 40 && blue.green() < 40,
                 qPrintable(blue.name()));
        QVERIFY2(card.blue() < 200 || card.red() > 60, qPrintable(card.name()));
    }

    void aOneChannelRecordingLeavesChannelTwoAloneAndWritesOneSnapshot() {
        Viewer viewer({one_});
        viewer.Start(0);
        QTRY_VERIFY_WITH_TIMEOUT(Count(viewer.log.kinds(), Kind::PositionChanged) > 3,
                                 Timeout(5000));
        QVERIFY(!viewer.second->engine().IsPlaying());

        TempDir captures;
        const std::filesystem::path path = captures.path() / "single.png";
        viewer.session.Capture(path.string(), {});
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(path), Timeout(5000));
        QTest::qWait(300);
        const auto entries = std::distance(std::filesystem::directory_iterator(captures.path()),
                                           std::filesystem::directory_iterator());
        QCOMPARE(entries, 1);
    }

    // A recording whose file goes away while the one before it plays: at the end of that one
    // it is passed over, and with nothing after it the first recording is loaded and both
    // channels stop, the placeholder showing again.
    void aRecordingThatVanishesBeforeItPlaysStopsTheChannels() {
        TempDir folder;
        const auto gone = folder.path() / "REC_2012_03_04_05_09_07.mp4";
        std::filesystem::copy_file(twoB_, gone);
        Viewer viewer({twoB_, gone});
        viewer.Start(0);
        QTRY_VERIFY_WITH_TIMEOUT(Count(viewer.log.kinds(), Kind::PositionChanged) >= 1,
                                 Timeout(5000));
        QVERIFY(!viewer.first->placeholderShown());
        std::filesystem::remove(gone);
        QTRY_VERIFY_WITH_TIMEOUT(
            ContainsRun(viewer.log.kinds(),
                        {Kind::EndReached, Kind::FileNotFound, Kind::IndexSelected,
                         Kind::MediaLoading, Kind::Stopped}),
            Timeout(8000));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.first->placeholderShown(), Timeout(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.first->engine().IsPlaying(), Timeout(3000));
        QVERIFY(!viewer.second->engine().IsPlaying());
        QCOMPARE(viewer.session.status()->state, PlaybackSession::State::Stopped);
    }

    // Closing while both channels play and report must never hang.
    void closingDuringPlaybackNeverDeadlocks() {
        for (int round = 0; round < 6; ++round) {
            Viewer viewer({twoA_, twoB_});
            viewer.Start(round % 2);
            // Close at a different point of playback each round. The engine reports about four
            // positions a second, so even the two-second recording gets this far.
            QTRY_VERIFY_WITH_TIMEOUT(
                Count(viewer.log.kinds(), Kind::PositionChanged) > std::size_t(round / 2),
                Timeout(5000));
            if (round % 3 == 2) {
                // Commands still queued when the window goes.
                for (int i = 0; i < 50; ++i) {
                    viewer.session.Pause();
                    viewer.session.TogglePlay();
                }
            }
        }
    }

private:
    TempDir dir_;
    std::filesystem::path twoA_;
    std::filesystem::path twoB_;
    std::filesystem::path one_;
};

QTEST_MAIN(ChannelPanesTest)
#include "channelpanes_test.moc"
