// The commands of the main window: keys, the "&File" menu, opening and dropping recordings, and
// the Settings and About dialogs. Everything here runs on the GUI thread.
#include "core/base/logtexts.h"
#include "core/bus/viewercontext.h"
#include "core/library/recordingscan.h"
#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/app/mainwindow.h"
#include "gui/app/recordingloadjob.h"
#include "gui/base/uitext.h"
#include "gui/dialogs/cabout.h"
#include "gui/dialogs/cseldialog.h"
#include "gui/dialogs/csetupcontroller.h"
#include "gui/dialogs/exportvideodialog.h"
#include "gui/dialogs/videocapturecommand.h"
#include "gui/evidence/incidentpackageexport.h"
#include "gui/panes/find/findpanel.h"
#include "gui/panes/list/videolistcontrol.h"
#include "gui/panes/map/gpsmapcontrol.h"
#include "gui/panes/player/cvideoplayerpane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

#include <algorithm>
#include <optional>

namespace {

using uitext::Text;

// Converts a Qt path to the local 8-bit file-name encoding that QFile uses. The loader and the
// scanner then get the bytes the file system holds rather than UTF-16 text.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

// Says whether a command may run now. RunCommand, HandleKey and the File menu's aboutToShow
// handler all ask it, so a command refused here is neither run by a key nor enabled in the menu.
// Any command not listed falls to the default branch and is refused.
bool MainWindow::IsCommandAvailable(ViewerCommand command) const {
    switch (command) {
        case ViewerCommand::Open:
        case ViewerCommand::Settings:
        case ViewerCommand::VideoCapture:  // without a recording it only logs and pauses
        case ViewerCommand::VideoMaximize:
        case ViewerCommand::ToggleVideoMaximize:
        case ViewerCommand::About:
        case ViewerCommand::Help:
        case ViewerCommand::Close:
        case ViewerCommand::VolumeUp:
        case ViewerCommand::VolumeDown:
        case ViewerCommand::Mute:
        case ViewerCommand::Darker:
        case ViewerCommand::Brighter:
        case ViewerCommand::DefaultBrightness:
        case ViewerCommand::Faster:
        case ViewerCommand::Slower:
        case ViewerCommand::DefaultSpeed:
            return true;
        case ViewerCommand::PlayPause:
        case ViewerCommand::Previous:
        case ViewerCommand::Next:
            // Stepping through the playlist needs a current recording in the session. The map
            // popup further down is gated by the same check.
            return session_->status()->recording != nullptr;
        case ViewerCommand::FastForward:
        case ViewerCommand::Rewind:
            // Seeking follows the player's position slider, so fast forward and rewind are refused
            // whenever that slider is disabled.
            return playerPane_->positionSliderEnabled();
        case ViewerCommand::ImageCapture:
        case ViewerCommand::Print:
        case ViewerCommand::PrintPreview:
        case ViewerCommand::ExportVideo:
            // These commands follow the window's recordingCommandsEnabled_ flag rather than the
            // session status itself.
            return recordingCommandsEnabled_;
        case ViewerCommand::ExportIncidentPackage:
            // A second incident package cannot start while the export object still reports one
            // running.
            return recordingCommandsEnabled_ && !incidentExport_->running();
        case ViewerCommand::MapPopup:
            return session_->status()->recording != nullptr;
        default:
            return false;
    }
}

// Checks availability itself, because the menu's entries are enabled only when it opens and the
// window's state can change before an entry is triggered. Window-level commands are handled here;
// every other command goes to RunPlayerCommand.
void MainWindow::RunCommand(ViewerCommand command) {
    if (!IsCommandAvailable(command)) {
        return;
    }
    switch (command) {
        case ViewerCommand::Open:
            OnBnClickedOpenVideoBtn();
            break;
        case ViewerCommand::Settings:
            OnBnClickedOptionBtn();
            break;
        case ViewerCommand::VideoCapture:
            SaveTimeRange();
            break;
        case ViewerCommand::VideoMaximize:
            OnBnClickedVideoMaximizeBtn();
            break;
        case ViewerCommand::ToggleVideoMaximize:
            // The context's videoMaximized flag picks the direction of the toggle: a maximized
            // video is minimized, otherwise it is maximized.
            context_.videoMaximized ? OnBnClickedVideoMinimizeBtn() : OnBnClickedVideoMaximizeBtn();
            break;
        case ViewerCommand::About:
            ShowAbout();
            break;
        case ViewerCommand::Help:
            ShowHelp();
            break;
        case ViewerCommand::Close:
            close();
            break;
        case ViewerCommand::ImageCapture:
            CaptureStills();
            break;
        case ViewerCommand::Print:
            OnBnClickedPrintBtn();
            break;
        case ViewerCommand::PrintPreview:
            OnFilePrint();
            break;
        case ViewerCommand::ExportIncidentPackage:
            // The package goes to the options' save folder, which is decoded back from the local
            // file-name encoding into a QString.
            incidentExport_->Run(QFile::decodeName(options_.saveDirectory.c_str()));
            break;
        case ViewerCommand::ExportVideo:
            // Does nothing when the session has no current recording.
            if (const RecordingPtr recording = session_->status()->recording) {
                ExportVideo(*recording);
            }
            break;
        case ViewerCommand::MapPopup:
            mapPane_->OnBnClickedPopup();
            break;
        default:
            // Every remaining command is a control of the player pane.
            RunPlayerCommand(command);
            break;
    }
}

// Maps each player command to the pane's button handler or to a step call. Commands it does not
// know are ignored.
void MainWindow::RunPlayerCommand(ViewerCommand command) {
    switch (command) {
        case ViewerCommand::PlayPause:
            playerPane_->OnBnClickedPlayBtn();
            break;
        case ViewerCommand::Previous:
            playerPane_->OnBnClickedPreviousBtn();
            break;
        case ViewerCommand::Next:
            playerPane_->OnBnClickedNextBtn();
            break;
        case ViewerCommand::FastForward:
            playerPane_->OnBnClickedForwardBtn();
            break;
        case ViewerCommand::Rewind:
            playerPane_->OnBnClickedRewindBtn();
            break;
        case ViewerCommand::VolumeUp:
        case ViewerCommand::VolumeDown:
            // Each pair of commands shares one call with a signed step: VolumeUp gives
            // StepVolume(1) and VolumeDown gives StepVolume(-1). Speed below works the same way.
            playerPane_->StepVolume(command == ViewerCommand::VolumeUp ? 1 : -1);
            break;
        case ViewerCommand::Mute:
            playerPane_->OnBnClickedMuteBtn();
            break;
        case ViewerCommand::Darker:
        case ViewerCommand::Brighter:
            // Brightness moves two of the pane's units per command: Brighter calls
            // StepBrightness(2) and Darker calls StepBrightness(-2).
            playerPane_->StepBrightness(command == ViewerCommand::Brighter ? 2 : -2);
            break;
        case ViewerCommand::DefaultBrightness:
            playerPane_->OnBnClickedBrightnessDefaultBtn();
            break;
        case ViewerCommand::Faster:
        case ViewerCommand::Slower:
            playerPane_->StepSpeed(command == ViewerCommand::Faster ? 1 : -1);
            break;
        case ViewerCommand::DefaultSpeed:
            playerPane_->OnBnClickedSpeedDefaultBtn();
            break;
        default:
            break;
    }
}

void MainWindow::InstallKeyHandling() {
    // Keys are translated before any child sees them, whichever child has the focus and whether
    // or not a window manager made this window active.
    qApp->installEventFilter(this);
}

// The filter is installed on the whole application, so it sees every object's events. Only key
// presses are examined; every other event goes on to the default filter.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    // The floating map is a window of its own, whose keys are the main window's too.
    auto* widget = qobject_cast<QWidget*>(watched);
    // A key aimed at a dialog or any other top-level window is left to that window, so typing in a
    // dialog never triggers viewer commands.
    if (widget == nullptr || (widget->window() != this && widget->window() != mapPane_)) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // A true result swallows the key, so the focused child never receives it.
    return HandleKey(key->key(), key->modifiers());
}

