/*
 * Runs the viewer's main window. Construction registers it as a listener on the context's bus,
 * then loads options, configures logging, builds the panes, channel panes and toolbar, and lays
 * them out. Dropped or command-line paths go through OnDropFiles to the loader. A non-empty result
 * is parked under loadLock_ and announced by bus messages; update(), the listener callback, moves
 * it into the playlist and switches the recording commands. Key presses for this window are caught
 * application-wide. Closing stops the bus and saves options, and the destructor stops it again
 * before deleting panes and shutting the context down.
 */
#include "gui/app/korvaneviewernewdlg.h"

#include "core/base/logwriter.h"
#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"
#include "gui/base/guithread.h"
#include "gui/panes/firstchannelvideopane.h"
#include "gui/panes/secondchannelvideopane.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/cbuttonstyle.h"
#include "gui/widgets/cmybitmapbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace {

// The class tag written with every log line from this window.
constexpr const char* kClassName = "CKorvaneViewerNewDlg";

QString Text(std::int32_t id) {
    return QString::fromStdString(usertexts::Text(id));
}

}  // namespace

CKorvaneViewerNewDlg::CKorvaneViewerNewDlg(CViewerContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    // Registering before OnInitDialog creates the channel panes makes this window the first
    // listener on the bus.
    context_.AddListener(*this);
    setWindowTitle("Korvane Viewer");
    setWindowIcon(ResourceManager::Instance().GetIcon(245));
    setMinimumSize(kMinimumSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    OnInitDialog();
}

// Panes are deleted while the bus is stopped and this window is still registered. This window is
// removed only after they are gone, then the context is shut down and resources are released last.
CKorvaneViewerNewDlg::~CKorvaneViewerNewDlg() {
    // The panes (children) unregister in their own destructors; make sure the bus is stopped
    // first so that none of them is waited for by a delivery in progress.
    context_.StopRunning();
    // Deleting the player area also deletes the two channel panes, its Qt children.
    delete playerPane_;  // with the channel panes, which unregister
    delete mapPane_;
    delete listPane_;
    context_.RemoveListener(*this);
    context_.Shutdown();
    ResourceManager::Release();
}

void CKorvaneViewerNewDlg::OnInitDialog() {
    // Options are read first because the log configuration and PostSliderInterval use them.
    options_ = ViewerOptions::OpenOptions(ViewerOptions::DefaultOptionFilePath());

    LogWriter& log = LogWriter::Instance();
    log.Configure(options_.useLog, options_.logType, options_.logLevel);
    WriteLog(kClassName, "OnInitDialog", "Log Start!");
    WriteLog(kClassName, "OnInitDialog", "KorvaneViewerDlg Init");

    titleBar_ = ResourceManager::Instance().LoadBitmap(108);
    CreatePanes();
    CreateToolbar();
    // LayoutPanes moves the toolbar buttons and the logo, so it must come after CreateToolbar.
    LayoutPanes();
    ShowToolbar(true);
    // Recording commands stay disabled until a play message enables them in update().
    EnableRecordingCommands(false);
    context_.ClearVideoMessages();
    InstallKeyHandling();
    PostSliderInterval();
    // Set last so that a resize arriving during construction does not lay out widgets that do not
    // exist yet.
    layoutReady_ = true;
}

void CKorvaneViewerNewDlg::CreatePanes() {
    auto makePane = [this](const char* name) {
        // Each frame is owned by this window through its parent.
        auto* pane = new QFrame(this);
        pane->setObjectName(name);
        pane->setAutoFillBackground(true);
        QPalette palette = pane->palette();
        palette.setColor(QPalette::Window, skin::kBackground);
        pane->setPalette(palette);
        return pane;
    };
    playerPane_ = makePane("playerPane");
    mapPane_ = makePane("mapPane");
    listPane_ = makePane("listPane");

    // The two channels side by side in the player area; they register on the bus right after
    // the main window, channel 1 first.
    firstChannel_ = new CFirstChannelVideoPane(context_, playerPane_);
    secondChannel_ = new CSecondChannelVideoPane(context_, playerPane_);
}

void CKorvaneViewerNewDlg::LayoutChannels() {
    // Two 16:9 pictures side by side, centred at the top of the player area.
    const int gap = 5;
    // With a player area 800 wide, each picture is (800 − 15) / 2 = 392 wide and min(392 × 9 / 16
    // = 220, height − 10) high. The second picture starts at x = 402.
    const int width = (playerPane_->width() - 3 * gap) / 2;
    const int height = std::min(width * 9 / 16, playerPane_->height() - 2 * gap);
    firstChannel_->setGeometry(gap, gap, width, height);
    secondChannel_->setGeometry(2 * gap + width, gap, width, height);
}

// The toolbar: tooltip text number and icon triples (normal, hot, pressed), with the disabled
// triple for the commands that need a recording.
struct CKorvaneViewerNewDlg::ToolbarEntry {
    ToolbarButton button;
    const char* objectName;
    std::int32_t tooltipId;
    std::array<int, 3> icons;
    std::array<int, 3> disabledIcons;
};

// An empty disabled triple zero-fills, and EnableRecordingCommands skips such entries. Open,
// Settings, Maximize and About therefore stay usable without a recording.
const CKorvaneViewerNewDlg::ToolbarEntry CKorvaneViewerNewDlg::kToolbar[] = {
    {Open, "openButton", 241, {194, 195, 196}, {}},
    {ImageCapture, "imageCaptureButton", 237, {208, 209, 211}, {210, 210, 210}},
    {VideoCapture, "videoCaptureButton", 238, {204, 205, 207}, {206, 206, 206}},
    {Print, "printButton", 240, {200, 201, 203}, {202, 202, 202}},
    {Settings, "settingsButton", 239, {197, 198, 199}, {}},
    {Maximize, "maximizeButton", 242, {191, 192, 193}, {}},
    {About, "aboutButton", 222, {188, 189, 190}, {}},
};

void CKorvaneViewerNewDlg::CreateToolbar() {
    for (const ToolbarEntry& entry : kToolbar) {
        auto* button = new CButtonStyle(this);
        button->setObjectName(entry.objectName);
        button->setToolTip(Text(entry.tooltipId));
        button->SetIcons(entry.icons[0], entry.icons[1], entry.icons[2]);
        button->setFixedSize(32, 32);
        button->setFocusPolicy(Qt::NoFocus);
        // toolbar_ is indexed by ToolbarButton. LayoutPanes moves every index below Count, so each
        // button needs an entry in kToolbar.
        toolbar_[entry.button] = button;
    }
    // Of the toolbar buttons, only Maximize is connected here.
    connect(toolbar_[Maximize], &QAbstractButton::clicked, this,
            &CKorvaneViewerNewDlg::OnBnClickedVideoMaximizeBtn);

    logoButton_ = new CMyBitmapButton(this);
    logoButton_->setObjectName("logoButton");
    logoButton_->LoadBitmaps(153);
    logoButton_->SizeToContent();
    logoButton_->setFocusPolicy(Qt::NoFocus);
}

void CKorvaneViewerNewDlg::InstallKeyHandling() {
    // Keys are translated before any child sees them, whichever child has the focus and whether
    // or not a window manager made this window active.
    qApp->installEventFilter(this);
}

// Non-key events and keys aimed at other top-level windows, such as message boxes, pass on
// unchanged. For widgets in this window, HandleKey's true consumes the key.
bool CKorvaneViewerNewDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    return HandleKey(key->key(), key->modifiers());
}

