// The Export Video dialog on a recording of the sample-card maker whose metadata the playlist
// has not read yet: its preview follows the choices, Export renders a file that ffprobe decodes,
// and Cancel leaves nothing.
#include "gui/dialogs/exportvideodialog.h"

#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/pdftools.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Every wait in this file allows one minute, since Qt's timed QTRY macros take milliseconds and
// building the preview or rendering the twelve-second export can be slow.
constexpr int kTimeout = 60000;

}  // namespace

class ExportVideoDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const fs::path manifest = work_.path() / "manifest";
        // A single twelve-second 640x360 recording is made once for all tests, so the manifest has
        // exactly one entry and index 0 is that recording.
        QVERIFY(testsupport::MakeSampleCard(
            work_.path() / "card", "--count 1 --duration 12 --resolution 640x360 --no-extras",
            manifest));
        const fs::path path =
            work_.path() / "card" / testsupport::ReadManifest(manifest).at(0).path;
        // The record is given only a date, a type, the path and the file name, with no duration or
        // frame size, which is the "metadata not read yet" case the dialog has to cope with.
        recording_ =
            std::make_unique<CRecordingInfo>(DateTime{2024, 5, 2, 8, 10, 0}, RecordingType::Always,
                                             path.string(), path.filename().string());
    }

    void previewFollowsTheLayout() {
        ExportVideoDialog dialog(*recording_, nullptr);
        dialog.show();
        // The preview arrives asynchronously, so the test polls until an image exists before
        // checking its size.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.previewImage().isNull(), kTimeout);
        // Side by side puts two 640x360 frames next to each other (2 × 640 = 1280), stacked
        // doubles the height instead (2 × 360 = 720), and picture in picture keeps a single
        // frame's 640x360.
        QCOMPARE(dialog.previewImage().size(), QSize(1280, 360));  // side by side first
        auto* layout = dialog.findChild<QComboBox*>("layoutBox");
        auto* corner = dialog.findChild<QComboBox*>("cornerBox");
        // The corner choice only matters for picture in picture, so it must stay disabled until
        // that layout is picked below.
        QVERIFY(!corner->isEnabled());
        QSignalSpy updated(&dialog, &ExportVideoDialog::previewUpdated);
        layout->setCurrentIndex(layout->findText("Stacked"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.previewImage().size() == QSize(640, 720), kTimeout);
        layout->setCurrentIndex(layout->findText("Picture in picture"));
        QVERIFY(corner->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.previewImage().size() == QSize(640, 360), kTimeout);
        // The picture goes to the shared screenshot folder.
        dialog.grab().save(QString::fromStdString(
            (testsupport::ScreenshotFolder() / "export-video-dialog.png").string()));
    }

    void exportWritesAVideoAndSaysSo() {
        ExportVideoDialog dialog(*recording_, nullptr);
        dialog.show();
        // Export is started only after the Export button is enabled, that is, once the dialog is
        // ready to render.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.findChild<QPushButton*>("exportButton")->isEnabled(),
                                 kTimeout);
        QSignalSpy finished(&dialog, &ExportVideoDialog::exportFinished);
        const fs::path target = work_.path() / "exported.mp4";
        QVERIFY(dialog.StartExport(target));
        QVERIFY(dialog.findChild<QPushButton*>("cancelButton")->isEnabled());
        // While the first export runs, a second StartExport is refused and returns false.
        QVERIFY(!dialog.StartExport(target));  // one at a time
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
        // The first argument of exportFinished is the success flag and the second is a message,
        // which must name the target file.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(finished.at(0).at(1).toString().contains("exported.mp4"));
        // On success the progress bar ends full, at its maximum.
        QCOMPARE(dialog.findChild<QProgressBar*>("exportProgress")->value(),
                 dialog.findChild<QProgressBar*>("exportProgress")->maximum());
        // Twelve seconds at 30 frames, side by side; every frame decodes.
        const std::string frames = testsupport::CommandOutput(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,nb_read_frames -of csv=p=0 " +
            testsupport::Quoted(target));
        // In ffprobe's csv output the fields are width, height and decoded frames: 12 s × 30 fps =
        // 360 frames, and 1280 wide because the default layout is side by side.
        QCOMPARE(QString::fromStdString(frames).trimmed(), QString("1280,360,360"));
    }

    void cancelLeavesNoFile() {
        ExportVideoDialog dialog(*recording_, nullptr);
        dialog.show();
        auto* cancel = dialog.findChild<QPushButton*>("cancelButton");
        QTRY_VERIFY_WITH_TIMEOUT(dialog.findChild<QPushButton*>("exportButton")->isEnabled(),
                                 kTimeout);
        // The export goes into a folder of its own so that the emptiness check sees only what this
        // export may have written.
        const fs::path folder = work_.path() / "cancelled";
        fs::create_directories(folder);
        QVERIFY(dialog.StartExport(folder / "cancelled.mp4"));
        // The short wait lets the render get under way before Cancel is clicked.
        QTest::qWait(300);
        cancel->click();
        // These checks are not polled, so the dialog must stop exporting and disable Cancel within
        // the click itself.
        QVERIFY(!dialog.exporting());
        QVERIFY(!cancel->isEnabled());
        QVERIFY(testsupport::FileNames(folder).empty());
    }

private:
    TempDir work_;
    // This is created in initTestCase rather than in the constructor, so it is held by pointer and
    // shared by every test.
    std::unique_ptr<CRecordingInfo> recording_;
};

QTEST_MAIN(ExportVideoDialogTest)
#include "exportvideodialog_test.moc"
