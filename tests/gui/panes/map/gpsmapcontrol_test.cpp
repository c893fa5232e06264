// The map pane with the real browser engine, against a tile server the test runs itself (no
// test needs the internet), hosted as the main window hosts it and driven through the bus.
#include "gui/panes/map/gpsmapcontrol.h"

#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/library/mp4fileloader.h"
#include "core/model/moment.h"
#include "core/model/recordinginfo.h"
#include "core/playback/recordingreader.h"
#include "gui/panes/map/connectioncheck.h"
#include "gui/panes/map/mapbrowser.h"
#include "gui/panes/map/mapindicator.h"
#include "testsupport/browserenvironment.h"
#include "testsupport/buslog.h"
#include "testsupport/cardmaker.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"
#include "testsupport/tileserver.h"
#include "testsupport/timeout.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::BusLog;
using testsupport::Timeout;

// The main window's client size in these tests, and the map slot it gives the pane.
constexpr QSize kWindow{700, 600};
const QRect kSlot(kWindow.width() - 285, 46, 280, kWindow.height() / 3 + 50);

// A port on which nobody answers: the tile server of an offline computer.
std::string UnreachableTiles() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/{z}/{x}/{y}.png";
}

// The result of a script in `page`, waited for.
QVariant Evaluate(QWebEnginePage* page, const QString& script) {
    auto result = std::make_shared<std::pair<bool, QVariant>>();
    page->runJavaScript(script, [result](const QVariant& value) { *result = {true, value}; });
    static_cast<void>(QTest::qWaitFor([&] { return result->first; }, Timeout(5000)));
    return result->second;
}

// The main window's part: the bus, the map pane docked in the map slot of a window, and what the
// playback session would publish.
struct Host {
    explicit Host(const std::string& tiles, SpeedUnit unit = SpeedUnit::KilometresPerHour)
        : shell(context) {
        window.resize(kWindow);
        pane = new GPSMapControl(context, &window, tiles, unit);
        pane->setGeometry(kSlot);
        window.show();
        // The pane makes its browser once it has been painted.
        browserStarted =
            QTest::qWaitFor([this] { return pane->browser() != nullptr; }, Timeout(10000));
    }
    ~Host() {
        context.Shutdown();
        delete pane;
    }

    bool PageLoaded() const {
        return browserStarted &&
               QTest::qWaitFor([this] { return pane->browser()->pageLoaded(); }, Timeout(30000));
    }
    QVariantMap State() const { return Evaluate(pane->browser()->page(), "mapState()").toMap(); }
    // Publishes `recording` alone and opens it as the session does once the engine has opened
    // it and its metadata is read.
    void Open(const std::filesystem::path& recording) {
        MP4FileLoader loader;
        RecordingList list = loader.LoadFiles({}, {recording.string()});
        current = RecordingReader::ReadMp4Metadata(*list.front());
        context.Notify(
            bus::RecordingsOpened{std::make_shared<const Recordings>(Recordings{current})});
        context.Notify(bus::MetadataReady{0, current});
    }
    void Position(float position) {
        context.Notify(bus::PositionChanged{
            .position = position, .recording = current, .moment = MomentAt(*current, position)});
    }
    // The sample the pane shows for `position` of the current recording.
    std::optional<GpsSample> Sample(float position) const {
        return MomentAt(*current, position).gps;
    }
    bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000) const {
        return QTest::qWaitFor(condition, Timeout(milliseconds));
    }
    // A picture of the window as the display shows it (the browser draws outside Qt's painting).
    bool Screenshot(const std::string& name) {
        QTest::qWait(300);
        const QPixmap picture = window.screen()->grabWindow(window.winId());
        return picture.save(
            QString::fromStdString((testsupport::ScreenshotFolder() / name).string()));
    }

    CViewerContext context;
    BusLog shell;
    QWidget window;
    GPSMapControl* pane;
    RecordingPtr current;  // the recording last opened
    bool browserStarted = false;
};

QString Degrees(double value) {
    return QString::asprintf("%f", value);
}

}  // namespace

class GPSMapControlTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(testsupport::MakeSampleCard(
            dir_.path() / "card", "--count 2 --duration 20 --resolution 160x96 --no-extras",
            dir_.path() / "manifest.txt"));
        for (const auto& entry : testsupport::ReadManifest(dir_.path() / "manifest.txt")) {
            recordings_.push_back(dir_.path() / "card" / entry.path);
        }
        QCOMPARE(recordings_.size(), 2ul);
        // A recording without a metadata track.
        noGps_ = dir_.path() / "plain.mp4";
        const std::string command =
            "ffmpeg -y -loglevel error -f lavfi -i testsrc=size=160x96:rate=10:duration=2 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
            noGps_.string() + "'";
        QCOMPARE(std::system(command.c_str()), 0);
    }

    // Online: the page with its tiles, the whole route, the car following playback, the labels.
    void followsPlaybackOnTheMapOnline() {
        TileServer tiles;
        QVERIFY(tiles.listening());
        Host host(tiles.urlTemplate());
        QSignalSpy checked(host.pane, &GPSMapControl::connectionChecked);
        QVERIFY(host.PageLoaded());
        QVERIFY(host.WaitFor([&] { return !checked.isEmpty(); }));
        QVERIFY(host.pane->online());
        QVERIFY(!host.pane->noConnectionIndicator()->isVisible());
        QVERIFY(host.WaitFor([&] { return host.State()["tilesLoaded"].toInt() > 0; }));

        host.Open(recordings_[0]);
        const CRecordingInfo* recording = host.current.get();
        QVERIFY(host.WaitFor([&] { return host.State()["routePoints"].toInt() > 0; }));
        QCOMPARE(host.State()["routePoints"].toInt(),
                 static_cast<int>(recording->gpsSamples.size()));
        QVERIFY(host.State()["routeSegments"].toInt() >= 1);

        // Every position report moves the car once, to the sample of that moment.
        const std::vector<float> positions = {0.05f, 0.5f, 0.95f};
        for (const float position : positions) {
            host.Position(position);
            const std::optional<GpsSample> sample = host.Sample(position);
            QVERIFY(host.WaitFor(
                [&] { return host.pane->latitudeText() == Degrees(sample->latitude); }));
            QCOMPARE(host.pane->longitudeText(), Degrees(sample->longitude));
            const QVariantMap state = host.State();
            const QVariantList marker = state["marker"].toList();
            QCOMPARE(marker.size(), 2);
            QVERIFY(std::fabs(marker[0].toDouble() - sample->latitude) < 1e-9);
            QVERIFY(std::fabs(marker[1].toDouble() - sample->longitude) < 1e-9);
            QVERIFY(state["markerInView"].toBool());
        }
        QCOMPARE(host.State()["positions"].toInt(), static_cast<int>(positions.size()));

        // The check and the tiles name the viewer, as tile services ask.
        QVERIFY(tiles.requests().contains("HEAD /0/0/0.png"));
        QVERIFY(tiles.TileRequests() > 0);
        for (const QString& agent : tiles.userAgents()) {
            QVERIFY2(agent.contains("KorvaneViewer"), qPrintable(agent));
        }

        // The end and a stop clear the labels; a stop shows the map.
        host.context.Notify(bus::EndReached{});
        QVERIFY(host.WaitFor([&] { return host.pane->latitudeText() == "-"; }));
        QCOMPARE(host.pane->longitudeText(), QString("-"));
        host.Position(0.5f);
        QVERIFY(host.WaitFor([&] { return host.pane->latitudeText() != "-"; }));
        host.context.Notify(bus::Stopped{});
        QVERIFY(host.WaitFor([&] { return host.pane->longitudeText() == "-"; }));
        QVERIFY(host.pane->browser()->isVisible());
    }

    // Offline the indicator says so, and the route and the car are still shown, on a plain
    // background.
    void offlineTheRouteAndTheCarStillShow() {
        Host host(UnreachableTiles());
        QSignalSpy checked(host.pane, &GPSMapControl::connectionChecked);
        QVERIFY(host.PageLoaded());
        QVERIFY(host.WaitFor([&] { return !checked.isEmpty(); }));
        QVERIFY(!host.pane->online());
        QVERIFY(host.pane->noConnectionIndicator()->isVisible());
        QVERIFY(host.pane->browser()->isVisible());

        host.Open(recordings_[1]);
        QVERIFY(host.WaitFor([&] { return host.State()["routePoints"].toInt() > 0; }));
        host.Position(0.5f);
        const std::optional<GpsSample> sample = host.Sample(0.5f);
        QVERIFY(host.WaitFor([&] { return host.State()["positions"].toInt() == 1; }));
        QCOMPARE(host.pane->latitudeText(), Degrees(sample->latitude));
        QCOMPARE(host.State()["tilesLoaded"].toInt(), 0);
        QVERIFY(host.pane->noConnectionIndicator()->isVisible());
    }

    void aRecordingWithoutGpsShowsTheNoGpsCard() {
        TileServer tiles;
        Host host(tiles.urlTemplate());
        QVERIFY(host.PageLoaded());
        host.Open(noGps_);
        QVERIFY(host.WaitFor([&] { return host.pane->noGpsIndicator()->isVisible(); }));
        QVERIFY(!host.pane->browser()->isVisible());
        QVERIFY(!host.pane->noConnectionIndicator()->isVisible());
        const QRect card = host.pane->noGpsIndicator()->geometry();
        QCOMPARE(card.size(), MapIndicator::kCardSize);
        QCOMPARE(card.center(), host.pane->rect().center());
        host.Position(0.5f);
        QTest::qWait(300);
        QCOMPARE(host.pane->latitudeText(), QString("-"));
        QCOMPARE(host.State()["positions"].toInt(), 0);

        // The next recording with GPS data brings the map back.
        host.Open(recordings_[0]);
        QVERIFY(host.WaitFor([&] { return host.pane->browser()->isVisible(); }));
        QVERIFY(!host.pane->noGpsIndicator()->isVisible());
    }

    // The pop-up button floats the pane in a window of its own and docks it back; meanwhile the
    // placeholder holds the slot and ignores the bus.
    void popupFloatsAndDocksBack() {
        TileServer tiles;
        Host host(tiles.urlTemplate());
        QVERIFY(host.PageLoaded());
        GPSMapControl* placeholder = host.pane->placeholder();
        QVERIFY(placeholder != nullptr && !placeholder->active() && !placeholder->isVisible());
        QVERIFY(!host.pane->popupButton()->isEnabled());
        host.Open(recordings_[0]);
        QVERIFY(host.WaitFor([&] { return host.pane->popupButton()->isEnabled(); }));
        QVERIFY(!placeholder->popupButton()->isEnabled());
        QCOMPARE(host.pane->popupButton()->accessibleName(),
                 QString::fromStdString(usertexts::Text(TextId::ZoomIn)));

        const QPoint docked = host.pane->mapToGlobal(QPoint(0, 0));
        QTest::mouseClick(host.pane->popupButton(), Qt::LeftButton);
        QVERIFY(host.pane->floating());
        QVERIFY(host.pane->isWindow());
        QCOMPARE(host.pane->size(), GPSMapControl::kFloatingSize);
        QVERIFY(host.WaitFor([&] { return host.pane->pos() == docked + QPoint(10, 10); }));
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->geometry(), kSlot);
        QCOMPARE(host.pane->popupButton()->accessibleName(),
                 QString::fromStdString(usertexts::Text(TextId::ZoomOut)));
        // The browser keeps working in its new window.
        host.Position(0.5f);
        QVERIFY(host.WaitFor([&] { return host.State()["positions"].toInt() == 1; }));
        QTest::qWait(300);
        QVERIFY(testsupport::TakeDisplayScreenshot("map-pane-floating.png"));

        // Dragged by its background; resized from its bottom-right corner, never below 300 x 400.
        const QPoint caption(120, 20);
        QTest::mousePress(host.pane, Qt::LeftButton, {}, caption);
        QTest::mouseMove(host.pane, caption + QPoint(30, 40));
        QTest::mouseRelease(host.pane, Qt::LeftButton, {}, caption + QPoint(30, 40));
        QVERIFY(host.WaitFor([&] { return host.pane->pos() == docked + QPoint(40, 50); }));
        const QPoint corner(host.pane->width() - 3, host.pane->height() - 3);
        QTest::mousePress(host.pane, Qt::LeftButton, {}, corner);
        QTest::mouseMove(host.pane, corner + QPoint(50, 60));
        QTest::mouseRelease(host.pane, Qt::LeftButton, {}, corner + QPoint(50, 60));
        QVERIFY(host.WaitFor([&] { return host.pane->size() == QSize(350, 460); }));
        const QPoint newCorner(host.pane->width() - 3, host.pane->height() - 3);
        QTest::mousePress(host.pane, Qt::LeftButton, {}, newCorner);
        QTest::mouseMove(host.pane, newCorner - QPoint(200, 200));
        QTest::mouseRelease(host.pane, Qt::LeftButton, {}, newCorner - QPoint(200, 200));
        QVERIFY(host.WaitFor([&] { return host.pane->size() == GPSMapControl::kFloatingSize; }));

        QTest::mouseClick(host.pane->popupButton(), Qt::LeftButton);
        QVERIFY(!host.pane->floating());
        QCOMPARE(host.pane->parentWidget(), &host.window);
        QVERIFY(!host.pane->isWindow());
        QCOMPARE(host.pane->geometry(), kSlot);
        QVERIFY(!placeholder->isVisible());
        QCOMPARE(host.pane->popupButton()->accessibleName(),
                 QString::fromStdString(usertexts::Text(TextId::ZoomIn)));
        host.Position(0.9f);
        QVERIFY(host.WaitFor([&] { return host.State()["positions"].toInt() == 2; }));
        // Docked, the background does not move the window.
        QTest::mousePress(host.pane, Qt::LeftButton, {}, caption);
        QTest::mouseMove(host.pane, caption + QPoint(30, 40));
        QTest::mouseRelease(host.pane, Qt::LeftButton, {}, caption + QPoint(30, 40));
        QCOMPARE(host.pane->geometry(), kSlot);
    }

    // Tiles seen once are shown again from the browser's disk cache when the server is gone.
    void tilesAlreadySeenComeFromTheDiskCache() {
        TileServer tiles;
        const std::string address = tiles.urlTemplate();
        int seen = 0;
        {
            Host host(address);
            QVERIFY(host.PageLoaded());
            QVERIFY(host.WaitFor([&] {
                seen = host.State()["tilesLoaded"].toInt();
                return seen > 0 && seen == tiles.TileRequests();
            }));
        }
        tiles.Close();
        Host host(address);
        QSignalSpy checked(host.pane, &GPSMapControl::connectionChecked);
        QVERIFY(host.PageLoaded());
        QVERIFY(host.WaitFor([&] { return !checked.isEmpty(); }));
        QVERIFY(!host.pane->online());
        QVERIFY(host.WaitFor([&] { return host.State()["tilesLoaded"].toInt() == seen; }));
    }

    // The page can reach nothing but its own files and the tile server: no other address, and
    // no navigation away from the page.
    void theBrowserLoadsNothingElse() {
        TileServer tiles;
        TileServer other(QColor(200, 60, 60));
        Host host(tiles.urlTemplate());
        QVERIFY(host.PageLoaded());
        const QString elsewhere = QString("http://127.0.0.1:%1").arg(other.port());
        Evaluate(host.pane->browser()->page(),
                 "new Image().src = '" + elsewhere +
                     "/0/0/0.png';"
                     "fetch('" +
                     elsewhere +
                     "/data').catch(function () {});"
                     "var s = document.createElement('script'); s.src = '" +
                     elsewhere +
                     "/x.js';"
                     "document.body.appendChild(s); 1");
        Evaluate(host.pane->browser()->page(), "window.location.href = '" + elsewhere + "/'; 1");
        QTest::qWait(1500);
        QCOMPARE(other.requests(), QStringList());
        QCOMPARE(host.pane->browser()->LocationName(), QString("map.htm"));
        QVERIFY(host.State()["zoom"].toInt() > 0);
    }

    // The connection check waits for the network on its own: a tile server that accepts and
    // never answers holds up neither the bus nor the window.
    void theConnectionCheckNeverHoldsUpTheBus() {
        QTcpServer silent;  // accepts connections, answers nothing
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Host host("http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/{z}/{x}/{y}.png");
        QSignalSpy checked(host.pane, &GPSMapControl::connectionChecked);
        QVERIFY(host.PageLoaded());
        host.Open(recordings_[0]);  // its metadata starts another check
        host.Position(0.5f);
        QVERIFY(host.WaitFor([&] { return host.shell.Count<bus::PositionChanged>() == 1; }, 1000));
        QVERIFY(host.WaitFor([&] { return host.State()["positions"].toInt() == 1; }, 2000));
        QVERIFY(checked.isEmpty());  // still waiting for the silent server
        QVERIFY(host.WaitFor([&] { return !checked.isEmpty(); }, 3 * ConnectionCheck::kTimeoutMs));
        QVERIFY(!host.pane->online());
    }

    // What assistive technology reads: the button by its text with the tool tip as its
    // description, the labels by their texts, the indicators by theirs.
    void theMapIsReadable() {
        TileServer tiles;
        Host host(tiles.urlTemplate());
        const auto read = [](QObject* object, QAccessible::Text text = QAccessible::Name) {
            return QAccessible::queryAccessibleInterface(object)->text(text);
        };
        QAbstractButton* popup = host.pane->popupButton();
        QCOMPARE(read(popup), QString::fromStdString(usertexts::Text(TextId::ZoomIn)));
        QCOMPARE(read(popup, QAccessible::Description),
                 QString::fromStdString(usertexts::Text(TextId::PopupMap)));
        QCOMPARE(read(host.pane->noGpsIndicator()),
                 QString::fromStdString(usertexts::Text(TextId::NoGpsData)));
        QCOMPARE(read(host.pane->noConnectionIndicator()),
                 QString::fromStdString(usertexts::Text(TextId::InternetNotConnected)));
        QVERIFY(host.PageLoaded());
        host.Open(recordings_[0]);
        host.Position(0.5f);
        QVERIFY(host.WaitFor([&] { return host.pane->latitudeText() != "-"; }));
        auto* value = host.pane->findChild<QLabel*>("latitudeValue");
        QCOMPARE(read(value), host.pane->latitudeText());
        // The name labels the value.
        const auto relations =
            QAccessible::queryAccessibleInterface(host.pane->findChild<QLabel*>("latitudeName"))
                ->relations();
        QCOMPARE(relations.size(), 1);
        QCOMPARE(relations.front().first->object(), value);
        QVERIFY(relations.front().second.testFlag(QAccessible::Labelled));
    }

    // With SPEED_UNIT=MPH the route is coloured in bands of miles per hour and the legend and
    // the scale say so; the same route in km/h is coloured otherwise. A picture of the pane in
    // mph is left for a person to look at.
    void theRouteAndItsLegendFollowTheSpeedUnit() {
        TileServer tiles;
        struct Case {
            SpeedUnit unit;
            QStringList legend;
            const char* scale;  // the units of the scale bar
            const char* screenshot;
        };
        const Case cases[] = {
            {SpeedUnit::KilometresPerHour, {"0", "120 km/h"}, R"(^\d+ k?m$)", nullptr},
            {SpeedUnit::MilesPerHour, {"0", "75 mph"}, R"(^\d+ (ft|mi)$)", "map-pane-mph-en.png"},
        };
        QVariantList colours[2];
        for (const Case& c : cases) {
            Host host(tiles.urlTemplate(), c.unit);
            QVERIFY(host.PageLoaded());
            host.Open(recordings_[0]);
            QVERIFY(host.WaitFor([&] { return host.State()["routePoints"].toInt() > 0; }));
            const QVariantMap state = host.State();
            QCOMPARE(state["legend"].toStringList(), c.legend);
            colours[&c - cases] = state["routeColours"].toList();
            QVERIFY(!colours[&c - cases].isEmpty());
            const QString scale =
                Evaluate(host.pane->browser()->page(),
                         "document.querySelector('.leaflet-control-scale-line').textContent")
                    .toString();
            QVERIFY2(QRegularExpression(c.scale).match(scale).hasMatch(), qPrintable(scale));
            if (c.screenshot != nullptr) {
                host.Position(0.4f);
                QVERIFY(host.WaitFor([&] {
                    const QVariantMap now = host.State();
                    return now["positions"].toInt() == 1 && now["tilesLoaded"].toInt() > 0 &&
                           !now["tilesLoading"].toBool();
                }));
                QVERIFY(host.Screenshot(c.screenshot));
            }
        }
        QVERIFY(colours[0] != colours[1]);
    }

    // Pictures of the pane for a person to look at: online, offline and without GPS data, in
    // English and in Korean.
    void screenshots() {
        TileServer tiles;
        for (const auto language : {usertexts::Language::English, usertexts::Language::Korean}) {
            usertexts::SetLanguage(language);
            const std::string suffix =
                language == usertexts::Language::Korean ? "-ko.png" : "-en.png";
            for (const bool online : {true, false}) {
                Host host(online ? tiles.urlTemplate() : UnreachableTiles());
                QSignalSpy checked(host.pane, &GPSMapControl::connectionChecked);
                QVERIFY(host.PageLoaded());
                host.Open(recordings_[0]);
                QVERIFY(host.WaitFor([&] { return host.State()["routePoints"].toInt() > 0; }));
                host.Position(0.4f);
                QVERIFY(host.WaitFor([&] {
                    const QVariantMap state = host.State();
                    return state["positions"].toInt() == 1 && !checked.isEmpty() &&
                           (!online ||
                            (state["tilesLoaded"].toInt() > 0 && !state["tilesLoading"].toBool()));
                }));
                QVERIFY(
                    host.Screenshot((online ? "map-pane-online" : "map-pane-offline") + suffix));
                if (!online) {
                    host.Open(noGps_);
                    QVERIFY(host.WaitFor([&] { return host.pane->noGpsIndicator()->isVisible(); }));
                    QVERIFY(host.Screenshot("map-pane-nogps" + suffix));
                }
            }
        }
        usertexts::SetLanguage(usertexts::LanguageFromEnvironment());
    }

private:
    TempDir dir_;
    std::vector<std::filesystem::path> recordings_;
    std::filesystem::path noGps_;
};

int main(int argc, char** argv) {
    TempDir home;
    testsupport::PrepareBrowserEnvironment(home.path());
    QApplication application(argc, argv);
    GPSMapControlTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gpsmapcontrol_test.moc"
