/*
 * Builds the Trips filter's button and hidden table, and fills the table from a background job.
 * SetRecordings drops any running job and the old rows, disables the button and starts FindTrips
 * with the recordings and a copy of the gap setting. FindTrips reads missing metadata into copies
 * of continuous and event recordings, groups them into trips and turns each trip into a TripRow
 * with its timeline and sorted recording indices. OnFound installs those rows, enables the button
 * only when there is at least one and emits tripsFound. The button's toggle shows or hides the
 * table, and a double click or PlayTripAt hands a row's timeline to the session.
 */
#include "gui/panes/list/triplist.h"

#include "core/base/usertexts.h"
#include "core/library/mp4fileloader.h"
#include "core/model/durationtext.h"
#include "core/playback/playbacksession.h"
#include "core/trips/tripmeasures.h"
#include "core/trips/tripplayback.h"
#include "gui/base/uitext.h"
#include "gui/panes/list/listfilterbutton.h"
#include "gui/widgets/cskinheaderctrl.h"
#include "gui/widgets/cskinlistctrl.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

using uitext::Text;

// The Always filter's bitmaps (not selected, selected, disabled): a trip is made of them.
constexpr int kBitmaps[] = {138, 134, 136};

}  // namespace

// The model is parented to this object and the button and area to the pane, so Qt deletes them
// with their parents; the table lives inside the area, so hiding the area hides the table too.
TripList::TripList(PlaybackSession& session, QWidget* pane)
    : QObject(pane), session_(session), model_(new TripListModel(this)) {
    button_ = new ListFilterButton(Text(TextId::TripsFilter), kBitmaps[0], kBitmaps[1], kBitmaps[2],
                                   pane);
    button_->setObjectName("tripsButton");
    // Stays disabled until OnFound finds at least one trip.
    button_->setEnabled(false);
    area_ = new QWidget(pane);
    area_->setObjectName("tripArea");
    // Shown only while the button is checked.
    area_->hide();
    table_ = new CSkinListCtrl(area_);
    table_->setObjectName("tripTable");
    table_->setAccessibleName(Text(TextId::TripsFilter));
    table_->setModel(model_);
    // One trip at a time: ChosenTripRecordings reads only the first selected row.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->Init();
    // Toggled, not clicked, as the other filters: assistive technology checks without a click.
    // Another filter's button unchecks this one (they are exclusive), which hides the trips.
    connect(button_, &QAbstractButton::toggled, this, [this](bool checked) {
        area_->setVisible(checked);
        if (checked) {
            // Raised so the area lies above the recording table, whose rectangle Place gives it.
            area_->raise();
        }
    });
    connect(table_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { PlayTripAt(index.row()); });
}

TripList::~TripList() = default;

void TripList::SetRecordings(std::shared_ptr<const Recordings> recordings) {
    // Drops any job still reading an earlier set before the table is emptied, so rows of two sets
    // are never shown together.
    job_.reset();
    recordings_ = recordings;
    model_->SetRows({});
    button_->setEnabled(false);
    button_->setAccessibleDescription(Text(TextId::TripsReading));
    // Null leaves the table empty, the button disabled and no job running.
    if (recordings == nullptr) {
        return;
    }
    // The job's function captures the shared recordings and a copy of gapSeconds_, so it reads no
    // member of this object while it runs; a later SetGapSeconds affects only the next
    // SetRecordings.
    job_ = std::make_unique<BackgroundJob<std::vector<TripRow>>>(
        this,
        [recordings, gap = gapSeconds_](JobControl& control) {
            return FindTrips(*recordings, gap, control);
        },
        [this](std::vector<TripRow> rows) { OnFound(std::move(rows)); });
}