// Returns true to swallow the key and false to let it reach its widget.
bool CKorvaneViewerNewDlg::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (alt && key == Qt::Key_F4) {
        close();
        return true;
    }
    if (alt && enter) {
        // Alt+Enter toggles by the shared videoMaximized flag, which the two handlers set before
        // laying out.
        context_.videoMaximized ? OnBnClickedVideoMinimizeBtn() : OnBnClickedVideoMaximizeBtn();
        return true;
    }
    if (enter || key == Qt::Key_Escape) {
        return true;  // the window must not close on them
    }
    if (key == Qt::Key_F1) {
        ShowHelp();
        return true;
    }
    return false;
}

void CKorvaneViewerNewDlg::ShowHelp() {
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), QString::fromUtf8("준비중입니다."),
                    QMessageBox::Ok, this);
    box.exec();
}

// With w = 1280 and h = 800, the map is 280 × 316 at x = 995 and the list 436 high below it. The
// player is 985 × 755 at x = 5. All start below the title bar.
void CKorvaneViewerNewDlg::LayoutPanes() {
    const int w = width();
    const int h = height();
    // When maximized, only the player area is placed; the maximize handler has hidden the map and
    // list.
    if (context_.videoMaximized) {
        playerPane_->setGeometry(0, 0, w, h);
    } else {
        mapPane_->setGeometry(w - 285, kTitleBarHeight, 280, h / 3 + 50);
        listPane_->setGeometry(w - 285, kTitleBarHeight + h / 3 + 50, 280, 2 * h / 3 - 97);
        playerPane_->setGeometry(5, kTitleBarHeight, w - 295, h - 45);
    }
    LayoutChannels();
    logoButton_->move(w - logoButton_->width() - 6, 6);
    // One offset per button, 42 px apart: a 32 px button and a 10 px space.
    static constexpr int kToolbarOffsets[] = {15, 57, 99, 141, 183, 225, 267};
    for (int i = 0; i < ToolbarButton::Count; ++i) {
        toolbar_[i]->move(kToolbarOffsets[i], 9);
    }
    update();
}

