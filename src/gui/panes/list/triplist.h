#pragma once

#include "core/model/recordinginfo.h"
#include "core/trips/tripgrouping.h"
#include "gui/base/backgroundjob.h"
#include "gui/panes/list/triplistmodel.h"

#include <QObject>
#include <QRect>

#include <memory>
#include <vector>

class CSkinListCtrl;
class ListFilterButton;
class PlaybackSession;
class QWidget;

// The list's Trips filter: a filter button beside the recording filters and, while it is
// checked, a table of the trips in place of the recordings; a double click plays a trip.
//
// Grouping needs every recording's length, which a load does not read, so each new set of
// recordings is read on a background job (the window carries on; the button stays disabled
// with "Reading…" as its description until the trips are there, and is enabled only when
// there is a trip). GUI thread only.
class TripList : public QObject {
    Q_OBJECT

public:
    // Makes the button and the (hidden) table as children of `pane`, the list pane.
    TripList(PlaybackSession& session, QWidget* pane);
    // Stops a running read.
    ~TripList() override;

    // The seconds between recordings that still make one trip (option.ini's TRIP_GAP_SECONDS).
    void SetGapSeconds(std::int32_t seconds) { gapSeconds_ = seconds; }
    // Forgets the trips of earlier recordings and reads the trips of `recordings`.
    void SetRecordings(std::shared_ptr<const Recordings> recordings);
    // Places the table over `listArea`, the recording table's place in the pane.
    void Place(const QRect& listArea);
    // Plays the trip in `row` of the table; nothing for a row that is not there.
    void PlayTripAt(int row);
    // Copies of the recordings of the selected trip (the first when none is selected), in time
    // order, continuous and event ones: what its GPS export writes as one track.
    std::vector<CRecordingInfo> ChosenTripRecordings() const;

    ListFilterButton* button() const { return button_; }
    CSkinListCtrl* table() const { return table_; }
    const TripListModel& rows() const { return *model_; }
    bool reading() const { return job_ != nullptr; }

signals:
    // The trips of the last recordings given are there (maybe none).
    void tripsFound(int count);

private:
    // Job thread: reads the recordings' metadata, groups and measures the trips.
    static std::vector<TripRow> FindTrips(const Recordings& recordings, std::int32_t gapSeconds,
                                          JobControl& control);
    void OnFound(std::vector<TripRow> rows);

    PlaybackSession& session_;
    std::int32_t gapSeconds_ = trips::kDefaultGapSeconds;
    std::shared_ptr<const Recordings> recordings_;  // those the trips are of
    TripListModel* model_;
    ListFilterButton* button_ = nullptr;
    QWidget* area_ = nullptr;  // holds the table and its scroll bar
    CSkinListCtrl* table_ = nullptr;
    std::unique_ptr<BackgroundJob<std::vector<TripRow>>> job_;
};
