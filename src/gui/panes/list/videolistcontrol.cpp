/*
 * Builds the recording list pane: a table over RecordingListModel, four filter buttons, a
 * right-click menu that repeats them and adds export, incident-package and repair entries, and a
 * TripList whose button sits after the four. Bus notifications arrive in update() and are each
 * posted to the GUI thread. RecordingsOpened reloads the rows and the trips and shows All,
 * playback notifications mark the recording numbered index + 1, and FileNotFound marks its row
 * missing. markedListIndex_ holds the 1-based number of the marked recording and markedRow_ the
 * row it has under the current filter. Every filter change goes through ShowFilter, which tells
 * the session, refilters the model and rechecks the buttons with their signals blocked.
 */
#include "gui/panes/list/videolistcontrol.h"

#include "core/base/logtexts.h"
#include "core/base/overloaded.h"
#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/base/guithread.h"
#include "gui/base/uitext.h"
#include "gui/panes/list/gpstrackexporter.h"
#include "gui/panes/list/listfilterbutton.h"
#include "gui/panes/list/triplist.h"
#include "gui/widgets/cskinheaderctrl.h"
#include "gui/widgets/cskinlistctrl.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The filters in button order, with their texts and bitmaps (not selected, selected, disabled).
struct FilterLook {
    ListFilter filter;
    const char* objectName;
    TextId text;
    std::array<int, 3> bitmaps;
};

// buttons_ is indexed by the ListFilter value (Slot), and LayoutControls places buttons_ by that
// index, so the order on screen follows the enum's values, not the order of this table.
constexpr FilterLook kFilters[] = {
    {ListFilter::All, "allButton", TextId::AllFilter, {145, 128, 130}},
    {ListFilter::Event, "eventButton", TextId::Event, {139, 140, 142}},
    {ListFilter::Always, "alwaysButton", TextId::Always, {138, 134, 136}},
    {ListFilter::Parking, "parkingButton", TextId::ParkingFilter, {146, 147, 149}},
};

// The menu lists them in the order of its commands: All, Always, Event, Parking.
constexpr ListFilter kMenuOrder[] = {ListFilter::All, ListFilter::Always, ListFilter::Event,
                                     ListFilter::Parking};

// Assumes ListFilter's values run from 0 to 3, the four places of buttons_.
std::size_t Slot(ListFilter filter) {
    return static_cast<std::size_t>(filter);
}

bool FileExists(const std::string& path) {
    std::error_code error;
    // The error_code overload: a path that cannot be checked counts as absent instead of throwing.
    return std::filesystem::exists(path, error);
}

}  // namespace

// The buttons must exist before CreateMenu, which copies their texts, and trips_ must exist before
// LayoutControls places its button and table; the listener is registered only after every widget
// its notifications touch exists.
VideoListControl::VideoListControl(PlaybackSession& session, QWidget* parent)
    : CaptionedPane(uitext::Text(TextId::VideoListCaption), parent),
      session_(session),
      model_(new RecordingListModel(this)) {
    setObjectName("videoList");
    CreateList();
    CreateButtons();
    CreateMenu();
    trips_ = new TripList(session_, this);
    LayoutControls();
    session_.bus().AddListener(*this);
    WriteLog(logline::kListCreate);
}

VideoListControl::~VideoListControl() {
    // Unregistered so the bus does not call update() on a destroyed pane.
    session_.bus().RemoveListener(*this);
}

void VideoListControl::CreateList() {
    list_ = new CSkinListCtrl(this);
    list_->setObjectName("videoTable");
    list_->setAccessibleName(caption()->text());
    list_->setModel(model_);
    // Several rows can be chosen for ChosenRecordings; ChosenCutShort acts only when one is
    // selected.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The header only names the columns: no sorting, moving or resizing by the user.
    list_->horizontalHeader()->setSectionsClickable(false);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->Init();
    connect(list_, &QAbstractItemView::doubleClicked, this, &VideoListControl::OnNMDblclkVideolist);
}

void VideoListControl::CreateButtons() {
    for (const FilterLook& look : kFilters) {
        auto* button = new ListFilterButton(uitext::Text(look.text), look.bitmaps[0],
                                            look.bitmaps[1], look.bitmaps[2], this);
        button->setObjectName(look.objectName);
        // EnableButtons enables them once rows are loaded.
        button->setEnabled(false);
        const ListFilter filter = look.filter;
        // Toggled, not clicked: assistive technology checks a radio button without a click.
        // The pane's own changes of the checked button are not the user's choice (SelectButton).
        connect(button, &QAbstractButton::toggled, this, [this, filter](bool checked) {
            if (checked) {
                // Unchecking does nothing; only the button that becomes checked acts.
                ShowFilter(filter);
            }
        });
        buttons_[Slot(filter)] = button;
    }
}