std::vector<TripRow> TripList::FindTrips(const Recordings& recordings, std::int32_t gapSeconds,
                                         JobControl& control) {
    // Only trips' recordings are read: continuous ones for their lengths and routes, event
    // ones for where they fall. A file that cannot be read keeps its place, of no length.
    Recordings read;
    read.reserve(recordings.size());
    MP4FileLoader loader;
    for (const RecordingPtr& recording : recordings) {
        if (control.Cancelled()) {
            // A cancelled read returns no rows at once.
            return {};
        }
        if (recording != nullptr && !recording->metadataLoaded &&
            (recording->type == RecordingType::Always || recording->type == RecordingType::Event)) {
            // The shared recordings are const, so metadata is loaded into a copy; nulls,
            // recordings already loaded and those of other types are passed through as they are.
            auto copy = std::make_shared<CRecordingInfo>(*recording);
            loader.LoadMetadata(*copy);
            read.push_back(std::move(copy));
        } else {
            read.push_back(recording);
        }
        // Progress counts the recordings handled so far, from 1 up to recordings.size().
        control.SetProgress(read.size());
    }
    const trips::TripGrouping grouping = trips::GroupTrips(trips::SpansOf(read), gapSeconds);
    std::vector<TripRow> rows;
    rows.reserve(grouping.trips.size());
    for (const trips::Trip& trip : grouping.trips) {
        // Date and start time come from the recording at the front of trip.recordings.
        const CRecordingInfo& first = *read[trip.recordings.front()];
        auto timeline = std::make_shared<const TripTimeline>(trips::TimelineOf(read, trip));
        // Continuous and event indices are merged and sorted, so ChosenTripRecordings returns them
        // in list order: recordings {3, 4} and events {5, 2} give {2, 3, 4, 5}.
        std::vector<std::uint32_t> indices(trip.recordings.begin(), trip.recordings.end());
        indices.insert(indices.end(), trip.events.begin(), trip.events.end());
        std::sort(indices.begin(), indices.end());
        // MeasureTrip gives meters; dividing by 1000 and formatting with two decimals turns 12500
        // m into 12.50 in the TripDistanceKm text.
        const double km = trips::MeasureTrip(trip, read).distanceMeters / 1000.0;
        rows.push_back(
            {QString::fromStdString(first.dateText), QString::fromStdString(first.timeText),
             QString::fromStdString(FormatSeconds(timeline->TotalMs() / 1000)),
             Text(TextId::TripDistanceKm).arg(km, 0, 'f', 2), static_cast<int>(trip.events.size()),
             std::move(timeline), std::move(indices)});
    }
    return rows;
}

void TripList::OnFound(std::vector<TripRow> rows) {
    // Counted before the rows are moved into the model.
    const int count = static_cast<int>(rows.size());
    model_->SetRows(std::move(rows));
    button_->setEnabled(count > 0);
    button_->setAccessibleDescription(QString());
    // Dropping the finished job makes reading() false.
    job_.reset();
    // Emitted after the model holds the rows, so a receiver sees all `count` of them.
    emit tripsFound(count);
}

void TripList::Place(const QRect& listArea) {
    // Where the recording table is, its scroll bar over its right edge as there.
    area_->setGeometry(listArea);
    table_->setGeometry(0, 0, listArea.width(), listArea.height());
    // Date 26 %, Start and Length 20 % each, Distance 19 %, Events what is left up to the
    // scroll bar: at the window's 280 pixels every text fits.
    const int width = std::max(listArea.width() - CSkinListCtrl::kScrollBarWidth - 2, 0);
    const int widths[TripListModel::ColumnCount] = {
        width * 26 / 100, width * 20 / 100, width * 20 / 100, width * 19 / 100,
        width - width * 26 / 100 - 2 * (width * 20 / 100) - width * 19 / 100};
    for (int column = 0; column < TripListModel::ColumnCount; ++column) {
        table_->setColumnWidth(column, widths[column]);
    }
}

std::vector<CRecordingInfo> TripList::ChosenTripRecordings() const {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    // No selection falls back to row 0; an empty table gives null from TripAt and so an empty
    // vector.
    const TripRow* trip = model_->TripAt(selected.isEmpty() ? 0 : selected.front().row());
    std::vector<CRecordingInfo> recordings;
    if (trip != nullptr && recordings_ != nullptr) {
        for (const std::uint32_t index : trip->recordings) {
            // Indices that do not fit recordings_, or that point at a null entry, are skipped.
            if (index < recordings_->size() && (*recordings_)[index] != nullptr) {
                // Each recording is copied into the returned vector.
                recordings.push_back(*(*recordings_)[index]);
            }
        }
    }
    return recordings;
}

void TripList::PlayTripAt(int row) {
    // A row outside the table gives null from TripAt, and nothing is played.
    if (const TripRow* trip = model_->TripAt(row)) {
        session_.PlayTrip(trip->timeline);
    }
}
