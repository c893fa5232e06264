/*
 * Drives the setup dialog for a recorder's memory card through Qt Test, both on its own and inside
 * the controller's modal run, against fake drives held in per-test temporary folders. Services()
 * gives each dialog a removable card drive and a fixed disk, a ScriptedPrompt that answers and
 * records every message, question and folder pick, a format hook that logs the drive it got, and a
 * fixed clock. Tests write or break the card's settings file, choose rows as a user would, then
 * check the controls, the prompt's records and the bytes saved. Run() plays actions inside the
 * modal loop and always closes the dialog afterwards.
 */
#include "gui/dialogs/ctarsenoptiondlg.h"

#include "core/base/usertexts.h"
#include "gui/dialogs/csetupcontroller.h"
#include "testsupport/setupfiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using settingstest::FixedTime;

// Converts a user text from the shared text table to a QString, so expected messages follow the
// language chosen in initTestCase.
QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

// Answers every question from a script and remembers what was asked.
class ScriptedPrompt : public ISetupPrompt {
public:
    // Each call is appended in order, so tests can compare whole lists and see both what was asked
    // and how often.
    void Inform(QWidget*, const QString& text) override { messages << text; }
    bool Confirm(QWidget*, const QString& text) override {
        questions << text;
        // Defaults to false, so a Format click is declined until a test sets confirmAnswer.
        return confirmAnswer;
    }
    QString PickFolder(QWidget*, const QString& title) override {
        pickerTitles << title;
        // An empty folderAnswer stands for a cancelled picker; tests that click Search set it
        // first.
        return folderAnswer;
    }

    QStringList messages;
    QStringList questions;
    QStringList pickerTitles;
    bool confirmAnswer = false;
    QString folderAnswer;
};

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // An unopenable or missing file reads as an empty array rather than failing, so callers
    // compare contents directly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, so a settings file can be placed on a card that has no
    // "setting" folder yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY here only returns from this helper; a failure is still recorded and the calling test
    // reports it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Chooses a row the way the keyboard does, so that the list reports a user's choice. The
// dialog may then show another row; callers check what it shows.
void ChooseRow(QComboBox* combo, int row) {
    // Selecting the row above and pressing Down lands on `row` and emits the user-choice signal
    // that setCurrentIndex alone does not. For row 0 the index is first cleared to -1, so Down
    // moves to the first row.
    combo->setCurrentIndex(row - 1);
    QTest::keyClick(combo, Qt::Key_Down);
}

void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// CRLF-terminated card file: voice recording off, a -03:30 zone, and "Day =  5;" with two spaces,
// which the dialog is expected to show as "05".
const QByteArray kCardFile =
    "#setting Information\r\n\r\n[Setting]\r\nVideo Quality = 2;\r\nFrame Rate = 7;\r\n"
    "Sound Volume = 7;\r\nShock Sensitivity = 9;\r\nParking Watch = 5;\r\nVoice Record = 0;\r\n"
    "\r\n[GMT]\r\n-,03,30;\r\n\r\n[Time]\r\nYear = 2023;\r\nMonth = 11;\r\nDay =  5;\r\n"
    "Hour = 23;\r\nMinute = 59;\r\nSec = 00;\r\n";

// Rows in the 92-row zone list; the tests check the Seoul and Kathmandu rows by their shown text.
constexpr int kSeoulRow = 60;
constexpr int kKathmanduRow = 48;
constexpr int kGreenwichRow = 25;

}  // namespace

class TarsenOptionDlgTest : public QObject {
    Q_OBJECT

private:
    // Becomes HOME for the whole run, so desktop and settings paths resolve inside it.
    QTemporaryDir home_;
    // Replaced in init(), so each test starts with an empty card and disk and the old folders are
    // deleted.
    std::unique_ptr<QTemporaryDir> card_;   // removable; holds the recorder's card files
    std::unique_ptr<QTemporaryDir> fixed_;  // a fixed disk without settings
    std::shared_ptr<ScriptedPrompt> prompt_;
    // Root paths passed to the format hook, in call order.
    QStringList formatted_;
    // What the format hook returns; a test switches it to NoTool to reach the error message.
    FormatLaunch formatResult_ = FormatLaunch::Started;

