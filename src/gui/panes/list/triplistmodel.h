#pragma once

#include "core/model/triptimeline.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One trip as the list shows it, with the timeline its double click plays.
struct TripRow {
    QString date;
    QString start;
    QString length;    // HH:MM:SS of its recordings played back to back
    QString distance;  // "12.3 km"
    int events = 0;
    std::shared_ptr<const TripTimeline> timeline;
    std::vector<std::uint32_t> recordings;  // its continuous and event recordings' indices
};

// The list's trips: the five columns "Date", "Start", "Length", "Distance", "Events", one row a
// trip in time order. GUI thread only.
class TripListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        DateColumn,
        StartColumn,
        LengthColumn,
        DistanceColumn,
        EventsColumn,
        ColumnCount
    };

    explicit TripListModel(QObject* parent = nullptr);

    void SetRows(std::vector<TripRow> rows);
    // The trip shown in `row`, or null.
    const TripRow* TripAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TripRow> rows_;
};
