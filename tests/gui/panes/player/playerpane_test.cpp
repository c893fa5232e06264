// The player pane with its channel panes and graph pane, the real engine and the sample card's
// recordings, under a real display; driven through its controls and through the accessibility
// interface, with the real playback session.
#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/library/mp4fileloader.h"
#include "core/model/moment.h"
#include "core/playback/playbacksession.h"
#include "core/playback/positionsteps.h"
#include "gui/panes/player/cvideoplayerpane.h"
#include "gui/panes/player/firstchannelvideopane.h"
#include "gui/panes/player/gsensorgraphpane.h"
#include "gui/panes/player/playermappings.h"
#include "gui/panes/player/secondchannelvideopane.h"
#include "gui/skin/darkstyle.h"
#include "gui/widgets/cgraphstatic.h"
#include "gui/widgets/cpicture.h"
#include "gui/widgets/skinbutton.h"
#include "gui/widgets/skinslider.h"
#include "testsupport/buslog.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"
#include "testsupport/timeout.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using bus::Kind;

using testsupport::BusLog;
using testsupport::ContainsRun;
using testsupport::Count;
using testsupport::Timeout;

// The player pane's share of the main window at its smallest size.
constexpr QSize kPaneSize(1000, 700);

QAccessibleInterface* Accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

QString AccessibleName(QWidget* widget) {
    return Accessible(widget)->text(QAccessible::Name);
}

// Sets a slider as an assistive tool does.
void SetByAssistiveTool(QWidget* slider, int value) {
    Accessible(slider)->valueInterface()->setCurrentValue(value);
}

QString ValueText(double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "   %.6f", value);
    return QString::fromLatin1(buffer);
}

// The first label of the information row whose text does not fit its place; empty when all do.
QString UnfittingText(const PlayerPaneControls& c) {
    for (const QLabel* label :
         {c.spanCaption, c.currentTime, c.slash, c.totalTime, c.rateCaption, c.rate}) {
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->width()) {
            return label->text();
        }
    }
    return {};
}

// Waits until everything posted so far has been delivered: work posted now runs after it.
bool Drain(CViewerContext& context) {
    const auto reached = std::make_shared<std::atomic<bool>>(false);
    context.Post([reached] { *reached = true; });
    return QTest::qWaitFor([&] { return reached->load(); }, Timeout(5000));
}

// A metadata read that finds nothing: the recording as it was.
RecordingPtr ReadNothing(const CRecordingInfo& recording) {
    return std::make_shared<CRecordingInfo>(recording);
}

// The pane in a window, as the main window hosts it, over a playlist of the sample card.
struct Viewer {
    explicit Viewer(RecordingList recordings, bool readMetadata = true,
                    SpeedUnit unit = SpeedUnit::KilometresPerHour)
        : shell(context),
          session(context, readMetadata ? &RecordingReader::ReadMp4Metadata : &ReadNothing),
          recordings_(std::move(recordings)) {
        window.resize(kPaneSize);
        pane = new CVideoPlayerPane(session, unit, &window);
        pane->setGeometry(QRect(QPoint(0, 0), kPaneSize));
        window.show();
        // What the main window does once it is initialised.
        session.SetScanInterval(5);
    }
    ~Viewer() {
        context.Shutdown();
        delete pane;
    }

    // Loads the recordings (the first time: the first one starts) and plays the one at `index`.
    void Start(std::uint32_t index) {
        if (!recordings_.empty()) {
            session.SetRecordings(std::move(recordings_));
            recordings_.clear();
            if (index == 0) {
                return;
            }
        }
        session.PlayRecording(index);
    }
    // Playing with its metadata shown and a few positions reported.
    bool WaitUntilPlaying(std::size_t positions = 2) {
        return QTest::qWaitFor(
            [&] {
                return controls().rewind->isEnabled() &&
                       pane->firstChannel()->engine().IsPlaying() &&
                       Count(shell.kinds(), Kind::PositionChanged) >= positions &&
                       controls().totalTime->text() != "00:00:00";
            },
            Timeout(8000));
    }
    // Pauses with the Play/Pause button and returns the last position reported; -1 when the
    // pause never came.
    float Pause() {
        QTest::mouseClick(controls().play, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return pane->paused(); }, Timeout(5000))) {
            return -1.0f;
        }
        QTest::qWait(300);  // a report on its way still arrives
        float last = 0.0f;
        for (const bus::PositionChanged& n : shell.all<bus::PositionChanged>()) {
            last = n.position;
        }
        return last;
    }
    const PlayerPaneControls& controls() const { return pane->controls(); }
    const VlcChannelEngine& first() const { return pane->firstChannel()->engine(); }
    const VlcChannelEngine& second() const { return pane->secondChannel()->engine(); }

    CViewerContext context;
    BusLog shell;
    PlaybackSession session;
    QWidget window;
    CVideoPlayerPane* pane = nullptr;