void VideoListControl::CreateMenu() {
    menu_ = new QMenu(QString("List Panel Menu"), this);
    menu_->setObjectName("listPanelMenu");
    auto* group = new QActionGroup(menu_);
    for (const ListFilter filter : kMenuOrder) {
        QAction* action = menu_->addAction(buttons_[Slot(filter)]->text());
        action->setCheckable(true);
        // The filter's value is kept on the action and read back in contextMenuEvent to enable and
        // check the entry.
        action->setData(static_cast<int>(filter));
        // The action group is exclusive, so only one of the four entries is checked at a time.
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, filter] { OnListPanelMenu(filter); });
    }
    menu_->addSeparator();
    exportAction_ = menu_->addAction(uitext::Text(TextId::MenuExportGpsTrack));
    connect(exportAction_, &QAction::triggered, this, &VideoListControl::OnExportGpsTrack);
    incidentPackageAction_ = menu_->addAction(uitext::Text(TextId::MenuExportIncidentPackage));
    connect(incidentPackageAction_, &QAction::triggered, this,
            &VideoListControl::incidentPackageRequested);
    exportVideoAction_ = menu_->addAction(uitext::Text(TextId::MenuExportVideo));
    connect(exportVideoAction_, &QAction::triggered, this, &VideoListControl::OnExportVideo);
    exporter_ = new GpsTrackExporter(this);
    // Last, so that the keys that reach the entries above stay as they were.
    repairAction_ = menu_->addAction(uitext::Text(TextId::MenuRepair));
    connect(repairAction_, &QAction::triggered, this, &VideoListControl::OnRepair);
}

ListFilterButton* VideoListControl::filterButton(ListFilter filter) const {
    return buttons_[Slot(filter)];
}

void VideoListControl::LayoutControls() {
    const int w = width();
    const int h = height();
    // The four filters and Trips after the caption's text, right-aligned, narrower and closer
    // together when the pane is narrow, so that they never cover the caption.
    const int captionEnd =
        caption()->x() + caption()->fontMetrics().horizontalAdvance(caption()->text());
    // Five slots, four filters plus Trips. For a 260-pixel pane whose caption text ends at 100:
    // step = clamp(150 / 5 = 30, 38, 48) = 38, buttons are 36 wide, left = min(85, 256 − 190) =
    // 66, and the fifth button ends at 66 + 4 · 38 + 36 = 254.
    const int step = std::clamp((w - 4 - captionEnd - 6) / 5, 38, 48);
    const int buttonWidth = std::min(43, step - 2);
    const int left = std::min(85, w - 4 - 5 * step);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setGeometry(left + step * static_cast<int>(i), 5, buttonWidth, 23);
    }
    trips_->button()->setGeometry(left + step * static_cast<int>(buttons_.size()), 5, buttonWidth,
                                  23);
    // The table starts below the caption strip at y 35; its height is clamped at 0 for very short
    // panes.
    list_->setGeometry(1, 35, w + 1, std::max(h - 38, 0));
    // The trip table takes the recording table's exact rectangle so that it can cover it.
    trips_->Place(list_->geometry());
    // Index 1.5u, Date 3u, Time 2.5u; Type takes at least 3u and whatever is left up to the
    // scroll bar, so that the longer type names are not cut.
    const int u = std::max(w - 50, 0) / 10;
    const int beforeType = u * 3 / 2 + 3 * u + u * 5 / 2;
    const int toScrollBar = w - CSkinListCtrl::kScrollBarWidth - 1 - beforeType;
    const int widths[RecordingListModel::ColumnCount] = {u * 3 / 2, 3 * u, u * 5 / 2,
                                                         std::max(3 * u, toScrollBar)};
    for (int column = 0; column < RecordingListModel::ColumnCount; ++column) {
        list_->setColumnWidth(column, widths[column]);
    }
}

void VideoListControl::resizeEvent(QResizeEvent* event) {
    CaptionedPane::resizeEvent(event);
    // Every position is derived from the pane's width and height, so all controls are laid out
    // again on each resize.
    LayoutControls();
}

