/*
 * Drives the viewer's main window through a QtTest suite in which each test builds its own
 * CViewerContext and MainWindow and then checks geometry, button states, message boxes and the
 * session's playlist after keys, drops and bus notifications. The tests share one temporary
 * folder. initTestCase makes that folder the working directory and fills it with a generated
 * sample card, so it has to run before the other slots, which use card_ and expect files such as
 * option.ini to land there. Counter and WidgetToucher are listeners that join the context for
 * exactly their own lifetime. One counts deliveries of a single kind; the other posts label
 * changes to the GUI thread so that closing under load can be exercised.
 */
#include "gui/app/mainwindow.h"

#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/base/guithread.h"
#include "testsupport/files.h"
#include "testsupport/recordingfixtures.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Counts the deliveries of one kind.
class Counter : public IListener {
public:
    // Registers with the context on construction and leaves it in the destructor, so a Counter
    // must not outlive the context. The count is held by reference, so the caller's atomic must
    // outlive the Counter.
    Counter(CViewerContext& context, bus::Kind kind, std::atomic<int>& count)
        : context_(context), kind_(kind), count_(count) {
        context_.AddListener(*this);
    }
    ~Counter() override { context_.RemoveListener(*this); }
    // Compares bus::KindOf of every delivery with the one kind it was built for. The counter is
    // atomic because the test polls it with QTRY while deliveries arrive from the context.
    void update(const bus::Notification& notification) override {
        if (bus::KindOf(notification) == kind_) {
            ++count_;
        }
    }

private:
    // References only; the Counter owns neither the context nor the count.
    CViewerContext& context_;
    bus::Kind kind_;
    std::atomic<int>& count_;
};

// A pane-like listener that changes a widget for every notification, through the GUI thread.
class WidgetToucher : public IListener {
public:
    // Joins the context at construction and leaves it in the destructor, so its update stops being
    // called before the label it holds goes away.
    WidgetToucher(CViewerContext& context, QLabel& label) : context_(context), label_(label) {
        context_.AddListener(*this);
    }
    ~WidgetToucher() override { context_.RemoveListener(*this); }

    // Ignores every notification except PositionChanged. It turns the position into text right
    // away and captures that text by value, so the posted callable needs nothing from the
    // notification.
    void update(const bus::Notification& notification) override {
        const auto* moved = std::get_if<bus::PositionChanged>(&notification);
        if (moved == nullptr) {
            return;
        }
        const QString text = QString::number(moved->position);
        // The label is changed inside the posted callable and not here, so the widget is only
        // touched through the GUI thread, whichever thread delivers.
        guithread::Post(&label_, [this, text] { label_.setText(text); });
    }

private:
    CViewerContext& context_;
    QLabel& label_;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Remembers the old working directory and moves into the temporary one so that files the
    // window writes end up there. It then builds a card of 4 recordings, each 3 seconds long at
    // 160x96. If the generator's exit status is not 0, QCOMPARE fails initTestCase and the suite
    // stops.
    void initTestCase() {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        card_ = dir_.path() / "card";
        const std::string command = std::string(KORVANE_MAKE_SAMPLE_CARD) +
                                    " --count 4 --duration 3 --resolution 160x96 --no-extras " +
                                    card_.string() + " > /dev/null";
        QCOMPARE(std::system(command.c_str()), 0);
    }
    // Restores the working directory before dir_ is removed.
    void cleanupTestCase() { std::filesystem::current_path(previous_); }

    // The inner block destroys the window before the file check, so the check holds whether
    // option.ini is written at construction or at destruction.
    void startWithoutOptionFileCreatesIt() {
        CViewerContext context;
        {
            MainWindow window(context);
            // With no option file, the play value starts at 5.
            QCOMPARE(window.options().playValue, 5);
        }
        QVERIFY(std::filesystem::exists(dir_.path() / "option.ini"));
    }

