/*
 * Builds the Find box's widgets, turns its filters into a FindRequest, runs that request on a
 * background job and fills the results table. The constructor creates the controls first. It then
 * creates the CardIndexer, whose started and indexed signals drive the status line, and asks it
 * for a survey so the line shows the catalogue's size from the start. Search runs at once without
 * a radius, or with one waits for the PlaceSource to hand over the map's centre. Run replaces any
 * query in flight, and ShowResults copies the rows into results_ so that table row i is
 * results_[i]. The header and status line sit above the body and are placed by hand in
 * LayoutControls.
 */
#include "gui/panes/find/findpanel.h"

#include "core/catalogue/recordingrow.h"
#include "core/model/localtime.h"
#include "core/model/recordinginfo.h"
#include "gui/base/accessiblerole.h"
#include "gui/base/uitext.h"
#include "gui/panes/find/cardindexer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <iterator>
#include <utility>

namespace {

using uitext::Text;

// The order must match the header labels set in CreateControls and the cells array in ShowResults.
enum Column { CardColumn, TimeColumn, TypeColumn, GColumn, DistanceColumn, ColumnCount };

// The date boxes show "Any" at their minimum, which stands for no limit.
const QDate kNoDate(2000, 1, 1);

// Each field is padded with zeros to 4 or 2 digits, so month 3 shows as 03 and second 7 as 07.
QString TimeText(std::int64_t localSeconds) {
    const DateTime t = FromLocalSeconds(localSeconds);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(t.year, 4, 10, QChar('0'))
        .arg(t.month, 2, 10, QChar('0'))
        .arg(t.day, 2, 10, QChar('0'))
        .arg(t.hour, 2, 10, QChar('0'))
        .arg(t.minute, 2, 10, QChar('0'))
        .arg(t.second, 2, 10, QChar('0'));
}

// The two event kinds have their own texts; any other name is turned back into a recording type
// and shown with a recording's own type text.
QString TypeText(const std::string& type) {
    if (type == catalogue::kEventRecordingKind) {
        return Text(TextId::FindKindEvent);
    }
    if (type == catalogue::kGSensorEventKind) {
        return Text(TextId::FindKindGSensor);
    }
    const CRecordingInfo recording({}, catalogue::TypeFromName(type), {}, {});
    return QString::fromStdString(recording.GetTypeText());
}

QString DistanceText(const std::optional<double>& meters) {
    if (!meters) {
        return {};
    }
    // Below a kilometre the text shows whole metres, otherwise kilometres to one decimal: 950
    // gives "950 m" and 1500 gives "1.5 km".
    return *meters < 1000.0 ? QStringLiteral("%1 m").arg(*meters, 0, 'f', 0)
                            : QStringLiteral("%1 km").arg(*meters / 1000.0, 0, 'f', 1);
}

// The minimum date stands for no limit. An end date takes in its whole day by ending at 23:59:59,
// so the same day in both boxes finds that day's events.
std::optional<std::int64_t> LocalSeconds(const QDate& date, bool endOfDay) {
    if (date == kNoDate) {
        return std::nullopt;
    }
    return ToLocalSeconds(DateTime{.year = date.year(),
                                   .month = date.month(),
                                   .day = date.day(),
                                   .hour = endOfDay ? 23 : 0,
                                   .minute = endOfDay ? 59 : 0,
                                   .second = endOfDay ? 59 : 0});
}

QDateEdit* MakeDateBox(TextId name, QWidget* parent) {
    auto* box = new QDateEdit(parent);
    box->setAccessibleName(Text(name));
    box->setDisplayFormat("yyyy-MM-dd");
    // The special text shows only at the minimum date, so the box starts at the minimum and reads
    // Any.
    box->setMinimumDate(kNoDate);
    box->setSpecialValueText(Text(TextId::FindAny));
    box->setCalendarPopup(true);
    box->setDate(kNoDate);
    return box;
}

}  // namespace

FindPanel::FindPanel(std::filesystem::path database, PlaceSource place, QWidget* parent)
    : QWidget(parent), database_(std::move(database)), place_(std::move(place)) {
    setObjectName("findPanel");
    setAccessibleName(Text(TextId::FindTitle));
    SetAccessibleRole(this, QAccessible::Pane);
    CreateControls();
    // The indexer is made after CreateControls because its signals write to status_.
    indexer_ = new CardIndexer(database_, this);
    connect(indexer_, &CardIndexer::started, this,
            [this] { SetStatus(Text(TextId::FindIndexing)); });
    connect(indexer_, &CardIndexer::indexed, this, &FindPanel::ShowCatalogueState);
    // The survey shows the catalogue's current size, or that it is empty, without announcing an
    // indexing run.
    indexer_->Survey();
    // The header starts unchecked, so this call goes straight to setting the arrow, hiding the
    // body and emitting heightChanged.
    SetExpanded(false);
}

