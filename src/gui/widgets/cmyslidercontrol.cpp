/*
 * Replaces QSlider's look and mouse handling. Painting stacks a background, tick marks, a bitmap
 * channel, a fill up to the thumb and the thumb, all placed from ChannelRect and CentreOf. Mouse
 * presses, moves and releases map the pointer through PositionAt to a value, and Reposition
 * applies it; the handlers emit thumbTrack on each change and thumbPosition once on release if the
 * press changed anything. dragging_ and changed_ carry that state from press to release, and keys
 * and wheel events are ignored so they reach the parent.
 */
#include "gui/widgets/cmyslidercontrol.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kChannelInset = 8;  // channel ends, from the control's ends
constexpr int kChannelThickness = 4;
constexpr QSize kThumbSize(11, 19);  // across x along, horizontal
// The fill's fixed top row, height and left edge, in widget pixels, for the horizontal control.
constexpr int kFillTop = 10;
constexpr int kFillHeight = 6;
constexpr int kFillLeft = 8;

QPixmap Library(int number) {
    return QPixmap::fromImage(ResourceManager::Instance().LoadBitmap(number));
}

}  // namespace

CMySliderControl::CMySliderControl(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent),
      channel_(Library(kDefaultChannelBitmap)),
      thumb_(Library(kDefaultThumbBitmap)),
      pressedThumb_(Library(kDefaultPressedThumbBitmap)),
      fill_(Library(kDefaultFillBitmap)),
      controlBar_(Library(kControlBarBitmap)) {}

void CMySliderControl::SetChannelBitmap(int number) {
    // Goes through SetChannelImage, which also repaints.
    SetChannelImage(Library(number).toImage());
}
void CMySliderControl::SetThumbBitmap(int number) {
    thumb_ = Library(number);
    update();
}
void CMySliderControl::SetPressedThumbBitmap(int number) {
    pressedThumb_ = Library(number);
    update();
}
void CMySliderControl::SetFillBitmap(int number) {
    SetFillImage(Library(number).toImage());
}

void CMySliderControl::SetChannelImage(const QImage& image) {
    channel_ = QPixmap::fromImage(image);
    update();
}

void CMySliderControl::SetThumbImages(const QImage& thumb, const QImage& pressedThumb) {
    thumb_ = QPixmap::fromImage(thumb);
    pressedThumb_ = QPixmap::fromImage(pressedThumb);
    update();
}

void CMySliderControl::SetFillImage(const QImage& image) {
    fill_ = QPixmap::fromImage(image);
    update();
}

void CMySliderControl::SetFillEnabled(bool enabled) {
    fillEnabled_ = enabled;
    update();
}

void CMySliderControl::SetBackgroundImage(const QImage& image) {
    background_ = QPixmap::fromImage(image);
    update();
}

QRect CMySliderControl::ChannelRect() const {
    if (orientation() == Qt::Horizontal) {
        // Example: a 200 x 30 horizontal control gets the channel QRect(8, 14, 184, 4); the length
        // is kept at least 1 so PositionAt never divides by zero.
        return QRect(kChannelInset, (height() - kChannelThickness) / 2 + 1,
                     std::max(1, width() - 2 * kChannelInset), kChannelThickness);
    }
    return QRect((width() - kChannelThickness) / 2 + 1, kChannelInset, kChannelThickness,
                 std::max(1, height() - 2 * kChannelInset));
}

int CMySliderControl::CentreOf(int value) const {
    const QRect channel = ChannelRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const int start = horizontal ? channel.left() : channel.top();
    const int span = horizontal ? channel.width() : channel.height();
    const int range = maximum() - minimum();
    // An empty or inverted range puts every value at the channel start; otherwise the result is
    // truncated, so with range 0 to 100 on that channel, 50 gives 100 and 100 gives 192, one past
    // the channel's last pixel.
    return range <= 0
               ? start
               : start + static_cast<int>(static_cast<double>(span) * (value - minimum()) / range);
}

QRect CMySliderControl::ThumbRect() const {
    const int centre = CentreOf(value());
    if (orientation() == Qt::Horizontal) {
        // Along the channel the thumb is 11 pixels, starting 5 before the value's position; across
        // it is 19, or the control's height if less, centred. Value 50 above gives x 95 to 105 and
        // rows 5 to 23.
        const int thumbHeight = std::min(kThumbSize.height(), height());
        return QRect(centre - kThumbSize.width() / 2, (height() - thumbHeight) / 2,
                     kThumbSize.width(), thumbHeight);
    }
    const int thumbWidth = std::min(kThumbSize.height(), width());
    return QRect((width() - thumbWidth) / 2, centre - kThumbSize.width() / 2, thumbWidth,
                 kThumbSize.width());
}

