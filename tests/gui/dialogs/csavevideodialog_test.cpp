// The save dialog and the Video Capture command with real MPlayer processes drawing into the
// dialog under a real display, on a recording in the recorder's layout.
#include "gui/dialogs/csavevideodialog.h"

#include "core/base/usertexts.h"
#include "core/library/mp4fileloader.h"
#include "gui/dialogs/mplayerpreview.h"
#include "gui/dialogs/videocapturecommand.h"
#include "gui/skin/darkstyle.h"
#include "testsupport/files.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest>

#include <sys/types.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

namespace {

using testsupport::ReadFile;

// Multiplies by the integer in KORVANE_TEST_TIMEOUT_SCALE, never by less than 1. For example, "3"
// turns 15000 into 45000, while an unset variable, 0 or text that is not a number leaves the time
// as it is.
int Timeout(int milliseconds) {
    const char* scale = std::getenv("KORVANE_TEST_TIMEOUT_SCALE");
    return milliseconds * std::max(scale != nullptr ? std::atoi(scale) : 1, 1);
}

// Merges standard error into the output and reads until fread returns 0. It gives an empty string
// if popen fails, and the exit status is not kept.
std::string Run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

// Answers from a script and remembers what was asked.
class ScriptedPrompt : public IVideoCapturePrompt {
public:
    // Records the title and the start folder, then returns the scripted folder. The tests play a
    // cancelled picker by clearing that answer.
    QString PickFolder(QWidget*, const QString& title, const QString& startFolder) override {
        pickerTitles << title;
        pickerStarts << startFolder;
        return folderAnswer;
    }
    // Records the question and returns the scripted answer.
    bool AskYesNo(QWidget*, const QString& text) override {
        questions << text;
        return yesAnswer;
    }
    void Inform(QWidget*, const QString& text) override { messages << text; }
    void OpenFolder(const QString& folder) override { openedFolders << folder; }

    // These fields are public so that tests can script the answers and read back what was asked.
    QString folderAnswer;
    bool yesAnswer = true;
    QStringList pickerTitles, pickerStarts, questions, messages, openedFolders;
};

// The MPlayer processes this test program started that are in the process table (those that
// ended but were not reaped included).
std::set<pid_t> OwnPlayers() {
    // Walks /proc and reads each entry's stat. The process name lies between the first '(' and the
    // last ')', and the state and parent id follow it. Entries without a name in parentheses are
    // skipped.
    std::set<pid_t> players;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string stat = ReadFile(entry.path() / "stat");
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        int parent = 0;
        char state = 0;
        // Only processes named exactly mplayer whose parent is this test program count.
        if (stat.substr(open + 1, close - open - 1) == "mplayer" &&
            std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid()) {
            // The stat line starts with the process id, and atoi reads it.
            players.insert(static_cast<pid_t>(std::atoi(stat.c_str())));
        }
    }
    return players;
}

// What the X server shows in the preview's window, where the player draws.
QImage Picture(MplayerPreview& preview) {
    // Grabs the screen contents of the preview's native window. This captures what the player drew
    // there, not what Qt painted.
    return QGuiApplication::primaryScreen()->grabWindow(preview.surfaceId()).toImage();
}

// The preview's picture once it has not changed for a while: a player moves on its own only
// right after it starts or seeks. On a loaded machine a player can take most of a second to
// show the frame it seeked to, so "a while" is a whole second.
QImage SettledPicture(MplayerPreview& preview) {
    // Polls every 20 ms and restarts the quiet timer whenever the picture changes. It returns
    // after a second with no change, or after the scaled 15 seconds in total; in that case it
    // returns the last picture even if it never settled.
    QImage last = Picture(preview);
    QElapsedTimer quiet, total;
    quiet.start();
    total.start();
    while (quiet.elapsed() < 1000 && total.elapsed() < Timeout(15000)) {
        QTest::qWait(20);
        if (QImage now = Picture(preview); now != last) {
            last = std::move(now);
            quiet.restart();
        }
    }
    return last;
}

