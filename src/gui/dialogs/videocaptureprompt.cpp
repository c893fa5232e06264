/*
 * Implements the prompt interface with Qt's standard file dialog, message boxes and desktop
 * services. Every message box takes the product name from the UI texts as its title.
 */
#include "gui/dialogs/videocaptureprompt.h"

#include "gui/base/uitext.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

QString BoxTitle() {
    return uitext::Text(TextId::ProductName);
}

}  // namespace

QString StandardVideoCapturePrompt::PickFolder(QWidget* parent, const QString& title,
                                               const QString& startFolder) {
    // ShowDirsOnly limits the picker to folders; Qt returns an empty string on cancel, as the
    // interface promises.
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

bool StandardVideoCapturePrompt::AskYesNo(QWidget* parent, const QString& text) {
    // Yes is the default button, so Enter answers Yes; any result other than Yes gives false.
    return QMessageBox::question(parent, BoxTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void StandardVideoCapturePrompt::Inform(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, BoxTitle(), text, QMessageBox::Ok);
}

void StandardVideoCapturePrompt::OpenFolder(const QString& folder) {
    // fromLocalFile turns the path into a file URL for the desktop to open.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
