// The recording list pane on a sample card, hosted as the main window hosts it and driven
// through the bus and through its widgets.
#include "gui/panes/list/videolistcontrol.h"

#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/gpstrack/gpstrack.h"
#include "core/library/mp4fileloader.h"
#include "core/playback/playbacksession.h"
#include "gui/panes/list/gpstrackexporter.h"
#include "gui/panes/list/listfilterbutton.h"
#include "gui/panes/list/triplist.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/cskinlistctrl.h"
#include "testsupport/buslog.h"
#include "testsupport/cardmaker.h"
#include "testsupport/readonlyfolder.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"
#include "testsupport/timeout.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::BusLog;
using testsupport::CardEntry;
using testsupport::Timeout;

QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

// What the list must show for a manifest entry: the scan's numbering is the start-time order.
struct ExpectedRow {
    QString date, time, type;
    ListFilter filter;
};

ExpectedRow Expect(const CardEntry& entry) {
    const QString start = QString::fromStdString(entry.start);
    if (entry.kind == "Event") {
        return {start.left(10), start.mid(11), Text(TextId::Event), ListFilter::Event};
    }
    if (entry.kind == "Always") {
        return {start.left(10), start.mid(11), Text(TextId::Always), ListFilter::Always};
    }
    if (entry.kind == "ParkingMotion") {
        const bool english = usertexts::CurrentLanguage() == usertexts::Language::English;
        return {start.left(10), start.mid(11),
                english ? "ParkingMotion" : Text(TextId::ParkingMotion), ListFilter::Parking};
    }
    return {start.left(10), start.mid(11), Text(TextId::Parking), ListFilter::Parking};
}

// The card's recordings as the scan builds them.
RecordingList Scan(const std::filesystem::path& card) {
    MP4FileLoader loader;
    return loader.LoadFiles({card.string()}, {});
}

// The main window's part: the session (without engines: nothing plays) and the list pane in a
// window, at the size the main window gives it.
struct Host {
    explicit Host(QSize size = {280, 400}) : shell(context) {
        pane = new VideoListControl(session, &window);
        pane->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        window.show();
    }
    ~Host() {
        context.Shutdown();
        delete pane;
    }

    // Publishes the card and waits until the pane lists it and marks the first recording.
    bool Load(const std::filesystem::path& card, int expectedRows) {
        session.SetRecordings(Scan(card));
        return QTest::qWaitFor(
            [&] {
                return pane->rows().rowCount() == expectedRows &&
                       pane->list()->currentNumber() == 1;
            },
            Timeout(5000));
    }
    QString Cell(int row, int column) const {
        return pane->rows().index(row, column).data().toString();
    }
    QPoint RowCentre(int row) const {
        return pane->list()->visualRect(pane->rows().index(row, 1)).center();
    }
    // A double click as the display delivers it: press and release, then the second press.
    void DoubleClick(QPoint at) const {
        QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(pane->list()->viewport(), Qt::LeftButton, {}, at);
    }
    // The indexes selected so far.
    std::vector<std::int32_t> ChosenIndexes() const {
        std::vector<std::int32_t> indexes;
        for (const bus::IndexSelected& selected : shell.all<bus::IndexSelected>()) {
            indexes.push_back(selected.index);
        }
        return indexes;
    }

    // The session's state once it has carried out everything asked of it so far.
    std::shared_ptr<const PlaybackSession::Status> Settled() {
        std::promise<void> reached;
        context.Post([&] { reached.set_value(); });
        reached.get_future().wait();
        return session.status();
    }

    CViewerContext context;
    BusLog shell;
    PlaybackSession session{context};
    QWidget window;
    VideoListControl* pane;
};

}  // namespace

class VideoListControlTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(testsupport::MakeSampleCard(
            card_, "--count 12 --duration 2 --resolution 160x96 --no-extras", manifest_));
        for (const CardEntry& entry : testsupport::ReadManifest(manifest_)) {
            entries_.push_back(entry);
        }
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        QCOMPARE(entries_.size(), 12ul);
    }

    void listsTheCardAsScannedAndFiltersByType() {
        Host host;
        QVERIFY(!host.pane->filterButton(ListFilter::All)->isEnabled());
        QVERIFY(host.Load(card_, 12));

        // Every recording of the card, numbered in start-time order.
        for (int row = 0; row < 12; ++row) {
            const ExpectedRow expected = Expect(entries_[static_cast<std::size_t>(row)]);
            QCOMPARE(host.Cell(row, 0), QString::number(row + 1));
            QCOMPARE(host.Cell(row, 1), expected.date);
            QCOMPARE(host.Cell(row, 2), expected.time);
            QCOMPARE(host.Cell(row, 3), expected.type);
        }
        QVERIFY(host.pane->filterButton(ListFilter::All)->isChecked());

        // Each filter, by its button, by its menu entry and by assistive technology (which
        // toggles the radio button without a click): the rows of its types, in order, the
        // button shown selected, and the playlist stepping by the same filter.
        enum class Chosen { ByClick, ByMenu, ByAssistiveToggle };
        for (const ListFilter filter :
             {ListFilter::Event, ListFilter::Always, ListFilter::Parking, ListFilter::All}) {
            for (const Chosen chosen :
                 {Chosen::ByClick, Chosen::ByMenu, Chosen::ByAssistiveToggle}) {
                host.pane->ShowFilter(filter == ListFilter::All ? ListFilter::Event
                                                                : ListFilter::All);
                if (chosen == Chosen::ByAssistiveToggle) {
                    QAccessibleInterface* button =
                        QAccessible::queryAccessibleInterface(host.pane->filterButton(filter));
                    button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                } else if (chosen == Chosen::ByMenu) {
                    const auto actions = host.pane->listPanelMenu()->actions();
                    const auto entry = std::find_if(actions.begin(), actions.end(), [&](auto* a) {
                        return a->text() == host.pane->filterButton(filter)->text();
                    });
                    QVERIFY(entry != actions.end());
                    (*entry)->trigger();
                } else {
                    QTest::mouseClick(host.pane->filterButton(filter), Qt::LeftButton);
                }
                std::vector<int> numbers;
                for (int i = 0; i < 12; ++i) {
                    const ExpectedRow expected = Expect(entries_[static_cast<std::size_t>(i)]);
                    if (filter == ListFilter::All || expected.filter == filter) {
                        numbers.push_back(i + 1);
                    }
                }
                QCOMPARE(host.pane->rows().rowCount(), static_cast<int>(numbers.size()));
                for (int row = 0; row < host.pane->rows().rowCount(); ++row) {
                    QCOMPARE(host.Cell(row, 0).toInt(), numbers[static_cast<std::size_t>(row)]);
                }
                QCOMPARE(host.Settled()->listType, static_cast<std::int32_t>(filter));
                for (const ListFilter other : {ListFilter::All, ListFilter::Event,
                                               ListFilter::Always, ListFilter::Parking}) {
                    QCOMPARE(host.pane->filterButton(other)->isChecked(), other == filter);
                }
            }
        }
    }

    // The list is an accessible table with named columns; the buttons are named by their texts.
    void theListIsAnAccessibleTable() {
        Host host;
        QVERIFY(host.Load(card_, 12));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(host.pane->list());
        QVERIFY(table != nullptr);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), host.pane->caption()->text());
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells != nullptr);
        QCOMPARE(cells->rowCount(), 12);
        QCOMPARE(cells->columnCount(), 4);
        QCOMPARE(cells->columnDescription(1), Text(TextId::Date));
        QCOMPARE(cells->cellAt(2, 2)->text(QAccessible::Name), host.Cell(2, 2));
        for (const ListFilter filter :
             {ListFilter::All, ListFilter::Event, ListFilter::Always, ListFilter::Parking}) {
            QAbstractButton* button = host.pane->filterButton(filter);
            QAccessibleInterface* named = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(named->role(), QAccessible::RadioButton);
            QCOMPARE(named->state().checked, filter == ListFilter::All);
            QCOMPARE(named->text(QAccessible::Name), button->text());
            QVERIFY(!button->text().isEmpty());
        }
    }

    void doubleClickPlaysTheRowsRecordingAlsoWhenFiltered() {
        Host host;
        QVERIFY(host.Load(card_, 12));
        QTest::mouseClick(host.pane->filterButton(ListFilter::Event), Qt::LeftButton);
        const std::int32_t number = host.Cell(1, 0).toInt();
        QVERIFY(number > 2);  // the second Event row is not the playlist's second recording
        host.shell.clear();

        host.DoubleClick(host.RowCentre(1));
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->list()->currentNumber(), number, Timeout(5000));
        QCOMPARE(host.shell.kinds(),
                 (testsupport::Kinds{bus::Kind::IndexSelected, bus::Kind::MediaLoading,
                                     bus::Kind::RecordingStarted}));
        QCOMPARE(host.ChosenIndexes(), std::vector<std::int32_t>{number - 1});
        QCOMPARE(host.Settled()->index, static_cast<std::uint32_t>(number - 1));
        QCOMPARE(host.pane->markedListIndex(), number);
        // The playing row is drawn in the current-recording colours.
        const QImage rows = host.pane->list()->viewport()->grab().toImage();
        QCOMPARE(rows.pixelColor(2, host.RowCentre(1).y()), skin::kListCurrentRow);

        // Below the last row nothing is hit and nothing is posted.
        host.shell.clear();
        const QWidget* viewport = host.pane->list()->viewport();
        host.DoubleClick(QPoint(20, viewport->height() - 3));
        QTest::qWait(300);
        QCOMPARE(host.shell.received().size(), 0ul);
    }

    // The marked row follows playback and is scrolled into view; a recording the filter hides
    // marks no row.
    void theMarkFollowsPlayback() {
        Host host({280, 150});  // room for a few rows only
        QVERIFY(host.Load(card_, 12));
        host.session.PlayRecording(11);
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->list()->currentNumber(), 12, Timeout(5000));
        const QRect last = host.pane->list()->visualRect(host.pane->rows().index(11, 0));
        QVERIFY(host.pane->list()->viewport()->rect().contains(last));

        const std::int32_t always = host.Cell(0, 3) == Text(TextId::Always) ? 1 : 2;
        host.session.PlayRecording(always - 1);
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->list()->currentNumber(), always, Timeout(5000));
        QTest::mouseClick(host.pane->filterButton(ListFilter::Event), Qt::LeftButton);
        QCOMPARE(host.pane->rows().RowOf(always), -1);
        const QImage rows = host.pane->list()->viewport()->grab().toImage();
        for (int row = 0; row < host.pane->rows().rowCount(); ++row) {
            const QRect cell = host.pane->list()->visualRect(host.pane->rows().index(row, 0));
            if (cell.intersects(rows.rect())) {
                QVERIFY(rows.pixelColor(2, cell.center().y()) != skin::kListCurrentRow);
            }
        }
    }

    // After a load the table shows every recording; Previous and Next then step through every
    // recording too, not through a filter chosen before and no longer shown.
    void theFilterShownIsTheFilterUsedAfterALoad() {
        Host host;
        QVERIFY(host.Load(card_, 12));
        QTest::mouseClick(host.pane->filterButton(ListFilter::Parking), Qt::LeftButton);
        QCOMPARE(host.Settled()->listType, 3);

        host.session.SetRecordings(Scan(card_));
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->rows().rowCount(), 12, Timeout(5000));
        QVERIFY(host.pane->filterButton(ListFilter::All)->isChecked());
        QVERIFY(!host.pane->filterButton(ListFilter::Parking)->isChecked());
        QCOMPARE(host.Settled()->listType, 0);
        host.session.Next();
        QCOMPARE(host.Settled()->index, 1u);
    }

    // A recording whose file is missing is marked on its own row; the playlist keeps every
    // recording, the others stay playable, and the mark goes once the file is back.
    void aMissingFileMarksOnlyItsRecording() {
        TempDir dir;
        const std::filesystem::path card = dir.path() / "card";
        std::filesystem::copy(card_, card, std::filesystem::copy_options::recursive);
        Host host;
        QVERIFY(host.Load(card, 12));
        const std::filesystem::path gone = host.Settled()->recordings->at(3)->path;
        const std::filesystem::path aside = dir.path() / "aside.mp4";
        std::filesystem::rename(gone, aside);

        // The session finds no file for the fourth recording and says so.
        host.session.PlayRecording(3);
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->rows().Recording(4)->missing, true, Timeout(5000));
        QCOMPARE(host.pane->list()->currentNumber(), -1);
        QCOMPARE(host.Settled()->recordings->size(), 12ul);
        QCOMPARE(host.pane->rows().rowCount(), 12);
        const QModelIndex row = host.pane->rows().index(3, 0);
        QCOMPARE(row.data(Qt::ToolTipRole).toString(), Text(TextId::CouldNotFindFile));
        QCOMPARE(host.pane->list()->ColoursFor(3, false).text, skin::kDisabledText);
        QCOMPARE(host.pane->list()->ColoursFor(4, false).text, skin::kText);
        QVERIFY(!host.pane->rows().index(4, 0).data(Qt::ToolTipRole).isValid());

        // Another row still plays.
        host.DoubleClick(host.RowCentre(6));
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->list()->currentNumber(), 7, Timeout(5000));
        QVERIFY(host.Settled()->recording != nullptr);

        // The file is back: playing it again lists it as usual.
        std::filesystem::rename(aside, gone);
        host.session.PlayRecording(3);
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->list()->currentNumber(), 4, Timeout(5000));
        QVERIFY(!host.pane->rows().Recording(4)->missing);
    }

    // A newly published list replaces the rows and the filters it offers; the rows shown until
    // then stay readable whatever happens to the playlist meanwhile.
    void aNewListReplacesTheRows() {
        Host host;
        QVERIFY(host.Load(card_, 12));
        RecordingList smaller = Scan(card_ / "CL_KORVANE" / "MP4_EVENT");
        QCOMPARE(smaller.size(), 3ul);
        for (const ListFilter filter :
             {ListFilter::Event, ListFilter::Always, ListFilter::Parking, ListFilter::All}) {
            host.pane->ShowFilter(filter);
            for (int r = 0; r < host.pane->rows().rowCount(); ++r) {
                for (int c = 0; c < 4; ++c) {
                    QVERIFY(!host.Cell(r, c).isEmpty());
                }
            }
        }
        host.session.SetRecordings(std::move(smaller));
        QTRY_COMPARE_WITH_TIMEOUT(host.pane->rows().rowCount(), 3, Timeout(5000));
        QVERIFY(!host.pane->filterButton(ListFilter::Always)->isEnabled());
        QVERIFY(!host.pane->filterButton(ListFilter::Parking)->isEnabled());
        QVERIFY(host.pane->filterButton(ListFilter::Event)->isEnabled());
    }

    // The menu's export writes the GPS tracks of the selected rows, in list order, into one
    // file off the GUI thread; a folder that cannot be written says so and leaves nothing.
    void exportsTheSelectedRecordingsGpsTracks() {
        Host host;
        QVERIFY(host.Load(card_, 12));
        GpsTrackExporter& exporter = *host.pane->gpsTrackExporter();
        QSignalSpy finished(&exporter, &GpsTrackExporter::finished);

        // Nothing selected: the marked recording.
        QCOMPARE(host.pane->ChosenRecordings().size(), 1ul);
        QCOMPARE(host.pane->ChosenRecordings()[0].path, (card_ / entries_[0].path).string());
        host.pane->list()->selectRow(5);
        QTest::mouseClick(host.pane->list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          host.RowCentre(1));
        const std::vector<CRecordingInfo> chosen = host.pane->ChosenRecordings();
        QCOMPARE(chosen.size(), 2ul);
        QCOMPARE(chosen[0].path, (card_ / entries_[1].path).string());
        QCOMPARE(chosen[1].path, (card_ / entries_[5].path).string());

        // The file name chooses the format, GeoJSON included.
        QCOMPARE(GpsTrackExporter::FormatOf("track.GeoJSON"), GpsTrackFormat::GeoJson);
        QCOMPARE(GpsTrackExporter::FormatOf("track"), GpsTrackFormat::Gpx);
        const std::filesystem::path target = dir_.path() / "export" / "track.kml";
        std::filesystem::create_directories(target.parent_path());
        QVERIFY(exporter.Start(chosen, GpsTrackExporter::FormatOf(target), target));
        QVERIFY(!exporter.Start(chosen, GpsTrackFormat::Gpx, target));  // one at a time
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Timeout(10000));
        QCOMPARE(finished[0][0].toBool(), true);
        QFile kml(QString::fromStdString(target.string()));
        QVERIFY(kml.open(QIODevice::ReadOnly));
        const QByteArray document = kml.readAll();
        QCOMPARE(document.count("<Placemark>"), 2);
        const auto name = [&](int i) {
            return QByteArray::fromStdString(
                std::filesystem::path(entries_[static_cast<std::size_t>(i)].path).filename());
        };
        QVERIFY(document.indexOf(name(1)) >= 0 &&
                document.indexOf(name(1)) < document.indexOf(name(5)));
        QTRY_VERIFY_WITH_TIMEOUT(host.window.findChild<QMessageBox*>() != nullptr, Timeout(2000));
        delete host.window.findChild<QMessageBox*>();

        testsupport::ReadOnlyFolder locked(dir_.path() / "locked");
        if (!locked.Effective()) {
            QSKIP("this file system lets the test write into a read-only folder");
        }
        QVERIFY(exporter.Start(chosen, GpsTrackFormat::Csv, locked.path() / "track.csv"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, Timeout(10000));
        QCOMPARE(finished[1][0].toBool(), false);
        QVERIFY(finished[1][1].toString().contains("track.csv"));
        QVERIFY(std::filesystem::is_empty(locked.path()));
    }

    // The card's six continuous recordings of 2 s make one trip with its three events: the
    // Trips filter lists it once the lengths are read, shows it in place of the recordings,
    // and a double click plays it as one timeline from its first recording.
    void theTripsFilterListsATripAndADoubleClickPlaysIt() {
        Host host;
        QVERIFY(host.Load(card_, 12));
        TripList* trips = host.pane->trips();
        QVERIFY(QTest::qWaitFor([&] { return trips->button()->isEnabled(); }, Timeout(10000)));
        QCOMPARE(trips->rows().rowCount(), 1);
        const auto cell = [&](int column) {
            return trips->rows().index(0, column).data().toString();
        };
        QCOMPARE(cell(TripListModel::DateColumn), QString("2024-05-02"));
        QCOMPARE(cell(TripListModel::StartColumn), QString("08:10:00"));
        QCOMPARE(cell(TripListModel::LengthColumn), QString("00:00:12"));
        QCOMPARE(cell(TripListModel::DistanceColumn), QString("0.01 km"));
        QCOMPARE(cell(TripListModel::EventsColumn), QString("3"));

        QTest::mouseClick(trips->button(), Qt::LeftButton);
        QVERIFY(trips->table()->isVisible());
        const QPoint row = trips->table()->visualRect(trips->rows().index(0, 1)).center();
        QTest::mouseClick(trips->table()->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(trips->table()->viewport(), Qt::LeftButton, {}, row);
        const auto firstAlways =
            std::find_if(entries_.begin(), entries_.end(),
                         [](const CardEntry& e) { return e.kind == "Always"; });
        std::shared_ptr<const PlaybackSession::Status> status;
        QVERIFY(QTest::qWaitFor([&] { return (status = host.Settled())->trip != nullptr; },
                                Timeout(5000)));
        QCOMPARE(status->trip->parts().size(), 6u);
        QCOMPARE(status->trip->TotalMs(), 12'000);
        QCOMPARE(status->trip->eventsMs().size(), 3u);
        QCOMPARE(status->index, static_cast<std::uint32_t>(firstAlways - entries_.begin()));

        // The trip's GPS track is one track of a segment per continuous recording.
        const std::vector<CRecordingInfo> chosen = trips->ChosenTripRecordings();
        QCOMPARE(chosen.size(), 9u);
        GpsTrackExporter& exporter = *host.pane->gpsTrackExporter();
        QSignalSpy finished(&exporter, &GpsTrackExporter::finished);
        const std::filesystem::path target = dir_.path() / "trip-export" / "trip.gpx";
        std::filesystem::create_directories(target.parent_path());
        QVERIFY(
            exporter.Start(chosen, GpsTrackFormat::Gpx, target, GpsTrackExporter::Shape::OneTrip));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Timeout(10000));
        QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
        QFile gpx(QString::fromStdString(target.string()));
        QVERIFY(gpx.open(QIODevice::ReadOnly));
        const QByteArray document = gpx.readAll();
        QCOMPARE(document.count("<trk>"), 1);
        QCOMPARE(document.count("<trkseg>"), 6);

        // Another filter shows the recordings again.
        QTest::mouseClick(host.pane->filterButton(ListFilter::All), Qt::LeftButton);
        QVERIFY(!trips->table()->isVisible());
        QVERIFY(!trips->button()->isChecked());
    }

    // Pictures of the pane in both languages, for a person to look at.
    void screenshots() {
        for (const auto language : {usertexts::Language::English, usertexts::Language::Korean}) {
            usertexts::SetLanguage(language);
            Host host({280, 420});
            QVERIFY(host.Load(card_, 12));
            QTest::mouseClick(host.pane->filterButton(ListFilter::All), Qt::LeftButton);
            host.session.PlayRecording(4);
            QTRY_COMPARE_WITH_TIMEOUT(host.pane->list()->currentNumber(), 5, Timeout(5000));
            host.pane->list()->selectRow(2);
            const QString name =
                language == usertexts::Language::Korean ? "list-pane-ko.png" : "list-pane-en.png";
            QVERIFY(host.window.grab().save(QString::fromStdString(
                (testsupport::ScreenshotFolder() / name.toStdString()).string())));
            TripList* trips = host.pane->trips();
            QVERIFY(QTest::qWaitFor([&] { return trips->button()->isEnabled(); }, Timeout(10000)));
            QTest::mouseClick(trips->button(), Qt::LeftButton);
            const std::string tripsName = language == usertexts::Language::Korean
                                              ? "list-pane-trips-ko.png"
                                              : "list-pane-trips-en.png";
            QVERIFY(host.window.grab().save(
                QString::fromStdString((testsupport::ScreenshotFolder() / tripsName).string())));
        }
        usertexts::SetLanguage(usertexts::LanguageFromEnvironment());
    }

private:
    TempDir dir_;
    std::filesystem::path card_ = dir_.path() / "card";
    std::filesystem::path manifest_ = dir_.path() / "manifest.txt";
    std::vector<CardEntry> entries_;
};

QTEST_MAIN(VideoListControlTest)
#include "videolistcontrol_test.moc"
