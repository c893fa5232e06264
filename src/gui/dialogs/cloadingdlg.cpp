/*
 * Builds a buttonless, non-modal notice with three fixed lines and a progress line, and refuses
 * close requests and key presses.
 */
#include "gui/dialogs/cloadingdlg.h"

#include "gui/base/uitext.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using uitext::Text;

// The window flags give a title bar with no close button, because once the window is customized
// only the title hint is kept.
CLoadingDlg::CLoadingDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("loadingNotice");
    setWindowTitle(Text(TextId::LoadingTitle));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(8);
    for (const QString& line : {Text(TextId::OpeningFiles), Text(TextId::PleaseWait),
                                Text(TextId::LoadingMayTakeLonger)}) {
        layout->addWidget(new QLabel(line, this));
    }
    progress_ = new QLabel(this);
    progress_->setObjectName("loadingProgress");
    layout->addWidget(progress_);
    // The progress line is filled before the size is fixed, so its text counts in the size hint;
    // the width is at least 360.
    SetRecordingsRead(0);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void CLoadingDlg::ShowCentred() {
    if (parentWidget() != nullptr) {
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
    show();
    // repaint paints at once instead of waiting for the event loop.
    repaint();
}

void CLoadingDlg::SetRecordingsRead(std::size_t count) {
    progress_->setText(Text(TextId::RecordingsRead).arg(count));
}

void CLoadingDlg::closeEvent(QCloseEvent* event) {
    // The notice goes when the loading is over, not before.
    event->ignore();
}

void CLoadingDlg::keyPressEvent(QKeyEvent* event) {
    event->ignore();  // Escape must not close it
}
