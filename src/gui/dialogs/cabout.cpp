/*
 * Builds a fixed-size frameless dialog with two labels and a skinned OK button and paints its own
 * background, title strip and border. Dragging the strip moves the window, through the window
 * manager where it can, otherwise by following the pointer.
 */
#include "gui/dialogs/cabout.h"

#include "gui/base/uitext.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/skinbutton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// Resource ids handed to the resource manager's bitmap loading.
constexpr int kStripBitmap = 101;
constexpr int kOkNormal = 104;
constexpr int kOkSelected = 105;

// The box's own look for its texts: bold, 17 pixels, light grey.
QFont BoxFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setFont(BoxFont(parent->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, skin::kText);
    label->setPalette(palette);
    return label;
}

}  // namespace

CAbout::CAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("aboutBox");
    setWindowTitle(uitext::Text(TextId::About));
    setFixedSize(kSize);
    // A strip that fails to load stays null, and paintEvent then draws only the background and
    // border.
    strip_ = ResourceManager::Instance().LoadBitmap(kStripBitmap);

    QLabel* title = AddLabel(this, "Korvane Viewer", QRect(30, 50, 250, 30));
    title->setObjectName("productTitle");
    AddLabel(this, kVersionText, QRect(30, 80, 250, 30))->setObjectName("versionLine");

    okButton_ = new SkinButton(this);
    okButton_->setObjectName("okButton");
    okButton_->setText(uitext::Text(TextId::Ok));
    okButton_->setFont(BoxFont(font()));
    okButton_->setGeometry(190, 120, 60, 25);
    okButton_->LoadBitmaps(kOkNormal, kOkSelected, kOkNormal, kOkNormal);
    okButton_->SizeToContent();
    okButton_->setFocus();
    // OK and Enter both accept; Escape is left to QDialog, which rejects.
    connect(okButton_, &QAbstractButton::clicked, this, &QDialog::accept);
}

void CAbout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), skin::kRaised);
    if (!strip_.isNull()) {
        // The strip image is stretched to the full width and to kStripHeight - 1 rows, which is 28
        // for the 29-pixel strip.
        painter.drawImage(QRect(0, 0, width(), kStripHeight - 1), strip_);
    }
    // The thin border that stands in for the missing frame.
    painter.setPen(skin::kHighlight);
    // Shrinking by one pixel keeps the right and bottom edges of the one-pixel pen inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CAbout::keyPressEvent(QKeyEvent* event) {
    // OK is the box's only button: Enter presses it as a default button would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAbout::mousePressEvent(QMouseEvent* event) {
    // Only a left press in the top 29 pixels moves the box; a press at y = 30, or with another
    // button, goes to QDialog.
    if (event->button() != Qt::LeftButton || event->position().y() >= kStripHeight) {
        QDialog::mousePressEvent(event);
        return;
    }
    // A window manager moves the box itself; without one, the box follows the pointer.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        return;
    }
    dragging_ = true;
    dragOffset_ = event->position().toPoint();
}

void CAbout::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        // The press point stays under the pointer: pressed at (40, 10) with the pointer now at
        // (500, 300), the box moves to (460, 290).
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CAbout::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
