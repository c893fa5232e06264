// Image Capture, Print and the print preview of the real main window, with both channels
// playing a sample card through the real engine.
#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/playback/playbacksession.h"
#include "gui/app/mainwindow.h"
#include "gui/capture/imagecapture.h"
#include "gui/report/cprintcontrol.h"
#include "gui/report/cviewprintpreview.h"
#include "gui/report/reportcomposer.h"
#include "testsupport/files.h"
#include "testsupport/modalhandler.h"
#include "testsupport/pdftools.h"
#include "testsupport/readonlyfolder.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"
#include "testsupport/tileserver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using testsupport::ModalHandler;

// The brightness spread of a picture: a blank (single-colour) one has none.
double BrightnessSpread(const QImage& picture) {
    // Returns the standard deviation of grey levels, sqrt(mean of squares − square of mean). For
    // example, half black and half white gives 127.5, and a single colour gives 0. The max with 0
    // keeps rounding from taking the root of a tiny negative number.
    double sum = 0;
    double squares = 0;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const double value = qGray(grey.pixel(x, y));
            sum += value;
            squares += value * value;
        }
    }
    const double n = double(grey.width()) * grey.height();
    return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

// The error_code overload makes a folder that does not exist yield an empty list instead of
// throwing. Sorting by path makes the order the same on every run.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(folder, failed)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The main window playing one recording, with the viewer's options in `saveFolder`.
struct Viewer {
    // option.ini goes into the current directory, the test's temp folder, before the window is
    // made, so the window built next finds SAVE_DIRECTORY there. Lines end in CR LF.
    Viewer(const fs::path& recording, const fs::path& saveFolder) {
        testsupport::WriteFile("option.ini",
                               "[OPTION]\r\nSAVE_DIRECTORY=" + saveFolder.string() + "\r\n");
        window = std::make_unique<MainWindow>(context);
        window->show();
        window->OnDropFiles({recording.string()});
        capture = window->findChild<ImageCapture*>();
        // Replaces opening the folder: each request is only recorded in `opened`, and returning
        // true reports it as done.
        capture->SetFolderOpener([this](const QString& folder) {
            opened << folder;
            return true;
        });
    }
    // Closes the window before deleting it. The window is declared after the context, so it is
    // destroyed before the context it was built on.
    ~Viewer() {
        window->close();
        window.reset();
    }

    // Plays until `position` and until the recording commands are there.
    bool PlayTo(float position) {
        // `position` is a fraction of the recording, as the print test's `durationSeconds *
        // position` shows. Playing past it is not enough: the capture command must also be
        // available before the tests click. This gives up after 15 s.
        return QTest::qWaitFor(
            [&] {
                return window->session().status()->position > position &&
                       window->IsCommandAvailable(ViewerCommand::ImageCapture);
            },
            15000);
    }
    // Looks children up by object name. The tests poll for nullptr to see a box close.
    QAbstractButton* button(const char* name) const {
        return window->findChild<QAbstractButton*>(name);
    }
    QMessageBox* box(const char* name) const { return window->findChild<QMessageBox*>(name); }

    // Must outlive `window`, which is built on it.
    CViewerContext context;
    std::unique_ptr<MainWindow> window;
    // Not owned: it points into the window's children.
    ImageCapture* capture = nullptr;
    // The folders that the replaced opener was asked to open.
    QStringList opened;
};

}  // namespace

class CaptureReportTest : public QObject {
    Q_OBJECT

private slots:
    // Moves into the temp folder so option.ini and other relative files land there. The
    // build-defined card maker then writes four 12 s recordings at 320x180.
    void initTestCase() {
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
        const fs::path card = dir_.path() / "card";
        const fs::path manifest = dir_.path() / "manifest.txt";
        const std::string command = std::string(KORVANE_MAKE_SAMPLE_CARD) +
                                    " --count 4 --duration 12 --resolution 320x180 --no-extras" +
                                    " --manifest " + manifest.string() + " " + card.string() +
                                    " > /dev/null";
        // std::system returns 0 only when the card maker ran and succeeded.
        QCOMPARE(std::system(command.c_str()), 0);
        std::istringstream lines(testsupport::ReadFile(manifest));
        for (std::string line; std::getline(lines, line);) {
            std::string kind, path, channels;
            // Each manifest line reads "kind path channels". Only the channel count picks the
            // slot, so the last two-channel line and the last one-channel line win.
            std::istringstream(line) >> kind >> path >> channels;
            (channels == "2" ? twoChannels_ : oneChannel_) = card / path;
        }
        QVERIFY(!twoChannels_.empty() && !oneChannel_.empty());
    }
    // Restores the starting directory so the temp folder is left before it is removed.
    void cleanupTestCase() { fs::current_path(previous_); }

