/*
 * Runs one settings command: refreshes the setup record, hands it and the options to the dialog,
 * and after Save takes both back and writes the record to the card. The constructor depends on
 * services_ being declared before dialog_ and data_, which are built from it.
 */
#include "gui/dialogs/csetupcontroller.h"

#include "core/base/usertexts.h"

CSetupController::CSetupController(QWidget* parent, SetupServices services)
    : services_(std::move(services)),
      dialog_(std::make_unique<CTarsenOptionDlg>(services_, parent)),
      data_(services_.clock) {}

CSetupController::~CSetupController() = default;

bool CSetupController::RunSettings() {
    data_.Prepare();
    dialog_->SetSetupData(data_);
    dialog_->SetOptions(options_);
    // On Cancel, options_ and data_ keep their earlier values.
    if (dialog_->exec() != QDialog::Accepted) {
        return false;
    }
    options_ = dialog_->options();
    data_ = dialog_->resultData();
    if (const Expected<void> saved = data_.SaveToFile(); !saved) {
        // The dialog has closed already; without this the user would believe the card is set.
        services_.prompt->Inform(dialog_->parentWidget(),
                                 QString::fromStdString(usertexts::Text(TextId::SettingsNotSaved) +
                                                        "\n" + saved.error().detail));
        return false;
    }
    return true;
}
