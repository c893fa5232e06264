#pragma once

#include "core/bus/listener.h"
#include "core/model/recordinginfo.h"
#include "gui/panes/captionedpane.h"
#include "gui/panes/list/recordinglistmodel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSkinListCtrl;
class GpsTrackExporter;
class QAction;
class PlaybackSession;
class ListFilterButton;
class TripList;
class QMenu;

// The recording list beside the player: the loaded recordings in a four-column table ("Index",
// "Date", "Time", "Type"), four filter buttons (All, Event, Always, Parking) and the same four
// in its right-click menu, the playing recording marked, and a double click that plays a row.
// The menu also exports the GPS tracks of the selected rows (Ctrl and Shift select several).
// A fifth button, Trips (TripList), shows the trips in place of the recordings.
// Recordings cut short by a power loss are listed among the rows, unnumbered and marked; the
// menu's last entry, "Repair…", is enabled on such a row and asks the window to repair it.
//
// It shows the recordings the playback session publishes and tells the session which to play
// and which filter Previous and Next follow; the filter shown is always the filter the session
// steps by. Its rows are copies of the recordings' list data; the recordings themselves are
// immutable values shared with the session.
//
// The main window creates it as a child, after the map pane (so it is the last listener), lays
// it out (any size; the table fills what is below the caption strip) and deletes it after
// stopping the bus. update() runs on the dispatcher and hands all widget work to the GUI thread
// with queued calls; everything else is GUI thread only.
class VideoListControl : public CaptionedPane, public IListener {
    Q_OBJECT

public:
    // Builds the pane with its four buttons disabled and registers it on `context`.
    explicit VideoListControl(PlaybackSession& session, QWidget* parent = nullptr);
    ~VideoListControl() override;

    using QWidget::update;
    // Dispatcher thread only.
    void update(const bus::Notification& notification) override;

    // A filter button: sets the playlist's filter, shows that filter's rows and marks the
    // playing recording among them. Ignored while the filter's button is disabled.
    void ShowFilter(ListFilter filter);
    // A filter entry of the right-click menu: acts only when the filter lists any recording;
    // "All" first enables the buttons as after a load.
    void OnListPanelMenu(ListFilter filter);
    // A double click on a shown row plays that recording (an invalid index does nothing).
    void OnNMDblclkVideolist(const QModelIndex& index);
    // The menu's "Export GPS Track…": the GPS tracks of the selected rows (of the marked one
    // when none is selected) into one file.
    void OnExportGpsTrack();
    // The menu's "Export Video…": asks the window (videoExportRequested) to export the first
    // chosen recording as a video.
    void OnExportVideo();
    // The menu's "Repair…": asks the window (repairRequested) to repair the chosen recording cut
    // short.
    void OnRepair();
    // The recording cut short of the one selected row (of the current row when none is
    // selected), or empty.
    std::string ChosenCutShort() const;
    // The recordings cut short that the next list published shows among its rows (the load
    // leaves them out of the playlist, as they cannot be played).
    void SetCutShortRecordings(std::vector<std::string> paths) { cutShort_ = std::move(paths); }
    const std::vector<std::string>& cutShortRecordings() const { return cutShort_; }

    // The recordings of the selected rows, in list order (the marked one when none is
    // selected): copies of the playlist's descriptors.
    std::vector<CRecordingInfo> ChosenRecordings() const;

    // The right-click menu "List Panel Menu" (All, Always, Event, Parking), its entries checked
    // and enabled as the buttons are. Owned by the pane.
    QMenu* listPanelMenu() const { return menu_; }
    CSkinListCtrl* list() const { return list_; }
    const RecordingListModel& rows() const { return *model_; }
    ListFilterButton* filterButton(ListFilter filter) const;
    GpsTrackExporter* gpsTrackExporter() const { return exporter_; }
    // The Trips filter (its button after the four others) and its table.
    TripList* trips() const { return trips_; }
    // The number of the recording marked as playing, -1 when none.
    std::int32_t markedListIndex() const { return markedListIndex_; }

signals:
    // The menu's "Export Video…" for `recording`; the window opens the export dialog.
    void videoExportRequested(const CRecordingInfo& recording);
    // The menu's "Repair…" for the recording cut short at `path`.
    void repairRequested(const QString& path);
    // The menu's "Export Incident Package…" (enabled while a recording is marked); the window
    // runs the File menu's command.
    void incidentPackageRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateList();
    void CreateButtons();
    void CreateMenu();
    void LayoutControls();
    // Enables All, and each other filter when it lists any recording (as after a load).
    void EnableButtons();
    // Shows `filter` as the selected one on the buttons and the menu.
    void SelectButton(ListFilter filter);
    // Marks the recording numbered `listIndex` and scrolls its row into view when shown.
    void MarkRecording(std::int32_t listIndex);

    // GUI thread: the reactions to the notifications.
    void OnFilesOpened(std::shared_ptr<const Recordings> recordings);
    void OnFileNotFound(std::int32_t listIndex);

    PlaybackSession& session_;
    // The recordings last published, in list order; GUI thread.
    std::shared_ptr<const Recordings> recordings_ = std::make_shared<const Recordings>();
    RecordingListModel* model_;
    CSkinListCtrl* list_ = nullptr;
    std::array<ListFilterButton*, 4> buttons_{};
    QMenu* menu_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* exportVideoAction_ = nullptr;
    QAction* repairAction_ = nullptr;    // the menu's last entry
    std::vector<std::string> cutShort_;  // GUI thread
    QAction* incidentPackageAction_ = nullptr;
    GpsTrackExporter* exporter_ = nullptr;
    TripList* trips_ = nullptr;
    std::int32_t markedListIndex_ = -1;  // GUI thread
    int markedRow_ = -1;                 // GUI thread: the row last scrolled into view
};
