/*
 * Draws a button from three icons chosen by a hover and press state that mouse and enable events
 * keep, over a piece of a skin bitmap. Icons and background come by number from the resource
 * library or are passed in. The control bar bitmap is drawn unscaled from a fixed offset. Any
 * other bitmap gives a fixed-size piece, taken at the button's position in its parent and
 * stretched to the button.
 */
#include "gui/widgets/cbuttonstyle.h"

#include "gui/skin/resourcemanager.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Piece of a background other than the control bar that a button shows, taken at the button's
// place in its parent and stretched to the button.
constexpr QSize kBackgroundPiece(50, 20);

}  // namespace

CButtonStyle::CButtonStyle(QWidget* parent) : QAbstractButton(parent) {
    // Mouse tracking delivers moves without a pressed button, which the Hot check in
    // mouseMoveEvent needs.
    setMouseTracking(true);
}

void CButtonStyle::SetIcons(int normal, int hot, int pressed) {
    ResourceManager& library = ResourceManager::Instance();
    SetIcons(library.GetIcon(normal), library.GetIcon(hot), library.GetIcon(pressed));
}

void CButtonStyle::SetIcons(const QIcon& normal, const QIcon& hot, const QIcon& pressed) {
    icons_[0] = normal;
    icons_[1] = hot;
    icons_[2] = pressed;
    update();
}

void CButtonStyle::SetBackground(int bitmapNumber) {
    SetBackground(bitmapNumber, ResourceManager::Instance().LoadBitmap(bitmapNumber));
}

void CButtonStyle::SetBackground(int bitmapNumber, const QImage& image) {
    backgroundNumber_ = bitmapNumber;
    background_ = QPixmap::fromImage(image);
    // Setting a background turns drawing on even for a null image; paintEvent then skips it.
    drawBackground_ = true;
    update();
}

void CButtonStyle::SetDrawBackground(bool draw) {
    drawBackground_ = draw;
    update();
}

void CButtonStyle::SetState(ButtonState state) {
    // Repaints only on a real change, since moves and other events call this repeatedly.
    if (state_ != state) {
        state_ = state;
        update();
    }
}

void CButtonStyle::enterEvent(QEnterEvent* event) {
    // Entering while the button is held keeps the Pressed look.
    if (!isDown()) {
        SetState(Hot);
    }
    QAbstractButton::enterEvent(event);
}

void CButtonStyle::leaveEvent(QEvent* event) {
    SetState(Normal);
    QAbstractButton::leaveEvent(event);
}

void CButtonStyle::mouseMoveEvent(QMouseEvent* event) {
    // Covers a pointer that was already over the button when it appeared.
    if (state_ == Normal && !isDown() && rect().contains(event->position().toPoint())) {
        SetState(Hot);
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CButtonStyle::mousePressEvent(QMouseEvent* event) {
    SetState(Pressed);
    QAbstractButton::mousePressEvent(event);
}

void CButtonStyle::mouseReleaseEvent(QMouseEvent* event) {
    SetState(Hot);
    QAbstractButton::mouseReleaseEvent(event);
}

void CButtonStyle::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press; the base class turns it into one.
    SetState(Pressed);
    QAbstractButton::mouseDoubleClickEvent(event);
}

void CButtonStyle::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        SetState(Normal);
    }
    QAbstractButton::changeEvent(event);
}

void CButtonStyle::DrawBackground(QPainter& painter) const {
    if (backgroundNumber_ == kControlBarBitmap) {
        painter.drawPixmap(QPoint(0, 0), background_, QRect(QPoint(3, 8), size()));
    } else {
        // pos() is in the parent's coordinates, so the piece matches where the button sits over
        // the same bitmap. The 50x20 piece is scaled to the button's rect.
        painter.drawPixmap(rect(), background_, QRect(pos(), kBackgroundPiece));
    }
}

void CButtonStyle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (drawBackground_ && !background_.isNull()) {
        DrawBackground(painter);
    }
    // States are numbered 1..3, so state_ - 1 indexes icons_: Hot picks icons_[1].
    const QIcon& icon = icons_[state_ - 1];
    if (icon.isNull()) {
        return;
    }
    const QList<QSize> sizes = icon.availableSizes();
    // Uses the first size the icon lists, as given in GetIcon. An icon without sizes is drawn at
    // the button's size.
    const QSize iconSize = sizes.isEmpty() ? size() : sizes.front();
    // Pressed shifts the icon one pixel right and down.
    const QPoint origin = state_ == Pressed ? QPoint(1, 1) : QPoint(0, 0);
    painter.drawPixmap(origin, icon.pixmap(iconSize));
}