    // The card file the dialog reads on choosing the card and writes on Save.
    QString SettingFile() const { return card_->path() + "/setting/velmar_setup.new"; }
    QString Desktop() const {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    }

    SetupServices Services() {
        SetupServices services;
        // The card is listed first with label "CARD" and removable set; the fixed disk has no
        // label. The device names only need to look like block devices.
        services.listDrives = [this] {
            return std::vector<SetupDrive>{{card_->path(), "CARD", "/dev/sdz1", true},
                                           {fixed_->path(), "", "/dev/sdy1", false}};
        };
        services.formatCard = [this](const SetupDrive& drive) {
            formatted_ << drive.rootPath;
            return formatResult_;
        };
        services.prompt = prompt_;
        services.clock = FixedTime;
        return services;
    }

    template <typename Widget>
    static Widget* Find(QWidget& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            // Stops the run outright when a control name is wrong, instead of dereferencing null
            // further on.
            qFatal("no control %s", name);
        }
        return widget;
    }

    static QStringList DateTimeTexts(QWidget& dialog) {
        QStringList texts;
        // Order matches the expected lists: year, month, day, hour, minute, second.
        for (const char* name :
             {"yearCombo", "monthCombo", "dayCombo", "hourCombo", "minuteCombo", "secondCombo"}) {
            texts << Find<QComboBox>(dialog, name)->currentText();
        }
        return texts;
    }

    // Order is shock, volume, parking, matching the expected lists such as {4, 4, 2}.
    static QList<int> SliderValues(QWidget& dialog) {
        return {Find<QSlider>(dialog, "shockSlider")->value(),
                Find<QSlider>(dialog, "volumeSlider")->value(),
                Find<QSlider>(dialog, "parkingSlider")->value()};
    }

    // A controller on the test's services whose options carry `saveDirectory`.
    std::unique_ptr<CSetupController> Controller(const std::string& saveDirectory) {
        // No parent widget; the dialog is reached later through controller.dialog().
        auto controller = std::make_unique<CSetupController>(nullptr, Services());
        ViewerOptions options;
        options.saveDirectory = saveDirectory;
        controller->SetOptions(options);
        return controller;
    }

    // Runs the controller's modal dialog with `actions` played inside it; the dialog is closed
    // with Cancel afterwards if the actions left it open, so a failed check never hangs.
    bool Run(CSetupController& controller, const std::function<void(CTarsenOptionDlg&)>& actions) {
        // The zero-delay timer fires only once RunSettings has entered the dialog's modal loop;
        // the reference captures stay valid because RunSettings does not return until the dialog
        // closes.
        QTimer::singleShot(0, [&] {
            CTarsenOptionDlg& dialog = controller.dialog();
            if (QTest::qWaitForWindowExposed(&dialog)) {
                // A failed QCOMPARE inside actions only leaves this lambda, so callers check
                // QTest::currentTestFailed() after Run returns.
                actions(dialog);
            }
            if (dialog.isVisible()) {
                // Rejecting closes the dialog even after a failed check, so RunSettings returns
                // false instead of waiting forever.
                dialog.reject();
            }
        });
        return controller.RunSettings();
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Points HOME at the temporary folder and drops XDG_CONFIG_HOME, so desktop and config
        // paths are derived from the temporary HOME.
        qputenv("HOME", home_.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        usertexts::SetLanguage(usertexts::Language::English);
    }

    void init() {
        // Fresh card and disk folders and a fresh prompt per test; formatResult_ goes back to
        // Started so Format succeeds unless a test changes it.
        card_ = std::make_unique<QTemporaryDir>();
        fixed_ = std::make_unique<QTemporaryDir>();
        prompt_ = std::make_shared<ScriptedPrompt>();
        formatted_.clear();
        formatResult_ = FormatLaunch::Started;
    }

    void opensWithFixedListsAndNothingShown() {
        CTarsenOptionDlg dialog(Services());
        QCOMPARE(dialog.windowTitle(), QString("Setting"));
        auto* drives = Find<QComboBox>(dialog, "driveCombo");
        QCOMPARE(drives->count(), 2);
        // A labelled drive shows as "label (path)"; the unlabelled fixed disk shows only its path.
        QCOMPARE(drives->itemText(0), "CARD (" + card_->path() + ")");
        QCOMPARE(drives->itemText(1), fixed_->path());
        auto* zones = Find<QComboBox>(dialog, "gmtCombo");
        QCOMPARE(zones->count(), 92);
        QCOMPARE(zones->itemText(kSeoulRow), QString("(GMT+09:00) Seoul"));

        struct ListCase {
            const char* name;
            int count;
            const char* first;
            const char* last;
        };
        for (const ListCase& list :
             {ListCase{"yearCombo", 20, "2011", "2030"}, ListCase{"monthCombo", 12, "01", "12"},
              ListCase{"dayCombo", 31, "01", "31"}, ListCase{"hourCombo", 24, "00", "23"},
              ListCase{"minuteCombo", 60, "00", "59"}, ListCase{"secondCombo", 60, "00", "59"}}) {
            auto* combo = Find<QComboBox>(dialog, list.name);
            QCOMPARE(combo->count(), list.count);
            QCOMPARE(combo->itemText(0), QString(list.first));
            QCOMPARE(combo->itemText(list.count - 1), QString(list.last));
            // Before any drive is chosen, no row is shown in any date or time list.
            QCOMPARE(combo->currentIndex(), -1);
        }
        QCOMPARE(drives->currentIndex(), -1);
        QCOMPARE(zones->currentIndex(), -1);
        QVERIFY(!Find<QRadioButton>(dialog, "videoRadio")->isChecked());
        QVERIFY(!Find<QRadioButton>(dialog, "voiceVideoRadio")->isChecked());
        QVERIFY(Find<QLineEdit>(dialog, "folderEdit")->text().isEmpty());
        QVERIFY(!Find<QLineEdit>(dialog, "folderEdit")->isEnabled());
        // The sliders start at 4, 4 and 2 and the folder field is empty and disabled; Format stays
        // off until a removable drive is chosen.
        QCOMPARE(SliderValues(dialog), (QList<int>{4, 4, 2}));
        QCOMPARE(Find<QSlider>(dialog, "shockSlider")->maximum(), 10);
        QCOMPARE(Find<QSlider>(dialog, "volumeSlider")->maximum(), 10);
        QCOMPARE(Find<QSlider>(dialog, "parkingSlider")->maximum(), 5);
        QVERIFY(!Find<QPushButton>(dialog, "formatBtn")->isEnabled());
    }

    void saveWithoutDriveShowsMessageAndStaysOpen() {
        CTarsenOptionDlg dialog(Services());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Click(Find<QPushButton>(dialog, "saveBtn"));
        QCOMPARE(prompt_->messages, QStringList{Text(TextId::PleaseSelectDrive)});
        QVERIFY(dialog.isVisible());
        // The dialog was never accepted, so result() still holds Rejected, and no "setting" folder
        // was created on the card.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(card_->path() + "/setting"));
    }

    void choosingDriveShowsItsValues() {
        WriteBytes(SettingFile(), kCardFile);
        CTarsenOptionDlg dialog(Services());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* drives = Find<QComboBox>(dialog, "driveCombo");
        auto* format = Find<QPushButton>(dialog, "formatBtn");

        ChooseRow(drives, 0);
        // The card's Shock 9, Volume 7 and Parking 5 go onto the sliders; Voice Record 0 checks
        // the video-only radio.
        QCOMPARE(SliderValues(dialog), (QList<int>{9, 7, 5}));
        QVERIFY(Find<QRadioButton>(dialog, "videoRadio")->isChecked());
        QVERIFY(!Find<QRadioButton>(dialog, "voiceVideoRadio")->isChecked());
        QCOMPARE(Find<QComboBox>(dialog, "gmtCombo")->currentText(),
                 QString("(GMT-03:30) Newfoundland"));
        QCOMPARE(DateTimeTexts(dialog), (QStringList{"2023", "11", "05", "23", "59", "00"}));
        // The capture folder is the viewer's save folder until "Search" picks another.
        QCOMPARE(Find<QLineEdit>(dialog, "folderEdit")->text(),
                 QString::fromStdString(dialog.options().saveDirectory) + "/CAM_CAPTURE");
        QVERIFY(format->isEnabled());
        QVERIFY(prompt_->messages.isEmpty());

        // A fixed disk without a settings file shows the defaults; Format is not offered.
        ChooseRow(drives, 1);
        QCOMPARE(SliderValues(dialog), (QList<int>{4, 4, 2}));
        QVERIFY(Find<QRadioButton>(dialog, "voiceVideoRadio")->isChecked());
        QCOMPARE(Find<QComboBox>(dialog, "gmtCombo")->currentIndex(), kSeoulRow);
        // Values expected for a drive without a settings file; the dialog does not create a
        // "setting" folder on the fixed disk.
        QCOMPARE(DateTimeTexts(dialog), (QStringList{"2024", "03", "03", "09", "05", "07"}));
        QVERIFY(!format->isEnabled());
        QVERIFY(!QFileInfo::exists(fixed_->path() + "/setting"));
    }

    void unreadableSettingsFileIsReported() {
        // mkpath makes a folder at the file's path, so the file exists but cannot be read as one.
        QVERIFY(QDir().mkpath(SettingFile()));  // a folder where the file should be
        CTarsenOptionDlg dialog(Services());
        ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
        QCOMPARE(prompt_->messages.size(), 1);
        QVERIFY2(prompt_->messages.front().contains("velmar_setup.new"),
                 qPrintable(prompt_->messages.front()));
        // After the reported failure the sliders keep their starting values.
        QCOMPARE(SliderValues(dialog), (QList<int>{4, 4, 2}));
    }

    // Every row of the zone list: choosing it stores its offset (the "(GMT)" rows "+,00,00")
    // and keeps it shown; written to the card and read back, the first row of that offset is
    // shown and the offset is unchanged.
    void everyZoneRoundTripsThroughTheCard() {
        CTarsenOptionDlg dialog(Services());
        auto* drives = Find<QComboBox>(dialog, "driveCombo");
        auto* zones = Find<QComboBox>(dialog, "gmtCombo");
        ChooseRow(drives, 0);
        for (int row = 0; row < zones->count(); ++row) {
            const QString name = zones->itemText(row);
            // Cuts the name after the first ")": "(GMT+05:45) Kathmandu" gives "(GMT+05:45)".
            const QString zone = name.left(name.indexOf(')') + 1);  // "(GMT+05:45)" or "(GMT)"
            const QString expected =
                zone == "(GMT)" ? QString("+,00,00")
                                : zone.mid(4, 1) + "," + zone.mid(5, 2) + "," + zone.mid(8, 2);
            ChooseRow(zones, row);
            QCOMPARE(zones->currentIndex(), row);
            QCOMPARE(QString::fromStdString(dialog.currentData().gmtOffset()), expected);

            CTarsenSetupData saved = dialog.currentData();
            const Expected<void> written = saved.SaveToFile();
            QVERIFY2(written, written ? "" : written.error().detail.c_str());
            // Choosing the card again rereads the file just saved. Zones that share an offset read
            // back as the first row with that offset, so the index may be lower than `row`.
            ChooseRow(drives, 0);
            QVERIFY2(zones->currentText().startsWith(zone), qPrintable(zones->currentText()));
            QVERIFY(zones->currentIndex() <= row);
            QCOMPARE(QString::fromStdString(dialog.currentData().gmtOffset()), expected);
        }
    }

    void saveWritesTheEditedValuesAndCaptureFolder() {
        QByteArray card = kCardFile;
        // 2035 is past the last year row (2030), so the year list shows no row after the card is
        // read.
        card.replace("Year = 2023;", "Year = 2035;");  // outside the year list
        WriteBytes(SettingFile(), card);
        prompt_->folderAnswer = home_.path() + "/pictures";

        const auto controller = Controller("/original");
        const bool saved = Run(*controller, [&](CTarsenOptionDlg& dialog) {
            ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
            QCOMPARE(Find<QComboBox>(dialog, "yearCombo")->currentIndex(), -1);
            Find<QSlider>(dialog, "shockSlider")->setValue(10);
            Find<QSlider>(dialog, "volumeSlider")->setValue(0);
            Find<QSlider>(dialog, "parkingSlider")->setValue(1);
            Click(Find<QRadioButton>(dialog, "voiceVideoRadio"));
            // Row 0 of the hour list sets the hour to "00".
            ChooseRow(Find<QComboBox>(dialog, "hourCombo"), 0);
            // Kathmandu's offset must be written as "+,05,45".
            ChooseRow(Find<QComboBox>(dialog, "gmtCombo"), kKathmanduRow);
            Click(Find<QPushButton>(dialog, "searchBtn"));
            QCOMPARE(Find<QLineEdit>(dialog, "folderEdit")->text(),
                     home_.path() + "/pictures/CAM_CAPTURE");
            Click(Find<QPushButton>(dialog, "saveBtn"));
        });
        // Checks failed inside the actions only ended the lambda, so the test's failure state is
        // checked here.
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(saved);
        QCOMPARE(prompt_->pickerTitles, QStringList{Text(TextId::SelectFolder)});
        // Search changes the viewer's save folder, and the capture field adds "/CAM_CAPTURE" to
        // it.
        QCOMPARE(QString::fromStdString(controller->GetOptions().saveDirectory),
                 home_.path() + "/pictures");

        const QByteArray written = ReadBytes(SettingFile());
        // The bytes on the card are exactly what the controller's setup data renders.
        QCOMPARE(written, QByteArray::fromStdString(controller->setupData().MakeFileText()));
        for (const char* line :
             {"\r\nVideo Quality = 2;\r\n", "\r\nFrame Rate = 7;\r\n", "\r\nSound Volume = 0;\r\n",
              "\r\nShock Sensitivity = 10;\r\n", "\r\nParking Watch = 1;\r\n",
              "\r\nVoice Record = 1;\r\n", "\r\n[GMT]\r\n+,05,45;\r\n", "\r\nYear = 2024;\r\n",
              "\r\nMonth = 11;\r\n", "\r\nDay = 05;\r\n", "\r\nHour = 00;\r\n",
              "\r\nMinute = 59;\r\n", "\r\nSec = 00;\r\n"}) {
            QVERIFY2(written.contains(line), line);
        }

        // Choosing the card anew shows the saved zone again.
        CSetupController again(nullptr, Services());
        // A second controller with default options reads the file the first one wrote.
        Run(again, [&](CTarsenOptionDlg& dialog) {
            ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
            QCOMPARE(Find<QComboBox>(dialog, "gmtCombo")->currentText(),
                     QString("(GMT+05:45) Kathmandu"));
        });
        QVERIFY(!QTest::currentTestFailed());
    }

    void greenwichIsSavedAsZeroOffset() {
        CSetupController controller(nullptr, Services());
        const bool saved = Run(controller, [&](CTarsenOptionDlg& dialog) {
            ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
            ChooseRow(Find<QComboBox>(dialog, "gmtCombo"), kGreenwichRow);
            Click(Find<QPushButton>(dialog, "saveBtn"));
        });
        QVERIFY(saved);
        // The card had no "setting" folder: Save creates it.
        QVERIFY(ReadBytes(SettingFile()).contains("\r\n[GMT]\r\n+,00,00;\r\n"));
        // Without Search, the viewer's save folder stays at the default ViewerOptions value.
        QCOMPARE(controller.GetOptions().saveDirectory, ViewerOptions().saveDirectory);
    }

    // Save hands back the save folder the viewer had; only "Search" changes it, and a folder
    // it picked stays when another drive is chosen.
    void saveKeepsTheSaveFolderUnlessSearchPicksAnother() {
        const QString kept = home_.path() + "/captures";
        const auto controller = Controller(kept.toStdString());
        QVERIFY(Run(*controller, [&](CTarsenOptionDlg& dialog) {
            ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
            QCOMPARE(Find<QLineEdit>(dialog, "folderEdit")->text(), kept + "/CAM_CAPTURE");
            Click(Find<QPushButton>(dialog, "saveBtn"));
        }));
        QCOMPARE(QString::fromStdString(controller->GetOptions().saveDirectory), kept);

        const QString picked = home_.path() + "/pictures";
        prompt_->folderAnswer = picked;
        const auto searched = Controller(kept.toStdString());
        QVERIFY(Run(*searched, [&](CTarsenOptionDlg& dialog) {
            auto* drives = Find<QComboBox>(dialog, "driveCombo");
            ChooseRow(drives, 0);
            Click(Find<QPushButton>(dialog, "searchBtn"));
            // Choosing another drive after Search keeps the picked folder rather than going back
            // to the viewer's.
            ChooseRow(drives, 1);
            QCOMPARE(Find<QLineEdit>(dialog, "folderEdit")->text(), picked + "/CAM_CAPTURE");
            Click(Find<QPushButton>(dialog, "saveBtn"));
        }));
        QCOMPARE(QString::fromStdString(searched->GetOptions().saveDirectory), picked);
    }

    void defaultRestoresTheDefaultsWithoutReadingTheCard() {
        WriteBytes(SettingFile(), kCardFile);
        prompt_->folderAnswer = home_.path() + "/elsewhere";
        CTarsenOptionDlg dialog(Services());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
        ChooseRow(Find<QComboBox>(dialog, "gmtCombo"), kKathmanduRow);
        Click(Find<QPushButton>(dialog, "searchBtn"));
        // Edits made before Default must all be undone by it.
        Find<QSlider>(dialog, "parkingSlider")->setValue(0);

        Click(Find<QPushButton>(dialog, "defaultBtn"));
        // Default gives the built-in values, not the card's 9, 7 and 5, so the file is not read
        // again.
        QCOMPARE(SliderValues(dialog), (QList<int>{4, 4, 2}));
        QVERIFY(Find<QRadioButton>(dialog, "voiceVideoRadio")->isChecked());
        QVERIFY(!Find<QRadioButton>(dialog, "videoRadio")->isChecked());
        QCOMPARE(Find<QComboBox>(dialog, "gmtCombo")->currentText(), QString("(GMT+09:00) Seoul"));
        QCOMPARE(DateTimeTexts(dialog), (QStringList{"2024", "03", "03", "09", "05", "07"}));
        // The capture folder falls back to the desktop under the temporary HOME, dropping the
        // folder Search picked.
        QCOMPARE(Find<QLineEdit>(dialog, "folderEdit")->text(), Desktop() + "/CAM_CAPTURE");
        QCOMPARE(QString::fromStdString(dialog.currentData().settingFolder().string()),
                 card_->path() + "/setting");
        QCOMPARE(dialog.currentData().frameRate(), 3);
    }

    void cancelWritesNothing() {
        WriteBytes(SettingFile(), kCardFile);
        prompt_->folderAnswer = home_.path() + "/elsewhere";
        const auto controller = Controller("/original");
        const bool saved = Run(*controller, [&](CTarsenOptionDlg& dialog) {
            ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
            Find<QSlider>(dialog, "volumeSlider")->setValue(10);
            ChooseRow(Find<QComboBox>(dialog, "gmtCombo"), kKathmanduRow);
            Click(Find<QPushButton>(dialog, "searchBtn"));
            Click(Find<QPushButton>(dialog, "cancelBtn"));
        });
        QVERIFY(!saved);
        // The file is byte for byte what was written before the run.
        QCOMPARE(ReadBytes(SettingFile()), kCardFile);
        // Hidden files are counted too, so any temporary or backup file left by a write would show
        // up here.
        QCOMPARE(QDir(card_->path() + "/setting").entryList(QDir::Files | QDir::Hidden).size(), 1);
        // The folder Search picked is dropped on Cancel.
        QCOMPARE(controller->GetOptions().saveDirectory, std::string("/original"));
    }

    void failedSaveIsReported() {
        // A plain file named "setting" stands where the folder must go, so the save fails.
        WriteBytes(card_->path() + "/setting", "not a folder");
        CSetupController controller(nullptr, Services());
        const bool saved = Run(controller, [&](CTarsenOptionDlg& dialog) {
            ChooseRow(Find<QComboBox>(dialog, "driveCombo"), 0);
            Click(Find<QPushButton>(dialog, "saveBtn"));
        });
        QVERIFY(!saved);
        QCOMPARE(prompt_->messages.size(), 1);
        QVERIFY2(prompt_->messages.front().startsWith("The settings could not be saved"),
                 qPrintable(prompt_->messages.front()));
        // The blocking file is left untouched after the failed save.
        QCOMPARE(ReadBytes(card_->path() + "/setting"), QByteArray("not a folder"));
    }

    void formatAsksFirstAndOnlyForRemovableCards() {
        CTarsenOptionDlg dialog(Services());
        auto* drives = Find<QComboBox>(dialog, "driveCombo");
        auto* format = Find<QPushButton>(dialog, "formatBtn");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        ChooseRow(drives, 1);
        QVERIFY(!format->isEnabled());
        ChooseRow(drives, 0);
        QVERIFY(format->isEnabled());

        Click(format);
        // The first click is declined by the default answer: the question is asked and nothing is
        // formatted.
        QCOMPARE(prompt_->questions, QStringList{Text(TextId::ConfirmFormat)});
        QVERIFY(formatted_.isEmpty());

        prompt_->confirmAnswer = true;
        Click(format);
        // Once confirmed, the format hook gets the card's root path; a Started result brings no
        // message.
        QCOMPARE(formatted_, QStringList{card_->path()});
        QVERIFY(prompt_->messages.isEmpty());

        formatResult_ = FormatLaunch::NoTool;
        Click(format);
        QCOMPARE(prompt_->messages.size(), 1);
        // With no format tool found, one message names gnome-disks.
        QVERIFY(prompt_->messages.front().contains("gnome-disks"));
    }

    // The real volumes of this machine: only block devices with a folder to hold "setting",
    // removable media first.
    void mountedDrivesAreBlockDevicesRemovableFirst() {
        bool fixedSeen = false;
        // Runs on this machine's real mounts, so the checks are rules that must hold for every
        // drive rather than fixed counts.
        for (const SetupDrive& drive : ListMountedDrives()) {
            QVERIFY2(drive.device.startsWith("/dev/"), qPrintable(drive.device));
            QVERIFY2(QFileInfo(drive.rootPath).isDir(), qPrintable(drive.rootPath));
            // When any fixed drive has been seen, a removable one after it breaks the
            // removable-first order.
            QVERIFY2(!(drive.removable && fixedSeen), qPrintable(drive.rootPath));
            fixedSeen = fixedSeen || !drive.removable;
        }
        QVERIFY(!IsRemovableBlockDevice("/dev/no-such-device"));
        // A path that is not a device, and the empty string, both count as not removable.
        QVERIFY(!IsRemovableBlockDevice(""));
    }

    void koreanTexts() {
        usertexts::SetLanguage(usertexts::Language::Korean);
        CTarsenOptionDlg dialog(Services());
        // English is restored at once, so later tests keep English texts even if a compare below
        // fails; the dialog keeps the Korean texts it was built with.
        usertexts::SetLanguage(usertexts::Language::English);
        QCOMPARE(dialog.windowTitle(), QString("환경설정"));
        QCOMPARE(Find<QPushButton>(dialog, "saveBtn")->text(), QString("저장"));
        QCOMPARE(Find<QPushButton>(dialog, "cancelBtn")->text(), QString("나가기"));
        QCOMPARE(Find<QRadioButton>(dialog, "voiceVideoRadio")->text(), QString("음성 + 영상"));
        QCOMPARE(Find<QPushButton>(dialog, "defaultBtn")->text(), QString("기본값"));
    }
};

QTEST_MAIN(TarsenOptionDlgTest)
#include "ctarsenoptiondlg_test.moc"