int CMySliderControl::PositionAt(const QPoint& point) const {
    const QRect channel = ChannelRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const double start = horizontal ? channel.left() : channel.top();
    const double end =
        horizontal ? channel.left() + channel.width() : channel.top() + channel.height();
    // f is 0 at the channel start and 1 one past its end; points outside the channel give f below
    // 0 or above 1.
    const double f = ((horizontal ? point.x() : point.y()) - start) / (end - start);
    // The nearest position: the range is cut into max - min + 1 equal cells.
    const double nearest = minimum() + f * (maximum() - minimum() + 1) + (1 - f) * 0.5 - f * 0.5;
    return std::clamp(static_cast<int>(std::trunc(nearest)), minimum(), maximum());
}

bool CMySliderControl::Reposition(const QPoint& point) {
    // Limited first, so dragging past an end reports the end once, not on every move.
    const int position = PositionAt(point);
    if (position == value()) {
        return false;
    }
    // setValue goes through QSlider, so its valueChanged signal fires as well.
    setValue(position);
    update();
    return true;
}

void CMySliderControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    // changed_ is cleared here so that thumbPosition on release reports only changes made during
    // this press.
    dragging_ = true;
    changed_ = false;
    setFocus(Qt::MouseFocusReason);
    if (Reposition(event->position().toPoint())) {
        changed_ = true;
        emit thumbTrack(value());
    }
    // Repaints even without a move, since the thumb now shows its pressed bitmap.
    update();
}

void CMySliderControl::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        // Moves without a left-button press on this control go to QSlider.
        QSlider::mouseMoveEvent(event);
        return;
    }
    if (Reposition(event->position().toPoint())) {
        changed_ = true;
        emit thumbTrack(value());
    }
}

void CMySliderControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    // The release point is applied once more before thumbPosition, so the reported value includes
    // it; a click that never moved the value emits neither signal.
    if (Reposition(event->position().toPoint())) {
        emit thumbTrack(value());
        changed_ = true;
    }
    if (changed_) {
        emit thumbPosition(value());
        changed_ = false;
    }
    update();
}

void CMySliderControl::keyPressEvent(QKeyEvent* event) {
    // An ignored event travels to the parent widget, and leaving out QSlider's handler keeps keys
    // and the wheel from changing the value.
    event->ignore();
}

void CMySliderControl::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void CMySliderControl::DrawTicks(QPainter& painter) const {
    // The step is tickInterval, or pageStep when none is set; vertical controls and non-positive
    // steps draw no ticks.
    const int interval = tickInterval() > 0 ? tickInterval() : pageStep();
    if (tickPosition() == NoTicks || interval <= 0 || orientation() != Qt::Horizontal) {
        return;
    }
    painter.setPen(skin::kDisabledText);
    const QRect thumb = ThumbRect();
    for (int v = minimum(); v <= maximum(); v += interval) {
        const int x = CentreOf(v);
        if (tickPosition() & TicksAbove) {
            // Ticks are 3-pixel lines just outside the thumb's rectangle, at the CentreOf position
            // of each step from minimum().
            painter.drawLine(x, thumb.top() - 3, x, thumb.top() - 1);
        }
        if (tickPosition() & TicksBelow) {
            painter.drawLine(x, thumb.bottom() + 1, x, thumb.bottom() + 3);
        }
    }
}

void CMySliderControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!background_.isNull()) {
        painter.drawPixmap(rect(), background_);
    } else if (!controlBar_.isNull()) {
        // Without a background of its own, a piece a fifth as wide and a third as high as the
        // control bar, taken from (4, 15), is stretched over the whole control.
        const QRect piece(4, 15, controlBar_.width() / 5, controlBar_.height() / 3);
        painter.drawPixmap(rect(), controlBar_, piece);
    }
    DrawTicks(painter);

    const bool horizontal = orientation() == Qt::Horizontal;
    // The channel bitmap is drawn 2 pixels past ChannelRect on each side across a horizontal
    // channel, 1 pixel for a vertical one.
    const QRect channel =
        horizontal ? ChannelRect().adjusted(0, -2, 0, 2) : ChannelRect().adjusted(-1, 0, 1, 0);
    painter.drawPixmap(channel, channel_);

    const QRect thumb = ThumbRect();
    // The fill runs from x 8 to 3 pixels past the thumb's left edge, at fixed rows 10 to 15; with
    // the thumb at x 95 it is 90 wide. It is drawn before the thumb so the thumb covers its end.
    if (fillEnabled_ && horizontal && thumb.left() + 3 > kFillLeft) {
        painter.drawPixmap(QRect(kFillLeft, kFillTop, thumb.left() + 3 - kFillLeft, kFillHeight),
                           fill_);
    }
    // The pressed bitmap shows only while a drag is under way and one was loaded.
    painter.drawPixmap(thumb, dragging_ && !pressedThumb_.isNull() ? pressedThumb_ : thumb_);
}