// Looks up the key with its exact set of modifiers in the binding table. A bound command that is
// unavailable returns false, so the key reaches the focused widget as usual. An unbound key is
// swallowed only when it is Return, keypad Enter or Escape.
bool MainWindow::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    if (const std::optional<ViewerCommand> command = CommandForKey(key, modifiers)) {
        if (!IsCommandAvailable(*command)) {
            return false;
        }
        RunCommand(*command);
        return true;
    }
    // Enter and Escape must never close the window.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // A right-click anywhere in the window opens the same File menu at the cursor.
    fileMenu_->popup(event->globalPos());
}

// open() shows the box window-modal and returns at once, so the caller goes on while the box is
// up. The box deletes itself when closed, and the returned pointer is valid only until then.
QMessageBox* MainWindow::ShowMessage(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

// Shows the texts one box at a time. When a box finishes, the remaining texts are shown by a
// recursive call, which stops at an empty list. Three problems give three boxes in order, each one
// after the previous is closed. The list is taken by value, so takeFirst changes only this call's
// copy.
void MainWindow::ShowMessages(QStringList texts) {
    if (texts.isEmpty()) {
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), texts.takeFirst(),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, texts] { ShowMessages(texts); });
    box->open();
}

void MainWindow::ShowHelp() {
    // Help shows one fixed message in a non-blocking box.
    ShowMessage(QString::fromUtf8("준비중입니다."));
}