private:
    RecordingList recordings_;
};

}  // namespace

class PlayerPaneTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ApplyDarkStyle(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        usertexts::SetLanguage(usertexts::Language::English);
        // Sorted by start: REC 08:10:00, REC 08:10:06, EVT 08:10:07 (one channel), REC 08:10:12
        // (driving, 19 to 43 km/h), PRK, MDI.
        const std::string command = std::string(KORVANE_MAKE_SAMPLE_CARD) +
                                    " --count 6 --duration 4-6 --resolution 320x180 --no-extras " +
                                    card_.path().string() + "/card >/dev/null";
        QCOMPARE(std::system(command.c_str()), 0);
        QCOMPARE(Recordings().size(), 6ul);
    }

    void everyControlIsNamedAndSlidersAreSetByAssistiveTools() {
        Viewer viewer(Recordings());
        const PlayerPaneControls& c = viewer.controls();
        const struct {
            QWidget* control;
            QAccessible::Role role;
            const char* name;
        } named[] = {
            {c.previous, QAccessible::Button, "Previous"},
            {c.rewind, QAccessible::Button, "Rewind"},
            {c.play, QAccessible::Button, "Play/Pause"},
            {c.forward, QAccessible::Button, "Fast Forward"},
            {c.next, QAccessible::Button, "Next"},
            {c.speedDefault, QAccessible::Button, "Default Speed"},
            {c.brightnessDefault, QAccessible::Button, "Default Brightness"},
            {c.mute, QAccessible::Button, "Mute/Restore"},
            {c.leaveVideoOnly, QAccessible::Button, "Full Screen/Minimize:Alt+Enter"},
            {c.firstChannel, QAccessible::Button, "CH1"},
            {c.secondChannel, QAccessible::Button, "CH2"},
            {c.allChannels, QAccessible::Button, "ALL"},
            {c.position, QAccessible::Slider, "Position"},
            {c.speed, QAccessible::Slider, "Speed"},
            {c.brightness, QAccessible::Slider, "Brightness"},
            {c.volume, QAccessible::Slider, "Volume"},
            {c.currentTime, QAccessible::StaticText, "00:00:00"},
            {c.totalTime, QAccessible::StaticText, "00:00:00"},
            {c.rate, QAccessible::StaticText, "1.00 x"},
        };
        for (const auto& n : named) {
            QAccessibleInterface* accessible = Accessible(n.control);
            QVERIFY2(accessible != nullptr, n.name);
            QCOMPARE(accessible->role(), n.role);
            QCOMPARE(accessible->text(QAccessible::Name), QString(n.name));
        }
        const struct {
            QWidget* slider;
            int value, minimum, maximum;
        } sliders[] = {
            {c.position, 0, 0, 10000},
            {c.speed, 4, 1, 7},
            {c.brightness, 50, 0, 100},
            {c.volume, 30, 0, 100},
        };
        for (const auto& s : sliders) {
            QAccessibleValueInterface* value = Accessible(s.slider)->valueInterface();
            QVERIFY(value != nullptr);
            QCOMPARE(value->currentValue().toInt(), s.value);
            QCOMPARE(value->minimumValue().toInt(), s.minimum);
            QCOMPARE(value->maximumValue().toInt(), s.maximum);
        }

        // Nothing plays: no seek, however the position is set.
        SetByAssistiveTool(c.position, 5000);
        SetByAssistiveTool(c.speed, 7);
        SetByAssistiveTool(c.brightness, 100);
        SetByAssistiveTool(c.volume, 55);
        QVERIFY(Drain(viewer.context));
        QCOMPARE(Count(viewer.shell.kinds(), Kind::PositionChanged), 0ul);
        QCOMPARE(viewer.shell.all<bus::RateChanged>().back().rate, 2.0f);
        QCOMPARE(AccessibleName(c.rate), QString("2.00 x"));
        QCOMPARE(viewer.shell.all<bus::BrightnessChanged>().back().brightness, 2.0f);
        QCOMPARE(viewer.shell.all<bus::VolumeChanged>().back().volume, 55);
    }

    // Play, the labels and the graph against the recording's own samples, rate, brightness,
    // volume, mute, pause, stepping and seeking, all the way to the engine.
    void playsAndItsControlsReachTheEngine() {
        Viewer viewer(Recordings());
        const PlayerPaneControls& c = viewer.controls();
        const CRecordingInfo known = Known(3);
        viewer.Start(3);
        QVERIFY(viewer.WaitUntilPlaying(4));
        QCOMPARE(c.totalTime->text(), QString("00:00:06"));
        QVERIFY(c.firstChannel->isVisible() && c.secondChannel->isVisible());
        QCOMPARE(viewer.pane->graphPane()->graph()->series().size(), 3u);
        QCOMPARE(viewer.pane->graphPane()->graph()->series()[1].points.size(),
                 known.gSensorSamples.size());
        QTest::qWait(500);  // the display catches up
        QVERIFY(testsupport::TakeDisplayScreenshot("player-pane-playing.png"));
        QCOMPARE(UnfittingText(c), QString());

        // The time label advances, read as an assistive tool reads it.
        const QString earlier = AccessibleName(c.currentTime);
        QTRY_VERIFY_WITH_TIMEOUT(AccessibleName(c.currentTime) > earlier, Timeout(3000));

        // Rate: both channels; the label follows.
        SetByAssistiveTool(c.speed, 7);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first().Rate(), 2.0f, Timeout(3000));
        QTRY_COMPARE_WITH_TIMEOUT(viewer.second().Rate(), 2.0f, Timeout(3000));
        QCOMPARE(AccessibleName(c.rate), QString("2.00 x"));
        QTest::mouseClick(c.speedDefault, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first().Rate(), 1.0f, Timeout(3000));
        QCOMPARE(AccessibleName(c.rate), QString("1.00 x"));

        // Brightness: both channels.
        SetByAssistiveTool(c.brightness, 100);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first().Brightness(), 2.0f, Timeout(3000));
        QTRY_COMPARE_WITH_TIMEOUT(viewer.second().Brightness(), 2.0f, Timeout(3000));

        // Volume: channel 1 only; mute and restore; the keys' step reaches the engine too.
        SetByAssistiveTool(c.volume, 55);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first().Volume(), 55, Timeout(3000));
        QTest::mouseClick(c.mute, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first().Volume(), 0, Timeout(3000));
        QCOMPARE(c.volume->value(), 0);
        QTest::mouseClick(c.mute, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first().Volume(), 55, Timeout(3000));
        viewer.pane->StepVolume(+1);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.first().Volume(), 56, Timeout(3000));
        QCOMPARE(viewer.second().Volume(), 0);

        // Paused: the labels, the speed and the graph's values are those of the recording's
        // samples at the last position reported.
        const float at = viewer.Pause();
        QVERIFY(at >= 0.0f);
        QVERIFY(!viewer.first().IsPlaying());
        const std::int32_t second = MomentAt(known, at).second;
        QTRY_COMPARE_WITH_TIMEOUT(c.currentTime->text(),
                                  QString::fromStdString(playermappings::ClockText(second)),
                                  Timeout(3000));
        QCOMPARE(c.position->value(), positionsteps::UnitsOf(at));
        const float seconds = static_cast<float>(known.durationSeconds) * at;
        const std::string speed = playermappings::VehicleSpeedText(
            known.GetGpsSampleAt(seconds)->speedKmh, SpeedUnit::KilometresPerHour);
        QVERIFY2(speed != "0.0", speed.c_str());  // the car is moving
        QCOMPARE(viewer.pane->speedText(), speed);
        QCOMPARE(c.speedDisplay->image(), SpeedImage(SpeedUnit::KilometresPerHour).Showing(speed));
        QCOMPARE(Accessible(c.speedDisplay)->text(QAccessible::Description),
                 QString::fromStdString(speed + " km/h"));
        const GSensorSample* sample = known.GetGSensorSampleAt(seconds);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.pane->graphPane()->valueLabel(0)->text(),
                                  ValueText(sample->x), Timeout(3000));
        QCOMPARE(viewer.pane->graphPane()->valueLabel(1)->text(), ValueText(sample->y));
        QCOMPARE(viewer.pane->graphPane()->valueLabel(2)->text(), ValueText(sample->z));

        // Paused, Fast Forward and Rewind step by one chunk.
        const int value = c.position->value();
        const int chunk = positionsteps::kPositionMaximum / known.videoChunkCount;
        QTest::mouseClick(c.forward, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(c.position->value(), value + chunk, Timeout(3000));
        QTest::mouseClick(c.rewind, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(c.position->value(), value, Timeout(3000));

        // The position slider seeks both channels.
        SetByAssistiveTool(c.position, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(viewer.first().Position() - 0.2f) < 0.05f, Timeout(3000));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(viewer.second().Position() - 0.2f) < 0.05f,
                                 Timeout(3000));
        QTRY_COMPARE_WITH_TIMEOUT(AccessibleName(c.currentTime), QString("00:00:01"),
                                  Timeout(3000));

        // Playing on to the end, the next recording follows and the graph shows its samples.
        QTest::mouseClick(c.play, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            ContainsRun(viewer.shell.kinds(), {Kind::EndReached, Kind::IndexSelected,
                                               Kind::MediaLoading, Kind::RecordingStarted}),
            Timeout(10000));
        QTRY_COMPARE_WITH_TIMEOUT(viewer.session.status()->index, 4u, Timeout(3000));
        QTRY_COMPARE_WITH_TIMEOUT(viewer.pane->graphPane()->graph()->series()[0].points.size(),
                                  Known(4).gSensorSamples.size(), Timeout(5000));
    }

    void previousAndNextFollowTheListFilter() {
        Viewer viewer(Recordings());
        const PlayerPaneControls& c = viewer.controls();
        viewer.Start(1);
        viewer.session.SetListType(2);  // continuous recordings only
        QVERIFY(viewer.WaitUntilPlaying());

        // Next skips the event recording at index 2.
        viewer.shell.clear();
        QTest::mouseClick(c.next, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            ContainsRun(viewer.shell.kinds(),
                        {Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted}),
            Timeout(3000));
        QCOMPARE(viewer.shell.all<bus::IndexSelected>().front().index, 3);
        QVERIFY(viewer.WaitUntilPlaying());

        // After the last one, Next starts over at the first.
        viewer.shell.clear();
        viewer.pane->OnBnClickedNextBtn();
        QTRY_VERIFY_WITH_TIMEOUT(Count(viewer.shell.kinds(), Kind::RecordingStarted) == 1,
                                 Timeout(3000));
        QCOMPARE(viewer.shell.all<bus::IndexSelected>().front().index, 0);
        QVERIFY(viewer.WaitUntilPlaying());

        // Before the first, Previous stops: the pane resets and channel 1 shows its placeholder.
        viewer.shell.clear();
        viewer.pane->OnBnClickedPreviousBtn();
        QTRY_VERIFY_WITH_TIMEOUT(
            ContainsRun(viewer.shell.kinds(),
                        {Kind::IndexSelected, Kind::MediaLoading, Kind::Stopped}),
            Timeout(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!c.position->isEnabled(), Timeout(3000));
        QCOMPARE(c.position->value(), 0);
        QVERIFY(!c.rewind->isEnabled() && !c.forward->isEnabled());
        QVERIFY(c.play->isEnabled() && c.next->isEnabled() && c.previous->isEnabled());
        QVERIFY(!c.firstChannel->isVisible());
        QCOMPARE(c.currentTime->text(), QString("00:00:00"));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.pane->firstChannel()->placeholderShown(), Timeout(3000));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.pane->graphPane()->graph()->series().empty(),
                                 Timeout(3000));
        QCOMPARE(viewer.pane->graphPane()->valueLabel(0)->text(), QString("-"));
    }

    void channelButtonsChooseWhatShows() {
        Viewer viewer(Recordings());
        const PlayerPaneControls& c = viewer.controls();
        CFirstChannelVideoPane* first = viewer.pane->firstChannel();
        CSecondChannelVideoPane* second = viewer.pane->secondChannel();
        viewer.Start(3);
        QVERIFY(viewer.WaitUntilPlaying());
        QVERIFY(c.allChannels->isVisible());
        QVERIFY(first->isVisible() && !second->isVisible());

        const int videoHeight = kPaneSize.height() - 245;
        const struct {
            SkinButton* button;
            int mode;
            QRect first, second;  // null: hidden
        } modes[] = {
            {c.secondChannel, 2, {}, {0, 0, 1000, videoHeight}},
            {c.allChannels, 3, {0, 0, 500, videoHeight}, {500, 0, 500, videoHeight}},
            {c.firstChannel, 1, {0, 0, 1000, videoHeight}, {}},
        };
        for (const auto& m : modes) {
            QTest::mouseClick(m.button, Qt::LeftButton);
            QCOMPARE(viewer.pane->channelMode(), m.mode);
            QCOMPARE(first->isVisible(), !m.first.isNull());
            QCOMPARE(second->isVisible(), !m.second.isNull());
            if (!m.first.isNull()) {
                QCOMPARE(first->geometry(), m.first);
            }
            if (!m.second.isNull()) {
                QCOMPARE(second->geometry(), m.second);
            }
            if (m.mode == 3) {
                QTRY_VERIFY_WITH_TIMEOUT(viewer.second().IsPlaying(), Timeout(3000));
                QTest::qWait(500);  // the display catches up
                QVERIFY(testsupport::TakeDisplayScreenshot("player-pane-both-channels.png"));
            }
        }

        // A one-channel recording hides the buttons and shows channel 1 alone.
        QTest::mouseClick(c.allChannels, Qt::LeftButton);
        viewer.Start(2);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.pane->channelMode() == 1 && !c.allChannels->isVisible(),
                                 Timeout(5000));
        QVERIFY(first->isVisible() && !second->isVisible());
    }

    // Without its metadata a recording has no length and no chunks: Rewind and Fast Forward
    // then step nowhere (they divided by zero).
    void aRecordingWithoutMetadataGivesTheStepsNothingToGo() {
        Viewer viewer(Recordings(), /*readMetadata=*/false);
        const PlayerPaneControls& c = viewer.controls();
        viewer.Start(3);
        QTRY_VERIFY_WITH_TIMEOUT(
            viewer.first().IsPlaying() && Count(viewer.shell.kinds(), Kind::PositionChanged) > 0,
            Timeout(5000));
        QTest::mouseClick(c.forward, Qt::LeftButton);
        QTest::mouseClick(c.rewind, Qt::LeftButton);
        QTest::mouseClick(c.play, Qt::LeftButton);  // pause: the step is then one chunk
        QTRY_VERIFY_WITH_TIMEOUT(viewer.pane->paused(), Timeout(5000));
        viewer.pane->OnBnClickedForwardBtn();
        viewer.pane->OnBnClickedRewindBtn();
        QVERIFY(Drain(viewer.context));
        const auto moves = viewer.shell.all<bus::PositionChanged>();
        QVERIFY(std::none_of(moves.begin(), moves.end(),
                             [](const bus::PositionChanged& moved) { return moved.bySeek; }));
        QCOMPARE(c.totalTime->text(), QString("00:00:00"));
    }

    // A missing file disables the transport; the next recording that plays enables it again.
    void theTransportFollowsTheRecordingAfterAMissingFile() {
        Viewer viewer(Recordings());
        const PlayerPaneControls& c = viewer.controls();
        const auto transport = [&c] {
            return c.previous->isEnabled() && c.play->isEnabled() && c.next->isEnabled();
        };
        viewer.context.Notify(bus::RecordingsOpened{});
        QTRY_VERIFY(transport());
        viewer.context.Notify(bus::FileNotFound{});
        QTRY_VERIFY(!c.play->isEnabled() && !c.previous->isEnabled() && !c.next->isEnabled());
        viewer.context.Notify(bus::RecordingStarted{
            bus::StartCause::Next, 3, std::make_shared<const CRecordingInfo>(Known(3)), true});
        QTRY_VERIFY(transport());
        QVERIFY(c.position->isEnabled());
    }

    void theVideoOnlyLayoutHidesTheGraph() {
        Viewer viewer(Recordings());
        const PlayerPaneControls& c = viewer.controls();
        QVERIFY(viewer.pane->graphPane()->isVisible() && !c.leaveVideoOnly->isVisible());
        const int normalHeight = viewer.pane->firstChannel()->height();

        viewer.context.videoMaximized = true;
        viewer.pane->LayoutControls();
        QVERIFY(!viewer.pane->graphPane()->isVisible());
        QVERIFY(c.leaveVideoOnly->isVisible());
        QCOMPARE(viewer.pane->firstChannel()->height(), normalHeight + 140);
        QCOMPARE(c.currentTime->y(), kPaneSize.height() - 100);

        QSignalSpy leave(viewer.pane, &CVideoPlayerPane::leaveVideoOnlyRequested);
        QTest::mouseClick(c.leaveVideoOnly, Qt::LeftButton);
        QCOMPARE(leave.count(), 1);
        QVERIFY(!c.leaveVideoOnly->isVisible());

        viewer.context.videoMaximized = false;
        viewer.pane->resize(kPaneSize.width(), kPaneSize.height() - 1);  // a resize lays out too
        QVERIFY(viewer.pane->graphPane()->isVisible());
        QCOMPARE(viewer.pane->firstChannel()->height(), normalHeight - 1);
    }

    // The graph pane on its own: built from the samples the dispatcher hands over, drawn on the
    // GUI thread, kept at the end, removed on stop and on a missing file; a click seeks.
    void theGraphFollowsTheRecording() {
        CViewerContext context;
        BusLog shell(context);
        PlaybackSession session(context);
        QWidget window;
        window.resize(1000, 135);
        auto* graph = new GSensorGraphPane(session, &window);
        graph->setGeometry(0, 0, 1000, 135);
        window.show();
        const auto known = std::make_shared<const CRecordingInfo>(Known(1));

        // Delivered to every listener, the graph still untouched until the GUI thread draws.
        Delivered delivered(context);
        const bus::MetadataReady metadata{0, known};
        context.Notify(metadata);
        QVERIFY(delivered.WaitFor(bus::Kind::MetadataReady));
        QVERIFY(graph->graph()->series().empty());
        QTRY_COMPARE_WITH_TIMEOUT(graph->graph()->series().size(), 3u, Timeout(3000));
        for (std::size_t i = 0; i < known->gSensorSamples.size(); ++i) {
            const GSensorSample& sample = known->gSensorSamples[i];
            QCOMPARE(graph->graph()->series()[0].points[i], sample.x);
            QCOMPARE(graph->graph()->series()[2].points[i], sample.z);
        }

        const bus::PositionChanged position{.position = 0.5f, .moment = MomentAt(*known, 0.5f)};
        context.Notify(position);
        const GSensorSample* sample = known->GetGSensorSampleAt(known->durationSeconds * 0.5f);
        QTRY_COMPARE_WITH_TIMEOUT(graph->valueLabel(1)->text(), ValueText(sample->y),
                                  Timeout(3000));
        QCOMPARE(graph->graph()->cursor(), 0.5);

        // A seek while paused moves the values and the cursor too.
        const bus::PositionChanged seek{
            .position = 0.25f, .moment = MomentAt(*known, 0.25f), .bySeek = true};
        context.Notify(seek);
        QTRY_COMPARE_WITH_TIMEOUT(graph->graph()->cursor(), 0.25, Timeout(3000));
        QCOMPARE(graph->valueLabel(1)->text(), ValueText(seek.moment.gSensor->y));
        shell.clear();

        // A click on the curves seeks there.
        const QRect plot = graph->graph()->plotRect();
        QTest::mouseClick(graph->graph(), Qt::LeftButton, {},
                          QPoint(plot.left() + plot.width() / 4, plot.center().y()));
        QTRY_COMPARE_WITH_TIMEOUT(shell.all<bus::PositionChanged>().size(), 1u, Timeout(3000));
        QVERIFY(std::abs(shell.all<bus::PositionChanged>().front().position - 0.25f) < 0.01f);

        context.Notify(bus::EndReached{});
        QTRY_COMPARE_WITH_TIMEOUT(graph->valueLabel(0)->text(), QString("-"), Timeout(3000));
        QCOMPARE(graph->graph()->series().size(), 3u);
        context.Notify(bus::Stopped{});
        QTRY_VERIFY_WITH_TIMEOUT(graph->graph()->series().empty(), Timeout(3000));

        context.Notify(metadata);
        QTRY_COMPARE_WITH_TIMEOUT(graph->graph()->series().size(), 3u, Timeout(3000));
        context.Notify(bus::FileNotFound{});
        QTRY_VERIFY_WITH_TIMEOUT(graph->graph()->series().empty(), Timeout(3000));
        // Without curves a click seeks nowhere.
        QTest::mouseClick(graph->graph(), Qt::LeftButton, {}, plot.center());
        QVERIFY(Drain(context));
        QCOMPARE(shell.all<bus::PositionChanged>().size(), 1u);

        // A recording without G-sensor samples: the grid alone and "-" everywhere; the pane's
        // hidden speed readout says "- km/h".
        context.Notify(metadata);
        context.Notify(position);
        QTRY_COMPARE_WITH_TIMEOUT(graph->valueLabel(1)->text(), ValueText(sample->y),
                                  Timeout(3000));
        auto bare = std::make_shared<CRecordingInfo>(*known);
        bare->gSensorSamples.clear();
        bare->BuildGSensorTimes();
        context.Notify(bus::MetadataReady{0, bare});
        QTRY_VERIFY_WITH_TIMEOUT(graph->graph()->series().empty(), Timeout(3000));
        for (int axis = 0; axis < 3; ++axis) {
            QTRY_COMPARE(graph->valueLabel(axis)->text(), QString("-"));
        }
        const auto* speed = graph->findChild<QLabel*>("gSensorSpeedValue");
        QVERIFY(speed != nullptr && !speed->isVisible());
        QCOMPARE(speed->text(), QString("- km/h"));

        context.Shutdown();
        delete graph;
    }

    // In Korean, and with the speed in miles per hour: every text fits its place.
    void koreanTextsFitAndMilesPerHour() {
        usertexts::SetLanguage(usertexts::Language::Korean);
        {
            Viewer viewer(Recordings(), true, SpeedUnit::MilesPerHour);
            const PlayerPaneControls& c = viewer.controls();
            QCOMPARE(c.play->toolTip(), QString::fromUtf8("재생/정지"));
            QCOMPARE(AccessibleName(c.volume), QString::fromUtf8("음량"));
            viewer.Start(3);
            QVERIFY(viewer.WaitUntilPlaying(6));
            QTest::mouseClick(c.allChannels, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(viewer.second().IsPlaying(), Timeout(3000));
            QTest::qWait(500);  // the display catches up
            QVERIFY(testsupport::TakeDisplayScreenshot("player-pane-playing-ko.png"));
            QCOMPARE(UnfittingText(c), QString());
            const CRecordingInfo known = Known(3);
            const float at = viewer.Pause();
            QVERIFY(at >= 0.0f);
            const double kmh =
                known.GetGpsSampleAt(static_cast<float>(known.durationSeconds) * at)->speedKmh;
            QTRY_COMPARE_WITH_TIMEOUT(
                viewer.pane->speedText(),
                playermappings::VehicleSpeedText(kmh, SpeedUnit::MilesPerHour), Timeout(3000));
        }
        usertexts::SetLanguage(usertexts::Language::English);
    }

private:
    // Waits on the dispatcher for a kind to reach a listener registered after the panes,
    // without letting the GUI thread run meanwhile.
    class Delivered : public IListener {
    public:
        explicit Delivered(CViewerContext& context) : context_(context) {
            context_.AddListener(*this);
        }
        ~Delivered() override { context_.RemoveListener(*this); }
        void update(const bus::Notification& notification) override {
            std::lock_guard lock(lock_);
            seen_.push_back(bus::KindOf(notification));
            changed_.notify_all();
        }
        bool WaitFor(bus::Kind kind) {
            std::unique_lock lock(lock_);
            return changed_.wait_for(lock, std::chrono::milliseconds(Timeout(5000)), [&] {
                return std::find(seen_.begin(), seen_.end(), kind) != seen_.end();
            });
        }

    private:
        CViewerContext& context_;
        std::mutex lock_;
        std::condition_variable changed_;
        std::vector<bus::Kind> seen_;
    };

    RecordingList Recordings() const {
        MP4FileLoader loader;
        return loader.LoadFiles({(card_.path() / "card").string()}, {});
    }
    // A recording of the card as an independent read of its file tells it.
    CRecordingInfo Known(std::size_t index) const {
        const RecordingList list = Recordings();
        const CRecordingInfo& listed = *list.at(index);
        CRecordingInfo known(listed.createdTime, listed.type, listed.path, listed.fileName);
        MP4FileLoader loader;
        loader.LoadMetadata(known);
        return known;
    }

    TempDir card_;
};

QTEST_MAIN(PlayerPaneTest)
#include "playerpane_test.moc"
