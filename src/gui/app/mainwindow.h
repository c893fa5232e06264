#pragma once

#include "core/bus/listener.h"
#include "core/library/fileloader.h"
#include "core/settings/vieweroptions.h"
#include "gui/app/viewercommands.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CViewerContext;
class PlaybackSession;
class SkinButton;
class CVideoPlayerPane;
class CPrintControl;
class IncidentPackageExport;
class GPSMapControl;
class MapPicture;
class ImageCapture;
class QMessageBox;
class ReportComposer;
class VideoListControl;
class ExportVideoDialog;
class FindPanel;
class FindResultOpener;
class QLabel;
class QMenu;
class RecordingLoadJob;
class RepairCommand;

// The viewer's single top-level window: owns the playback session, the panes, the toolbar, the
// keys, the "&File" menu and the viewer options, and turns user commands into the session's
// commands. As a bus listener it enables the commands that need a recording and tells the user
// about a missing file.
//
// Construction registers the window on the bus; destruction stops the bus and joins its
// dispatcher before the panes and the session go, so no work of the session can reach them.
class MainWindow : public QWidget, public IListener {
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{1065, 753};
    static constexpr int kTitleBarHeight = 46;

    explicit MainWindow(CViewerContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Dispatcher thread only.
    using QWidget::update;
    void update(const bus::Notification& notification) override;

    const ViewerOptions& options() const { return options_; }
    PlaybackSession& session() const { return *session_; }

    // Runs one command as its button, key or menu entry does. GUI thread.
    void RunCommand(ViewerCommand command);
    // Whether the command does something now: its dialog exists and, where it needs one, a
    // recording plays or is paused.
    bool IsCommandAvailable(ViewerCommand command) const;

    // Loads recordings as a drop of these names does (folders and files decided by name) and
    // publishes them when any result; the command line's paths come here too. GUI thread.
    void OnDropFiles(const std::vector<std::string>& names);

    // The toolbar's commands.
    void OnBnClickedOpenVideoBtn();
    void CaptureStills();
    void OnBnClickedPrintBtn();
    // File Print: composes the report and shows it in the preview window.
    void OnFilePrint();
    void OnBnClickedOptionBtn();
    // Saves a time range of the current recording (Ctrl+S reaches it in any state).
    void SaveTimeRange();
    void ShowAbout();
    // The Export Video dialog for `recording` (brought to the front when it is open already).
    void ExportVideo(const CRecordingInfo& recording);
    // Moves the window between the normal and the video-only layout.
    void OnBnClickedVideoMaximizeBtn();
    void OnBnClickedVideoMinimizeBtn();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum ToolbarButton {
        Open,
        ImageCapture,
        VideoCapture,
        Print,
        Settings,
        Maximize,
        About,
        Count
    };
    struct ToolbarEntry;
    static const ToolbarEntry kToolbar[];

    void OnInitDialog();
    void WriteSystemReport();
    void CreateToolbar();
    void CreatePanes();
    void InstallKeyHandling();
    // Translates one key press for this window; true when it was consumed.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void LayoutPanes();
    void ShowToolbar(bool show);
    // The map (and its placeholder while the map floats) and the list, around the video-only
    // layout.
    void ShowSidePanes(bool show);
    // Capture, save and print follow playback: enabled while a recording plays or is paused
    // and its command is there. GUI thread.
    void EnableRecordingCommands(bool enable);
    void PostSliderInterval();
    // Starts building the recordings of the chosen folders and files behind the loading notice;
    // once they are built, shows the loader's messages and hands the recordings to the session,
    // then calls `after` with whether any resulted. False, doing nothing, while a load runs.
    bool LoadSelection(const std::vector<std::string>& files,
                       const std::vector<std::string>& folders,
                       std::function<void(bool loaded)> after = {});
    // Hands a freshly loaded list to the session, which plays its first recording.
    void PublishLoadedRecordings(RecordingList list);
    // Without waiting for the user; returns the message box, which closes itself.
    QMessageBox* ShowMessage(const QString& text);
    // One box after the other, each once the one before is closed.
    void ShowMessages(QStringList texts);
    void ShowHelp();
    void CreateReportCommands();
    // "Repair…" of the list's menu (mainwindowrepair.cpp): the command, and the load that adds
    // the repaired recording to the list and plays it.
    void CreateRepairCommand();
    void AddRepairedRecording(const QString& path);

    // The Find box above the list, its opener of results and the map's "Recordings here"
    // (mainwindowfind.cpp).
    void CreateFindBox();
    // The commands the player pane carries out: transport, volume, brightness and speed.
    void RunPlayerCommand(ViewerCommand command);

    CViewerContext& context_;
    std::unique_ptr<PlaybackSession> session_;
    ViewerOptions options_;
    bool layoutReady_ = false;
    bool recordingCommandsEnabled_ = false;   // GUI thread
    std::unique_ptr<RecordingLoadJob> load_;  // the load running, if any

    std::array<SkinButton*, ToolbarButton::Count> toolbar_{};
    QLabel* logo_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QImage titleBar_;
    CVideoPlayerPane* playerPane_ = nullptr;
    GPSMapControl* mapPane_ = nullptr;
    VideoListControl* listPane_ = nullptr;
    FindPanel* findPanel_ = nullptr;
    FindResultOpener* findOpener_ = nullptr;

    ::ImageCapture* imageCapture_ = nullptr;  // children of this window
    ReportComposer* reportComposer_ = nullptr;
    IncidentPackageExport* incidentExport_ = nullptr;
    std::unique_ptr<MapPicture> mapPicture_;  // the composer's map; after the panes exist
    CPrintControl* printControl_ = nullptr;
    bool printAfterCompose_ = true;            // false while File Print composes for the preview
    QPointer<ExportVideoDialog> exportVideo_;  // open while the user exports a video
    // Open while it tells of a recording that could not be found: playback going on past
    // several missing files tells of them once.
    QPointer<QMessageBox> notFound_;
    RepairCommand* repair_ = nullptr;  // a child of this window
    std::string playAfterLoad_;        // the recording the next load plays instead of its first
};