// Playback pauses before anything else, even when a load is already running and the click does
// nothing more. Each chosen item is sorted by whether it is a directory on disk. kOpenChosen is
// logged only when the load yields recordings.
void MainWindow::OnBnClickedOpenVideoBtn() {
    WriteLog(logline::kOpenClick);
    session_->Pause();
    if (load_ != nullptr) {
        return;  // one load at a time
    }
    CSelDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const QString& item : dialog.selectedItems()) {
        (QFileInfo(item).isDir() ? folders : files).push_back(LocalPath(item));
    }
    LoadSelection(files, folders, [](bool loaded) {
        if (loaded) {
            WriteLog(logline::kOpenChosen);
        }
    });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted. Any other drag is left unaccepted, so the window
    // offers no drop for it.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> names;
    for (const QUrl& url : event->mimeData()->urls()) {
        // URLs that are not local files are skipped without a message. If none remain, OnDropFiles
        // still runs with an empty list.
        if (url.isLocalFile()) {
            names.push_back(LocalPath(url.toLocalFile()));
        }
    }
    event->acceptProposedAction();
    OnDropFiles(names);
}

// Unlike the Open dialog, this tells folders apart with recordingscan::IsDroppedFolder rather than
// QFileInfo. kDropEnd is logged exactly once: either when the load completes, or at once when
// LoadSelection refuses because a load is still running.
void MainWindow::OnDropFiles(const std::vector<std::string>& names) {
    WriteLog(logline::kDropStart);
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const std::string& name : names) {
        (recordingscan::IsDroppedFolder(name) ? folders : files).push_back(name);
    }
    const auto end = [](bool) { WriteLog(logline::kDropEnd); };
    if (!LoadSelection(files, folders, end)) {
        end(false);
    }
}