FindPanel::~FindPanel() {
    query_.reset();  // waits for a query still running
}

void FindPanel::CreateControls() {
    header_ = new QToolButton(this);
    header_->setObjectName("findHeader");
    header_->setText(Text(TextId::FindTitle));
    header_->setAccessibleName(Text(TextId::FindTitle));
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setCheckable(true);
    header_->setAutoRaise(true);
    connect(header_, &QToolButton::toggled, this, &FindPanel::SetExpanded);

    body_ = new QWidget(this);
    auto* grid = new QGridLayout(body_);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(3);
    // Every label belongs to the body, so it folds away with the body.
    const auto label = [this](TextId id) { return new QLabel(Text(id), body_); };

    radius_ = new QComboBox(body_);
    radius_->setAccessibleName(Text(TextId::FindRadius));
    for (const double metres : kRadii) {
        // Entry i of the box stands for kRadii[i], which ChosenRadius relies on; the 0 entry shows
        // as Any.
        radius_->addItem(metres == 0.0 ? Text(TextId::FindAny) : DistanceText(metres));
    }
    radius_->setCurrentIndex(kDefaultRadius);
    minG_ = new QDoubleSpinBox(body_);
    minG_->setAccessibleName(Text(TextId::FindMinG));
    // At 0 the box shows Any, and Search then sets no minG.
    minG_->setRange(0.0, 8.0);
    minG_->setSingleStep(0.1);
    minG_->setDecimals(1);
    minG_->setSpecialValueText(Text(TextId::FindAny));
    from_ = MakeDateBox(TextId::FindFrom, body_);
    to_ = MakeDateBox(TextId::FindTo, body_);
    search_ = new QPushButton(Text(TextId::FindSearch), body_);
    search_->setAccessibleName(Text(TextId::FindSearch));
    connect(search_, &QPushButton::clicked, this, &FindPanel::Search);
    // In the header, so that what the catalogue is doing shows while the box is shut too.
    status_ = new QLabel(this);
    status_->setAccessibleDescription(Text(TextId::FindTitle));
    status_->setWordWrap(true);
    QFont small = status_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    status_->setFont(small);

    table_ = new QTableWidget(0, ColumnCount, body_);
    table_->setAccessibleName(Text(TextId::FindResults));
    table_->setHorizontalHeaderLabels({Text(TextId::FindCard), Text(TextId::FindDateTime),
                                       Text(TextId::TypeColumn), Text(TextId::FindG),
                                       Text(TextId::FindDistance)});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(18);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Fires on a double click or Enter; the row number indexes results_.
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // This guards against a row number outside results_.
        if (index.isValid() && static_cast<std::size_t>(index.row()) < results_.size()) {
            emit resultChosen(results_[static_cast<std::size_t>(index.row())]);
        }
    });

    grid->addWidget(label(TextId::FindRadius), 0, 0);
    grid->addWidget(radius_, 0, 1);
    grid->addWidget(label(TextId::FindMinG), 0, 2);
    grid->addWidget(minG_, 0, 3);
    grid->addWidget(label(TextId::FindFrom), 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->addWidget(label(TextId::FindTo), 1, 2);
    grid->addWidget(to_, 1, 3);
    grid->addWidget(search_, 2, 0, 1, 4);
    grid->addWidget(table_, 3, 0, 1, 4);
    grid->setRowStretch(3, 1);
}

void FindPanel::IndexCard(const std::vector<std::string>& paths) {
    indexer_->Index(paths);
}

std::optional<double> FindPanel::ChosenRadius() const {
    const int chosen = radius_->currentIndex();
    // An index of -1 (no entry chosen) or past the array, and the 0 entry, all mean no radius.
    if (chosen < 0 || chosen >= static_cast<int>(std::size(kRadii)) || kRadii[chosen] == 0.0) {
        return std::nullopt;
    }
    return kRadii[chosen];
}

void FindPanel::Search() {
    findquery::FindRequest request;
    request.from = LocalSeconds(from_->date(), false);
    request.to = LocalSeconds(to_->date(), true);
    // A minimum G of 0 means Any, so no G filter is set.
    if (minG_->value() > 0.0) {
        request.minG = minG_->value();
    }
    const std::optional<double> radius = ChosenRadius();
    if (!radius) {
        Run(request);
        return;
    }
    // The answer may come later, after the panel is gone, so it holds a QPointer and checks it.
    // The request is copied in, so the filters read now are the ones used.
    const auto answer = [panel = QPointer(this), request,
                         metres = *radius](catalogue::Place place) mutable {
        if (panel) {
            request.near = catalogue::NearQuery{place, metres};
            panel->Run(request);
        }
    };
    // With no PlaceSource, or when it returns false because the map shows no place, nothing runs
    // and the status says so.
    if (!place_ || !place_(answer)) {
        SetStatus(Text(TextId::FindNoPlace));
    }
}