    // One picture per channel, named after the recording and the moment, each the size of its
    // channel's video and not blank; the box tells the path and opens the folder on Yes only.
    void captureWritesAPicturePerChannel() {
        const fs::path save = dir_.path() / "two";
        fs::create_directories(save);
        Viewer viewer(twoChannels_, save);
        QVERIFY(viewer.PlayTo(0.15f));
        const fs::path folder = save / "CAM_CAPTURE";
        // No comes first, then Yes, so `opened` must hold 0 entries after the first answer and 1
        // after the second.
        for (const bool answerYes : {false, true}) {
            viewer.button("imageCaptureButton")->click();
            QTRY_VERIFY_WITH_TIMEOUT(viewer.box("captureSavedBox") != nullptr, 10000);
            QMessageBox* box = viewer.box("captureSavedBox");
            QVERIFY(box->text().endsWith(
                QString::fromStdString(usertexts::Text(TextId::ImageSavedOpenFolder))));
            QVERIFY2(box->text().startsWith(QString::fromStdString(folder.string())),
                     qPrintable(box->text()));
            box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
            QTRY_VERIFY(viewer.box("captureSavedBox") == nullptr);
            QCOMPARE(viewer.opened.size(), answerYes ? 1 : 0);
        }
        QCOMPARE(viewer.opened.front(), QString::fromStdString(folder.string()));

        const std::string base = twoChannels_.stem().string();
        // The recording's name, then the date, then hours, minutes and seconds with up to three
        // more digits, then the track of the channel.
        const std::regex name(base +
                              R"(-\d{4}-\d{1,2}-\d{1,2}-\d\dh\d\dm\d\ds\d{0,3}\(Track[12]\)\.png)");
        const auto files = FilesIn(folder);
        // Two clicks times two channels gives four files.
        QCOMPARE(files.size(), std::size_t{4});  // two captures of two channels
        std::vector<QImage> pictures;
        for (const fs::path& file : files) {
            QVERIFY2(std::regex_match(file.filename().string(), name), file.c_str());
            pictures.emplace_back(QString::fromStdString(file.string()));
            QCOMPARE(pictures.back().size(), QSize(320, 180));
            // A spread above 20 rules out a blank frame.
            QVERIFY2(BrightnessSpread(pictures.back()) > 20, file.c_str());
        }
        // The two cameras, not one picture twice.
        QVERIFY(pictures[0] != pictures[1]);
    }