// Starts at most one RecordingLoadJob at a time. While load_ is still set, it returns false and
// never calls `after`. The wait cursor pushed here is popped in the completion callback, once per
// load.
bool MainWindow::LoadSelection(const std::vector<std::string>& files,
                               const std::vector<std::string>& folders,
                               std::function<void(bool loaded)> after) {
    if (load_ != nullptr) {
        return false;  // one load at a time
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The card list holds the folders first, then the files. It is given to the Find panel for
    // indexing only when recordings were loaded.
    std::vector<std::string> card = folders;
    card.insert(card.end(), files.begin(), files.end());
    load_ = std::make_unique<RecordingLoadJob>(
        this, folders, files,
        [this, after = std::move(after), card = std::move(card)](RecordingLoadJob::Result result) {
            // Pairs with setOverrideCursor in LoadSelection. Qt keeps a stack of override cursors,
            // so each set needs exactly one restore.
            QApplication::restoreOverrideCursor();
            // The job is done; it goes once this call has returned.
            QMetaObject::invokeMethod(
                this, [this] { load_.reset(); }, Qt::QueuedConnection);
            // Problems are shown even when some recordings did load; ShowMessages presents them
            // one box after another.
            QStringList texts;
            for (const Error& problem : result.problems) {
                texts << Text(LoadProblemText(problem));
            }
            ShowMessages(texts);
            // Only a load that yields at least one recording replaces the playlist. An empty
            // result leaves the list, the cut-short set and the Find index as they were, and
            // `after` receives false.
            const bool loaded = !result.recordings.empty();
            if (loaded) {
                listPane_->SetCutShortRecordings(std::move(result.cutShort));
                PublishLoadedRecordings(std::move(result.recordings));
                findPanel_->IndexCard(card);  // in the background, for the Find box
            }
            if (after) {
                after(loaded);
            }
        });
    return true;
}

// Looks for the recording whose path equals playAfterLoad_, hands the whole list to the session,
// then plays that recording by its index. playAfterLoad_ is cleared on every call, so it applies
// to one load only.
void MainWindow::PublishLoadedRecordings(RecordingList list) {
    const auto play = std::find_if(list.begin(), list.end(), [this](const auto& recording) {
        return recording->path == playAfterLoad_;
    });
    // The index is taken before the list is moved into the session, which would invalidate the
    // iterator. If the third recording matches, the index is 2. When nothing matches, the index
    // equals the list size but is never used.
    const auto index = static_cast<std::uint32_t>(play - list.begin());
    const bool playChosen = play != list.end();
    playAfterLoad_.clear();
    session_->SetRecordings(std::move(list));
    if (playChosen) {
        session_->PlayRecording(index);
    }
}

// The controller lives in its own block, so the settings dialog is gone before the options are
// saved to the default file and the slider interval is posted. The options are saved after every
// run of the dialog.
void MainWindow::OnBnClickedOptionBtn() {
    WriteLog(logline::kSettingsClick);
    session_->Pause();
    {
        CSetupController controller(this);
        controller.SetOptions(options_);
        controller.RunSettings();
        // Taken back and written also after Cancel, when they come back unchanged.
        options_ = controller.GetOptions();
    }
    options_.SaveOptions(ViewerOptions::DefaultOptionFilePath());
    PostSliderInterval();
    WriteLog(logline::kSettingsEnd);
}

// kSaveRangeEnd is logged for every outcome except Failed. The current recording may be null.
void MainWindow::SaveTimeRange() {
    WriteLog(logline::kSaveRangeClick);
    session_->Pause();
    // Held for the dialog: the playlist may move on meanwhile; this recording stays as it is.
    const RecordingPtr current = session_->status()->recording;
    VideoCaptureCommand command(this);
    if (command.Run(current.get(), options_.saveDirectory) !=
        VideoCaptureCommand::Outcome::Failed) {
        WriteLog(logline::kSaveRangeEnd);
    }
}

void MainWindow::ExportVideo(const CRecordingInfo& recording) {
    // Allows only one export dialog at a time. While exportVideo_ is set, a new request just
    // raises the open dialog, even when it comes for another recording. Playback pauses only when
    // a new dialog opens, and that dialog deletes itself when closed.
    if (exportVideo_ == nullptr) {
        session_->Pause();
        exportVideo_ = new ExportVideoDialog(recording, this);
        exportVideo_->setAttribute(Qt::WA_DeleteOnClose);
        exportVideo_->show();
    }
    exportVideo_->raise();
    exportVideo_->activateWindow();
}

// exec() blocks until the About box is closed, so kAboutEnd marks its closing.
void MainWindow::ShowAbout() {
    WriteLog(logline::kAboutClick);
    session_->Pause();
    CAbout about(this);
    about.exec();
    WriteLog(logline::kAboutEnd);
}