void VideoListControl::contextMenuEvent(QContextMenuEvent* event) {
    // Recomputed at each popup from the model, so the entries' enabled and checked states match
    // the buttons.
    for (QAction* action : menu_->actions()) {
        const auto filter = static_cast<ListFilter>(action->data().toInt());
        action->setEnabled(filter == ListFilter::All || model_->HasRowsFor(filter));
        action->setChecked(filter == model_->filter());
    }
    // Set after the loop, which also touches these non-filter entries, so these values are the
    // ones that stand; GPS export is also disabled while an export is running.
    exportAction_->setEnabled(model_->rowCount() > 0 && !exporter_->running());
    exportVideoAction_->setEnabled(model_->rowCount() > 0);
    // Repair needs a chosen row cut short, as ChosenCutShort picks it.
    repairAction_->setEnabled(!ChosenCutShort().empty());
    // markedListIndex_ is -1 when no recording is marked, as after FileNotFound.
    incidentPackageAction_->setEnabled(markedListIndex_ >= 0);
    menu_->popup(event->globalPos());
    event->accept();
}

void VideoListControl::EnableButtons() {
    for (const FilterLook& look : kFilters) {
        // All is always enabled, so there is always a filter to fall back on.
        buttons_[Slot(look.filter)]->setEnabled(look.filter == ListFilter::All ||
                                                model_->HasRowsFor(look.filter));
    }
}

void VideoListControl::SelectButton(ListFilter filter) {
    for (const FilterLook& look : kFilters) {
        // Signals are blocked so that checking a button here does not re-enter ShowFilter through
        // its toggled handler.
        const QSignalBlocker quiet(buttons_[Slot(look.filter)]);
        buttons_[Slot(look.filter)]->setChecked(look.filter == filter);
    }
    buttons_[Slot(filter)]->setFocus();
}

void VideoListControl::ShowFilter(ListFilter filter) {
    // A filter whose button is disabled is never applied, whether the call comes from the menu or
    // from code.
    if (!buttons_[Slot(filter)]->isEnabled()) {
        return;
    }
    // Keeps the filter the session steps by the same as the filter shown.
    session_.SetListType(static_cast<std::int32_t>(filter));
    model_->SetFilter(filter);
    // Row numbers change with the filter, so the marked recording's row is looked up again; a
    // negative result means the new filter hides it, and nothing is scrolled.
    markedRow_ = model_->RowOf(markedListIndex_);
    if (markedRow_ >= 0) {
        list_->scrollTo(model_->index(markedRow_, 0));
    }
    SelectButton(filter);
}

void VideoListControl::OnListPanelMenu(ListFilter filter) {
    // All first re-enables the buttons as after a load; any other filter with no rows is ignored
    // here, before ShowFilter.
    if (filter == ListFilter::All) {
        EnableButtons();
    } else if (!model_->HasRowsFor(filter)) {
        return;
    }
    ShowFilter(filter);
}

void VideoListControl::MarkRecording(std::int32_t listIndex) {
    markedListIndex_ = listIndex;
    list_->SetCurrentNumber(listIndex);
    // A recording that was missing and plays again is listed as usual again.
    const RecordingRow* recording = model_->Recording(listIndex);
    // A row marked missing is listed as usual again only if its file now exists; a file that is
    // still absent stays marked.
    if (recording != nullptr && recording->missing && FileExists(recording->path)) {
        model_->SetMissing(listIndex, false);
    }
    markedRow_ = model_->RowOf(listIndex);
    if (markedRow_ >= 0) {
        list_->scrollTo(model_->index(markedRow_, 0));
    }
    // Repaints so that the mark moves even when no row's data changes.
    list_->viewport()->update();
}

void VideoListControl::OnNMDblclkVideolist(const QModelIndex& index) {
    WriteLog(logline::kListDoubleClick);
    const RecordingRow* recording = index.isValid() ? model_->RecordingAt(index.row()) : nullptr;
    // Rows cut short are listed but cannot be played, so a double click on one does nothing.
    if (recording == nullptr || recording->cutShort) {
        return;
    }
    const std::int32_t number = recording->listIndex;
    // Rows are numbered from 1 and the session counts from 0: number 5 plays recording 4.
    session_.PlayRecording(static_cast<std::uint32_t>(number - 1));
    markedListIndex_ = number;
    markedRow_ = index.row();
    list_->viewport()->update();
    WriteLog(logline::kListDoubleClickEnd);
}

