/*
 * Paints a vertical scroll bar widget that has no range of its own; it mirrors and drives the
 * QScrollBar of an item view. SetList connects that bar's value and range signals to repaint. The
 * thumb top is derived from the bar's maximum and value through ThumbTopFor, except during a thumb
 * drag, when dragThumbTop_ follows the pointer. Mouse handling is a small state machine in press_:
 * a press picks thumb, arrow or track, moves drag the thumb, and the release performs the line or
 * page step. A QBasicTimer adds auto-repeat while an arrow is held.
 */
#include "gui/widgets/cskinverticlescrollbar.h"

#include "gui/skin/resourcemanager.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// The track between the arrows: the thumb's top runs from kTrackTop to height - kTrackEnd.
constexpr int kTrackTop = 36;
constexpr int kTrackEnd = 54;
constexpr int kTrackSpan = 90;  // height minus the arrows and the thumb
constexpr int kThumbSize = 18;
constexpr int kGrab = 13;  // pointer to thumb top while dragging
// Fill colour painted under the bitmaps, showing wherever they leave gaps.
const QColor kFill(80, 80, 80);

QPixmap Library(int number) {
    return QPixmap::fromImage(ResourceManager::Instance().LoadBitmap(number));
}

}  // namespace

CSkinVerticleScrollbar::CSkinVerticleScrollbar(QWidget* parent)
    : QWidget(parent),
      down_(Library(kDownArrowBitmap)),
      thumb_(Library(kThumbBitmap)),
      up_(Library(kUpArrowBitmap)),
      bottom_(Library(kBottomBitmap)),
      track_(Library(kTrackBitmap)),
      top_(Library(kTopBitmap)) {}

void CSkinVerticleScrollbar::SetList(QAbstractItemView* list) {
    // The old view's scroll bar is disconnected from this widget so it no longer triggers
    // repaints. list_ is a QPointer, so it reads null once the view is destroyed.
    if (list_ != nullptr) {
        list_->verticalScrollBar()->disconnect(this);
    }
    list_ = list;
    if (list_ != nullptr) {
        QScrollBar* bar = list_->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

int CSkinVerticleScrollbar::ThumbTopFor(int height, int limit, int position) {
    // In a bar shorter than 90 pixels height - kTrackEnd falls below kTrackTop, and the max keeps
    // the thumb at kTrackTop.
    const int lowest = std::max(kTrackTop, height - kTrackEnd);
    // A limit of zero or less means nothing to scroll, and the thumb sits at the top.
    if (limit <= 0) {
        return kTrackTop;
    }
    // Height 200 and limit 10 give 11 pixels per step: position 4 puts the top at 36 + 44 = 80,
    // and position 10 at 146, which is exactly height - kTrackEnd.
    const double perStep = static_cast<double>(height - kTrackSpan) / limit;
    const int top = kTrackTop + static_cast<int>(std::trunc(perStep * position));
    return std::clamp(top, kTrackTop, lowest);
}

int CSkinVerticleScrollbar::Limit() const {
    return list_ != nullptr ? list_->verticalScrollBar()->maximum() : 0;
}

int CSkinVerticleScrollbar::Position() const {
    return list_ != nullptr ? list_->verticalScrollBar()->value() : 0;
}

bool CSkinVerticleScrollbar::CanScroll() const {
    return Limit() > 0;
}

int CSkinVerticleScrollbar::ThumbTop() const {
    // During a drag the thumb is drawn where the pointer put it rather than where the row-based
    // value would place it.
    if (press_ == Press::Thumb && dragged_) {
        return dragThumbTop_;
    }
    return ThumbTopFor(height(), Limit(), Position());
}

QRect CSkinVerticleScrollbar::UpArrow() const {
    // QRect from two corner points is inclusive, so the up arrow spans y 11 to 36 and the down
    // arrow height - 36 to height - 19, each 18 pixels wide.
    return QRect(QPoint(0, 11), QPoint(17, 36));
}

QRect CSkinVerticleScrollbar::DownArrow() const {
    return QRect(QPoint(0, height() - 36), QPoint(17, height() - 19));
}

QRect CSkinVerticleScrollbar::ThumbRect() const {
    return QRect(0, ThumbTop(), kDrawWidth, kThumbSize);
}

void CSkinVerticleScrollbar::ScrollLine(bool up) {
    if (list_ != nullptr) {
        list_->verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
    }
}

void CSkinVerticleScrollbar::ScrollPage(bool up) {
    if (list_ != nullptr) {
        list_->verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderPageStepSub
                                                     : QAbstractSlider::SliderPageStepAdd);
    }
}

void CSkinVerticleScrollbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    dragged_ = false;
    // The thumb is tested before the arrows, and only while it is shown; row 36 lies in both the
    // up arrow and a thumb at the top, and it goes to the thumb.
    if (CanScroll() && ThumbRect().contains(point)) {
        press_ = Press::Thumb;
        dragThumbTop_ = ThumbTop();
    } else if (UpArrow().contains(point) || DownArrow().contains(point)) {
        press_ = UpArrow().contains(point) ? Press::Up : Press::Down;
        repeating_ = false;
        // The first timeout after 250 ms only switches to the 50 ms rate. Scrolling then starts at
        // 300 ms and repeats every 50 ms.
        timer_.start(kFirstDelayMs, this);
    } else {
        // A track press does nothing yet; the page step waits for the release.
        press_ = Press::Track;
    }
    update();
}

