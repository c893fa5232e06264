#pragma once

#include "core/base/expected.h"
#include "core/catalogue/nearbox.h"
#include "gui/base/backgroundjob.h"
#include "gui/panes/find/findquery.h"

#include <QMetaType>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CardIndexer;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

// The Find box above the recording list: a header that folds the box open and shut, the
// filters (radius around the map's place, a date range, a G threshold), Search, a line that says
// what the catalogue holds or is doing, and the results (card, date and time, type, G,
// distance). Search finds events; the map's "Recordings here" (FindRecordingsNear) finds the
// recordings that pass near a point, into the same list. The catalogue is the viewer's own
// (catalogueplace.h); each card the window opens is added to it in the background (IndexCard).
// Queries run on a background job; a row activated (double click, Enter) is handed out through
// `resultChosen`.
//
// The place searched around is the map's centre, which the window's PlaceSource asks the map
// for. GUI thread only.
class FindPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 34;
    // The radius choices, in metres; 0 is "Any".
    static constexpr double kRadii[] = {100.0, 500.0, 1000.0, 5000.0, 0.0};
    static constexpr int kDefaultRadius = 2;  // 1 km
    // "Recordings here" with the radius "Any" looks this far around the point.
    static constexpr double kRecordingsHereMeters = 500.0;

    // Hands the map's centre to `answer` on the GUI thread (later, or at once); false, never
    // answering, when the map shows no place.
    using PlaceSource = std::function<bool(std::function<void(catalogue::Place)> answer)>;

    FindPanel(std::filesystem::path database, PlaceSource place, QWidget* parent = nullptr);
    ~FindPanel() override;

    // Adds the folders and files of a card just opened to the catalogue.
    void IndexCard(const std::vector<std::string>& paths);
    // Search with the filters shown: events, near the map's centre unless the radius is "Any"
    // (told so when the map shows no place).
    void Search();
    // The recordings that pass near `place` (the chosen radius, kRecordingsHereMeters for
    // "Any"); opens the box.
    void FindRecordingsNear(catalogue::Place place);
    // Folds the box open or shut (heightChanged follows).
    void SetExpanded(bool expanded);

    bool expanded() const;
    // The height the box wants within `available` pixels of the column.
    int PreferredHeight(int available) const;
    bool searching() const { return query_ != nullptr; }
    const std::vector<findquery::FindResult>& results() const { return results_; }
    QString statusText() const;
    QTableWidget* resultTable() const { return table_; }
    QComboBox* radiusBox() const { return radius_; }
    QDateEdit* fromBox() const { return from_; }
    QDateEdit* toBox() const { return to_; }
    QDoubleSpinBox* minGBox() const { return minG_; }
    QPushButton* searchButton() const { return search_; }
    QToolButton* header() const { return header_; }
    CardIndexer& indexer() const { return *indexer_; }

signals:
    void resultChosen(const findquery::FindResult& result);
    void heightChanged();
    // A search has answered (its rows are shown), or failed.
    void searched();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void LayoutControls();
    void Run(findquery::FindRequest request);
    void ShowResults(Expected<std::vector<findquery::FindResult>> found);
    void ShowCatalogueState(bool ok, qint64 recordings, const QString& problem);
    void SetStatus(const QString& text);
    std::optional<double> ChosenRadius() const;

    const std::filesystem::path database_;
    const PlaceSource place_;
    CardIndexer* indexer_ = nullptr;  // a child
    QToolButton* header_ = nullptr;
    QWidget* body_ = nullptr;
    QComboBox* radius_ = nullptr;
    QDoubleSpinBox* minG_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* search_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* table_ = nullptr;
    std::vector<findquery::FindResult> results_;  // the rows shown, in order
    std::unique_ptr<BackgroundJob<Expected<std::vector<findquery::FindResult>>>> query_;
};

Q_DECLARE_METATYPE(findquery::FindResult)
