#include "gui/panes/list/recordinglistmodel.h"

#include "core/base/usertexts.h"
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
    return static_cast<std::int32_t>(type) == static_cast<std::int32_t>(filter) ||
           (filter == ListFilter::Parking && type == RecordingType::ParkingMotion);
}

RecordingListModel::RecordingListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordingListModel::SetRows(std::vector<RecordingRow> rows) {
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
    shown_.clear();
    shown_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (FilterAdmits(filter_, rows_[i].type)) {
            shown_.push_back(static_cast<int>(i));
        }
    }
}

bool RecordingListModel::HasRowsFor(ListFilter filter) const {
    return std::any_of(rows_.begin(), rows_.end(), [filter](const RecordingRow& row) {
        return FilterAdmits(filter, row.type);
    });
}

int RecordingListModel::Position(std::int32_t listIndex) const {
    const auto at = std::lower_bound(
        rows_.begin(), rows_.end(), listIndex,
        [](const RecordingRow& row, std::int32_t number) { return row.listIndex < number; });
    return at != rows_.end() && at->listIndex == listIndex ? static_cast<int>(at - rows_.begin())
                                                           : -1;
}

int RecordingListModel::RowOf(std::int32_t listIndex) const {
    const int position = Position(listIndex);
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
    if (position < 0 || rows_[position].missing == missing) {
        return;
    }
    rows_[position].missing = missing;
    if (const int row = RowOf(listIndex); row >= 0) {
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

int RecordingListModel::rowCount(const QModelIndex& parent) const {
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
                    return QString::number(row->listIndex);
                case DateColumn:
                    return row->date;
                case TimeColumn:
                    return row->time;
                case TypeColumn:
                    return row->typeText;
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            return row->missing ? QVariant(skin::kDisabledText) : QVariant();
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return row->missing ? QVariant(Text(TextId::CouldNotFindFile)) : QVariant();
        default:
            return {};
    }
}

QVariant RecordingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return {};
    }
    return Text(kColumnTitles[section]);
}
