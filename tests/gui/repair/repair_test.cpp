// "Repair…" of a recording cut short by a power loss, on a sample card whose latest two-channel
// recording is cut off in its media data: the list's mark and menu entry, the choice of the
// reference, the dialog, and the repair on its job (decoded by ffmpeg, its metadata read back,
// the original's hash unchanged), its refusals and its Cancel.
#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/library/mp4fileloader.h"
#include "core/library/repairreference.h"
#include "core/model/localtime.h"
#include "core/playback/playbacksession.h"
#include "gui/panes/list/videolistcontrol.h"
#include "gui/repair/repaircommand.h"
#include "gui/repair/repairdialog.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/cskinlistctrl.h"
#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"
#include "testsupport/timeout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CardEntry;
using testsupport::Timeout;

// Wraps the user text as a QString so it can be compared with widget texts and signal arguments.
QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

// SHA-256 of the whole file's bytes, used to prove that the cut-off recording is never modified.
QByteArray Hash(const fs::path& path) {
    return QCryptographicHash::hash(QByteArray::fromStdString(testsupport::ReadFile(path)),
                                    QCryptographicHash::Sha256);
}

// The frames ffmpeg decodes of one video stream, or -1 when its decoder complains.
int DecodedFrames(const fs::path& recording, int stream) {
    // -v error sends only decoder complaints to stderr, so any stderr output counts as a failure,
    // as do a nonzero exit and not finishing within 60 s. -nostdin keeps ffmpeg from reading the
    // terminal.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(recording),
                            "-map", QString("0:v:%1").arg(stream), "-f", "framemd5", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0 ||
        !ffmpeg.readAllStandardError().isEmpty()) {
        return -1;
    }
    int frames = 0;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n')) {
        // framemd5 prints one line per decoded frame, plus header lines starting with '#', which
        // are skipped.
        frames += !line.isEmpty() && !line.startsWith('#');
    }
    return frames;
}

// Reads the card as the viewer's load does, with the recordings cut short it left out.
struct Load {
    explicit Load(const fs::path& card) {
        MP4FileLoader loader;
        // The handler can only fire during LoadFiles, inside this constructor, while the loader is
        // alive, so capturing this is bounded by the constructor.
        loader.SetCutShortHandler([this](const std::string& path) { cutShort.push_back(path); });
        for (std::unique_ptr<CRecordingInfo>& recording : loader.LoadFiles({card.string()}, {})) {
            recordings.push_back(std::move(recording));
        }
    }
    Recordings recordings;
    std::vector<std::string> cutShort;
};

// The list pane hosted as the main window hosts it, with a session that plays nothing.
struct Host {
    Host() {
        // The members are declared in the order context, session, window, pane, so the session is
        // built on a live context before the pane is given it.
        pane = new VideoListControl(session, &window);
        pane->setGeometry(0, 0, 280, 400);
        window.resize(280, 400);
        window.show();
    }
    ~Host() {
        // Deleting the pane here takes it out of the window before the members are destroyed in
        // reverse order.
        context.Shutdown();
        delete pane;
    }
    // The right-click menu as the pane prepares it, closed again.
    QAction* RepairEntry() {
        // The point lies inside the list. Sending the event makes the pane prepare its menu,
        // including whether Repair is enabled, so each call reflects the current selection. The
        // menu is hidden at once so the test goes on.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 100),
                                pane->mapToGlobal(QPoint(10, 100)));
        QApplication::sendEvent(pane, &event);
        pane->listPanelMenu()->hide();
        return pane->listPanelMenu()->actions().back();
    }

    CViewerContext context;
    PlaybackSession session{context};
    QWidget window;
    VideoListControl* pane;
};

}  // namespace

class RepairTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The sample card has five 6-second recordings, and the manifest lists each one with its
        // channel count and start.
        QVERIFY(testsupport::MakeSampleCard(
            card_, "--count 5 --duration 6 --resolution 160x96 --layout tagged --no-extras",
            dir_.path() / "manifest.txt"));
        for (const CardEntry& entry : testsupport::ReadManifest(dir_.path() / "manifest.txt")) {
            (entry.channels == 2 ? twoChannel_ : oneChannel_).push_back(entry);
        }
        // After sorting by start, back() is the latest two-channel recording and the one before it
        // is the nearest of the same layout.
        std::sort(twoChannel_.begin(), twoChannel_.end(),
                  [](const auto& a, const auto& b) { return a.start < b.start; });
        QVERIFY(twoChannel_.size() >= 3 && !oneChannel_.empty());
        // The latest two-channel recording, cut off at 60 % as a power loss leaves it.
        broken_ = card_ / twoChannel_.back().path;
        // The file is truncated to 60 % of its size, and the hash is taken afterwards. Later
        // checks therefore compare against the truncated state.
        fs::resize_file(broken_, fs::file_size(broken_) * 6 / 10);
        brokenHash_ = Hash(broken_);
        nearest_ = card_ / twoChannel_[twoChannel_.size() - 2].path;
    }

    void listsTheCutShortRecordingMarkedAndOffersRepair() {
        const Load load(card_);
        // The loader reports exactly the truncated file as cut short and leaves it out of
        // recordings.
        QCOMPARE(load.cutShort, std::vector<std::string>{broken_.string()});
        Host host;
        QSignalSpy asked(host.pane, &VideoListControl::repairRequested);
        // The cut-short paths are handed over before the recordings, so the list gains one extra
        // row, hence count is one more than the loaded recordings.
        host.pane->SetCutShortRecordings(load.cutShort);
        RecordingList list;
        for (const RecordingPtr& recording : load.recordings) {
            // Copies go to the session, which takes the list by move, while load keeps its own
            // recordings for the checks.
            list.push_back(std::make_unique<CRecordingInfo>(*recording));
        }
        const int count = static_cast<int>(load.recordings.size()) + 1;
        host.session.SetRecordings(std::move(list));
        QVERIFY(
            QTest::qWaitFor([&] { return host.pane->rows().rowCount() == count; }, Timeout(5000)));

        // The playable rows keep their numbers; the cut one stands among them by start time,
        // unnumbered, in the warning colour, its type marked and described.
        const RecordingListModel& rows = host.pane->rows();
        int cut = -1;
        int number = 0;
        for (int row = 0; row < count; ++row) {
            const RecordingRow* recording = rows.RecordingAt(row);
            if (recording->cutShort) {
                QCOMPARE(cut, -1);
                cut = row;
                continue;
            }
            // The numbering skips the cut row, so the n-th playable row shows n, and RowOf maps n
            // back to its row.
            QCOMPARE(rows.index(row, 0).data().toString(), QString::number(++number));
            QCOMPARE(rows.RowOf(number), row);
        }
        const auto cell = [&](int column, int role) { return rows.index(cut, column).data(role); };
        QCOMPARE(rows.RecordingAt(cut)->path, broken_.string());
        const auto startOf = [&](int row) {
            // A row's start is its column 1 text followed by its column 2 text, compared as
            // strings.
            return rows.index(row, 1).data().toString() + rows.index(row, 2).data().toString();
        };
        // The cut row may tie with the row before it but must come strictly before the row after
        // it.
        QVERIFY(cut == 0 || startOf(cut - 1) <= startOf(cut));
        QVERIFY(cut == count - 1 || startOf(cut) < startOf(cut + 1));
        QCOMPARE(cell(0, Qt::DisplayRole).toString(), QString());
        QCOMPARE(cell(1, Qt::DisplayRole).toString(),
                 QString::fromStdString(twoChannel_.back().start).left(10));
        // The type column ends with the cut-short wording, formatted with an empty argument.
        QVERIFY(cell(3, Qt::DisplayRole).toString().endsWith(Text(TextId::CutShortType).arg("")));
        QCOMPARE(cell(3, Qt::ForegroundRole).value<QColor>(), skin::kWarningText);
        QCOMPARE(cell(2, Qt::AccessibleDescriptionRole).toString(),
                 Text(TextId::CutShortDescription));

        // "Repair…" is the menu's last entry, enabled on the cut row alone.
        QCOMPARE(host.RepairEntry()->text(), Text(TextId::MenuRepair));
        // With nothing selected, and with a playable row selected, Repair stays disabled.
        QVERIFY(!host.RepairEntry()->isEnabled());
        host.pane->list()->selectRow(0);
        QVERIFY(!host.RepairEntry()->isEnabled());
        host.pane->list()->selectRow(cut);
        QAction* repair = host.RepairEntry();
        QVERIFY(repair->isEnabled());
        repair->trigger();
        QCOMPARE(asked.count(), 1);
        // repairRequested carries the cut-off recording's path as its first argument.
        QCOMPARE(asked.front().front().toString(), QString::fromStdString(broken_.string()));

        // A double click on it plays nothing: the session still has the first recording.
        host.pane->OnNMDblclkVideolist(rows.index(cut, 1));
        QTest::qWait(200);
        QCOMPARE(host.session.status()->index, 0u);
    }

    void choosesTheNearestRecordingOfTheSameLayout() {
        const Load load(card_);
        const Expected<fs::path> chosen = FindRepairReference(broken_, load.recordings);
        QVERIFY(chosen);
        QCOMPARE(*chosen, nearest_);

        // The candidates are ordered by their distance in time.
        const std::int64_t start = ToLocalSeconds(load.recordings.back()->createdTime);
        std::int64_t last = -1;
        for (const fs::path& candidate : RepairReferenceCandidates(broken_, load.recordings)) {
            const auto of = std::find_if(load.recordings.begin(), load.recordings.end(),
                                         [&](const auto& r) { return r->path == candidate; });
            QVERIFY(of != load.recordings.end());
            const std::int64_t distance = std::abs(ToLocalSeconds((*of)->createdTime) - start);
            QVERIFY(distance >= last);
            last = distance;
        }

        // Only a one-channel recording listed: its refusal; none: nothing found.
        Recordings oneChannel;
        for (const RecordingPtr& recording : load.recordings) {
            if (recording->path == (card_ / oneChannel_.front().path).string()) {
                oneChannel.push_back(recording);
            }
        }
        // A list holding only a one-channel recording gives Mismatch, and an empty list gives
        // NotFound.
        QVERIFY(FindRepairReference(broken_, oneChannel).error().code == ErrorCode::Mismatch);
        QVERIFY(FindRepairReference(broken_, {}).error().code == ErrorCode::NotFound);
    }

    void theDialogShowsTheReferenceAndWhereTheCopyGoes() {
        const QString folder = QString::fromStdString((dir_.path() / "out").string());
        RepairDialog dialog(broken_, nearest_, folder);
        QCOMPARE(dialog.referenceField()->text(), QString::fromStdString(nearest_.string()));
        QVERIFY(dialog.repairButton()->isEnabled());
        // The destination is the chosen folder joined with the file name RepairedPath gives the
        // cut-off recording.
        const fs::path destination = dir_.path() / "out" / RepairedPath(broken_).filename();
        QCOMPARE(dialog.destination(), destination);
        const auto says = [&dialog](const QString& text) {
            const auto labels = dialog.findChildren<QLabel*>();
            return std::any_of(labels.begin(), labels.end(),
                               [&](QLabel* label) { return label->text().contains(text); });
        };
        QVERIFY(says(QString::fromStdString(destination.string())));
        // An empty folder field disables Repair.
        dialog.folderField()->clear();
        QVERIFY(!dialog.repairButton()->isEnabled());

        // Without a reference: why, and Repair waits for one to be chosen.
        RepairDialog without(broken_, Error{ErrorCode::NotFound, "nothing listed"}, folder);
        QVERIFY(without.referenceField()->text().isEmpty());
        QVERIFY(!without.repairButton()->isEnabled());
        const auto labels = without.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == Text(TextId::RepairNoReference).arg("nothing listed");
        }));
        // Typing a reference path is enough to enable Repair.
        without.referenceField()->setText(QString::fromStdString(nearest_.string()));
        QVERIFY(without.repairButton()->isEnabled());
    }

    void repairsOnAJobAndLeavesTheOriginal() {
        // Start returns while the repair runs on a job. finished carries success and a message,
        // and repaired carries the written path.
        RepairCommand command(nullptr);
        QSignalSpy finished(&command, &RepairCommand::finished);
        QSignalSpy repaired(&command, &RepairCommand::repaired);
        // The destination folder does not exist yet and has a space in its name, so the job must
        // create it.
        const fs::path destination = dir_.path() / "new folder" / "repaired.mp4";
        command.Start(broken_, nearest_, destination);
        QVERIFY(command.running());
        QVERIFY(finished.wait(Timeout(60000)));
        // On failure the finished message is printed as the reason.
        QVERIFY2(finished.front()[0].toBool(), qPrintable(finished.front()[1].toString()));
        QCOMPARE(repaired.count(), 1);
        QCOMPARE(repaired.front().front().toString(), QString::fromStdString(destination));
        QVERIFY(finished.front()[1].toString().contains(QString::fromStdString(destination)));

        // Both channels decode, and the metadata reads back with its GPS and G-sensor samples.
        QVERIFY(DecodedFrames(destination, 0) > 30);
        QVERIFY(DecodedFrames(destination, 1) > 30);
        // The time and type given here are not checked. Only the fields the metadata read fills in
        // are.
        CRecordingInfo recording({2024, 5, 2, 8, 10, 0}, RecordingType::Always,
                                 destination.string(), destination.filename().string());
        QVERIFY(MP4FileLoader().GetMetadataFromMP4File(recording));
        QCOMPARE(recording.videoTrackCount, 2);
        QVERIFY(!recording.gpsSamples.empty());
        QVERIFY(!recording.gSensorSamples.empty());
        // The cut-off original still has its post-truncation hash.
        QCOMPARE(Hash(broken_), brokenHash_);
    }

    // Each refusal is worded from its error, and nothing new is written.
    void refusalsAreWordedAndWriteNothing() {
        const fs::path oneChannel = card_ / oneChannel_.front().path;
        const fs::path healthy = card_ / twoChannel_.front().path;
        const fs::path taken = dir_.path() / "taken.mp4";
        testsupport::WriteFile(taken, "someone's file");
        struct Case {
            const char* what;
            fs::path broken, reference, destination;
            TextId text;
        };
        // Each case has one thing wrong: a one-channel reference, an existing destination, a
        // source that needs no repair, or a reference that does not exist.
        const Case cases[] = {
            {"one-channel reference", broken_, oneChannel, dir_.path() / "a.mp4",
             TextId::RepairWrongReference},
            {"destination taken", broken_, nearest_, taken, TextId::RepairExists},
            {"a healthy recording", healthy, nearest_, dir_.path() / "b.mp4",
             TextId::RepairNothing},
            {"a missing reference", broken_, dir_.path() / "gone.mp4", dir_.path() / "c.mp4",
             TextId::RepairNotRead},
        };
        for (const Case& c : cases) {
            RepairCommand command(nullptr);
            QSignalSpy finished(&command, &RepairCommand::finished);
            // The names in the temporary folder are compared before and after, so a refusal may
            // neither add nor remove a file.
            const auto before = testsupport::FileNames(dir_.path());
            command.Start(c.broken, c.reference, c.destination);
            QVERIFY2(finished.wait(Timeout(60000)), c.what);
            QVERIFY2(!finished.front()[0].toBool(), c.what);
            const QString message = finished.front()[1].toString();
            // Only the text before the first %1 placeholder is compared, since the rest depends on
            // the case's paths.
            QVERIFY2(message.startsWith(Text(c.text).section("%1", 0, 0)), qPrintable(message));
            QCOMPARE(testsupport::FileNames(dir_.path()), before);
        }
        // The pre-existing destination keeps its contents.
        QCOMPARE(testsupport::ReadFile(taken), std::string("someone's file"));
        QCOMPARE(Hash(broken_), brokenHash_);
    }

    void cancelLeavesNoFile() {
        RepairCommand command(nullptr);
        QSignalSpy finished(&command, &RepairCommand::finished);
        const fs::path destination = dir_.path() / "cancelled.mp4";
        command.Start(broken_, nearest_, destination);
        // Cancel straight after Start stops the command and emits finished once, synchronously,
        // with the cancelled wording.
        command.Cancel();
        QVERIFY(!command.running());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.front()[1].toString(), Text(TextId::RepairCancelled));
        // The wait gives any leftover job work time to write a file or emit finished again, and
        // neither may happen.
        QTest::qWait(200);
        QVERIFY(!fs::exists(destination));
        QCOMPARE(finished.count(), 1);
    }

private:
    // dir_ is declared before card_ because card_'s initializer uses dir_.path().
    TempDir dir_;
    fs::path card_ = dir_.path() / "card";
    std::vector<CardEntry> twoChannel_, oneChannel_;
    fs::path broken_, nearest_;
    QByteArray brokenHash_;
};

QTEST_MAIN(RepairTest)
#include "repair_test.moc"