void CKorvaneViewerNewDlg::ShowToolbar(bool show) {
    for (QAbstractButton* button : toolbar_) {
        button->setVisible(show);
    }
    logoButton_->setVisible(show);
}

void CKorvaneViewerNewDlg::EnableRecordingCommands(bool enable) {
    for (const ToolbarEntry& entry : kToolbar) {
        // A zero first disabled icon marks a command that needs no recording.
        if (entry.disabledIcons[0] == 0) {
            continue;  // available without a recording
        }
        const auto& icons = enable ? entry.icons : entry.disabledIcons;
        toolbar_[entry.button]->SetIcons(icons[0], icons[1], icons[2]);
        toolbar_[entry.button]->setEnabled(enable);
    }
}

void CKorvaneViewerNewDlg::PostSliderInterval() {
    VideoMessageData data;
    // The play value from option.ini reaches the panes as a bus message at start-up.
    data.sliderInterval = options_.playValue;
    context_.PostVideoMessage(VIDEO_FRAME_POSITION_SLIDER_INTERVAL_VALUE_CHANGED, data);
}

void CKorvaneViewerNewDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CKorvaneViewerNewDlg::dropEvent(QDropEvent* event) {
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Non-local URLs are dropped without a message.
        if (url.isLocalFile()) {
            names << url.toLocalFile();
        }
    }
    event->acceptProposedAction();
    OnDropFiles(names);
}

void CKorvaneViewerNewDlg::OnDropFiles(const QStringList& names) {
    WriteLog(kClassName, "OnDropFiles", "Drop Files start");
    // The load runs synchronously, so the wait cursor covers it and is restored after it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const QString& name : names) {
        const std::string path = name.toStdString();
        (recordingscan::IsDroppedFolder(path) ? folders : files).push_back(path);
    }
    LoadSelection(files, folders);
    QApplication::restoreOverrideCursor();
    WriteLog(kClassName, "OnDropFiles", "Drop Files end");
}

// Returns false and posts nothing when the loader finds no recording. Loader messages arrive as
// text ids and are shown in a box.
bool CKorvaneViewerNewDlg::LoadSelection(const std::vector<std::string>& files,
                                         const std::vector<std::string>& folders) {
    MP4FileLoader loader;
    loader.SetMessageHandler([this](std::int32_t textId) {
        QMessageBox::information(this, windowTitle(), Text(textId));
    });
    RecordingList recordings = loader.LoadFiles(folders, files);
    if (recordings.empty()) {
        return false;
    }
    PublishLoadedRecordings(std::move(recordings));
    return true;
}

void CKorvaneViewerNewDlg::PublishLoadedRecordings(RecordingList list) {
    // update() takes the same lock when UPDATE_VIDEO_PLAYLIST arrives. The messages below are
    // posted in order: replace the playlist, announce the opening, select index 0, load the media,
    // then play.
    std::lock_guard lock(loadLock_);
    // A list still waiting from an earlier load is replaced: the playlist gets the newest.
    loadedRecordings_ = std::move(list);
    context_.PostVideoMessage(UPDATE_VIDEO_PLAYLIST);
    context_.PostVideoMessage(VIDEO_FILES_OPENED);
    VideoMessageData first;
    first.index = 0;
    context_.PostVideoMessage(CHANGE_VIDEO_INDEX, first);
    context_.PostVideoMessage(LOAD_VIDEO_MEDIA);
    context_.PostVideoMessage(NEW_VIDEO_PLAY);
}

