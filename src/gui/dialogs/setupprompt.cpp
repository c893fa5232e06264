/*
 * Shows the settings dialog's prompts with Qt's standard boxes and folder picker, each box titled
 * with the product name.
 */
#include "gui/dialogs/setupprompt.h"

#include "gui/base/uitext.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QString BoxTitle() {
    return uitext::Text(TextId::ProductName);
}

}  // namespace

void MessageBoxPrompt::Inform(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, BoxTitle(), text, QMessageBox::Ok);
}

bool MessageBoxPrompt::Confirm(QWidget* parent, const QString& text) {
    // Cancel is the default button; any answer other than Ok, closing the box included, returns
    // false.
    return QMessageBox::question(parent, BoxTitle(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

QString MessageBoxPrompt::PickFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}