    void aOneChannelRecordingGivesOneFileWithoutSuffix() {
        const fs::path save = dir_.path() / "one";
        fs::create_directories(save);
        Viewer viewer(oneChannel_, save);
        QVERIFY(viewer.PlayTo(0.15f));
        // Goes through the command rather than the button.
        viewer.window->RunCommand(ViewerCommand::ImageCapture);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.box("captureSavedBox") != nullptr, 10000);
        viewer.box("captureSavedBox")->button(QMessageBox::No)->click();
        const auto files = FilesIn(save / "CAM_CAPTURE");
        QCOMPARE(files.size(), std::size_t{1});
        const std::regex name(oneChannel_.stem().string() +
                              R"(-\d{4}-\d{1,2}-\d{1,2}-\d\dh\d\dm\d\ds\d{0,3}\.png)");
        QVERIFY2(std::regex_match(files[0].filename().string(), name), files[0].c_str());
        QCOMPARE(QImage(QString::fromStdString(files[0].string())).size(), QSize(320, 180));
    }

    // The save folder as a new user may have it, a desktop folder not made yet: made, with its
    // CAM_CAPTURE, and the pictures saved. A folder the pictures cannot go into is told by its
    // cause, naming it, and no box claims success.
    void aMissingSaveFolderIsMadeAndOtherProblemsAreToldByCause() {
        // English makes the cause texts below compare exactly; the language from the environment
        // is put back at the end.
        usertexts::SetLanguage(usertexts::Language::English);
        const fs::path home = dir_.path() / "newuser";
        const fs::path save = home / "Desktop";
        // The folder exists when the Viewer is made, but each case starts by removing `home`. So
        // the capture must make both Desktop and CAM_CAPTURE again.
        fs::create_directories(save);  // there when the options are read, gone by the capture
        Viewer viewer(twoChannels_, save);
        QVERIFY(viewer.PlayTo(0.1f));
        const fs::path folder = save / "CAM_CAPTURE";
        using Guard = std::unique_ptr<testsupport::ReadOnlyFolder>;
        struct Case {
            const char* what;
            // The returned guard must stay alive across the capture for the folder to stay
            // read-only.
            std::function<Guard()> arrange;  // what it returns keeps a folder read-only
            const char* told;                // nothing: saved
        };
        const Case cases[] = {
            {"missing", [] { return Guard(); }, nullptr},
            {"missing, in a read-only folder",
             [&] { return std::make_unique<testsupport::ReadOnlyFolder>(home); },
             "The image could not be saved. This folder does not exist and cannot be created:\n"},
            {"read-only", [&] { return std::make_unique<testsupport::ReadOnlyFolder>(folder); },
             "The image could not be saved. This folder is read-only:\n"},
            {"a file in its place",
             [&] {
                 testsupport::WriteFile(save / "CAM_CAPTURE", "");
                 return Guard();
             },
             "The image could not be saved. A file is in the place of this folder:\n"},
        };
        for (const Case& c : cases) {
            fs::remove_all(home);
            // The guard lives to the end of the iteration, across the capture and the box checks.
            const Guard readOnly = c.arrange();
            // Where the system still lets the test write, the case would prove nothing, so it is
            // skipped with a warning.
            if (readOnly != nullptr && !readOnly->Effective()) {
                qWarning("%s: this system lets the test write into a read-only folder", c.what);
                continue;
            }
            viewer.button("imageCaptureButton")->click();
            const char* box = c.told == nullptr ? "captureSavedBox" : "captureFailedBox";
            QTRY_VERIFY2_WITH_TIMEOUT(viewer.box(box) != nullptr, c.what, 10000);
            const QString text = viewer.box(box)->text();
            if (c.told == nullptr) {
                QVERIFY2(text.startsWith(QString::fromStdString(folder.string())), c.what);
                viewer.box(box)->button(QMessageBox::No)->click();
                // One capture of two channels into a folder made afresh.
                QCOMPARE(FilesIn(folder).size(), std::size_t{2});
            } else {
                // The exact text is the cause, a newline, then the CAM_CAPTURE path.
                QVERIFY2(text == c.told + QString::fromStdString(folder.string()),
                         qPrintable(text));
                QVERIFY2(viewer.box("captureSavedBox") == nullptr, c.what);
                viewer.box(box)->button(QMessageBox::Ok)->click();
            }
            QTRY_VERIFY(viewer.box(box) == nullptr);
        }
        // Only No and Ok were clicked, so the opener was never asked.
        QVERIFY(viewer.opened.isEmpty());
        usertexts::SetLanguage(usertexts::LanguageFromEnvironment());
    }

    // File Print: the preview of the paused moment, raised (not doubled) by a second request,
    // saved as PDF through its save dialog; the file holds the texts, lines and pictures.
    void previewSavesTheReportAsPdf() {
        Viewer viewer(twoChannels_, dir_.path());
        QVERIFY(viewer.PlayTo(0.3f));
        viewer.window->RunCommand(ViewerCommand::PrintPreview);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.window->findChild<CViewPrintPreview*>() != nullptr, 10000);
        CViewPrintPreview* preview = viewer.window->findChild<CViewPrintPreview*>();
        QTRY_VERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), QString("Car Korvane Print Preview"));
        // A second request while the preview is open; after 200 ms exactly one preview may exist.
        viewer.window->RunCommand(ViewerCommand::PrintPreview);
        QTest::qWait(200);
        QCOMPARE(viewer.window->findChildren<CViewPrintPreview*>().size(), 1);

        // The lines of the paused position, looked up here on the recording itself.
        const auto status = viewer.window->session().status();
        const CRecordingInfo* recording = status->recording.get();
        // The fraction times the length gives seconds into the recording, for example just past
        // 0.3 × 12 = 3.6 s.
        const double seconds = recording->durationSeconds * double(status->position);
        QVERIFY(seconds > 1.0);
        const GpsSample* gps = recording->GetGpsSampleAt(seconds);
        const GSensorSample* g = recording->GetGSensorSampleAt(seconds);
        QVERIFY(gps != nullptr && g != nullptr);

        const fs::path pdf = dir_.path() / "report.pdf";
        preview->findChild<QAction*>("saveAsPdfAction")->trigger();
        auto* dialog = preview->findChild<QFileDialog*>("savePdfDialog");
        QVERIFY(dialog != nullptr);
        dialog->selectFile(QString::fromStdString(pdf.string()));
        // Calls the dialog's accept slot directly, as if the user had confirmed.
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(fs::exists(pdf));
        QVERIFY(preview->findChild<QLabel*>("previewStatus")->text().contains("report.pdf"));

        QCOMPARE(testsupport::PdfPageCount(pdf), 2);
        const std::string first = testsupport::PdfPageText(pdf, 1);
        const std::string second = testsupport::PdfPageText(pdf, 2);
        for (const char* text :
             {"Car Korvane Report", "1. 촬영 정보", "▶ 채널 1", "▶ 채널 2", "Page 1 of 2"}) {
            QVERIFY2(first.find(text) != std::string::npos, text);
        }
        QVERIFY(first.find(twoChannels_.filename().string()) != std::string::npos);
        // Formatted with eight decimals, the same as the report lines they must match.
        const std::string lines[] = {
            QString::asprintf("Latitude : %.8f", gps->latitude).toStdString(),
            QString::asprintf("Longitude : %.8f", gps->longitude).toStdString(),
            QString::asprintf("Impulse G-Sensor : X= %.8f, Y= %.8f, Z= %.8f", g->x, g->y, g->z)
                .toStdString(),
            "2. 위치 정보",
            "3. 충격 정보",
            "Page 2 of 2"};
        for (const std::string& text : lines) {
            QVERIFY2(second.find(text) != std::string::npos, text.c_str());
        }
        // Only page 1 pictures are counted: the two channel frames, each at the video size.
        int firstPagePictures = 0;
        for (const auto& image : testsupport::PdfImages(pdf)) {
            if (image.page == 1) {
                ++firstPagePictures;
                QCOMPARE(image.width, 320);
                QCOMPARE(image.height, 180);
            }
        }
        QCOMPARE(firstPagePictures, 2);
        QVERIFY(
            testsupport::RenderPdfPages(pdf, testsupport::ScreenshotFolder() / "report-viewer"));
        QVERIFY(testsupport::TakeDisplayScreenshot("report-preview.png"));
        preview->close();
    }

    // Print (Ctrl+P) shows the print dialog: cancelled, nothing is printed; accepted with a file
    // as its printer, both pages are.
    void printGoesThroughThePrintDialog() {
        Viewer viewer(twoChannels_, dir_.path());
        QVERIFY(viewer.PlayTo(0.2f));
        const fs::path printed = dir_.path() / "printed.pdf";
        for (const bool accept : {false, true}) {
            // The handler answers the print dialog when it opens, typing the output path into its
            // "filename" field on accept.
            ModalHandler<QPrintDialog> handler([&](QPrintDialog* dialog) {
                if (accept) {
                    auto* file = dialog->findChild<QLineEdit*>("filename");
                    QVERIFY(file != nullptr);
                    file->setText(QString::fromStdString(printed.string()));
                    dialog->accept();
                } else {
                    dialog->reject();
                }
            });
            QTest::keyClick(viewer.window.get(), Qt::Key_P, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(handler.handled(), 10000);
            // After the rejected round no file may exist; after the accepted one it must.
            QCOMPARE(fs::exists(printed), accept);
        }
        QCOMPARE(testsupport::PdfPageCount(printed), 2);
    }

    // The report's map is the map view's own picture, whether the map is docked, hidden by the
    // video-only layout or floating in a window of its own: the tiles show in each.
    void theMapPictureIsTheMapViewsOwn() {
        TileServer tiles(QColor(200, 60, 160));
        // Set before the window is made, because the map reads the tile address when its browser
        // starts. It is cleared once that browser exists.
        qputenv("KORVANE_MAP_TILES", QByteArray::fromStdString(tiles.urlTemplate()));
        Viewer viewer(twoChannels_, dir_.path());
        QVERIFY(viewer.PlayTo(0.1f));
        auto* composer = viewer.window->findChild<ReportComposer*>();
        // The map reads the tile address when its browser starts, once the window has shown.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.window->findChild<QWidget*>("mapBrowser") != nullptr,
                                 10000);
        qunsetenv("KORVANE_MAP_TILES");
        auto* map = viewer.window->findChild<QWidget*>("mapBrowser");
        // Waits up to 30 s until the map has asked the server for at least one tile.
        QTRY_VERIFY_WITH_TIMEOUT(tiles.TileRequests() > 0, 30000);
        // The layouts build on each other, since nothing is undone between rounds. The second
        // presses Alt+Return; the third presses it again and then pops the map out.
        const std::function<void()> layouts[] = {
            [] {},
            [&] { QTest::keyClick(viewer.window.get(), Qt::Key_Return, Qt::AltModifier); },
            [&] {
                QTest::keyClick(viewer.window.get(), Qt::Key_Return, Qt::AltModifier);
                viewer.window->RunCommand(ViewerCommand::MapPopup);
            },
        };
        const char* names[] = {"docked", "hidden", "floating"};
        for (int i = 0; i < 3; ++i) {
            layouts[i]();
            QTest::qWait(500);
            std::optional<QImage> picture;
            // ComposeReportData delivers the report later through the callback, so the picture is
            // polled for below.
            QVERIFY(composer->ComposeReportData(
                [&picture](ReportData report, QStringList) { picture = report.mapImage; }));
            QTRY_VERIFY_WITH_TIMEOUT(picture.has_value(), 10000);
            picture->save(QString::fromStdString(
                (testsupport::ScreenshotFolder() / ("report-map-" + std::string(names[i]) + ".png"))
                    .string()));
            QVERIFY2(!picture->isNull(), names[i]);
            QCOMPARE(picture->size(), map->size());
            // Most of the picture is the tile server's colour.
            int tileColoured = 0;
            // Samples every eighth pixel in both directions and counts those within 60 of the tile
            // colour, summed over the three channels.
            for (int y = 0; y < picture->height(); y += 8) {
                for (int x = 0; x < picture->width(); x += 8) {
                    const QColor c = picture->pixelColor(x, y);
                    tileColoured += std::abs(c.red() - 200) + std::abs(c.green() - 60) +
                                        std::abs(c.blue() - 160) <
                                    60;
                }
            }
            // Rounds up to match the sampled grid, for example 400×300 gives 50 × 38 = 1900
            // samples. More than a third must be tile-coloured.
            const int samples = ((picture->width() + 7) / 8) * ((picture->height() + 7) / 8);
            QVERIFY2(tileColoured > samples / 3, names[i]);
            picture->save(QString::fromStdString(
                (testsupport::ScreenshotFolder() / ("report-map-" + std::string(names[i]) + ".png"))
                    .string()));
        }
    }

private:
    // The temp folder all files go into; it is also the working directory during the tests.
    TempDir dir_;
    // The starting working directory, restored in cleanupTestCase.
    fs::path previous_;
    fs::path twoChannels_;
    fs::path oneChannel_;
};

// Creates the application and runs the private slots in declaration order, between initTestCase
// and cleanupTestCase.
QTEST_MAIN(CaptureReportTest)
#include "capturereport_test.moc"
