/*
 * Picks one of four pixmaps by the button's state and paints it unscaled at the top-left, with the
 * text centred over it in a colour chosen by the same state. Bitmaps come by number from the
 * resource library through LoadBitmaps, or as images through SetImages; both replace all four at
 * once and refresh the size hint.
 */
#include "gui/widgets/cmybitmapbutton.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QPainter>

namespace {

// Loads one optional bitmap: number 0 asks for none and succeeds.
bool LoadOptional(int number, QImage* image) {
    if (number == 0) {
        *image = QImage();
        return true;
    }
    *image = ResourceManager::Instance().LoadBitmap(number);
    return !image->isNull();
}

}  // namespace

CMyBitmapButton::CMyBitmapButton(QWidget* parent) : QAbstractButton(parent) {}

bool CMyBitmapButton::LoadBitmaps(int normal, int selected, int focused, int disabled) {
    QImage images[4];
    // Unlike the other three, a normal of 0 counts as a failure; the short-circuit leaves the
    // normal image null.
    const bool normalLoaded = normal != 0 && LoadOptional(normal, &images[0]);
    const bool selectedLoaded = LoadOptional(selected, &images[1]);
    const bool focusedLoaded = LoadOptional(focused, &images[2]);
    const bool disabledLoaded = LoadOptional(disabled, &images[3]);
    // All four are applied even when some failed, so a missing one leaves its state on the normal
    // pixmap.
    SetImages(images[0], images[1], images[2], images[3]);
    return normalLoaded && selectedLoaded && focusedLoaded && disabledLoaded;
}

void CMyBitmapButton::SetImages(const QImage& normal, const QImage& selected, const QImage& focused,
                                const QImage& disabled) {
    normal_ = QPixmap::fromImage(normal);
    selected_ = QPixmap::fromImage(selected);
    focused_ = QPixmap::fromImage(focused);
    disabled_ = QPixmap::fromImage(disabled);
    // sizeHint follows the normal pixmap, so the layout is told it may have changed.
    updateGeometry();
    update();
}

void CMyBitmapButton::SizeToContent() {
    if (!normal_.isNull()) {
        resize(normal_.size());
    }
}

QSize CMyBitmapButton::sizeHint() const {
    return normal_.isNull() ? QSize(16, 16) : normal_.size();
}

const QPixmap& CMyBitmapButton::CurrentPixmap() const {
    // Held down or checked wins over focus, and focus over disabled; a state whose pixmap is null
    // falls through to the next.
    if ((isDown() || isChecked()) && !selected_.isNull()) {
        return selected_;
    }
    if (hasFocus() && !focused_.isNull()) {
        return focused_;
    }
    if (!isEnabled() && !disabled_.isNull()) {
        return disabled_;
    }
    return normal_;
}

void CMyBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, CurrentPixmap());
    if (!text().isEmpty()) {
        // Texts are drawn over the bitmap, so one bitmap serves every language.
        painter.setPen(isDown() || isChecked() || chosen_ ? skin::kSelectionText
                       : isEnabled()                      ? skin::kText
                                                          : skin::kDisabledText);
        // The text box is one pixel shorter than the widget, which lifts the centred text
        // slightly.
        painter.drawText(rect().adjusted(0, 0, 0, -1), Qt::AlignCenter, text());
    }
}

void CMyBitmapButton::SetChosen(bool chosen) {
    // In this code chosen_ changes only the text colour.
    chosen_ = chosen;
    update();
}