void CSkinVerticleScrollbar::mouseMoveEvent(QMouseEvent* event) {
    // Only a thumb press drags, and only while the view has rows to scroll.
    if (press_ != Press::Thumb || list_ == nullptr || Limit() <= 0) {
        return;
    }
    dragged_ = true;
    // The thumb top is always set 13 pixels above the pointer, whatever point of the thumb was
    // grabbed.
    const int top = event->position().toPoint().y() - kGrab;
    const double perStep = static_cast<double>(height() - kTrackSpan) / Limit();
    // A bar of 90 pixels or less has no travel, so the view is not scrolled; the thumb is still
    // clamped and redrawn.
    if (perStep > 0) {
        // This inverts ThumbTopFor: with height 200 and limit 10, a pointer at y 93 gives top 80
        // and row trunc(44 / 11) = 4.
        const int target = static_cast<int>(std::trunc((top - kTrackTop) / perStep));
        // The list scrolls by rows; its scroll bar keeps the target within its range.
        list_->verticalScrollBar()->setValue(target);
    }
    // The dragged thumb is held to the same range ThumbTopFor uses.
    dragThumbTop_ = std::clamp(top, kTrackTop, std::max(kTrackTop, height() - kTrackEnd));
    update();
}

void CSkinVerticleScrollbar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    timer_.stop();
    const QPoint point = event->position().toPoint();
    // An arrow steps only if released over the arrow that was pressed, so moving off it before
    // release skips that step.
    if (press_ == Press::Up && UpArrow().contains(point)) {
        ScrollLine(true);
    } else if (press_ == Press::Down && DownArrow().contains(point)) {
        ScrollLine(false);
    } else if (press_ == Press::Track && !ThumbRect().contains(point)) {
        // The release point, not the press point, picks the page direction: above the thumb's top
        // pages up, below pages down, and on the thumb nothing happens.
        ScrollPage(point.y() < ThumbTop());
    }
    // Resetting press_ and dragged_ ends any drag, so the next paint goes back to the computed
    // thumb position.
    press_ = Press::None;
    dragged_ = false;
    update();
}

void CSkinVerticleScrollbar::timerEvent(QTimerEvent* event) {
    // Timers other than the repeat timer go to the base class.
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!repeating_) {
        repeating_ = true;
        timer_.start(kRepeatMs, this);
        return;
    }
    // Any press other than Up scrolls down; the timer runs until the left button is released.
    ScrollLine(press_ == Press::Up);
}

void CSkinVerticleScrollbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int h = height();
    painter.fillRect(rect(), kFill);
    painter.drawPixmap(0, 0, top_);
    painter.drawPixmap(0, 17, up_);
    // The track is stretched from y 37 to the bottom; the down arrow and bottom pieces are then
    // drawn over its lower part.
    painter.drawPixmap(QRect(0, 37, kDrawWidth, std::max(0, h - 37)), track_);
    painter.drawPixmap(0, h - 37, down_);
    painter.drawPixmap(1, h - 19, bottom_);
    if (CanScroll()) {
        // The thumb is drawn only when the view can scroll, matching the hit test in
        // mousePressEvent.
        painter.drawPixmap(0, ThumbTop(), thumb_);
    }
}
