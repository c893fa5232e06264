/*
 * Provides a QSlider that paints itself in one of two looks and reports mouse input through two
 * signals: positionChanging while the value moves under the mouse and positionSet when a position
 * is confirmed. The Track look loads its channel, thumb, fill and background bitmaps in the
 * constructor and maps values along a channel inset from the control's ends. The Level look runs 0
 * to 100, takes keyboard focus and gets its bitmaps from the owner. It maps values over Length()
 * less MarginBefore(), MarginAfter() and the thumb. CentreOf (value to pixel) and PositionAt
 * (pixel to value) underlie painting and mouse handling, and MoveTo combines them so the value
 * changes only when it would really differ. Keys and the wheel never move the value.
 */
#include "gui/widgets/skinslider.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"
#include "gui/skin/transparentcolor.h"
#include "gui/widgets/skinslideraccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// Track: the channel's ends, from the control's ends, and its thickness.
constexpr int kChannelInset = 8;
constexpr int kChannelThickness = 4;
// Track: the thumb, across x along for a horizontal slider.
constexpr QSize kTrackThumbSize(11, 19);
// Track: the fill under the played part.
constexpr int kFillTop = 10;
constexpr int kFillHeight = 6;
constexpr int kFillLeft = 8;
// Level: the piece of the background under an active channel.
const QRect kLevelBackgroundPiece(50, 13, 74, 23);

QPixmap Prepared(const QImage& image, bool transparent) {
    // With `transparent` set, the image goes through WithTransparentColor with the colour
    // TopLeftColour gives for it; otherwise it is used as loaded.
    return QPixmap::fromImage(transparent ? WithTransparentColor(image, TopLeftColour(image))
                                          : image);
}

// Loads a bitmap that may be absent (number 0); false when a named one is missing.
bool LoadOptional(int number, QImage* image) {
    *image = number == 0 ? QImage() : ResourceManager::Instance().LoadBitmap(number);
    // Number 0 yields a null image and still reports true.
    return number == 0 || !image->isNull();
}

QImage Library(int number) {
    return ResourceManager::Instance().LoadBitmap(number);
}

}  // namespace

SkinSlider::SkinSlider(Look look, QWidget* parent) : QSlider(Qt::Horizontal, parent), look_(look) {
    // The accessibility factory is installed once, by the first slider constructed, however many
    // are built later.
    static std::once_flag accessibility;
    std::call_once(accessibility,
                   [] { QAccessible::installFactory(&SkinSliderAccessible::Create); });
    if (look_ == Look::Track) {
        // Only the Track look loads bitmaps by itself; a Level slider paints nothing until its
        // owner sets images.
        SetChannelImages(Library(kTrackChannelBitmap));
        SetThumbImages(Library(kTrackThumbBitmap), Library(kTrackPressedThumbBitmap));
        SetFillImage(Library(kTrackFillBitmap));
        SetBackgroundImage(Library(kControlBarBitmap));
    } else {
        // Strong focus lets a Level slider receive the keys that keyPressEvent turns into
        // positionSet.
        setRange(0, 100);
        setFocusPolicy(Qt::StrongFocus);
    }
}

bool SkinSlider::SetChannelBitmaps(int channel, int activeChannel, bool transparent) {
    QImage images[2];
    // A channel number of 0 counts as failure, while the active channel may be 0 and then stays
    // empty.
    const bool loaded = channel != 0 && LoadOptional(channel, &images[0]);
    const bool activeLoaded = LoadOptional(activeChannel, &images[1]);
    // Whatever loaded is applied even when the call reports false.
    SetChannelImages(images[0], images[1], transparent);
    return loaded && activeLoaded;
}

bool SkinSlider::SetThumbBitmaps(int thumb, int pressedThumb, bool transparent) {
    QImage images[2];
    const bool loaded = thumb != 0 && LoadOptional(thumb, &images[0]);
    const bool pressedLoaded = LoadOptional(pressedThumb, &images[1]);
    SetThumbImages(images[0], images[1], transparent);
    return loaded && pressedLoaded;
}

bool SkinSlider::SetFillBitmap(int fill) {
    QImage image;
    const bool loaded = fill != 0 && LoadOptional(fill, &image);
    SetFillImage(image);
    return loaded;
}

bool SkinSlider::SetBackgroundBitmap(int background) {
    QImage image;
    const bool loaded = background != 0 && LoadOptional(background, &image);
    SetBackgroundImage(image);
    return loaded;
}

void SkinSlider::SetChannelImages(const QImage& channel, const QImage& activeChannel,
                                  bool transparent) {
    channel_ = Prepared(channel, transparent);
    activeChannel_ = Prepared(activeChannel, transparent);
    update();
}

