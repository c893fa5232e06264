/*
 * Runs the recorder settings dialog. The constructor builds the controls, connects each one to its
 * handler and fills the drive list. Edits go into currentData_, while resultData_ changes only in
 * SetSetupData and on Save, so a cancelled dialog leaves the caller's record as the result.
 * Choosing a drive reloads currentData_ from that drive, keeping the capture folder that
 * CaptureFolder picks. ShowValues then pushes the record into the controls, and Save reads the
 * lists and sliders back before copying the record out. The tables kClockLists and kSliderFields
 * pair each of those controls with a record field.
 */
#include "gui/dialogs/ctarsenoptiondlg.h"

#include "core/settings/timezonetable.h"
#include "gui/base/uitext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

using uitext::Text;

// Converts through UTF-8 bytes, which is also how ToPath builds its path.
std::string ToStd(const QString& text) {
    return text.toUtf8().toStdString();
}

std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(ToStd(path));
}

// Selects the entry of a number list (first entry `first`); a number outside the list
// selects nothing.
void SelectNumber(QComboBox* list, const std::string& text, int first) {
    // With first set to 1, the text "3" selects index 2, while "0" gives -1 and leaves the list
    // with no selection.
    const int index = CTarsenSetupData::ReadInteger(text) - first;
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

CTarsenOptionDlg::CTarsenOptionDlg(SetupServices services, QWidget* parent)
    : CSetupDlg(parent),
      services_(std::move(services)),
      controls_(TarsenOptionControls::Build(*this)),
      currentData_(services_.clock),
      resultData_(services_.clock) {
    const TarsenOptionControls& c = controls_;
    // activated fires only on a user's choice, not on setCurrentIndex. So ShowValues, OnInitDialog
    // and ShowTimeZone can set these lists without reloading the drive or rewriting the offset.
    connect(c.driveCombo, &QComboBox::activated, this, &CTarsenOptionDlg::OnCbnSelchangeDriveCombo);
    connect(c.gmtCombo, &QComboBox::activated, this, &CTarsenOptionDlg::OnCbnSelchangeGmtCombo);
    // clicked, unlike toggled, does not fire on the setChecked calls in MarkVoiceRecord.
    connect(c.videoRadio, &QRadioButton::clicked, this, &CTarsenOptionDlg::OnBnClickedVideoRadio);
    connect(c.voiceVideoRadio, &QRadioButton::clicked, this,
            &CTarsenOptionDlg::OnBnClickedVoiceVideoRadio);
    connect(c.formatBtn, &QPushButton::clicked, this, &CTarsenOptionDlg::OnBnClickedFormatBtn);
    connect(c.searchBtn, &QPushButton::clicked, this, &CTarsenOptionDlg::OnBnClickedSearchBtn);
    connect(c.defaultBtn, &QPushButton::clicked, this, &CTarsenOptionDlg::OnBnClickedDefaultBtn);
    connect(c.saveBtn, &QPushButton::clicked, this, &CTarsenOptionDlg::OnBnClickedSaveBtn);
    connect(c.cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
}

void CTarsenOptionDlg::SetSetupData(const CTarsenSetupData& data) {
    currentData_ = data;
    resultData_ = data;
    // Each run starts again from the options' save directory until Search or Default is used.
    captureFolderChosen_ = false;
}

std::filesystem::path CTarsenOptionDlg::CaptureFolder() const {
    // With no Search or Default and a saveDirectory of "/home/u/Videos", that folder is used.
    // After Search, or when saveDirectory is empty, the record's own folder is used.
    if (captureFolderChosen_ || options_.saveDirectory.empty()) {
        return currentData_.captureFolder();
    }
    return options_.saveDirectory;
}

void CTarsenOptionDlg::OnInitDialog() {
    // With no drive provider the list stays empty.
    drives_ = services_.listDrives ? services_.listDrives() : std::vector<SetupDrive>{};
    controls_.driveCombo->clear();
    for (const SetupDrive& drive : drives_) {
        controls_.driveCombo->addItem(drive.DisplayText());
    }
    // No drive starts selected, so no card values are shown and Save refuses until the user picks
    // one.
    controls_.driveCombo->setCurrentIndex(-1);
    controls_.formatBtn->setEnabled(false);
}

const SetupDrive* CTarsenOptionDlg::SelectedDrive() const {
    const int index = controls_.driveCombo->currentIndex();
    // The range check covers -1, meaning no selection, and any index past drives_.
    return index >= 0 && index < static_cast<int>(drives_.size()) ? &drives_[index] : nullptr;
}

void CTarsenOptionDlg::OnCbnSelchangeDriveCombo(int) {
    const SetupDrive* drive = SelectedDrive();
    if (drive == nullptr) {
        return;
    }
    // Read before currentData_ is replaced, because CaptureFolder may take the folder from the old
    // record.
    const std::filesystem::path captureFolder = CaptureFolder();
    currentData_ = CTarsenSetupData(services_.clock);
    currentData_.SetSettingFolder(ToPath(drive->rootPath));
    currentData_.SetCaptureFolder(captureFolder);
    const Expected<void> loaded = currentData_.LoadFromFolder();
    // Values are shown even when loading fails, and the error is reported after the controls have
    // been updated.
    ShowValues();
    // Formatting is offered only for removable drives.
    controls_.formatBtn->setEnabled(drive->removable);
    if (!loaded) {
        services_.prompt->Inform(this, QString::fromStdString(loaded.error().detail));
    }
}

void CTarsenOptionDlg::OnCbnSelchangeGmtCombo(int index) {
    const auto& names = TimeZoneTable::Names();
    // An index of -1, meaning no selection, is ignored here.
    if (index < 0 || index >= static_cast<int>(names.size())) {
        return;
    }
    // Every row names an offset the record takes. Should one ever not, the record is left with
    // its previous or its default offset, and the list shows the zone of what will be written.
    const std::optional<std::string> offset = TimeZoneTable::OffsetOfName(names[index]);
    if (!offset || !currentData_.SetGmtOffset(*offset)) {
        ShowTimeZone();
    }
}

void CTarsenOptionDlg::MarkVoiceRecord(bool voiceRecord) {
    controls_.voiceVideoRadio->setChecked(voiceRecord);
    controls_.videoRadio->setChecked(!voiceRecord);
}

void CTarsenOptionDlg::OnBnClickedVideoRadio() {
    MarkVoiceRecord(false);
    currentData_.SetVoiceRecord(false);
}

void CTarsenOptionDlg::OnBnClickedVoiceVideoRadio() {
    MarkVoiceRecord(true);
    currentData_.SetVoiceRecord(true);
}

void CTarsenOptionDlg::OnBnClickedFormatBtn() {
    const SetupDrive* drive = SelectedDrive();
    // Nothing happens without a selected drive or when the user declines the confirmation.
    if (drive == nullptr || !services_.prompt->Confirm(this, Text(TextId::ConfirmFormat))) {
        return;
    }
    // The tool is only launched; on Started nothing is reported.
    switch (services_.formatCard(*drive)) {
        case FormatLaunch::Started:
            break;
        case FormatLaunch::NoTool:
            services_.prompt->Inform(this, Text(TextId::NoDiskUtility));
            break;
        case FormatLaunch::Failed:
            services_.prompt->Inform(this, Text(TextId::DiskUtilityNotOpened));
            break;
    }
}

void CTarsenOptionDlg::OnBnClickedSearchBtn() {
    const QString folder = services_.prompt->PickFolder(this, Text(TextId::SelectFolder));
    // An empty result means the folder picker was cancelled.
    if (folder.isEmpty()) {
        return;
    }
    currentData_.SetCaptureFolder(ToPath(folder));
    // Marking the folder as chosen makes later drive changes keep it.
    captureFolderChosen_ = true;
    // The field shows the chosen folder with the options' captureDirectory below it, so "/data"
    // with "sub" becomes "/data/sub".
    controls_.folderEdit->setText(
        QString::fromStdString((ToPath(folder) / options_.captureDirectory).string()));
}

void CTarsenOptionDlg::OnBnClickedDefaultBtn() {
    CTarsenSetupData defaults(services_.clock);
    // The setting folder is carried over, so Save still writes to the selected drive.
    defaults.SetSettingFolder(currentData_.settingFolder());
    currentData_ = std::move(defaults);
    // Marking the folder as chosen makes the default record's capture folder survive a later drive
    // change.
    captureFolderChosen_ = true;
    ShowValues();
}

void CTarsenOptionDlg::OnBnClickedSaveBtn() {
    if (SelectedDrive() == nullptr) {
        services_.prompt->Inform(this, Text(TextId::PleaseSelectDrive));
        return;
    }
    const TarsenOptionControls& c = controls_;
    // Lists and sliders are read only here, because none of their changes are tracked by signals.
    // The radios and the time zone are written when they are clicked.
    for (const TarsenOptionControls::ListField& list : TarsenOptionControls::kClockLists) {
        currentData_.SetText(list.field, ToStd((c.*list.list)->currentText()));
    }
    for (const TarsenOptionControls::SliderField& slider : TarsenOptionControls::kSliderFields) {
        currentData_.SetNumber(slider.field, (c.*slider.slider)->value());
    }
    // The record's capture folder is stored without the captureDirectory part that the field
    // shows.
    options_.saveDirectory = currentData_.captureFolder().string();
    // This is the only place where the result is replaced after SetSetupData.
    resultData_ = currentData_;
    accept();
}

void CTarsenOptionDlg::ShowTimeZone() {
    const std::optional<std::size_t> row = TimeZoneTable::RowOfOffset(currentData_.gmtOffset());
    // An offset that is not in the table leaves the list blank.
    controls_.gmtCombo->setCurrentIndex(row ? static_cast<int>(*row) : -1);
}

void CTarsenOptionDlg::ShowValues() {
    const TarsenOptionControls& c = controls_;
    for (const TarsenOptionControls::SliderField& slider : TarsenOptionControls::kSliderFields) {
        (c.*slider.slider)->setValue(currentData_.Number(slider.field));
    }
    for (const TarsenOptionControls::ListField& list : TarsenOptionControls::kClockLists) {
        SelectNumber(c.*list.list, currentData_.Text(list.field), list.first);
    }
    c.folderEdit->setText(QString::fromStdString(
        (currentData_.captureFolder() / options_.captureDirectory).string()));
    MarkVoiceRecord(currentData_.voiceRecord());
    ShowTimeZone();
}
