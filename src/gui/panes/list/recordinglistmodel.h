#pragma once

#include "core/model/recordinginfo.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The list filters, numbered as the playlist's listType.
enum class ListFilter : std::int32_t { All = 0, Event = 1, Always = 2, Parking = 3 };

// One recording as the list shows it. A copy, so that no row ever refers to a descriptor that
// the playlist may free when the next load replaces it.
struct RecordingRow {
    std::int32_t listIndex = 0;  // 1-based number in the playlist
    RecordingType type{};
    QString date;
    QString time;
    QString typeText;
    std::string path;
    bool missing = false;  // its file was not found when it was to be played
    // Cut short by a power loss: listed (numbered 0) so that it can be repaired, but not in the
    // playlist, so never played.
    bool cutShort = false;

    // A copy of the descriptor's list data.
    static RecordingRow Of(const CRecordingInfo& recording);
};

// Whether a recording of `type` is listed under `filter` (Parking lists ParkingMotion too).
bool FilterAdmits(ListFilter filter, RecordingType type);

// The rows of the playlist's `recordings` (in their order) with those of the recordings cut
// short at `cutShort` placed among them by start time, after those of the same time.
std::vector<RecordingRow> ListRows(const Recordings& recordings,
                                   const std::vector<std::string>& cutShort);

// The recording list's rows: the four columns "Index", "Date", "Time", "Type" of the rows that
// the current filter admits, in playlist order. A missing recording's row is drawn dimmed and
// says why in its tool tip; a recording cut short is drawn in the warning colour, unnumbered,
// its type marked, and says what it is and what Repair… does in its tool tip and accessible
// description. GUI thread only.
class RecordingListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { IndexColumn, DateColumn, TimeColumn, TypeColumn, ColumnCount };

    explicit RecordingListModel(QObject* parent = nullptr);

    // Replaces every row; `rows` are in playlist order (listIndex ascending).
    void SetRows(std::vector<RecordingRow> rows);
    void SetFilter(ListFilter filter);
    ListFilter filter() const { return filter_; }
    // Whether any row of a playable recording (not cut short) is listed under `filter`.
    bool HasRowsFor(ListFilter filter) const;

    // The shown row of the recording numbered `listIndex`, or -1 when the filter hides it.
    int RowOf(std::int32_t listIndex) const;
    // The recording shown in `row`, or null.
    const RecordingRow* RecordingAt(int row) const;
    // Marks or clears the recording numbered `listIndex` as missing.
    void SetMissing(std::int32_t listIndex, bool missing);
    // The recording numbered `listIndex`, shown or not, or null.
    const RecordingRow* Recording(std::int32_t listIndex) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void RebuildShown();
    // Position in rows_ of the recording numbered `listIndex`, or -1.
    int Position(std::int32_t listIndex) const;

    std::vector<RecordingRow> rows_;
    std::vector<int> numbered_;  // positions in rows_ of the playlist's rows, by listIndex
    std::vector<int> shown_;     // positions in rows_ that the filter admits, ascending
    ListFilter filter_ = ListFilter::All;
};
