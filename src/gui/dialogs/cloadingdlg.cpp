#include "gui/dialogs/cloadingdlg.h"

#include "gui/base/uitext.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using uitext::Pick;

CLoadingDlg::CLoadingDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("loadingNotice");
    setWindowTitle(Pick("Loading...", "불러오는 중..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(8);
    for (const QString& line : {Pick("Opening the files.", "파일을 열고 있습니다."),
                                Pick("Please wait a moment.", "잠시만 기다려 주시길 바랍니다."),
                                Pick("※ Depending on the SD card's size this may take longer.",
                                     "※ SD 카드 용량에 따라 시간이 지연될 수 있습니다.")}) {
        layout->addWidget(new QLabel(line, this));
    }
    progress_ = new QLabel(this);
    progress_->setObjectName("loadingProgress");
    layout->addWidget(progress_);
    SetRecordingsRead(0);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void CLoadingDlg::ShowCentred() {
    if (parentWidget() != nullptr) {
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
    show();
    repaint();
}

void CLoadingDlg::SetRecordingsRead(std::size_t count) {
    progress_->setText(Pick("Recordings read: %1", "읽은 영상: %1").arg(count));
}

void CLoadingDlg::closeEvent(QCloseEvent* event) {
    // The notice goes when the loading is over, not before.
    event->ignore();
}

void CLoadingDlg::keyPressEvent(QKeyEvent* event) {
    event->ignore();  // Escape must not close it
}
