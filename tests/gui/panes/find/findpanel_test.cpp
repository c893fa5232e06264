// The Find box on a real catalogue made from two sample cards: its queries against the
// catalogue's own rows by brute force, the background index of a card, the panel's search and
// result rows, and the opener that plays a row's recording (switching cards) at its moment.
#include "gui/panes/find/findpanel.h"

#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/catalogue/catalogueindex.h"
#include "core/catalogue/cataloguequery.h"
#include "core/catalogue/catalogueschema.h"
#include "core/library/mp4fileloader.h"
#include "core/playback/playbacksession.h"
#include "core/trips/tripmeasures.h"
#include "gui/panes/find/cardindexer.h"
#include "gui/panes/find/catalogueplace.h"
#include "gui/panes/find/findresultopener.h"
#include "testsupport/cardmaker.h"
#include "testsupport/fakechannelengine.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"
#include "testsupport/timeout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using findquery::FindRequest;
using findquery::FindResult;
using testsupport::Timeout;

// Converts a user text to a QString so it can be compared with the panel's Qt strings.
QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

// What identifies a row: its recording and its moment.
using RowKey = std::tuple<std::string, std::int64_t, double>;

// The results are turned into a set, so comparisons ignore order and duplicates; order is checked
// separately wherever it matters.
std::set<RowKey> Keys(const std::vector<FindResult>& results) {
    std::set<RowKey> keys;
    for (const FindResult& result : results) {
        keys.insert({result.path, result.time, result.offsetSeconds});
    }
    return keys;
}

double Distance(const catalogue::Place& a, double latitude, double longitude) {
    return trips::HaversineMeters(a.latitude, a.longitude, latitude, longitude);
}

// Only manifest entries that are recordings are counted, since the catalogue holds recordings and
// not a card's other entries.
int RecordingsOn(const fs::path& manifest) {
    const auto entries = testsupport::ReadManifest(manifest);
    return static_cast<int>(std::ranges::count_if(entries, &testsupport::CardEntry::IsRecording));
}

}  // namespace

class FindPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Two cards with different seeds and counts (8 and 6) are made and indexed into one catalogue,
    // each under its own camera name.
    void initTestCase() {
        for (const auto& [name, options] :
             {std::pair<std::string, std::string>{"alpha", "--count 8 --seed 3"},
              {"bravo", "--count 6 --seed 9"}}) {
            QVERIFY(testsupport::MakeSampleCard(
                Card(name), options + " --duration 4 --resolution 64x48 --no-extras",
                folder_.path() / (name + ".manifest")));
            // The camera option gives every row the card's name, which is what the camera checks
            // later in the file compare against.
            QVERIFY(catalogue::IndexPaths(db_, {Card(name).string()}, {.camera = name}, {}));
        }
        // The whole catalogue is read back once, with all events, all recordings and each
        // recording's fixes, to serve as the reference that the Find queries are checked against
        // by hand.
        auto db = catalogue::OpenForReading(db_);
        QVERIFY(db);
        auto events = catalogue::QueryEvents(*db, {});
        auto recordings = catalogue::QueryRecordings(*db, {});
        QVERIFY(events && recordings);
        events_ = *events;
        for (const catalogue::RecordingResult& recording : *recordings) {
            auto fixes = catalogue::FixesOf(*db, recording.id);
            QVERIFY(fixes);
            fixes_.push_back({recording.row, *fixes});
        }
        // The reference place is the first event that has a position; its longitude is taken to
        // exist whenever its latitude does.
        const auto placed = std::ranges::find_if(
            events_, [](const auto& event) { return event.row.latitude.has_value(); });
        QVERIFY(placed != events_.end());
        eventPlace_ = {*placed->row.latitude, *placed->row.longitude};
        QVERIFY(events_.size() >= 4);
    }

    // Events by every filter the box has, against the catalogue's rows filtered by hand.
    void eventsFollowTheFilters() {
        // The middle event's time is used as the bound, for example index 5 of 10 events; both the
        // from case and the to case keep events at exactly that time, because the bounds are
        // inclusive.
        const std::int64_t middle = events_[events_.size() / 2].time;
        struct Case {
            const char* name;
            FindRequest request;
            std::function<bool(const catalogue::EventResult&)> keeps;
        };
        // The filter built here keeps only events that have a position within the given distance
        // of the reference place.
        const auto within = [this](double metres) {
            return [this, metres](const catalogue::EventResult& event) {
                return event.row.latitude &&
                       Distance(eventPlace_, *event.row.latitude, *event.row.longitude) <= metres;
            };
        };
        const std::vector<Case> cases = {
            {"all", {}, [](const auto&) { return true; }},
            {"within 100 m", {.near = catalogue::NearQuery{eventPlace_, 100.0}}, within(100.0)},
            {"within 5 km", {.near = catalogue::NearQuery{eventPlace_, 5000.0}}, within(5000.0)},
            {"from the middle", {.from = middle}, [&](const auto& e) { return e.time >= middle; }},
            {"to the middle", {.to = middle}, [&](const auto& e) { return e.time <= middle; }},
            {"above 0.5 g",
             {.minG = 0.5},
             [](const auto& e) { return e.row.aboveMedianG && *e.row.aboveMedianG >= 0.5; }},
        };
        for (const Case& test : cases) {
            // Find is given the catalogue's path rather than an open handle.
            auto found = findquery::Find(db_, test.request);
            QVERIFY2(found, test.name);
            std::set<RowKey> expected;
            for (const catalogue::EventResult& event : events_) {
                if (test.keeps(event)) {
                    expected.insert({event.recordingPath, event.time, event.row.offset});
                }
            }
            QVERIFY2(Keys(*found) == expected, test.name);
            // Results must come back ordered by time, and distances must be present exactly when a
            // near query was asked.
            QVERIFY2(std::ranges::is_sorted(*found, {}, &FindResult::time), test.name);
            for (const FindResult& result : *found) {
                QVERIFY2(result.camera == "alpha" || result.camera == "bravo", test.name);
                QCOMPARE(result.distanceMeters.has_value(), test.request.near.has_value());
                if (result.distanceMeters) {
                    QVERIFY2(*result.distanceMeters <= test.request.near->radiusMeters, test.name);
                }
            }
        }
    }

    // "Recordings here": each recording that passes within the radius, at its nearest fix.
    void recordingsHereMeetTheirNearestFix() {
        // This picks the first recording with more than two fixes, so the middle fix is a real
        // point along its track.
        const auto& [row, fixes] = *std::ranges::find_if(
            fixes_, [](const auto& recording) { return recording.second.size() > 2; });
        const catalogue::FixRow& chosen = fixes[fixes.size() / 2];
        const catalogue::Place place{chosen.latitude, chosen.longitude};
        auto found = findquery::Find(db_, {.what = FindRequest::What::Recordings,
                                           .near = catalogue::NearQuery{place, 300.0}});
        QVERIFY(found);

        std::set<std::string> expected;
        // The expected set holds every recording that has at least one fix within 300 m of the
        // chosen point.
        for (const auto& [other, otherFixes] : fixes_) {
            if (std::ranges::any_of(otherFixes, [&](const catalogue::FixRow& fix) {
                    return Distance(place, fix.latitude, fix.longitude) <= 300.0;
                })) {
                expected.insert(other.path);
            }
        }
        std::set<std::string> paths;
        for (const FindResult& result : *found) {
            paths.insert(result.path);
            const auto& own = std::ranges::find(fixes_, result.path, [](const auto& recording) {
                                  return recording.first.path;
                              })->second;
            // The starting value is larger than any distance on Earth (about 2e7 m), so the first
            // fix always replaces it.
            double nearest = 1e12;
            for (const catalogue::FixRow& fix : own) {
                nearest = std::min(nearest, Distance(place, fix.latitude, fix.longitude));
            }
            QVERIFY(result.distanceMeters);
            // QCOMPARE on doubles compares fuzzily, so a small rounding difference from the
            // query's own distance still passes.
            QCOMPARE(*result.distanceMeters, nearest);
            if (result.path == row.path) {
                // The first moment at that place (a car that waits stays at one place).
                const double first =
                    std::ranges::find_if(fixes, [&](const catalogue::FixRow& fix) {
                        // The search uses exact equality of coordinates, so the earliest identical
                        // fix is found, which can come before the chosen one if the car stood
                        // still.
                        return fix.latitude == chosen.latitude && fix.longitude == chosen.longitude;
                    })->offset;
                QVERIFY(*result.distanceMeters < 1.0);
                QCOMPARE(result.offsetSeconds, first);
                // The result time is the recording start plus the whole seconds of the offset, for
                // example a start of 1000 and an offset of 2.7 give 1002.
                QCOMPARE(result.time, row.start + static_cast<std::int64_t>(first));
            }
        }
        QVERIFY(paths == expected);
        QVERIFY(paths.contains(row.path));
    }

    // No catalogue yet answers nothing and makes no file; a file that is no catalogue is an
    // error and stays as it was.
    void catalogueFilesThatAreNoCatalogue() {
        // This path sits in a folder that does not exist.
        const fs::path missing = folder_.path() / "none" / "catalogue.sqlite";
        auto nothing = findquery::Find(missing, {});
        QVERIFY(nothing && nothing->empty());
        QCOMPARE(*findquery::CatalogueSize(missing), std::int64_t{0});
        // Neither the query nor the size check may create the missing folder.
        QVERIFY(!fs::exists(missing.parent_path()));

        const fs::path text = folder_.path() / "notes.sqlite";
        // The text is long enough to be opened as a file, but it is not a database.
        std::ofstream(text) << "not a database at all, but long enough to be read as one....";
        const std::string before = testsupport::ReadFile(text);
        QVERIFY(!findquery::Find(text, {}));
        QVERIFY(!findquery::CatalogueSize(text));
        // The file's bytes must be exactly as before the failed calls.
        QCOMPARE(testsupport::ReadFile(text), before);
    }

    // A card opened by a relative name is indexed by its absolute paths, in the background,
    // and the box says what the catalogue holds before, during and after.
    void aCardIsIndexedInTheBackground() {
        TempDir data;
        // The catalogue path is in a folder that does not exist yet, so the panel starts by
        // reporting an empty catalogue.
        const fs::path db = data.path() / "korvane-viewer" / "catalogue.sqlite";
        FindPanel panel(db, {});
        QTRY_COMPARE_WITH_TIMEOUT(panel.statusText(), Text(TextId::FindCatalogueEmpty),
                                  Timeout(5000));

        // The test waits for the indexer to go idle before the spy is attached, so the spy sees
        // only this card's run.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.indexer().running(), Timeout(5000));
        const QString home = QDir::currentPath();
        // The working folder is restored right after IndexCard returns, so the relative name
        // "alpha" must be resolved during that call.
        QDir::setCurrent(QString::fromStdString(folder_.path().string()));
        QSignalSpy indexed(&panel.indexer(), &CardIndexer::indexed);
        panel.IndexCard({"alpha"});
        QDir::setCurrent(home);
        QCOMPARE(panel.statusText(), Text(TextId::FindIndexing));
        QVERIFY(indexed.wait(Timeout(30000)));
        // The first argument of indexed is success and the second is the number of recordings
        // indexed, which must equal the recordings on the card.
        QCOMPARE(indexed.last().at(0).toBool(), true);
        const int onCard = RecordingsOn(folder_.path() / "alpha.manifest");
        QCOMPARE(indexed.last().at(1).toLongLong(), onCard);
        QCOMPARE(panel.statusText(), Text(TextId::FindCatalogueSize).arg(onCard));

        auto found = findquery::Find(db, {.what = FindRequest::What::Recordings});
        QVERIFY(found);
        QCOMPARE(static_cast<int>(found->size()), onCard);
        for (const FindResult& result : *found) {
            QVERIFY(fs::path(result.path).is_absolute());
            QVERIFY(fs::exists(result.path));
            QCOMPARE(result.camera, std::string("alpha"));
        }
    }

    // An index stopped part way (the viewer closing) leaves the catalogue as it was.
    void aStoppedIndexChangesNothing() {
        const fs::path db = folder_.path() / "stopped.sqlite";
        // A fresh catalogue gets alpha's card first, so there is something the stopped run could
        // damage.
        QVERIFY(catalogue::IndexPaths(db, {Card("alpha").string()}, {}, {}));
        const std::int64_t before = *findquery::CatalogueSize(db);
        int asked = 0;
        // The cancel check answers false twice and true on its third call.
        const auto stopped = catalogue::IndexPaths(db, {Card("bravo").string()},
                                                   {.cancelled = [&] { return ++asked > 2; }}, {});
        QVERIFY(!stopped);
        QCOMPARE(stopped.error().code, ErrorCode::Cancelled);
        // Exactly three calls show the run stopped at the first true answer.
        QCOMPARE(asked, 3);
        // An unchanged size shows that none of bravo's partial work was kept.
        QCOMPARE(*findquery::CatalogueSize(db), before);
    }

    // Search asks the map for its centre only when a radius is chosen; the rows show the
    // query's answer, and a double click hands out the row's result.
    void searchShowsRowsAndHandsOutTheChosenOne() {
        int asked = 0;
        FindPanel panel(db_, [&](std::function<void(catalogue::Place)> answer) {
            ++asked;
            answer(eventPlace_);
            return true;
        });
        panel.resize(280, 400);
        panel.SetExpanded(true);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy searched(&panel, &FindPanel::searched);

        // Index 1 of the radius list matches FindPanel::kRadii[1], which the reference query below
        // uses.
        panel.radiusBox()->setCurrentIndex(1);  // 500 m
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        QVERIFY(searched.wait(Timeout(5000)));
        QCOMPARE(asked, 1);
        auto expected =
            findquery::Find(db_, {.near = catalogue::NearQuery{eventPlace_, FindPanel::kRadii[1]}});
        QVERIFY(expected && !expected->empty());
        QVERIFY(Keys(panel.results()) == Keys(*expected));
        QTableWidget* table = panel.resultTable();
        // Row i of the table is checked against result i of the query: column 0 holds the camera,
        // column 2 the kind, and column 4 a distance ending in " m".
        QCOMPARE(table->rowCount(), static_cast<int>(expected->size()));
        for (int row = 0; row < table->rowCount(); ++row) {
            const FindResult& result = (*expected)[static_cast<std::size_t>(row)];
            QCOMPARE(table->item(row, 0)->text(), QString::fromStdString(result.camera));
            QVERIFY(table->item(row, 2)->text() == Text(TextId::FindKindEvent) ||
                    table->item(row, 2)->text() == Text(TextId::FindKindGSensor));
            QVERIFY(table->item(row, 4)->text().endsWith(" m"));
        }
        QCOMPARE(panel.statusText(), Text(TextId::FindFound).arg(expected->size()));

        QSignalSpy chosen(&panel, &FindPanel::resultChosen);
        const int last = table->rowCount() - 1;
        // A plain click first selects the row, then the double click lands on the same cell.
        const QPoint at = table->visualItemRect(table->item(last, 1)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        // The chosen signal is polled because it may be queued, and it must carry the last row's
        // result.
        QTRY_COMPARE_WITH_TIMEOUT(chosen.count(), 1, Timeout(2000));
        const auto result = chosen.first().at(0).value<FindResult>();
        QCOMPARE(result.path, expected->back().path);
        QCOMPARE(result.offsetSeconds, expected->back().offsetSeconds);

        // "Any" radius and a day after every recording: the map is not asked, nothing found.
        panel.radiusBox()->setCurrentIndex(panel.radiusBox()->count() - 1);
        // With the last radius, "Any", the map is not asked again, so the count stays 1, and a
        // start date in 2099 is after every recording.
        panel.fromBox()->setDate(QDate(2099, 1, 1));
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        QVERIFY(searched.wait(Timeout(5000)));
        QCOMPARE(asked, 1);
        QCOMPARE(table->rowCount(), 0);
    }

    // A map without a place: the box says so and searches nothing.
    void aMapWithoutAPlaceIsTold() {
        FindPanel panel(db_, [](std::function<void(catalogue::Place)>) { return false; });
        QSignalSpy searched(&panel, &FindPanel::searched);
        // Search is called directly; with no place it must neither start searching nor emit
        // searched within 300 ms.
        panel.Search();
        QCOMPARE(panel.statusText(), Text(TextId::FindNoPlace));
        QVERIFY(!panel.searching());
        QVERIFY(!searched.wait(300));
    }

    // A row of the playlist plays and, once the engine has opened it, seeks to its moment; a
    // row of another card has that card loaded first; a row whose file is gone is told.
    void theOpenerPlaysTheRowAtItsMoment() {
        // Two fake engines report to the session as channels 1 and 2; only the first one's calls
        // are checked.
        CViewerContext context;
        testsupport::FakeChannelEngine first;
        testsupport::FakeChannelEngine second;
        PlaybackSession session(context);
        first.SetReportHandler(session.ReporterFor(1));
        second.SetReportHandler(session.ReporterFor(2));
        session.AttachEngines(&first, &second);
        std::vector<std::string> loads;
        FindResultOpener opener(session, [&](const std::string& card) {
            loads.push_back(card);
            session.SetRecordings(MP4FileLoader().LoadFiles({card}, {}));
            return true;
        });
        QSignalSpy failed(&opener, &FindResultOpener::failed);

        const auto eventOn = [this](const std::string& camera) {
            return *std::ranges::find_if(events_, [&](const catalogue::EventResult& event) {
                // An event more than half a second into its recording is chosen, so the seek
                // target differs from the start.
                return event.camera == camera && event.row.offset > 0.5;
            });
        };
        const auto openAndSeek = [&](const catalogue::EventResult& event) {
            first.Take();
            opener.Open({.camera = event.camera,
                         .path = event.recordingPath,
                         .offsetSeconds = event.row.offset});
            const std::string load = "load(" + event.recordingPath + ",30)";
            // The load call has to reach the engine first; only after the engine reports Opening
            // is a single seek expected.
            QTRY_VERIFY_WITH_TIMEOUT(std::ranges::count(first.calls(), load) >= 1, Timeout(5000));
            first.Tell(ChannelEngine::Event::Opening);
            const auto seeks = [&] {
                std::vector<std::string> found;
                for (const std::string& call : first.calls()) {
                    if (call.starts_with("seek(")) {
                        found.push_back(call);
                    }
                }
                return found;
            };
            QTRY_COMPARE_WITH_TIMEOUT(seeks().size(), 1u, Timeout(5000));
            const auto recording = session.status()->recording;
            QVERIFY(recording != nullptr);
            QCOMPARE(recording->path, event.recordingPath);
            // The seek takes a fraction of the duration, for example an offset of 2 s in a 4 s
            // recording gives 0.5; substr(5) drops "seek(" and stof stops at the closing
            // parenthesis.
            const float position =
                static_cast<float>(event.row.offset / recording->durationSeconds);
            QCOMPARE(std::stof(seeks()[0].substr(5)), position);
        };

        // Nothing loaded: alpha's card is loaded for its event.
        openAndSeek(eventOn("alpha"));
        QCOMPARE(loads, std::vector<std::string>{Card("alpha").string()});
        // Another event of the same card plays without a load; bravo's needs its card.
        openAndSeek(eventOn("bravo"));
        // Opening bravo's event needs a second load, of bravo's card.
        QCOMPARE(loads.size(), 2u);
        QCOMPARE(loads.back(), Card("bravo").string());

        // A card taken out: told, nothing loaded.
        opener.Open({.path = (folder_.path() / "gone" / "CL_KORVANE" / "x.mp4").string()});
        // A path on a card that is gone raises failed once, with a message naming it, and triggers
        // no load.
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.first().at(0).toString().contains("gone"));
        QCOMPARE(loads.size(), 2u);
        context.Shutdown();
    }

    void cardFolders() {
        using findplace::CardFolderOf;
        // The card folder is the parent of CL_KORVANE when that folder is in the path, otherwise
        // it is the file's own folder.
        QCOMPARE(CardFolderOf("/m/card/CL_KORVANE/MP4_EVENT/a.mp4"), fs::path("/m/card"));
        QCOMPARE(CardFolderOf("/m/loose/a.mp4"), fs::path("/m/loose"));
    }

private:
    fs::path Card(const std::string& name) const { return folder_.path() / name; }

    TempDir folder_;
    // db_ is declared after folder_, so folder_ already exists when this initialiser runs.
    const fs::path db_ = folder_.path() / "catalogue.sqlite";
    std::vector<catalogue::EventResult> events_;
    // Each recording row is paired with its fixes, so a result can be matched to its own track by
    // path.
    std::vector<std::pair<catalogue::RecordingRow, std::vector<catalogue::FixRow>>> fixes_;
    catalogue::Place eventPlace_;
};

QTEST_MAIN(FindPanelTest)
#include "findpanel_test.moc"