// Whether a picture holds a frame: most of it is not black.
bool ShowsAFrame(const QImage& picture) {
    // Samples every fourth pixel in both directions, one pixel in 16, and counts those with a gray
    // value above 24. The check asks whether lit × 16 is more than half the area: at 320x240 it
    // needs more than 2400 of the 4800 samples lit.
    qsizetype lit = 0;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            lit += qGray(picture.pixel(x, y)) > 24;
        }
    }
    return lit * 16 * 2 > qsizetype(picture.width()) * picture.height();
}

// The window manager's close box: WM_DELETE_WINDOW sent to the dialog's window.
void PressCloseBox(QWidget& window) {
    // Works only on the X11 platform. On failure, QVERIFY returns from this void function before
    // anything is sent.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11 != nullptr);
    xcb_connection_t* connection = x11->connection();
    // Looks up an atom by name, creating it if it does not exist yet. The reply is released with
    // free, and XCB_ATOM_NONE is used when no reply comes.
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    // A WM_PROTOCOLS client message uses 32-bit data: the first word names the protocol and the
    // second holds the time.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask, the event goes to the client that created the window, which is how
    // a close box pressed by the window manager arrives.
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // Flushes so the event leaves at once and does not wait in the connection's buffer.
    xcb_flush(connection);
}

template <typename Widget>
Widget* Find(QWidget& dialog, const char* name) {
    // A control that is missing stops the whole program with its name in the message, instead of
    // leaving a null pointer for the caller.
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        qFatal("no control %s", name);
    }
    return widget;
}

QString LabelText(QWidget& dialog, const char* name) {
    return Find<QLabel>(dialog, name)->text();
}

// Whether a player of `preview` runs drawing into the preview's own window.
bool EmbeddedIn(MplayerPreview& preview) {
    // The command line is stored with NUL separators. Searching for "-wid", NUL, the id and
    // another NUL means that a window 12 is not matched by the argument 123.
    const pid_t pid = preview.player().ProcessId();
    const std::string arguments = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    return pid > 0 &&
           arguments.find(std::string("-wid\0", 5) + std::to_string(preview.surfaceId()) +
                          std::string(1, '\0')) != std::string::npos;
}

}  // namespace

