/*
 * Serves the trip rows to Qt's views as a flat five-column table. SetRows replaces all rows in one
 * model reset, and TripAt, data and headerData each check the row or section first, returning null
 * or an empty QVariant when it is outside the range.
 */
#include "gui/panes/list/triplistmodel.h"

#include "core/base/usertexts.h"
#include "gui/base/uitext.h"

namespace {

// Listed in Column order, so headerData indexes it by section.
constexpr TextId kColumnTitles[] = {TextId::Date, TextId::TripStartColumn, TextId::TripLengthColumn,
                                    TextId::TripDistanceColumn, TextId::TripEventsColumn};

}  // namespace

TripListModel::TripListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TripListModel::SetRows(std::vector<TripRow> rows) {
    // A full reset rather than row inserts: views drop their selection and current index along
    // with the old rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const TripRow* TripListModel::TripAt(int row) const {
    return row >= 0 && row < rowCount() ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

int TripListModel::rowCount(const QModelIndex& parent) const {
    // Flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TripListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TripListModel::data(const QModelIndex& index, int role) const {
    const TripRow* trip = TripAt(index.row());
    // Only the display role has data; every other role returns an empty QVariant.
    if (trip == nullptr || role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case DateColumn:
            return trip->date;
        case StartColumn:
            return trip->start;
        case LengthColumn:
            return trip->length;
        case DistanceColumn:
            return trip->distance;
        case EventsColumn:
            // The count is kept as an int and turned into text here.
            return QString::number(trip->events);
        default:
            return {};
    }
}

QVariant TripListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return {};
    }
    return uitext::Text(kColumnTitles[section]);
}