void SkinSlider::SetThumbImages(const QImage& thumb, const QImage& pressedThumb, bool transparent) {
    thumb_ = Prepared(thumb, transparent);
    pressedThumb_ = Prepared(pressedThumb, transparent);
    update();
}

void SkinSlider::SetFillImage(const QImage& fill) {
    fill_ = QPixmap::fromImage(fill);
    update();
}

void SkinSlider::SetFillEnabled(bool enabled) {
    fillEnabled_ = enabled;
    update();
}

void SkinSlider::SetBackgroundImage(const QImage& background) {
    background_ = QPixmap::fromImage(background);
    update();
}

void SkinSlider::SetMargin(int left, int top, int right, int bottom) {
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
    update();
}

void SkinSlider::ChangePosition(int position) {
    setValue(position);
    // The emitted value is the one setValue kept after clamping: with range 0 to 100,
    // ChangePosition(150) emits 100.
    emit positionSet(value());
}

QSize SkinSlider::ThumbSize() const {
    if (look_ == Look::Level) {
        // A Level thumb takes its bitmap's size, which is empty until a thumb image is set.
        return thumb_.size();
    }
    // A vertical Track thumb is 19 by 11.
    return Horizontal() ? kTrackThumbSize : kTrackThumbSize.transposed();
}

int SkinSlider::ThumbLength() const {
    return Horizontal() ? ThumbSize().width() : ThumbSize().height();
}

QRect SkinSlider::ChannelRect() const {
    if (Horizontal()) {
        // A horizontal slider 200 wide and 20 high gets the channel at x 8, y 9, 184 wide and 4
        // thick. The max keeps the length at least 1 pixel in a very short slider.
        return QRect(kChannelInset, (height() - kChannelThickness) / 2 + 1,
                     std::max(1, width() - 2 * kChannelInset), kChannelThickness);
    }
    return QRect((width() - kChannelThickness) / 2 + 1, kChannelInset, kChannelThickness,
                 std::max(1, height() - 2 * kChannelInset));
}

int SkinSlider::CentreOf(int position) const {
    const int range = maximum() - minimum();
    if (look_ == Look::Track) {
        const QRect channel = ChannelRect();
        const int start = Horizontal() ? channel.left() : channel.top();
        const int span = Horizontal() ? channel.width() : channel.height();
        // With range 0 to 100 and a channel at 8 with width 184, value 50 maps to 100 and value
        // 100 to 192, one pixel past the channel's last column. An empty range maps to the channel
        // start.
        return range <= 0 ? start
                          : start + static_cast<int>(static_cast<double>(span) *
                                                     (position - minimum()) / range);
    }
    // With Length() 100, both margins 5 and a 10-pixel thumb, travel is 80, and value 25 of 0 to
    // 100 gives offset 20 and centre 5 + 20 + 5 = 30.
    const int travel = Length() - MarginBefore() - MarginAfter() - ThumbLength();
    const int offset = range == 0 ? 0
                                  : static_cast<int>(std::trunc(static_cast<double>(travel) *
                                                                (position - minimum()) / range));
    return MarginBefore() + offset + ThumbLength() / 2;
}

QRect SkinSlider::ThumbRect() const {
    const int centre = CentreOf(value());
    const QSize size = ThumbSize();
    if (look_ == Look::Level) {
        // A Level thumb keeps its bitmap size and sits at the top or left margin across the
        // slider.
        return Horizontal() ? QRect(QPoint(centre - size.width() / 2, marginTop_), size)
                            : QRect(QPoint(marginLeft_, centre - size.height() / 2), size);
    }
    // A Track thumb is no thicker than the slider and sits in its middle.
    if (Horizontal()) {
        // The thumb is cut to the slider's thickness, so a 19-pixel thumb in a 15-pixel slider is
        // drawn 15 high at y 0.
        const int thickness = std::min(size.height(), height());
        return QRect(centre - size.width() / 2, (height() - thickness) / 2, size.width(),
                     thickness);
    }
    const int thickness = std::min(size.width(), width());
    return QRect((width() - thickness) / 2, centre - size.height() / 2, thickness, size.height());
}