void FindPanel::FindRecordingsNear(catalogue::Place place) {
    SetExpanded(true);
    findquery::FindRequest request{.what = findquery::FindRequest::What::Recordings};
    // With the radius at Any this uses kRecordingsHereMeters (500 m); otherwise it uses the chosen
    // radius, such as 1000 m at the default.
    request.near = catalogue::NearQuery{place, ChosenRadius().value_or(kRecordingsHereMeters)};
    Run(request);
}

void FindPanel::Run(findquery::FindRequest request) {
    SetStatus(Text(TextId::FindSearching));
    // Search stays disabled until ShowResults enables it again.
    search_->setEnabled(false);
    // A search asked for while another runs replaces it.
    query_ = std::make_unique<BackgroundJob<Expected<std::vector<findquery::FindResult>>>>(
        this,
        [database = database_, request](JobControl&) { return findquery::Find(database, request); },
        [this](Expected<std::vector<findquery::FindResult>> found) {
            ShowResults(std::move(found));
        });
}

void FindPanel::ShowResults(Expected<std::vector<findquery::FindResult>> found) {
    search_->setEnabled(true);
    // The job is done; it goes once this call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, done = query_.get()] {
            // Only the job that answered is released; if Run has already put a newer job in
            // query_, the pointers differ and the newer job is kept.
            if (query_.get() == done) {
                query_.reset();
            }
        },
        Qt::QueuedConnection);
    // A failure leaves the earlier rows and results_ as they were, and still emits searched.
    if (!found) {
        SetStatus(Text(TextId::FindFailed).arg(QString::fromStdString(found.error().detail)));
        emit searched();
        return;
    }
    // results_ is replaced before the table is refilled, so that a row number always indexes the
    // matching result.
    results_ = std::move(*found);
    table_->clearSelection();
    // setRowCount drops the rows beyond a shorter answer, and every cell of the rows kept is then
    // replaced.
    table_->setRowCount(static_cast<int>(results_.size()));
    for (std::size_t i = 0; i < results_.size(); ++i) {
        const findquery::FindResult& result = results_[i];
        const QString cells[ColumnCount] = {
            QString::fromStdString(result.camera), TimeText(result.time), TypeText(result.type),
            result.g ? QString::number(*result.g, 'f', 2) : QString(),
            DistanceText(result.distanceMeters)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Every cell carries the recording's path as its tooltip.
            item->setToolTip(QString::fromStdString(result.path));
            table_->setItem(static_cast<int>(i), column, item);
        }
    }
    table_->resizeColumnsToContents();
    SetStatus(Text(TextId::FindFound).arg(results_.size()));
    emit searched();
}

void FindPanel::ShowCatalogueState(bool ok, qint64 recordings, const QString& problem) {
    if (!ok) {
        SetStatus(Text(TextId::FindIndexFailed).arg(problem));
    } else if (recordings == 0) {
        SetStatus(Text(TextId::FindCatalogueEmpty));
    } else {
        SetStatus(Text(TextId::FindCatalogueSize).arg(recordings));
    }
}

void FindPanel::SetStatus(const QString& text) {
    status_->setText(text);
    status_->setToolTip(text);
}

QString FindPanel::statusText() const {
    return status_->text();
}

void FindPanel::SetExpanded(bool expanded) {
    // setChecked fires toggled, which calls back here with the same value. That call finds the two
    // equal and does the work, so the work runs once whether it starts from code or from the
    // button.
    if (header_->isChecked() != expanded) {
        header_->setChecked(expanded);  // comes back here through toggled
        return;
    }
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded);
    emit heightChanged();
}

bool FindPanel::expanded() const {
    return header_->isChecked();
}

int FindPanel::PreferredHeight(int available) const {
    if (!expanded()) {
        return kHeaderHeight;
    }
    // When open, the box takes three fifths of the space, at least 200 px, and never more than the
    // space left below the header. With 600 px available this gives min(566, max(360, 200)) = 360;
    // with 250 px it gives min(216, 200) = 200.
    return std::min(available - kHeaderHeight, std::max(available * 3 / 5, 200));
}

void FindPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The children are placed by hand, so every resize places the header, the status line and the
    // body again.
    LayoutControls();
}

void FindPanel::LayoutControls() {
    // The header is as wide as its own size hint plus 8 px. The status line gets the rest of the
    // top strip, clamped to 0 when the panel is narrower.
    const int headerWidth = header_->sizeHint().width() + 8;
    header_->setGeometry(0, 0, headerWidth, kHeaderHeight);
    status_->setGeometry(headerWidth, 0, std::max(0, width() - headerWidth - 2), kHeaderHeight);
    body_->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight));
}
