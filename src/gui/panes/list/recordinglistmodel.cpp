/*
 * Builds the recording list's rows and serves them to the view. ListRows merges the playlist's
 * rows with rows for files cut short, by start time. The model keeps every row in rows_ and two
 * index vectors over it, rebuilt together. numbered_ holds the playable rows, for lookup by
 * listIndex, and shown_ holds the rows the filter admits, which are the table's rows. Lookups by
 * listIndex binary-search numbered_, so they rely on SetRows receiving rows in ascending listIndex
 * order. Every change of rows or filter resets the whole model.
 */
#include "gui/panes/list/recordinglistmodel.h"

#include "core/base/usertexts.h"
#include "core/library/recordingscan.h"
#include "core/model/localtime.h"
#include "core/model/recordinginfo.h"
#include "gui/base/uitext.h"
#include "gui/skin/skincolors.h"

#include <algorithm>

namespace {

using uitext::Text;

// The column heads in column order: "Index", "Date", "Time", "Type".
constexpr TextId kColumnTitles[] = {TextId::IndexColumn, TextId::Date, TextId::Time,
                                    TextId::TypeColumn};

}  // namespace

RecordingRow RecordingRow::Of(const CRecordingInfo& recording) {
    RecordingRow row;
    row.listIndex = recording.listIndex;
    row.type = recording.type;
    row.date = QString::fromStdString(recording.dateText);
    row.time = QString::fromStdString(recording.timeText);
    // The string table names a parking motion recording in Korean only; an English list names
    // it in English as the command-line tool does.
    const bool english = usertexts::CurrentLanguage() == usertexts::Language::English;
    row.typeText =
        QString::fromStdString(english ? recording.GetEnglishTypeText() : recording.GetTypeText());
    row.path = recording.path;
    return row;
}

bool FilterAdmits(ListFilter filter, RecordingType type) {
    if (filter == ListFilter::All) {
        return true;
    }
    // The filter's number is compared with the type's, so Event (1) admits the type numbered 1.
    // Parking also admits ParkingMotion.
    return static_cast<std::int32_t>(type) == static_cast<std::int32_t>(filter) ||
           (filter == ListFilter::Parking && type == RecordingType::ParkingMotion);
}

std::vector<RecordingRow> ListRows(const Recordings& recordings,
                                   const std::vector<std::string>& cutShort) {
    // The cut-short paths become descriptors sorted by SortAndNumber. The merge below walks them
    // once, so it relies on that order following start time.
    RecordingList broken;
    for (const std::string& path : cutShort) {
        recordingscan::AddRecording(broken, path);
    }
    recordingscan::SortAndNumber(broken);
    std::vector<RecordingRow> rows;
    rows.reserve(recordings.size() + broken.size());
    auto next = broken.begin();
    // This emits cut-short rows strictly earlier than `before`, compared in local seconds; equal
    // times wait until after that playlist row. A null `before` flushes the rest. With playlist
    // rows at 10:00 and 10:05 and cut-short rows at 10:00 and 10:03, the order is 10:00, 10:00 cut
    // short, 10:03 cut short, 10:05.
    const auto takeBrokenUntil = [&](const DateTime* before) {
        for (; next != broken.end() && (before == nullptr || ToLocalSeconds((*next)->createdTime) <
                                                                 ToLocalSeconds(*before));
             ++next) {
            RecordingRow row = RecordingRow::Of(**next);
            // Number 0 keeps these rows out of the playlist's numbering, and RebuildShown leaves
            // them out of numbered_ by their cutShort flag.
            row.listIndex = 0;
            row.cutShort = true;
            rows.push_back(std::move(row));
        }
    };
    for (const RecordingPtr& recording : recordings) {
        takeBrokenUntil(&recording->createdTime);
        rows.push_back(RecordingRow::Of(*recording));
    }
    takeBrokenUntil(nullptr);
    return rows;
}

RecordingListModel::RecordingListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordingListModel::SetRows(std::vector<RecordingRow> rows) {
    // A full reset is used because a new set of rows can move every shown row.
    beginResetModel();
    rows_ = std::move(rows);
    RebuildShown();
    endResetModel();
}

