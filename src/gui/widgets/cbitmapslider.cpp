/*
 * Draws a slider from skin bitmaps and maps values to thumb-centre pixels along one axis, with the
 * margins and the thumb's own length taken off the travel. Mouse drags move the thumb and emit
 * positionChanging on each change; a release and key presses emit positionSet. Bitmaps come from
 * the resource library by number or as images, and are turned into pixmaps once, with optional key
 * transparency. Value changes are also reported to assistive tools, whose factory the first
 * constructed slider installs.
 */
#include "gui/widgets/cbitmapslider.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/transparentcolor.h"
#include "gui/widgets/cbitmapslideraccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

// The piece of the background bitmap behind the slider when the active channel is drawn.
const QRect kBackgroundPiece(50, 13, 74, 23);

// The key colour is each image's own top-left pixel.
QPixmap Prepared(const QImage& image, bool transparent) {
    return QPixmap::fromImage(transparent ? WithTransparentColor(image, TopLeftColour(image))
                                          : image);
}

// Loads a bitmap that may be absent (number 0); false when a named one is missing.
bool LoadOptional(int number, QImage* image) {
    *image = number == 0 ? QImage() : ResourceManager::Instance().LoadBitmap(number);
    return number == 0 || !image->isNull();
}

}  // namespace

CBitmapSlider::CBitmapSlider(QWidget* parent) : QWidget(parent) {
    // call_once installs the factory once per process, however many sliders are built.
    static std::once_flag accessibility;
    std::call_once(accessibility,
                   [] { QAccessible::installFactory(&CBitmapSliderAccessible::Create); });
    // StrongFocus lets both Tab and clicks give the slider focus, which keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
}

void CBitmapSlider::SetRange(int minimum, int maximum, bool redraw) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Taking min and max of the pair keeps a reversed range such as (100, 0) working as 0..100.
    // std::clamp requires its lower bound not to exceed the upper.
    position_ = std::clamp(position_, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    if (redraw) {
        update();
    }
}

void CBitmapSlider::SetPos(int position) {
    const int previous = position_;
    // A programmatic set emits no signal. Only assistive tools are told, and only when the value
    // really changed.
    position_ = std::clamp(position, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    update();
    if (position_ != previous) {
        NotifyValueChanged();
    }
}

void CBitmapSlider::ChangePosition(int position) {
    SetPos(position);
    // Emits the clamped position, not the requested one: asking 150 on 0..100 reports 100.
    emit positionSet(position_);
}

void CBitmapSlider::NotifyValueChanged() {
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, position_);
        QAccessible::updateAccessibility(&event);
    }
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom) {
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
    update();
}

void CBitmapSlider::SetVertical(bool vertical) {
    vertical_ = vertical;
    update();
}

// The plain channel is required (0 returns false) and the active one is optional. Both are
// installed even after a failed load, so a miss shows as an empty pixmap.
bool CBitmapSlider::SetBitmapChannel(int channel, int activeChannel, bool transparent) {
    QImage images[2];
    const bool loaded = channel != 0 && LoadOptional(channel, &images[0]);
    const bool activeLoaded = LoadOptional(activeChannel, &images[1]);
    SetChannelImages(images[0], images[1], transparent);
    return loaded && activeLoaded;
}

bool CBitmapSlider::SetBitmapThumb(int thumb, int activeThumb, bool transparent) {
    QImage images[2];
    const bool loaded = thumb != 0 && LoadOptional(thumb, &images[0]);
    const bool activeLoaded = LoadOptional(activeThumb, &images[1]);
    SetThumbImages(images[0], images[1], transparent);
    return loaded && activeLoaded;
}

bool CBitmapSlider::SetBitmapBackground(int background) {
    QImage image;
    const bool loaded = background != 0 && LoadOptional(background, &image);
    SetBackgroundImage(image);
    return loaded;
}

void CBitmapSlider::SetChannelImages(const QImage& channel, const QImage& activeChannel,
                                     bool transparent) {
    channel_ = Prepared(channel, transparent);
    activeChannel_ = Prepared(activeChannel, transparent);
    update();
}

void CBitmapSlider::SetThumbImages(const QImage& thumb, const QImage& activeThumb,
                                   bool transparent) {
    thumb_ = Prepared(thumb, transparent);
    activeThumb_ = Prepared(activeThumb, transparent);
    // The thumb bitmap's size drives all the geometry. With no thumb it is 0, and the travel is
    // the whole length between the margins.
    thumbWidth_ = thumb.width();
    thumbHeight_ = thumb.height();
    update();
}

void CBitmapSlider::SetBackgroundImage(const QImage& background) {
    background_ = QPixmap::fromImage(background);
    update();
}