    // Return, Escape and Enter must all leave the window showing. QTRY is used after Alt+F4
    // because the close need not be finished when keyClick returns.
    void enterAndEscapeNeverCloseAltF4Does() {
        CViewerContext context;
        MainWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_Enter);
        QVERIFY(window.isVisible());
        QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
        QTRY_VERIFY(!window.isVisible());
    }

    // The pane pointers are fetched once and then checked after each Alt+Return, so the same
    // widgets are seen to hide and come back.
    void altEnterTwiceRestoresTheNormalLayout() {
        CViewerContext context;
        MainWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* map = window.findChild<QWidget*>("mapPane");
        auto* list = window.findChild<QWidget*>("listPane");
        auto* open = window.findChild<QAbstractButton*>("openButton");
        QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
        QVERIFY(context.videoMaximized);
        QVERIFY(!map->isVisible() && !list->isVisible() && !open->isVisible());
        // While maximized, the player pane covers the window's whole client rectangle.
        QCOMPARE(window.findChild<QWidget*>("playerPane")->geometry(), window.rect());
        QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
        QVERIFY(!context.videoMaximized);
        QVERIFY(map->isVisible() && list->isVisible() && open->isVisible());
    }

    // At 1200x900 the right column starts at x = 5 + 905 + 5 = 915 and, 280 wide, leaves a 5-pixel
    // margin. Map, Find and list stack from y 46: 46 + 350 = 396, 396 + 34 = 430, and 430 + 469
    // ends at 899.
    void layoutFollowsTheWindowSize() {
        CViewerContext context;
        MainWindow window(context);
        window.resize(1200, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.findChild<QWidget*>("mapPane")->geometry(), QRect(915, 46, 280, 350));
        // The Find box, shut, heads the list's place.
        QCOMPARE(window.findChild<QWidget*>("findPanel")->geometry(), QRect(915, 396, 280, 34));
        QCOMPARE(window.findChild<QWidget*>("listPane")->geometry(), QRect(915, 430, 280, 469));
        // The player spans x 5 to 910, and from y 46 it is 855 tall, reaching 901.
        QCOMPARE(window.findChild<QWidget*>("playerPane")->geometry(), QRect(5, 46, 905, 855));
    }

    // Capture, save and print wait for playback; a command whose dialog is not there yet stays
    // disabled rather than doing nothing when clicked.
    void recordingCommandsFollowPlayAndStop() {
        CViewerContext context;
        MainWindow window(context);
        // Each button's object name is paired with the command it issues, so the button state can
        // be compared with IsCommandAvailable.
        const std::pair<const char*, ViewerCommand> commands[] = {
            {"imageCaptureButton", ViewerCommand::ImageCapture},
            {"videoCaptureButton", ViewerCommand::VideoCapture},
            {"printButton", ViewerCommand::Print},
        };
        const auto enabled = [&window](const char* name) {
            return window.findChild<QAbstractButton*>(name)->isEnabled();
        };
        // Before anything is loaded, all three buttons are disabled.
        for (const auto& [name, command] : commands) {
            QVERIFY2(!enabled(name), name);
        }
        // Loading finishes asynchronously, so the checks that follow use QTRY to wait for the
        // enabled states to settle.
        window.OnDropFiles({card_.string()});  // plays its first recording
        for (const auto& [name, command] : commands) {
            QTRY_COMPARE(enabled(name), window.IsCommandAvailable(command));
        }
        // A Stopped notification on the bus has to disable all three buttons again.
        context.Notify(bus::Stopped{});
        for (const auto& [name, command] : commands) {
            QTRY_VERIFY2(!enabled(name), name);
        }
    }

    // A dropped card folder and a dropped file load together in one load sequence; the session
    // takes them as its playlist, plays the first and reads its metadata.
    void dropLoadsIntoThePlaylist() {
        const auto& card = card_;
        const auto loose = dir_.path() / "loose.mp4";
        std::filesystem::path first;
        // Takes the first .mp4 the recursive walk meets. The walk's order depends on the file
        // system, so any one of the card's recordings may be the one copied.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(card)) {
            if (entry.path().extension() == ".mp4") {
                first = entry.path();
                break;
            }
        }
        std::filesystem::copy_file(first, loose);

        CViewerContext context;
        MainWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Four recordings from the CL_KORVANE folder plus the loose copy make the 5 that are
        // expected in the playlist.
        window.OnDropFiles({(card / "CL_KORVANE").string(), loose.string()});
        PlaybackSession& session = window.session();
        QTRY_COMPARE(session.status()->recordings->size(), std::size_t{5});
        QCOMPARE(session.status()->index, 0u);
        QTRY_VERIFY(session.status()->recording->metadataLoaded);
        // Matches the --duration 3 given to the card generator.
        QCOMPARE(session.status()->recording->durationSeconds, 3);

        session.PlayRecording(2);
        QTRY_COMPARE(session.status()->index, 2u);

        // Both channels play; a screenshot of the whole display, for a person to look at.
        QTRY_VERIFY_WITH_TIMEOUT(session.status()->position > 0.3f, 10000);
        QVERIFY(testsupport::TakeDisplayScreenshot("viewer-playing.png"));
    }

    // Bad input gives the loader's message and leaves the window usable; a path longer than the
    // 260 characters of the original platform loads.
    void badInputGivesAMessageAndKeepsTheWindow() {
        // Builds one folder for each failure kind: an empty folder, a folder holding only text, an
        // AVI, an unreadable folder with a recording name inside, and one minimal recording
        // directly under root.
        const auto root = dir_.path() / "bad";
        const auto empty = root / "empty";
        const auto noRecordings = root / "papers";
        const auto unreadable = root / "locked";
        std::filesystem::create_directories(empty);
        testsupport::WriteFile(noRecordings / "notes.txt", "x");
        testsupport::WriteFile(root / "clip.avi", "RIFF");
        testsupport::WriteFile(unreadable / "EVT_20120101_000001_x.mp4", "x");
        WriteMinimalRecording(root / "EVT_20120101_000002_x.mp4");
        std::filesystem::path deep = dir_.path() / "deep";
        // Each round adds the 31-letter folder name plus a separator, until the path is at least
        // 300 characters long.
        while (deep.string().size() < 300) {
            deep /= "a_long_folder_name_for_the_path";
        }
        WriteMinimalRecording(deep / "EVT_20120101_000003_x.mp4");
        std::filesystem::permissions(unreadable, std::filesystem::perms::none);

        CViewerContext context;
        MainWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The expected texts come from usertexts, so the test follows whatever language is
        // current.
        const QString notFound = QString::fromStdString(usertexts::Text(TextId::VideoFileNotFound));
        const QString notMp4 = QString::fromStdString(usertexts::Text(TextId::NotMp4File));
        const struct {
            std::string name;
            QString message;  // empty: the recording loads
        } cases[] = {
            {(root / "missing").string(), notFound},
            {(root / "missing.mp4").string(), notFound},
            {empty.string(), notFound},
            {noRecordings.string(), notFound},
            {(root / "clip.avi").string(), notMp4 + "\n" + notFound},
            {unreadable.string(), notFound},
            {root.string(), {}},
            {deep.string(), {}},
        };
        // The cases run one after another in the same window, so each one starts with the state
        // the previous case left behind.
        for (const auto& c : cases) {
            window.OnDropFiles({c.name});
            if (c.message.isEmpty()) {
                // The one recording below the dropped folder is the current one, and nothing
                // was said.
                const auto currentFolder = [&window] {
                    // Gives the folder of the current recording, or an empty string while nothing
                    // is current, so it can be compared with the dropped folder.
                    const RecordingPtr current = window.session().status()->recording;
                    return current == nullptr
                               ? std::string()
                               : std::filesystem::path(current->path).parent_path().string();
                };
                // A load on a busy machine can take a while.
                QTRY_VERIFY2_WITH_TIMEOUT(currentFolder() == c.name, c.name.c_str(), 15000);
                QVERIFY2(window.findChild<QMessageBox*>() == nullptr, c.name.c_str());
                continue;
            }
            // Each message in a box of its own, one after the other.
            for (const QString& text : c.message.split('\n')) {
                QTRY_VERIFY2(window.findChild<QMessageBox*>() != nullptr, c.name.c_str());
                // A QPointer becomes null once the box is deleted, so the QTRY below waits for
                // deletion and not just for the box to hide.
                QPointer<QMessageBox> box = window.findChild<QMessageBox*>();
                QCOMPARE(box->text(), text);
                box->button(QMessageBox::Ok)->click();
                QTRY_VERIFY(box.isNull());
            }
            QTRY_VERIFY(window.findChild<QMessageBox*>() == nullptr);
            QVERIFY(window.isVisible() && window.isEnabled());
        }
        // Restores the permissions so the temporary folder can be removed.
        std::filesystem::permissions(unreadable, std::filesystem::perms::owner_all);
    }

    // "File not found" is shown without holding up the deliveries after it.
    void aMissingFileIsToldWithoutStoppingTheBus() {
        CViewerContext context;
        MainWindow window(context);
        window.show();
        std::atomic<int> delivered{0};
        // Counts only PositionChanged deliveries, so the FileNotFound sent just before it is not
        // counted.
        Counter counter(context, bus::Kind::PositionChanged, delivered);
        context.Notify(bus::FileNotFound{});
        QTRY_VERIFY(window.findChild<QMessageBox*>() != nullptr);
        context.Notify(bus::PositionChanged{});
        // The count reaches 1 while the box is still open, which shows the box does not hold up
        // the deliveries behind it.
        QTRY_COMPARE(delivered.load(), 1);
        QMessageBox* box = window.findChild<QMessageBox*>();
        QCOMPARE(box->text(), QString::fromStdString(usertexts::Text(TextId::CouldNotFindFile)));
        box->button(QMessageBox::Ok)->click();
    }

    void helpKeyAndTheFileMenu() {
        CViewerContext context;
        MainWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The box is looked up with no QTRY straight after the key press. It must therefore exist
        // by the time keyClick returns and must not block inside a nested event loop.
        QTest::keyClick(&window, Qt::Key_F1);
        QMessageBox* box = window.findChild<QMessageBox*>();
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), QString::fromUtf8("준비중입니다."));
        box->button(QMessageBox::Ok)->click();

        // Sends the context-menu event directly at the window's point (400, 300), with the
        // matching global position, so no real mouse is needed.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(400, 300),
                                     window.mapToGlobal(QPoint(400, 300)));
        QApplication::sendEvent(&window, &rightClick);
        auto* menu = window.findChild<QMenu*>("fileMenu");
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << action->text();
        }
        // The empty strings are separator actions.
        QCOMPARE(entries, (QStringList{"File Open (ctrl+o)", "Print Preview", "Export Video…",
                                       "Export Incident Package…", "", "Play/Pause (space)",
                                       "Pevious (Page Up)", "Next (Page Down)", "", "Brightness",
                                       "Speed", "Volume"}));
        // File Open is enabled even before anything has been loaded.
        QVERIFY(menu->actions().front()->isEnabled());
        menu->close();
    }

    // Closing while notifications are in flight, over and over, never hangs and never crashes.
    void closeDuringDeliveriesRepeatedly() {
        // Uses 25 rounds with a different wait in each, so the close falls at different moments of
        // the delivery stream.
        for (int round = 0; round < 25; ++round) {
            CViewerContext context;
            // The window is created on the heap so it can be deleted at a chosen moment while the
            // sender thread is still sending.
            auto* window = new MainWindow(context);
            QLabel label(window);
            WidgetToucher toucher(context, label);
            window->show();
            std::atomic<bool> sending{true};
            // Sends PositionChanged as fast as it can, with positions cycling from 0 to 0.999; for
            // example, i = 1500 gives 500/1000 = 0.5. It yields every 64 sends.
            std::thread sender([&] {
                for (int i = 0; sending; ++i) {
                    context.Notify(bus::PositionChanged{.position = float(i % 1000) / 1000.0f});
                    if (i % 64 == 0)
                        std::this_thread::yield();
                }
            });
            // Waits between 5 and 11 milliseconds, because round % 7 runs from 0 to 6.
            QTest::qWait(5 + round % 7);
            window->close();
            label.setParent(nullptr);  // the label outlives the window for the toucher's sake
            delete window;             // stops the bus, joins the dispatcher
            // The sender is stopped only after the delete, so notifications keep arriving while
            // the window is being destroyed.
            sending = false;
            sender.join();
            // Once the window is gone the context is no longer running. The locals then unwind
            // with the toucher before the label and the context, so the listener leaves the
            // context while both still exist.
            QVERIFY(!context.IsRunning());
        }
    }

private:
    // The temporary folder that every test works in.
    TempDir dir_;
    // The working directory from before initTestCase, put back by cleanupTestCase.
    std::filesystem::path previous_;
    std::filesystem::path card_;  // a sample card of four short recordings
};

// QtTest runs the private slots in the order they are declared, so initTestCase comes first and
// cleanupTestCase comes last.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