int SkinSlider::PositionAt(const QPoint& point) const {
    if (look_ == Look::Track) {
        const QRect channel = ChannelRect();
        const double start = Horizontal() ? channel.left() : channel.top();
        const double end = start + (Horizontal() ? channel.width() : channel.height());
        // f is the pointer's fraction along the channel and may fall outside 0 to 1; the result is
        // clamped afterwards.
        const double f = (Along(point) - start) / (end - start);
        // The nearest position: the range is cut into max - min + 1 equal cells.
        const double nearest =
            minimum() + f * (maximum() - minimum() + 1) + (1 - f) * 0.5 - f * 0.5;
        // The expression reduces to minimum + f * (max - min) + 0.5, so truncation rounds to the
        // nearest value. With range 0 to 100 and channel 8 to 192, pointer 101 gives f = 0.5054
        // and 51.04, hence 51, which CentreOf maps back to 101.
        return std::clamp(static_cast<int>(std::trunc(nearest)), minimum(), maximum());
    }
    const int travel = Length() - MarginAfter() - MarginBefore() - ThumbLength();
    // With no travel every point maps to the minimum.
    if (travel <= 0) {
        return minimum();
    }
    // The pointer is taken as the thumb's centre. With the numbers above, pointer 30 gives (30 - 5
    // - 5) / 80 = 0.25 and value 25.
    const double fraction =
        static_cast<double>(Along(point) - ThumbLength() / 2 - MarginBefore()) / travel;
    const int position =
        static_cast<int>(std::trunc(minimum() + fraction * (maximum() - minimum())));
    return std::clamp(position, minimum(), maximum());
}

bool SkinSlider::MoveTo(int pixel) {
    if (look_ == Look::Level) {
        // The thumb stays inside the margins; a pixel it already covers changes nothing.
        const int first = MarginBefore() + ThumbLength() / 2;
        const int last = Length() - MarginAfter() - ThumbLength() / 2;
        pixel = std::clamp(pixel, first, std::max(first, last));
        // Skipping when the centre would not move keeps a click on the thumb from shifting the
        // value by a rounding step.
        if (pixel == CentreOf(value())) {
            return false;
        }
    }
    // Limited first, so dragging past an end reports the end once, not on every move.
    const int position = PositionAt(Horizontal() ? QPoint(pixel, 0) : QPoint(0, pixel));
    // On a real change setValue runs and true is returned; callers turn that into
    // positionChanging.
    if (position == value()) {
        return false;
    }
    setValue(position);
    return true;
}

void SkinSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Other buttons get QSlider's handling on a Track slider; a Level slider ignores them so
        // they reach the parent.
        if (look_ == Look::Track) {
            QSlider::mousePressEvent(event);
        } else {
            event->ignore();
        }
        return;
    }
    // Taking focus lets a clicked Level slider receive the keys that confirm its position.
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    // changed_ records whether any step of this drag changed the value; the Track look reads it at
    // release.
    changed_ = false;
    const int pointer = Along(event->position().toPoint());
    grabOffset_ = 0;
    if (look_ == Look::Level) {
        // Grabbing the thumb keeps its offset to the pointer; elsewhere it jumps under it.
        const int distance = pointer - CentreOf(value());
        // With a 10-pixel thumb, a press 3 pixels right of the centre keeps offset 3, so MoveTo
        // gets the current centre and nothing jumps. A press 20 pixels away uses offset 0, and the
        // thumb centres under the pointer.
        grabOffset_ = std::abs(distance) <= ThumbLength() / 2 ? distance : 0;
    }
    if (MoveTo(pointer - grabOffset_)) {
        changed_ = true;
        emit positionChanging(value());
    }
    update();
}

void SkinSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        // Moves without a drag in progress go to QSlider.
        QSlider::mouseMoveEvent(event);
        return;
    }
    if (MoveTo(Along(event->position().toPoint()) - grabOffset_)) {
        changed_ = true;
        emit positionChanging(value());
    }
}

void SkinSlider::mouseReleaseEvent(QMouseEvent* event) {
    // A Level slider ends its drag only on the left button's release; other releases go to
    // QSlider.
    if (!dragging_ || (look_ == Look::Level && event->button() != Qt::LeftButton)) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    if (look_ == Look::Track) {
        // The release point counts as a last move.
        if (MoveTo(Along(event->position().toPoint()))) {
            changed_ = true;
            emit positionChanging(value());
        }
        // A Track slider confirms only when the drag changed the value, while a Level slider
        // confirms on every drag release, changed or not.
        if (changed_) {
            emit positionSet(value());
        }
    } else {
        emit positionSet(value());
    }
    // Reset for the next press; the pressed thumb is no longer drawn after the repaint.
    changed_ = false;
    update();
}

void SkinSlider::keyPressEvent(QKeyEvent* event) {
    // A Level slider confirms its position on every key but Tab, which still moves the focus;
    // a Track slider leaves keys to its owner.
    if (look_ == Look::Level && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        // The key only confirms the current value; it never moves the slider.
        emit positionSet(value());
        return;
    }
    // Ignoring the event passes Tab on a Level slider, and every key on a Track slider, to the
    // parent.
    event->ignore();
}

void SkinSlider::wheelEvent(QWheelEvent* event) {
    // The wheel never moves the slider; the event goes to the parent.
    event->ignore();
}

void SkinSlider::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Disabling mid-drag ends the drag without a positionSet, and later moves go to QSlider.
        dragging_ = false;
    }
    QSlider::changeEvent(event);
}

