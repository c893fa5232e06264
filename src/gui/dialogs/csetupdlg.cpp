/*
 * Makes each settings dialog modal from construction on.
 */
#include "gui/dialogs/csetupdlg.h"

CSetupDlg::CSetupDlg(QWidget* parent) : QDialog(parent) {
    setModal(true);
}