void RecordingListModel::SetFilter(ListFilter filter) {
    beginResetModel();
    filter_ = filter;
    RebuildShown();
    endResetModel();
}

void RecordingListModel::RebuildShown() {
    numbered_.clear();
    // numbered_ follows rows_ order, which is listIndex order only under SetRows' precondition.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].cutShort) {
            numbered_.push_back(static_cast<int>(i));
        }
    }
    shown_.clear();
    shown_.reserve(rows_.size());
    // shown_ comes out ascending by construction, which RowOf's lower_bound needs. It can include
    // cut-short rows when the filter admits their type.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (FilterAdmits(filter_, rows_[i].type)) {
            shown_.push_back(static_cast<int>(i));
        }
    }
}

bool RecordingListModel::HasRowsFor(ListFilter filter) const {
    return std::any_of(rows_.begin(), rows_.end(), [filter](const RecordingRow& row) {
        // Cut-short rows are ignored, so a filter that lists only broken files counts as empty.
        return !row.cutShort && FilterAdmits(filter, row.type);
    });
}

int RecordingListModel::Position(std::int32_t listIndex) const {
    // This finds the first playable row whose listIndex is not below the one sought, and accepts
    // it only on an exact match. For 7 among 5, 6 and 8, it stops at 8 and gives -1.
    const auto at = std::lower_bound(
        numbered_.begin(), numbered_.end(), listIndex,
        [this](int position, std::int32_t number) { return rows_[position].listIndex < number; });
    return at != numbered_.end() && rows_[*at].listIndex == listIndex ? *at : -1;
}

int RecordingListModel::RowOf(std::int32_t listIndex) const {
    const int position = Position(listIndex);
    // The shown row is the index of `position` within shown_: with shown_ {0, 2, 5}, position 5 is
    // row 2. A position of -1 is rejected below.
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), position);
    return position >= 0 && at != shown_.end() && *at == position
               ? static_cast<int>(at - shown_.begin())
               : -1;
}

const RecordingRow* RecordingListModel::RecordingAt(int row) const {
    return row >= 0 && row < static_cast<int>(shown_.size()) ? &rows_[shown_[row]] : nullptr;
}

const RecordingRow* RecordingListModel::Recording(std::int32_t listIndex) const {
    const int position = Position(listIndex);
    return position >= 0 ? &rows_[position] : nullptr;
}

void RecordingListModel::SetMissing(std::int32_t listIndex, bool missing) {
    const int position = Position(listIndex);
    // For an unknown number or an unchanged state, no signal is emitted.
    if (position < 0 || rows_[position].missing == missing) {
        return;
    }
    rows_[position].missing = missing;
    // Only a shown row needs a repaint, across all its columns. A hidden row shows its new state
    // when a later reset brings it in.
    if (const int row = RowOf(listIndex); row >= 0) {
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

int RecordingListModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table, so no index has children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int RecordingListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordingListModel::data(const QModelIndex& index, int role) const {
    const RecordingRow* row = RecordingAt(index.row());
    if (row == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case IndexColumn:
                    // Cut-short rows carry no playlist number, so their index cell is blank.
                    return row->cutShort ? QString() : QString::number(row->listIndex);
                case DateColumn:
                    return row->date;
                case TimeColumn:
                    return row->time;
                case TypeColumn:
                    return row->cutShort ? Text(TextId::CutShortType).arg(row->typeText)
                                         : row->typeText;
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            // Cut short takes precedence over missing, in colour and in description alike.
            return row->cutShort  ? QVariant(skin::kWarningText)
                   : row->missing ? QVariant(skin::kDisabledText)
                                  : QVariant();
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return row->cutShort  ? QVariant(Text(TextId::CutShortDescription))
                   : row->missing ? QVariant(Text(TextId::CouldNotFindFile))
                                  : QVariant();
        default:
            return {};
    }
}

QVariant RecordingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display headers are given, and the bounds are checked before kColumnTitles
    // is indexed.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return {};
    }
    return Text(kColumnTitles[section]);
}