// Maps the value linearly onto the travel, and an empty range puts the thumb at the start. Width
// 200, margins 10 and 10, thumb 20, range 0..100, position 50: travel 160, offset 80, centre
// 10+80+10 = 100.
int CBitmapSlider::ValueToCentre(int position) const {
    const int travel = Length() - MarginBefore() - MarginAfter() - ThumbLength();
    const int range = maximum_ - minimum_;
    const int offset = range == 0 ? 0
                                  : static_cast<int>(std::trunc(static_cast<double>(travel) *
                                                                (position - minimum_) / range));
    return MarginBefore() + offset + ThumbLength() / 2;
}

// The inverse of ValueToCentre. With the numbers above, pixel 100 gives (100-10-10)/160 = 0.5, so
// value 50. The result is truncated toward zero and may lie outside the range, so callers clamp
// it.
int CBitmapSlider::PixelToValue(int pixel) const {
    const int travel = Length() - MarginAfter() - MarginBefore() - ThumbLength();
    // With no room to travel, every pixel maps to the minimum, and the division below is never
    // reached.
    if (travel <= 0) {
        return minimum_;
    }
    const double fraction =
        static_cast<double>(pixel - ThumbLength() / 2 - MarginBefore()) / travel;
    return static_cast<int>(std::trunc(minimum_ + fraction * (maximum_ - minimum_)));
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    const int pointer = Along(event->position().toPoint());
    const int distance = pointer - ValueToCentre(position_);
    // Grabbing the thumb keeps its offset to the pointer; elsewhere the thumb jumps under it.
    grabOffset_ = std::abs(distance) <= ThumbLength() / 2 ? distance : 0;
    // Runs the first drag step at once, so a click alone moves the thumb and emits
    // positionChanging.
    DragTo(pointer);
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        DragTo(Along(event->position().toPoint()));
    }
}

void CBitmapSlider::DragTo(int pointer) {
    // `first` and `last` are the extremes of the thumb centre. The max keeps the clamp's bounds
    // ordered when the control is shorter than thumb plus margins.
    const int first = MarginBefore() + ThumbLength() / 2;
    const int last = Length() - MarginAfter() - ThumbLength() / 2;
    const int target = std::clamp(pointer - grabOffset_, first, std::max(first, last));
    // A target at the thumb's current centre changes nothing, so no repaint or signal follows.
    if (target == ValueToCentre(position_)) {
        return;
    }
    position_ = std::clamp(PixelToValue(target), std::min(minimum_, maximum_),
                           std::max(minimum_, maximum_));
    update();
    NotifyValueChanged();
    emit positionChanging(position_);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    // A non-left button, or a release with no drag started here, goes to the base class and emits
    // nothing.
    if (event->button() != Qt::LeftButton || !dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Repaints to swap the active thumb back for the normal one.
    dragging_ = false;
    update();
    emit positionSet(position_);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    // Tab still moves the focus; every other key confirms the current position.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QWidget::keyPressEvent(event);
        return;
    }
    emit positionSet(position_);
}

void CBitmapSlider::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    update();
    QWidget::focusInEvent(event);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void CBitmapSlider::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // Disabling mid-drag ends the drag without positionSet, so later moves and the release
            // do nothing.
            dragging_ = false;
        }
        update();
    }
    QWidget::changeEvent(event);
}

void CBitmapSlider::DrawChannel(QPainter& painter) const {
    // A disabled slider, or one without an active channel, shows the plain channel whole.
    if (activeChannel_.isNull() || !isEnabled()) {
        painter.drawPixmap(0, 0, channel_);
        return;
    }
    if (!background_.isNull()) {
        // The fixed background piece is drawn first, so transparent pixels of both channel halves
        // show it.
        painter.drawPixmap(QPoint(0, 0), background_, kBackgroundPiece);
    }
    const int centre = ValueToCentre(position_);
    // The active bitmap covers the part before the thumb centre and the plain one the rest, cut at
    // the same pixel. With centre 100 on a 200-wide channel, the active part is 0..99 and the
    // plain part 100..199.
    if (vertical_) {
        painter.drawPixmap(QPoint(0, 0), activeChannel_,
                           QRect(0, 0, activeChannel_.width(), centre));
        painter.drawPixmap(QPoint(0, centre), channel_,
                           QRect(0, centre, channel_.width(), channel_.height() - centre));
    } else {
        painter.drawPixmap(QPoint(0, 0), activeChannel_,
                           QRect(0, 0, centre, activeChannel_.height()));
        painter.drawPixmap(QPoint(centre, 0), channel_,
                           QRect(centre, 0, channel_.width() - centre, channel_.height()));
    }
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawChannel(painter);
    if (!isEnabled()) {
        return;  // a disabled slider shows no thumb
    }
    // The active thumb is shown only while dragging, and only if one was loaded.
    const QPixmap& thumb = dragging_ && !activeThumb_.isNull() ? activeThumb_ : thumb_;
    const int centre = ValueToCentre(position_);
    if (vertical_) {
        // The thumb is centred on the value along the axis of travel and placed at the margin
        // across it.
        painter.drawPixmap(marginLeft_, centre - thumbHeight_ / 2, thumb);
    } else {
        painter.drawPixmap(centre - thumbWidth_ / 2, marginTop_, thumb);
    }
}