void CKorvaneViewerNewDlg::OnBnClickedVideoMaximizeBtn() {
    WriteLog(kClassName, "OnBnClickedVideoMaximizeBtn", "Video Maximize Button Click");
    // The flag is set before LayoutPanes, which reads it to choose the full-size layout.
    context_.videoMaximized = true;
    mapPane_->hide();
    listPane_->hide();
    ShowToolbar(false);
    LayoutPanes();
    WriteLog(kClassName, "OnBnClickedVideoMaximizeBtn", "Video Maximize end");
}

void CKorvaneViewerNewDlg::OnBnClickedVideoMinimizeBtn() {
    WriteLog(kClassName, "OnBnClickedVideoMinimizeBtn", "Video Minimize Button Click");
    context_.videoMaximized = false;
    mapPane_->show();
    listPane_->show();
    ShowToolbar(true);
    LayoutPanes();
    WriteLog(kClassName, "OnBnClickedVideoMinimizeBtn", "Video Minimize end");
}

void CKorvaneViewerNewDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (layoutReady_) {
        LayoutPanes();
    }
}

void CKorvaneViewerNewDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), skin::kFrame);
    // Without the title bitmap, the title bar is a plain panel-coloured strip.
    if (titleBar_.isNull()) {
        painter.fillRect(0, 0, width(), kTitleBarHeight, skin::kPanel);
    } else {
        painter.drawImage(QRect(0, 0, width(), kTitleBarHeight), titleBar_);
    }
}

void CKorvaneViewerNewDlg::closeEvent(QCloseEvent* event) {
    // The bus is stopped before options are saved; the destructor calls StopRunning again.
    context_.StopRunning();
    options_.SaveOptions(ViewerOptions::DefaultOptionFilePath());
    WriteLog(kClassName, "OnClose", "Log End\n");
    event->accept();
}

// Called for each message delivered on the bus. Widget changes go through guithread, so the
// buttons are only touched on the GUI thread.
void CKorvaneViewerNewDlg::update(std::int32_t kind, const VideoMessageData& data) {
    switch (kind) {
        case UPDATE_VIDEO_PLAYLIST: {
            std::lock_guard lock(loadLock_);
            if (!loadedRecordings_.empty()) {
                // The moved-from list is cleared, so a later UPDATE_VIDEO_PLAYLIST with nothing
                // new leaves the playlist alone.
                context_.playlist().SetRecordings(std::move(loadedRecordings_));
                loadedRecordings_.clear();
            }
            break;
        }
        case CHANGE_VIDEO_INDEX:
            // A negative index leaves the current recording as it is.
            if (data.index >= 0) {
                context_.playlist().SetCurrentIndex(static_cast<std::uint32_t>(data.index));
            }
            break;
        case CREATE_VIDEO_METADATA:
            context_.playlist().LoadCurrentMetadata();
            break;
        case VIDEO_PLAY:
        case VIDEO_PREVIOUS:
        case VIDEO_NEXT:
        case NEW_VIDEO_PLAY:
            // The button change is posted to the GUI thread, and pending video messages are then
            // cleared.
            guithread::Post(this, [this] { EnableRecordingCommands(true); });
            context_.ClearVideoMessages();
            break;
        case VIDEO_STOP:
            guithread::Post(this, [this] { EnableRecordingCommands(false); });
            context_.ClearVideoMessages();
            break;
        case VIDEO_FRAME_POSITION_CHANGED:
            context_.currentPosition = data.position;
            break;
        case VIDEO_FILE_NOT_FOUND:
            // Holds up further deliveries until the user has read the message.
            guithread::RunAndWait(this, context_, [this] {
                QMessageBox::information(this, windowTitle(), Text(292));
                EnableRecordingCommands(false);
            });
            break;
        default:
            break;
    }
}
