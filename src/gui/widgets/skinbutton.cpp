/*
 * Provides a QAbstractButton that paints itself from up to five QIcons in images_, indexed by the
 * Image enum. CurrentImage picks one per paint from the mouse state, the down or checked state,
 * focus and the enabled flag. Two loading paths fill the slots differently: bitmaps fill normal,
 * pressed (the selected bitmap), focused and disabled and clear hot, while SetIcons fills normal,
 * hot and pressed, clears the rest and turns on the one-pixel push-in. Mouse and change events
 * keep state_ in step before passing on to the base class, which still handles clicks and signals.
 * An optional background is drawn under the image, and any text is drawn last.
 */
#include "gui/widgets/skinbutton.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Piece of a background other than the control bar that a button shows, taken at the button's
// place in its parent and stretched to the button.
constexpr QSize kBackgroundPiece(50, 20);

// Loads one optional bitmap: number 0 asks for none and succeeds.
bool LoadOptional(int number, QImage* image) {
    // Number 0 clears the image and counts as loaded.
    if (number == 0) {
        *image = QImage();
        return true;
    }
    *image = ResourceManager::Instance().LoadBitmap(number);
    // A named bitmap the library cannot supply leaves a null image and reports false.
    return !image->isNull();
}

QIcon FromImage(const QImage& image) {
    // A null image becomes a null icon, so CurrentImage treats that slot as empty and falls back
    // to another one.
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// An image's own size; `fallback` for one that has none (drawn at any size).
QSize SizeOf(const QIcon& image, QSize fallback) {
    const QList<QSize> sizes = image.availableSizes();
    // An icon built from a pixmap reports that pixmap's size; one with no listed sizes takes the
    // fallback.
    return sizes.isEmpty() ? fallback : sizes.front();
}

}  // namespace

SkinButton::SkinButton(QWidget* parent) : QAbstractButton(parent) {
    setMouseTracking(true);
}

bool SkinButton::LoadBitmaps(int normal, int selected, int focused, int disabled) {
    QImage images[4];
    // Unlike the other three, a normal number of 0 counts as a failure. The short-circuit then
    // leaves images[0] null, and that empty image is still applied.
    const bool normalLoaded = normal != 0 && LoadOptional(normal, &images[0]);
    const bool selectedLoaded = LoadOptional(selected, &images[1]);
    const bool focusedLoaded = LoadOptional(focused, &images[2]);
    const bool disabledLoaded = LoadOptional(disabled, &images[3]);
    // The images are applied even when some failed to load, so missing states fall back to the
    // normal image.
    SetImages(images[0], images[1], images[2], images[3]);
    return normalLoaded && selectedLoaded && focusedLoaded && disabledLoaded;
}

void SkinButton::SetImages(const QImage& normal, const QImage& selected, const QImage& focused,
                           const QImage& disabled) {
    images_[NormalImage] = FromImage(normal);
    // Bitmap mode has no hot image, so hovering never changes the look.
    images_[HotImage] = QIcon();
    images_[PressedImage] = FromImage(selected);
    images_[FocusedImage] = FromImage(focused);
    images_[DisabledImage] = FromImage(disabled);
    // Bitmaps carry their own pressed look, so they get no one-pixel shift.
    shiftPressed_ = false;
    // sizeHint depends on the normal image, so layouts are told to ask again.
    updateGeometry();
    update();
}

void SkinButton::SetIcons(int normal, int hot, int pressed) {
    ResourceManager& library = ResourceManager::Instance();
    SetIcons(library.GetIcon(normal), library.GetIcon(hot), library.GetIcon(pressed));
}

void SkinButton::SetIcons(const QIcon& normal, const QIcon& hot, const QIcon& pressed) {
    images_[NormalImage] = normal;
    images_[HotImage] = hot;
    images_[PressedImage] = pressed;
    images_[FocusedImage] = QIcon();
    images_[DisabledImage] = QIcon();
    shiftPressed_ = true;
    updateGeometry();
    update();
}

void SkinButton::SetBackground(int bitmapNumber) {
    SetBackground(bitmapNumber, ResourceManager::Instance().LoadBitmap(bitmapNumber));
}

void SkinButton::SetBackground(int bitmapNumber, const QImage& image) {
    backgroundNumber_ = bitmapNumber;
    background_ = QPixmap::fromImage(image);
    // Giving a background turns its drawing on; SetDrawBackground can later turn it off while
    // keeping the pixmap.
    drawBackground_ = true;
    update();
}

