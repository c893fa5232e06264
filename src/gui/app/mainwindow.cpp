/*
 * Builds the viewer's main window and carries out its commands. It reads the saved options,
 * configures the log from them, creates the panes around one playback session, then the toolbar
 * and the File menu, and places every widget by hand for the normal or the video-only layout.
 * Toolbar buttons and File menu entries both call RunCommand. Bus notifications arrive on the
 * dispatcher thread, and update only posts work to the GUI thread, where the recording commands
 * are switched and a missing file is reported. Closing stops any load and the bus and saves the
 * options; destruction then removes the panes before the session goes.
 */
#include "gui/app/mainwindow.h"

#include "core/base/logtexts.h"
#include "core/base/overloaded.h"
#include "core/bus/viewercontext.h"
#include "core/platform/systeminfo.h"
#include "core/playback/playbacksession.h"
#include "gui/app/mappicture.h"
#include "gui/app/recordingloadjob.h"
#include "gui/base/accessiblerole.h"
#include "gui/base/guithread.h"
#include "gui/base/uitext.h"
#include "gui/panes/find/findpanel.h"
#include "gui/panes/find/findresultopener.h"
#include "gui/panes/list/triplist.h"
#include "gui/panes/list/videolistcontrol.h"
#include "gui/panes/map/gpsmapcontrol.h"
#include "gui/panes/player/cvideoplayerpane.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/skinbutton.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <filesystem>

namespace {

using uitext::Text;

}  // namespace