class SaveVideoDialogTest : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    std::filesystem::path recordingPath_;
    std::unique_ptr<CRecordingInfo> recording_;
    std::shared_ptr<ScriptedPrompt> prompt_;
    std::unique_ptr<TempDir> out_;

    // Every dialog is given "/start/here" as its start folder. A window that is never exposed only
    // produces a warning, and the checks that follow report the failure.
    std::unique_ptr<CSaveVideoDialog> OpenDialog(const CRecordingInfo& recording) {
        auto dialog = std::make_unique<CSaveVideoDialog>(recording, "/start/here", prompt_);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get())) {
            qWarning("the dialog is not shown");
        }
        return dialog;
    }

    // Waits until both previews show a frame of the recording.
    static bool WaitForFrames(CSaveVideoDialog& dialog) {
        // Both previews have to show a frame within the same scaled 10 seconds.
        return QTest::qWaitFor(
            [&] {
                return ShowsAFrame(Picture(dialog.startPreview())) &&
                       ShowsAFrame(Picture(dialog.endPreview()));
            },
            Timeout(10000));
    }

    // Runs the Video Capture command with `actions` played in its dialog; a dialog the actions
    // left open is cancelled, so a failed check never hangs.
    VideoCaptureCommand::Outcome Capture(VideoCaptureCommand& command,
                                         const CRecordingInfo& recording,
                                         const std::function<void(CSaveVideoDialog&)>& actions) {
        // The zero-delay timer runs its work inside the event loop that command.Run keeps going
        // while its modal dialog is open. It waits for the dialog to become the active modal
        // widget, plays the actions, and rejects the dialog if it is still open so that Run
        // returns.
        QTimer::singleShot(0, [&] {
            CSaveVideoDialog* dialog = nullptr;
            const bool opened = QTest::qWaitFor([&] {
                dialog = qobject_cast<CSaveVideoDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            });
            if (opened && QTest::qWaitForWindowExposed(dialog)) {
                actions(*dialog);
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        return command.Run(&recording, "/start/here");
    }

    // Collects the file names in this test's output folder, so the checks can see exactly which
    // copies were written.
    std::set<std::string> OutputNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out_->path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

private slots:
    void initTestCase() {
        qputenv("HOME", dir_.path().c_str());  // MPlayer keeps a folder there
        // Sets English so that the titles and messages compared below are in English.
        usertexts::SetLanguage(usertexts::Language::English);
        ApplyDarkStyle(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        const auto manifest = dir_.path() / "manifest.txt";
        // Builds a card with one recording, 12 seconds long at 320x240, plus a manifest. The
        // generator's output is kept so it can be shown if the manifest has no tab.
        const std::string made =
            Run(std::string(KORVANE_MAKE_SAMPLE_CARD) +
                " --count 1 --duration 12 --resolution 320x240 --no-extras --manifest " +
                manifest.string() + " " + (dir_.path() / "card").string());
        const std::string line = ReadFile(manifest);
        QVERIFY2(line.find('\t') != std::string::npos, made.c_str());
        // Takes the text between the first and the second tab as the recording's path inside the
        // card; for example, "a\tb\tc" gives "b".
        const std::size_t from = line.find('\t') + 1;
        recordingPath_ = dir_.path() / "card" / line.substr(from, line.find('\t', from) - from);
        recording_ =
            std::make_unique<CRecordingInfo>(DateTime{2024, 5, 2, 8, 10, 0}, RecordingType::Always,
                                             recordingPath_, recordingPath_.filename().string());
        // Reads the real duration from the file; the checks that follow expect 12 seconds.
        MP4FileLoader loader;
        QVERIFY(loader.GetMetadataFromMP4File(*recording_));
        QCOMPARE(recording_->durationSeconds, 12);
    }

    // Gives each test a new prompt and a new output folder, and points the folder answer there so
    // saved copies land in it. It also checks that no player was left over from an earlier test.
    void init() {
        prompt_ = std::make_shared<ScriptedPrompt>();
        out_ = std::make_unique<TempDir>();
        prompt_->folderAnswer = QString::fromStdString(out_->path().string());
        QVERIFY(OwnPlayers().empty());
    }

    void previewsEmbedAndFollowEveryWayOfMovingTheSliders() {
        auto dialog = OpenDialog(*recording_);
        QCOMPARE(dialog->windowTitle(), QString("Recording Video"));
        QVERIFY(EmbeddedIn(dialog->startPreview()));
        QVERIFY(EmbeddedIn(dialog->endPreview()));
        // One player for each preview, and no more.
        QCOMPARE(OwnPlayers().size(), 2u);
        QVERIFY(WaitForFrames(*dialog));
        auto* start = Find<QSlider>(*dialog, "startSlider");
        auto* end = Find<QSlider>(*dialog, "endSlider");
        QCOMPARE(start->maximum(), 12);
        QCOMPARE(end->maximum(), 12);
        QCOMPARE(LabelText(*dialog, "startTimeLabel"), QString("00:00:00"));
        QCOMPARE(LabelText(*dialog, "endTimeLabel"), QString("00:00:12"));
        QCOMPARE(LabelText(*dialog, "recordingTimeLabel"), QString("00:00:12"));

        struct Move {
            const char* how;
            QSlider* slider;
            std::function<void()> move;
            int value;  // where the slider ends
        };
        QAccessibleInterface* startAccess = QAccessible::queryAccessibleInterface(start);
        QAccessibleInterface* endAccess = QAccessible::queryAccessibleInterface(end);
        // Presses the handle, moves it to where `toValue` lies and lets go.
        const auto drag = [](QSlider* slider, int toValue) {
            QStyleOptionSlider option;
            option.initFrom(slider);
            const int handle =
                slider->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider);
            const auto at = [&](int value) {
                return QPoint(QStyle::sliderPositionFromValue(0, slider->maximum(), value,
                                                              slider->width() - handle) +
                                  handle / 2,
                              slider->height() / 2);
            };
            // Pressing at the current value means the press lands on the handle itself and starts
            // a drag, not a page step.
            QTest::mousePress(slider, Qt::LeftButton, {}, at(slider->value()));
            QTest::mouseMove(slider, at(toValue));
            QTest::mouseRelease(slider, Qt::LeftButton, {}, at(toValue));
        };
        // The values build on each other. The start goes 0, then 1, then 11, held one second below
        // the end at 12, then 4. The end's Home key stops at 5, one second above the start at 4.
        // The end then goes to 9, and the drags give a start of 2 and an end of 10.
        const Move moves[] = {
            {"keyboard: Right", start, [&] { QTest::keyClick(start, Qt::Key_Right); }, 1},
            {"keyboard: Page Up", start, [&] { QTest::keyClick(start, Qt::Key_PageUp); }, 11},
            {"accessibility", start, [&] { startAccess->valueInterface()->setCurrentValue(4); }, 4},
            {"keyboard: Home", end, [&] { QTest::keyClick(end, Qt::Key_Home); }, 5},
            {"accessibility", end, [&] { endAccess->valueInterface()->setCurrentValue(9); }, 9},
            {"mouse: drag", start, [&] { drag(start, 2); }, 2},
            {"mouse: drag", end, [&] { drag(end, 10); }, 10},
        };
        for (const Move& m : moves) {
            const std::string trace =
                std::string(m.how) + " " + m.slider->objectName().toStdString();
            MplayerPreview& preview =
                m.slider == start ? dialog->startPreview() : dialog->endPreview();
            // Waits for a settled picture before each move, so any change seen afterwards comes
            // from the move and not from a player that was still starting.
            const QImage before = SettledPicture(preview);
            m.move();
            QVERIFY2(m.slider->value() == m.value, trace.c_str());
            const SaveRangeChoice& choice = dialog->choice();
            QVERIFY2(choice.startSeconds == start->value() && choice.endSeconds == end->value(),
                     trace.c_str());
            QCOMPARE(LabelText(*dialog, "startTimeLabel"), dialog->startTimeText());
            QCOMPARE(LabelText(*dialog, "endTimeLabel"), dialog->endTimeText());
            // Each move has to change the picture in the matching preview within the scaled 5
            // seconds.
            QTRY_VERIFY2_WITH_TIMEOUT(Picture(preview) != before, trace.c_str(), Timeout(5000));
        }
        // The copy holds the seconds 2 to 10, both included; the previews show their frames
        // exactly as players started there do.
        QCOMPARE(LabelText(*dialog, "recordingTimeLabel"), QString("00:00:09"));
        for (const auto& [preview, second] :
             {std::pair(&dialog->startPreview(), 2), std::pair(&dialog->endPreview(), 10)}) {
            // A new preview of the same size, started straight at the same second, gives the
            // picture that the moved preview is expected to match.
            MplayerPreview reference;
            reference.setFixedSize(preview->size());
            reference.show();
            QVERIFY(QTest::qWaitForWindowExposed(&reference));
            QVERIFY(reference.Start(recordingPath_, second));
            QTRY_VERIFY_WITH_TIMEOUT(ShowsAFrame(Picture(reference)), Timeout(10000));
            // A loaded machine can hold a player still for longer than "settled" waits.
            QTRY_VERIFY_WITH_TIMEOUT(SettledPicture(*preview) == SettledPicture(reference),
                                     Timeout(20000));
        }

        // Read and set through the accessibility tree, by the names the user sees.
        QCOMPARE(startAccess->text(QAccessible::Name), QString("Start Time"));
        QCOMPARE(endAccess->text(QAccessible::Name), QString("End Time"));
        QCOMPARE(startAccess->role(), QAccessible::Slider);
        QCOMPARE(startAccess->valueInterface()->currentValue().toInt(), 2);
        // The start never reaches the end, nor the end the start.
        startAccess->valueInterface()->setCurrentValue(12);
        QCOMPARE(start->value(), 9);
        QCOMPARE(LabelText(*dialog, "startTimeLabel"), QString("00:00:09"));
        endAccess->valueInterface()->setCurrentValue(0);
        QCOMPARE(end->value(), 10);
        QCOMPARE(LabelText(*dialog, "recordingTimeLabel"), QString("00:00:02"));
        QCOMPARE(dialog->startTimeText(), QString("00:00:09"));
        QCOMPARE(dialog->endTimeText(), QString("00:00:10"));
    }

    void playersEndHoweverTheDialogCloses() {
        // Four ways to close the dialog: the Cancel button, Escape, the window manager's close
        // box, and OK.
        const std::pair<const char*, std::function<void(CSaveVideoDialog&)>> routes[] = {
            {"Cancel",
             [](auto& d) {
                 QTest::mouseClick(Find<QPushButton>(d, "cancelButton"), Qt::LeftButton);
             }},
            {"Escape", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
            {"close box", [](auto& d) { PressCloseBox(d); }},
            {"OK",
             [](auto& d) { QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton); }},
        };
        for (const auto& [route, close] : routes) {
            auto dialog = OpenDialog(*recording_);
            QVERIFY2(WaitForFrames(*dialog), route);
            // Records the player ids before closing, so it can check afterwards that those exact
            // processes are gone.
            const std::set<pid_t> players = OwnPlayers();
            QVERIFY2(players.size() == 2, route);
            close(*dialog);
            QTRY_VERIFY2_WITH_TIMEOUT(!dialog->isVisible(), route, Timeout(5000));
            // Only OK accepts the dialog; every other route rejects it.
            QCOMPARE(dialog->result(),
                     std::string_view(route) == "OK" ? QDialog::Accepted : QDialog::Rejected);
            QVERIFY2(OwnPlayers().empty(), route);
            // OwnPlayers also lists ended players that have not been reaped. A missing /proc entry
            // therefore shows that each player was reaped, not just stopped.
            for (const pid_t pid : players) {
                QVERIFY2(!std::filesystem::exists("/proc/" + std::to_string(pid)), route);
            }
        }
        // A dialog destroyed while it is open takes its players with it.
        auto dialog = OpenDialog(*recording_);
        QVERIFY(WaitForFrames(*dialog));
        // Destroys the dialog while it is still open; its players have to be gone as soon as reset
        // returns.
        dialog.reset();
        QVERIFY(OwnPlayers().empty());
    }

    // Each copy is named after the recording's time at its first frame (the key frame of its
    // start second here), numbered when that name is taken, and dated from there by korvane-tool
    // as by the viewer: its GPS fixes are the recording's from that second on.
    void capturesSaveNumberedCopiesThatDecode() {
        // The recording under the name of the new user's recording.
        const auto named = dir_.path() / "named" / "20240502_091155_M.mp4";
        std::filesystem::create_directories(named.parent_path());
        std::filesystem::copy_file(recordingPath_, named);
        CRecordingInfo recording = *recording_;
        recording.path = named.string();
        recording.fileName = named.filename().string();
        VideoCaptureCommand command(nullptr, prompt_);
        // Two Right presses move the start from 0 to 2, and seven Left presses move the end from
        // 12 to 5, so the copy covers 2 to 5 inclusive, 4 seconds.
        const auto chooseTwoToFive = [](CSaveVideoDialog& dialog) {
            for (int k = 0; k < 2; ++k) {
                QTest::keyClick(Find<QSlider>(dialog, "startSlider"), Qt::Key_Right);
            }
            auto* end = Find<QSlider>(dialog, "endSlider");
            for (int k = 0; k < 7; ++k) {
                QTest::keyClick(end, Qt::Key_Left);
            }
            QTest::mouseClick(Find<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        };
        // The recording's name says 09:11:55, and starting 2 seconds in gives 09:11:57.
        const std::string base = "20240502_091157_M";  // the copy starts at second 2
        for (const int copy : {1, 2}) {
            // Says yes only for the first copy, so exactly one folder is expected to be opened.
            prompt_->yesAnswer = copy == 1;
            QCOMPARE(Capture(command, recording, chooseTwoToFive),
                     VideoCaptureCommand::Outcome::Saved);
            // Both copies are saved into the same folder, so the second copy's number follows the
            // first.
            const auto saved = out_->path() / (base + "_copy(" + std::to_string(copy) + ").mp4");
            QCOMPARE(command.savedPath(), saved);
            QCOMPARE(prompt_->questions.back(),
                     QString::fromStdString(saved.string()) + "\n" +
                         "Now, captured video is saved. Do you wnat to show the saved folder?");
            // Every frame of both channels decodes, and the metadata track is there.
            QCOMPARE(Run("ffprobe -v error -count_frames -show_entries "
                         "stream=codec_type,nb_frames,nb_read_frames -of csv=p=0 '" +
                         saved.string() + "'"),
                     std::string("video,120,120\nvideo,120,120\ndata,4,N/A\n"));
            // With -v error, ffmpeg prints nothing when every video frame decodes.
            QVERIFY(Run("ffmpeg -nostdin -v error -i '" + saved.string() + "' -map 0:v -f null -")
                        .empty());
        }
        // Runs the tool's info command and parses the JSON it prints. Standard error is dropped,
        // and output that cannot be parsed gives an empty object, which fails the comparisons
        // below.
        const auto info = [](const std::filesystem::path& file) {
            return QJsonDocument::fromJson(
                       QByteArray::fromStdString(Run(std::string(KORVANE_TOOL) + " info '" +
                                                     file.string() + "' 2>/dev/null")))
                .object();
        };
        const QJsonObject source = info(named);
        const QJsonObject copy = info(out_->path() / (base + "_copy(1).mp4"));
        QCOMPARE(copy["createdTime"].toString(), QString("2024-05-02 09:11:57"));
        QCOMPARE(copy["durationSeconds"].toInt(), 4);
        QCOMPARE(copy["gps"].toArray().size(), 4);
        // The copy's fix at second s is the source's fix at second 2 + s, for s from 0 to 3.
        for (int second = 0; second < 4; ++second) {
            QCOMPARE(copy["gps"].toArray()[second], source["gps"].toArray()[2 + second]);
        }
        QCOMPARE(prompt_->pickerTitles, QStringList(2, "Select a Folder."));
        QCOMPARE(prompt_->pickerStarts, QStringList(2, "/start/here"));
        QCOMPARE(prompt_->openedFolders, QStringList{prompt_->folderAnswer});
        QVERIFY(prompt_->messages.isEmpty());
        QCOMPARE(OutputNames(),
                 (std::set<std::string>{base + "_copy(1).mp4", base + "_copy(2).mp4"}));
        QVERIFY(OwnPlayers().empty());

        // Cancelled in the folder picker, the dialog stays; cancelled then, nothing is saved.
        prompt_->folderAnswer.clear();
        QCOMPARE(Capture(command, *recording_,
                         [](CSaveVideoDialog& dialog) {
                             QTest::mouseClick(Find<QPushButton>(dialog, "okButton"),
                                               Qt::LeftButton);
                             QVERIFY(dialog.isVisible());
                         }),
                 VideoCaptureCommand::Outcome::Cancelled);
        // Without a recording, Run returns NoRecording and opens no dialog.
        QCOMPARE(command.Run(nullptr, "/start/here"), VideoCaptureCommand::Outcome::NoRecording);
        // Only the two copies from above remain; neither the cancel nor the missing recording
        // added a file.
        QCOMPARE(OutputNames().size(), 2u);
    }

    void failedCapturesSaySoAndLeaveNoFile() {
        // The recording cut short after the dialog opened, and a name the copy cannot follow.
        const std::filesystem::path shortFolder = dir_.path() / "short";
        std::filesystem::create_directories(shortFolder);
        const auto shortened = shortFolder / recordingPath_.filename();
        const std::string bytes = ReadFile(recordingPath_);
        // Writes only the first half of the file's bytes, so the recording ends partway through.
        testsupport::WriteFile(shortened, bytes.substr(0, bytes.size() / 2));
        CRecordingInfo cutShort = *recording_;
        cutShort.path = shortened.string();
        CRecordingInfo oddName = *recording_;
        // Only the displayed name changes; the path still points at the complete recording.
        oddName.fileName = "REC_20240502_081000_FR.mov";
        const std::pair<const CRecordingInfo*, const char*> cases[] = {
            {&cutShort, "REC_20240502_081000_FR.mp4"}, {&oddName, "No name for a copy"}};
        // Uses a new command and clears the messages for each case, so every check sees only that
        // case's report.
        for (const auto& [recording, reason] : cases) {
            VideoCaptureCommand command(nullptr, prompt_);
            prompt_->messages.clear();
            QCOMPARE(Capture(command, *recording,
                             [](CSaveVideoDialog& dialog) {
                                 QTest::mouseClick(Find<QPushButton>(dialog, "okButton"),
                                                   Qt::LeftButton);
                             }),
                     VideoCaptureCommand::Outcome::Failed);
            QCOMPARE(prompt_->messages.size(), 1);
            // The single message starts with the fixed first line and a newline, and the reason
            // follows.
            QVERIFY2(prompt_->messages[0].startsWith(
                         QString::fromUtf8("영상을 저장하지 못하였습니다.\n")),
                     qPrintable(prompt_->messages[0]));
            QVERIFY2(prompt_->messages[0].contains(reason), qPrintable(prompt_->messages[0]));
            // A failed capture keeps no saved path and leaves the output folder empty.
            QVERIFY(command.savedPath().empty());
            QVERIFY(OutputNames().empty());
        }
        QVERIFY(prompt_->questions.isEmpty());
        QVERIFY(prompt_->openedFolders.isEmpty());
    }

    // Without a player program the previews stay black, and the range is chosen all the same;
    // times of 100 hours and more read in full.
    void worksWithoutAPlayerProgram() {
        // PATH points nowhere only while the dialog opens, so the player program cannot be found;
        // it is restored right after.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        CRecordingInfo long_ = *recording_;
        // 100 hours and 5 seconds is 360005 seconds.
        long_.durationSeconds = 100 * 3600 + 5;
        auto dialog = OpenDialog(long_);
        qputenv("PATH", path);
        // A process id of 0 means no player was started.
        QCOMPARE(dialog->startPreview().player().ProcessId(), 0);
        QCOMPARE(LabelText(*dialog, "endTimeLabel"), QString("100:00:05"));
        // Left moves the end from 360005 to 360004. The range 0 to 360004, both included, still
        // lasts 360005 seconds, which is 100:00:05.
        QTest::keyClick(Find<QSlider>(*dialog, "endSlider"), Qt::Key_Left);
        QCOMPARE(LabelText(*dialog, "endTimeLabel"), QString("100:00:04"));
        QCOMPARE(LabelText(*dialog, "recordingTimeLabel"), QString("100:00:05"));
        QVERIFY(OwnPlayers().empty());
    }

    // Pictures of the dialog in both languages, for a person to look at.
    void screenshotsInBothLanguages() {
        // For each language, the dialog is placed at (20, 20), the start is moved by PageUp, and
        // the display is captured after half a second.
        for (const auto language : {usertexts::Language::English, usertexts::Language::Korean}) {
            usertexts::SetLanguage(language);
            auto dialog = OpenDialog(*recording_);
            dialog->move(20, 20);
            QVERIFY(WaitForFrames(*dialog));
            QTest::keyClick(Find<QSlider>(*dialog, "startSlider"), Qt::Key_PageUp);
            QTest::qWait(500);
            const char* name = language == usertexts::Language::English
                                   ? "save-video-dialog-en.png"
                                   : "save-video-dialog-ko.png";
            QVERIFY(testsupport::TakeDisplayScreenshot(name));
        }
        // Sets English again so the texts that follow are English.
        usertexts::SetLanguage(usertexts::Language::English);
    }
};

// QTEST_MAIN creates the application the widgets need and runs the private slots in the order they
// are declared, calling init before each one.
QTEST_MAIN(SaveVideoDialogTest)
#include "csavevideodialog_test.moc"