void SkinButton::SetDrawBackground(bool draw) {
    drawBackground_ = draw;
    update();
}

void SkinButton::SizeToContent() {
    if (!images_[NormalImage].isNull()) {
        // An image with no size of its own falls back to the current size, so the button keeps its
        // size.
        resize(SizeOf(images_[NormalImage], size()));
    }
}

QSize SkinButton::sizeHint() const {
    // Without a normal image the hint is 16 by 16.
    return images_[NormalImage].isNull() ? QSize(16, 16)
                                         : SizeOf(images_[NormalImage], QSize(16, 16));
}

void SkinButton::SetChosen(bool chosen) {
    chosen_ = chosen;
    update();
}

void SkinButton::SetState(State state) {
    if (state_ != state) {
        state_ = state;
        update();
    }
}

void SkinButton::enterEvent(QEnterEvent* event) {
    // A pointer that comes back while the button is held keeps the Pressed state.
    if (!isDown()) {
        SetState(Hot);
    }
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event) {
    // Leaving always resets to Normal; a held button still shows its pressed image through
    // isDown() in CurrentImage.
    SetState(Normal);
    QAbstractButton::leaveEvent(event);
}

void SkinButton::mouseMoveEvent(QMouseEvent* event) {
    // Covers a pointer that was already over the button when it appeared.
    if (state_ == Normal && !isDown() && rect().contains(event->position().toPoint())) {
        // SetState repaints only on a real change, so repeated moves over the button cost nothing.
        SetState(Hot);
    }
    QAbstractButton::mouseMoveEvent(event);
}

void SkinButton::mousePressEvent(QMouseEvent* event) {
    SetState(Pressed);
    QAbstractButton::mousePressEvent(event);
}

void SkinButton::mouseReleaseEvent(QMouseEvent* event) {
    SetState(Hot);
    QAbstractButton::mouseReleaseEvent(event);
}

void SkinButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press; the base class turns it into one.
    SetState(Pressed);
    QAbstractButton::mouseDoubleClickEvent(event);
}

void SkinButton::changeEvent(QEvent* event) {
    // Disabling drops any hot or pressed look at once.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        SetState(Normal);
    }
    QAbstractButton::changeEvent(event);
}

const QIcon& SkinButton::CurrentImage() const {
    const auto has = [this](Image image) { return !images_[image].isNull(); };
    // Priority runs pressed, hot, focused, disabled, then normal. A checked button loaded with
    // bitmaps shows its selected bitmap, and in bitmap mode hot never wins because that slot is
    // empty.
    if ((state_ == Pressed || isDown() || isChecked()) && has(PressedImage)) {
        return images_[PressedImage];
    }
    if (state_ == Hot && has(HotImage)) {
        return images_[HotImage];
    }
    if (hasFocus() && has(FocusedImage)) {
        return images_[FocusedImage];
    }
    if (!isEnabled() && has(DisabledImage)) {
        return images_[DisabledImage];
    }
    return images_[NormalImage];
}

void SkinButton::DrawBackground(QPainter& painter) const {
    // The control bar is used unscaled from (3, 8). Any other background has a 50 by 20 piece
    // taken at the button's position and stretched; a 30 by 16 button at (120, 4) shows source
    // (120, 4, 50, 20) scaled to 30 by 16.
    if (backgroundNumber_ == kControlBarBitmap) {
        painter.drawPixmap(QPoint(0, 0), background_, QRect(QPoint(3, 8), size()));
    } else {
        painter.drawPixmap(rect(), background_, QRect(pos(), kBackgroundPiece));
    }
}

void SkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (drawBackground_ && !background_.isNull()) {
        DrawBackground(painter);
    }
    const QIcon& image = CurrentImage();
    if (!image.isNull()) {
        // The push-in shift applies only in icon mode, while the button is pressed or held down.
        const bool pushedIn = shiftPressed_ && (state_ == Pressed || isDown());
        // The image is drawn at its own size, or at the button's size when it has none.
        painter.drawPixmap(pushedIn ? QPoint(1, 1) : QPoint(0, 0),
                           image.pixmap(SizeOf(image, size())));
    }
    if (!text().isEmpty()) {
        // Texts are drawn over the image, so one image serves every language.
        painter.setPen(isDown() || isChecked() || chosen_ ? skin::kSelectionText
                       : isEnabled()                      ? skin::kText
                                                          : skin::kDisabledText);
        // The text is centred in all but the bottom pixel row of the button.
        painter.drawText(rect().adjusted(0, 0, 0, -1), Qt::AlignCenter, text());
    }
}