std::vector<CRecordingInfo> VideoListControl::ChosenRecordings() const {
    std::vector<const RecordingRow*> rows;
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected) {
        rows.push_back(model_->RecordingAt(index.row()));
    }
    // No selection falls back to the marked recording; nulls from either source are removed below.
    if (rows.empty()) {
        rows.push_back(model_->Recording(markedListIndex_));
    }
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    // Sorted by number so the export follows list order, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end(),
              [](const auto* a, const auto* b) { return a->listIndex < b->listIndex; });

    // The rows are numbered as the recordings they were made from.
    std::vector<CRecordingInfo> recordings;
    for (const RecordingRow* row : rows) {
        const auto at = static_cast<std::size_t>(row->listIndex - 1);
        // A row is used only if the recording at its number still has the row's path; number 3
        // reads recordings_[2]. A listIndex of 0 or below wraps to a huge size_t and fails the
        // size check, so such rows are skipped.
        if (at < recordings_->size() && (*recordings_)[at]->path == row->path) {
            recordings.push_back(*(*recordings_)[at]);
        }
    }
    return recordings;
}

void VideoListControl::OnExportGpsTrack() {
    WriteLog(logline::kListGpsExport);
    // While the Trips button is checked, the export takes the chosen trip's recordings as one
    // track instead of the selected rows.
    if (trips_->button()->isChecked()) {
        exporter_->Export(trips_->ChosenTripRecordings(), GpsTrackExporter::Shape::OneTrip);
        return;
    }
    exporter_->Export(ChosenRecordings());
}

void VideoListControl::OnExportVideo() {
    const std::vector<CRecordingInfo> chosen = ChosenRecordings();
    // Only the first chosen recording is exported; with none chosen, nothing is emitted.
    if (!chosen.empty()) {
        emit videoExportRequested(chosen.front());
    }
}

std::string VideoListControl::ChosenCutShort() const {
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    // Uses the single selected row, or the current row when nothing is selected; several selected
    // rows give -1, which names no row, so repair acts on one recording at a time.
    const int row = selected.size() == 1 ? selected.front().row()
                    : selected.empty()   ? list_->currentIndex().row()
                                         : -1;
    const RecordingRow* recording = model_->RecordingAt(row);
    return recording != nullptr && recording->cutShort ? recording->path : std::string();
}

void VideoListControl::OnRepair() {
    if (const std::string path = ChosenCutShort(); !path.empty()) {
        // decodeName turns the stored path from the local 8-bit encoding into a QString.
        emit repairRequested(QFile::decodeName(path.c_str()));
    }
}

void VideoListControl::update(const bus::Notification& notification) {
    // Bus indices count from 0 and the list numbers from 1, so index 4 marks number 5.
    const auto mark = [this](std::int32_t index) {
        // Posted because update() runs on the dispatcher thread and widgets are touched only on
        // the GUI thread.
        guithread::Post(this, [this, number = index + 1] { MarkRecording(number); });
    };
    std::visit(Overloaded{
                   [&](const bus::RecordingsOpened& opened) {
                       // The shared pointer is captured by value, so the recordings stay alive
                       // until the posted call runs.
                       guithread::Post(this, [this, recordings = opened.recordings] {
                           OnFilesOpened(recordings);
                       });
                   },
                   [&](const bus::PlayToggled& toggled) { mark(toggled.index); },
                   [&](const bus::Stopped& stopped) { mark(stopped.index); },
                   [&](const bus::RecordingStarted& started) { mark(started.index); },
                   [&](const bus::FileNotFound& missing) {
                       guithread::Post(
                           this, [this, number = missing.index + 1] { OnFileNotFound(number); });
                   },
                   [](const auto&) {},
               },
               notification);
}

void VideoListControl::OnFilesOpened(std::shared_ptr<const Recordings> recordings) {
    if (recordings == nullptr) {
        return;
    }
    recordings_ = std::move(recordings);
    // The cut-short paths set earlier are passed with the recordings to ListRows, which builds the
    // rows.
    model_->SetRows(ListRows(*recordings_, cutShort_));
    // Starts the trips' background read of the same shared set.
    trips_->SetRecordings(recordings_);
    // Number 1 is marked after each load, and EnableButtons runs before ShowFilter so that the All
    // button is enabled when ShowFilter checks it.
    markedListIndex_ = 1;
    EnableButtons();
    // The session steps through every recording after a load, as the table shows them all.
    ShowFilter(ListFilter::All);
}

void VideoListControl::OnFileNotFound(std::int32_t missing) {
    // Only the recording that could not be played is marked; the others stay listed and
    // playable.
    model_->SetMissing(missing, true);
    // With -1 no recording is marked, which also disables the menu's incident-package entry.
    markedListIndex_ = -1;
    list_->SetCurrentNumber(-1);
}