void SkinSlider::DrawTicks(QPainter& painter) const {
    // Without a tick interval the page step spaces the ticks; only horizontal sliders get ticks.
    const int interval = tickInterval() > 0 ? tickInterval() : pageStep();
    if (tickPosition() == NoTicks || interval <= 0 || !Horizontal()) {
        return;
    }
    painter.setPen(skin::kDisabledText);
    const QRect thumb = ThumbRect();
    // With range 0 to 100 and interval 25, ticks fall at values 0, 25, 50, 75 and 100, placed by
    // CentreOf, as 3-pixel lines just outside the thumb's top or bottom.
    for (int v = minimum(); v <= maximum(); v += interval) {
        const int x = CentreOf(v);
        if (tickPosition() & TicksAbove) {
            painter.drawLine(x, thumb.top() - 3, x, thumb.top() - 1);
        }
        if (tickPosition() & TicksBelow) {
            painter.drawLine(x, thumb.bottom() + 1, x, thumb.bottom() + 3);
        }
    }
}

void SkinSlider::PaintTrack(QPainter& painter) const {
    if (!background_.isNull()) {
        // A 500 by 60 background gives piece (4, 15, 100, 20), stretched over the whole slider.
        const QRect piece(4, 15, background_.width() / 5, background_.height() / 3);
        painter.drawPixmap(rect(), background_, piece);
    }
    DrawTicks(painter);

    const QRect channel =
        Horizontal() ? ChannelRect().adjusted(0, -2, 0, 2) : ChannelRect().adjusted(-1, 0, 1, 0);
    painter.drawPixmap(channel, channel_);
    if (Horizontal()) {
        painter.setPen(QPen(QColor(255, 64, 48), 2));
        for (const float mark : marks_) {
            // Marks are fractions of the drawn channel: with width 184, mark 0 falls on its left
            // column and 0.5 at left + 91, each a red 2-pixel line reaching 2 pixels past the
            // channel.
            const int x =
                channel.left() + static_cast<int>(mark * static_cast<float>(channel.width() - 1));
            painter.drawLine(x, channel.top() - 2, x, channel.bottom() + 2);
        }
    }

    const QRect thumb = ThumbRect();
    // The fill runs from x 8 to 3 pixels past the thumb's left edge; a thumb at 95 gives a fill 90
    // wide. Nothing is drawn until the thumb's left edge passes x 5.
    if (fillEnabled_ && Horizontal() && thumb.left() + 3 > kFillLeft) {
        painter.drawPixmap(QRect(kFillLeft, kFillTop, thumb.left() + 3 - kFillLeft, kFillHeight),
                           fill_);
    }
    // While dragging, the pressed thumb is used when one was given.
    painter.drawPixmap(thumb, dragging_ && !pressedThumb_.isNull() ? pressedThumb_ : thumb_);
}

void SkinSlider::PaintLevel(QPainter& painter) const {
    // Without an active channel, or when disabled, the plain channel is drawn at its own size.
    if (activeChannel_.isNull() || !isEnabled()) {
        painter.drawPixmap(0, 0, channel_);
    } else {
        if (!background_.isNull()) {
            // The background piece is drawn unscaled at the origin, so only a 74 by 23 area is
            // covered.
            painter.drawPixmap(QPoint(0, 0), background_, kLevelBackgroundPiece);
        }
        const int centre = CentreOf(value());
        if (Horizontal()) {
            // The active channel shows left of the thumb's centre and the plain one from there on;
            // centre 30 gives active x 0 to 29 and plain from 30.
            painter.drawPixmap(QPoint(0, 0), activeChannel_,
                               QRect(0, 0, centre, activeChannel_.height()));
            painter.drawPixmap(QPoint(centre, 0), channel_,
                               QRect(centre, 0, channel_.width() - centre, channel_.height()));
        } else {
            painter.drawPixmap(QPoint(0, 0), activeChannel_,
                               QRect(0, 0, activeChannel_.width(), centre));
            painter.drawPixmap(QPoint(0, centre), channel_,
                               QRect(0, centre, channel_.width(), channel_.height() - centre));
        }
    }
    if (!isEnabled()) {
        return;  // a disabled Level slider shows no thumb
    }
    // The Level thumb is drawn at its bitmap's own size from ThumbRect's top-left corner.
    painter.drawPixmap(ThumbRect().topLeft(),
                       dragging_ && !pressedThumb_.isNull() ? pressedThumb_ : thumb_);
}

void SkinSlider::SetMarks(std::vector<float> marks) {
    // Marks are read only by PaintTrack, so a Level slider stores them without showing them.
    marks_ = std::move(marks);
    update();
}

void SkinSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The look alone picks the painter; QSlider's style painting never runs.
    if (look_ == Look::Track) {
        PaintTrack(painter);
    } else {
        PaintLevel(painter);
    }
}