MainWindow::MainWindow(CViewerContext& context, QWidget* parent)
    : QWidget(parent), context_(context), session_(std::make_unique<PlaybackSession>(context)) {
    // Registered before OnInitDialog creates any pane, so this window is the first listener on the
    // bus.
    context_.AddListener(*this);
    setWindowTitle("Korvane Viewer");
    SetAccessibleRole(this, QAccessible::Window);
    setWindowIcon(ResourceManager::Instance().GetIcon(245));
    setMinimumSize(kMinimumSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    OnInitDialog();
}

MainWindow::~MainWindow() {
    // Nothing of the session or a delivery may run once the panes (and the engines they hold)
    // start to go: stop the bus and wait for its dispatcher first. The dispatcher never waits
    // for this thread, so the wait ends.
    context_.StopRunning();
    context_.Shutdown();
    // These panes are deleted here while session_ still exists. Members are destroyed after this
    // body and QWidget's destructor runs last, so children left for Qt would outlive the session
    // they were built with.
    delete playerPane_;  // with the channel and graph panes and the engines
    delete mapPane_;     // with its placeholder
    delete listPane_;
    delete findOpener_;
    delete findPanel_;
    // Removed only after the bus is stopped and shut down, so no delivery to this window is still
    // running.
    context_.RemoveListener(*this);
    ResourceManager::Release();
}

void MainWindow::OnInitDialog() {
    // Loaded first: the log configuration, the panes (speed unit, map tiles, trip gap) and
    // PostSliderInterval all read these options.
    options_ = ViewerOptions::OpenOptions(ViewerOptions::DefaultOptionFilePath());

    LogWriter& log = LogWriter::Instance();
    log.Configure(options_.useLog, options_.logType, options_.logLevel);
    WriteLog(logline::kLogStart);
    WriteLog(logline::kMainWindowInit);
    WriteSystemReport();

    titleBar_ = ResourceManager::Instance().LoadBitmap(108);
    CreatePanes();
    CreateReportCommands();
    CreateToolbar();
    // LayoutPanes moves the toolbar buttons, the logo and the find panel, so it must come after
    // CreatePanes and CreateToolbar.
    LayoutPanes();
    ShowToolbar(true);
    // Starts with the disabled icons, because no recording is playing yet.
    EnableRecordingCommands(false);
    InstallKeyHandling();
    fileMenu_ = BuildFileMenu(
        this, [this](ViewerCommand command) { RunCommand(command); },
        [this](ViewerCommand command) { return IsCommandAvailable(command); });
    PostSliderInterval();
    // Set last, so a resize that arrives during construction does not lay out widgets that do not
    // exist yet.
    layoutReady_ = true;
}

void MainWindow::WriteSystemReport() {
    if (!LogWriter::Instance().Accepts()) {
        return;  // the listing of a large folder is not worth making for nothing
    }
    // The error_code overload of current_path does not throw; a failure yields an empty path.
    std::error_code error;
    for (const std::string& path :
         systeminfo::ListFilesRecursive(std::filesystem::current_path(error))) {
        WriteLog(logline::kCardFile, path);
    }
    WriteLog(logline::kMainWindowSystem, systeminfo::GetOsName());
    WriteLog(logline::kMainWindowSystem, systeminfo::GetMemoryReport());
    WriteLog(logline::kMainWindowSystem, systeminfo::GetCpuSpeedText());
    WriteLog(logline::kMainWindowSystem, systeminfo::GetCpuTypeText());
}

void MainWindow::CreatePanes() {
    // The panes register on the bus in the order they are made, after the main window: the
    // player pane with the panes it makes (channel 1, channel 2, the graph), the map pane with
    // its placeholder, the list pane.
    playerPane_ = new CVideoPlayerPane(*session_, options_.speedUnit, this);
    playerPane_->setObjectName("playerPane");
    connect(playerPane_, &CVideoPlayerPane::leaveVideoOnlyRequested, this,
            &MainWindow::OnBnClickedVideoMinimizeBtn);
    mapPane_ = new GPSMapControl(context_, this, options_.mapTileUrl, options_.speedUnit);
    listPane_ = new VideoListControl(*session_, this);
    listPane_->trips()->SetGapSeconds(options_.tripGapSeconds);
    listPane_->setObjectName("listPane");
    connect(listPane_, &VideoListControl::videoExportRequested, this, &MainWindow::ExportVideo);
    CreateRepairCommand();
    CreateFindBox();
    connect(listPane_, &VideoListControl::incidentPackageRequested, this,
            [this] { RunCommand(ViewerCommand::ExportIncidentPackage); });
}

// The toolbar: tooltip text and icon triples (normal, hot, pressed), with the disabled
// triple for the commands that need a recording.
struct MainWindow::ToolbarEntry {
    // Index into toolbar_ and into LayoutPanes' offsets, so kToolbar needs exactly one entry for
    // each ToolbarButton. Otherwise LayoutPanes meets a null button.
    ToolbarButton button;
    ViewerCommand command;
    const char* objectName;
    TextId tooltip;
    std::array<int, 3> icons;
    // Left empty (all zero) for commands that need no recording. EnableRecordingCommands skips an
    // entry whose first disabled icon is 0.
    std::array<int, 3> disabledIcons;
};

const MainWindow::ToolbarEntry MainWindow::kToolbar[] = {
    {Open, ViewerCommand::Open, "openButton", TextId::Open, {194, 195, 196}, {}},
    {ImageCapture,
     ViewerCommand::ImageCapture,
     "imageCaptureButton",
     TextId::ImageCapture,
     {208, 209, 211},
     {210, 210, 210}},
    {VideoCapture,
     ViewerCommand::VideoCapture,
     "videoCaptureButton",
     TextId::VideoCapture,
     {204, 205, 207},
     {206, 206, 206}},
    {Print, ViewerCommand::Print, "printButton", TextId::Print, {200, 201, 203}, {202, 202, 202}},
    {Settings, ViewerCommand::Settings, "settingsButton", TextId::Settings, {197, 198, 199}, {}},
    {Maximize,
     ViewerCommand::VideoMaximize,
     "maximizeButton",
     TextId::FullScreenMinimize,
     {191, 192, 193},
     {}},
    {About, ViewerCommand::About, "aboutButton", TextId::About, {188, 189, 190}, {}},
};

void MainWindow::CreateToolbar() {
    for (const ToolbarEntry& entry : kToolbar) {
        auto* button = new SkinButton(this);
        button->setObjectName(entry.objectName);
        button->setToolTip(Text(entry.tooltip));
        button->setAccessibleName(button->toolTip());
        button->SetIcons(entry.icons[0], entry.icons[1], entry.icons[2]);
        button->setFixedSize(32, 32);
        button->setFocusPolicy(Qt::NoFocus);
        // Stored by its enum value, not by its place in kToolbar, so the order of the table does
        // not decide the order on screen.
        toolbar_[entry.button] = button;
        connect(button, &QAbstractButton::clicked, this,
                [this, command = entry.command] { RunCommand(command); });
    }

    // The logo is a picture, not a button: it has no command.
    logo_ = new QLabel(this);
    logo_->setObjectName("logo");
    logo_->setAccessibleName(windowTitle());
    logo_->setPixmap(QPixmap::fromImage(ResourceManager::Instance().LoadBitmap(153)));
    logo_->adjustSize();
}

void MainWindow::LayoutPanes() {
    const int w = width();
    const int h = height();
    // LayoutPanes chooses the layout from this flag, so the maximize and minimize handlers set it
    // before they call LayoutPanes.
    if (context_.videoMaximized) {
        playerPane_->setGeometry(0, 0, w, h);
    } else {
        // While the map floats, its placeholder keeps its place.
        QWidget* map = mapPane_->floating() ? mapPane_->placeholder() : mapPane_;
        // At the minimum size 1065×753 the map sits at x 780, y 46 and is 280 wide and 753/3+50 =
        // 301 high. The list column then starts at 347.
        map->setGeometry(w - 285, kTitleBarHeight, 280, h / 3 + 50);
        const int listTop = kTitleBarHeight + h / 3 + 50;
        // The find panel and the list share 2*753/3-97 = 405 pixels. The find panel takes its
        // preferred height and the list gets the rest.
        const int find = findPanel_->PreferredHeight(2 * h / 3 - 97);
        findPanel_->setGeometry(w - 285, listTop, 280, find);
        listPane_->setGeometry(w - 285, listTop + find, 280, 2 * h / 3 - 97 - find);
        // For w = 1065 the player is 770 wide from x 5, ending at 775 and leaving a 5 pixel gap
        // before the column at 780.
        playerPane_->setGeometry(5, kTitleBarHeight, w - 295, h - 45);
    }
    playerPane_->LayoutControls();
    logo_->move(w - logo_->width() - 6, 6);
    // Spaced 42 apart for 32-pixel buttons, which leaves 10 pixels between buttons, in
    // ToolbarButton order.
    static constexpr int kToolbarOffsets[] = {15, 57, 99, 141, 183, 225, 267};
    for (int i = 0; i < ToolbarButton::Count; ++i) {
        toolbar_[i]->move(kToolbarOffsets[i], 9);
    }
    update();
}

void MainWindow::ShowToolbar(bool show) {
    for (QAbstractButton* button : toolbar_) {
        button->setVisible(show);
    }
    logo_->setVisible(show);
}

void MainWindow::EnableRecordingCommands(bool enable) {
    recordingCommandsEnabled_ = enable;
    for (const ToolbarEntry& entry : kToolbar) {
        if (entry.disabledIcons[0] == 0) {
            continue;  // available without a recording
        }
        // A recording command such as Print stays disabled even while enabled is true if
        // IsCommandAvailable says its dialog is not there. The icons show the disabled triple too,
        // not just a greyed state.
        const bool available = enable && IsCommandAvailable(entry.command);
        const auto& icons = available ? entry.icons : entry.disabledIcons;
        toolbar_[entry.button]->SetIcons(icons[0], icons[1], icons[2]);
        toolbar_[entry.button]->setEnabled(available);
    }
}

void MainWindow::PostSliderInterval() {
    session_->SetScanInterval(options_.playValue);
}

void MainWindow::OnBnClickedVideoMaximizeBtn() {
    WriteLog(logline::kMaximizeClick);
    context_.videoMaximized = true;
    ShowSidePanes(false);
    ShowToolbar(false);
    LayoutPanes();
    WriteLog(logline::kMaximizeEnd);
}

void MainWindow::ShowSidePanes(bool show) {
    mapPane_->setVisible(show);
    // The placeholder is only on screen while the map floats, so only then does it follow the side
    // panes.
    if (mapPane_->floating()) {
        mapPane_->placeholder()->setVisible(show);
    }
    listPane_->setVisible(show);
    findPanel_->setVisible(show);
}

void MainWindow::OnBnClickedVideoMinimizeBtn() {
    WriteLog(logline::kMinimizeClick);
    context_.videoMaximized = false;
    ShowSidePanes(true);
    ShowToolbar(true);
    LayoutPanes();
    WriteLog(logline::kMinimizeEnd);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes that come before OnInitDialog finishes are ignored; OnInitDialog lays the panes out
    // itself.
    if (layoutReady_) {
        LayoutPanes();
    }
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent is set in the constructor, so every pixel must be painted here or stale
    // content shows through.
    painter.fillRect(rect(), skin::kFrame);
    // If the title bitmap failed to load, a plain panel colour stands in for it.
    if (titleBar_.isNull()) {
        painter.fillRect(0, 0, width(), kTitleBarHeight, skin::kPanel);
    } else {
        painter.drawImage(QRect(0, 0, width(), kTitleBarHeight), titleBar_);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Dropped before the bus stops, so a finishing load has nowhere to hand recordings.
    load_.reset();  // a load still running stops; nothing comes of it
    context_.StopRunning();
    // Options are saved on close rather than in the destructor, so the settings the user changed
    // are written even while the bus is stopping.
    options_.SaveOptions(ViewerOptions::DefaultOptionFilePath());
    WriteLog(logline::kLogEnd);
    event->accept();
}

void MainWindow::update(const bus::Notification& notification) {
    // update runs on the dispatcher thread, so every widget change is posted to the GUI thread.
    const auto enable = [this](bool enabled) {
        guithread::Post(this, [this, enabled] { EnableRecordingCommands(enabled); });
    };
    std::visit(Overloaded{
                   [&](const bus::PlayToggled&) { enable(true); },
                   [&](const bus::RecordingStarted&) { enable(true); },
                   [&](const bus::Stopped&) { enable(false); },
                   [&](const bus::FileNotFound& missing) {
                       // Shown without holding up the deliveries that follow. Playback
                       // going on past the file keeps its commands.
                       guithread::Post(this, [this, stopped = !missing.passedOver] {
                           if (stopped) {
                               EnableRecordingCommands(false);
                           }
                           if (notFound_ == nullptr) {
                               // ShowMessage returns without waiting. While that box is open, a
                               // later missing file finds notFound_ set and adds no second box.
                               notFound_ = ShowMessage(Text(TextId::CouldNotFindFile));
                           }
                       });
                   },
                   [](const auto&) {},
               },
               notification);
}
