#pragma once

#include <QImage>
#include <QPixmap>
#include <QSlider>

#include <vector>

// The viewer's slider, drawn from skin bitmaps. It comes in two looks:
//
// - Track (position, speed, brightness): a piece of the control bar behind a stretched channel,
//   the part before the thumb filled, a thumb of a fixed size. A press jumps to the nearest
//   position under the pointer and dragging follows it; keys and the wheel are left to the owner.
// - Level (volume): a channel drawn at its size, an optional active channel up to the thumb, a
//   thumb of its bitmap's size inside the margins. Grabbing the thumb keeps its offset to the
//   pointer; a press elsewhere puts its centre under the pointer. Any key but Tab confirms the
//   position.
//
// The owner hears positionChanging while a drag changes the position and positionSet when the
// position is confirmed (below). Value, range and orientation are the slider's own. Assistive
// tools see a slider whose value they read and set as a user would (SkinSliderAccessible).
class SkinSlider : public QSlider {
    Q_OBJECT

public:
    enum class Look { Track, Level };

    // Bitmaps a Track slider starts with.
    static constexpr int kTrackChannelBitmap = 170;
    static constexpr int kTrackThumbBitmap = 171;
    static constexpr int kTrackPressedThumbBitmap = 172;
    static constexpr int kTrackFillBitmap = 167;
    // The control bar, behind both looks.
    static constexpr int kControlBarBitmap = 107;

    explicit SkinSlider(Look look = Look::Track, QWidget* parent = nullptr);

    Look look() const { return look_; }

    // Bitmaps by number from the resource library (0: none). With `transparent` the colour of a
    // bitmap's top-left pixel is left out. False when a named bitmap is missing. The active
    // channel (Level only) shows up to the thumb; the pressed thumb shows while dragging.
    bool SetChannelBitmaps(int channel, int activeChannel = 0, bool transparent = false);
    bool SetThumbBitmaps(int thumb, int pressedThumb = 0, bool transparent = false);
    bool SetFillBitmap(int fill);
    bool SetBackgroundBitmap(int background);
    void SetChannelImages(const QImage& channel, const QImage& activeChannel = {},
                          bool transparent = false);
    void SetThumbImages(const QImage& thumb, const QImage& pressedThumb = {},
                        bool transparent = false);
    void SetFillImage(const QImage& fill);
    void SetFillEnabled(bool enabled);
    // The control bar: a Track slider stretches a piece of it over itself, a Level slider shows
    // a piece of it under an active channel.
    void SetBackgroundImage(const QImage& background);
    // Level only: room left around the thumb's travel.
    void SetMargin(int left, int top, int right, int bottom);

    // Moves the thumb as a user would (assistive tools do): sets the position, limited to the
    // range, and reports it as set.
    void ChangePosition(int position);
    // Track only: marks drawn across the channel at these fractions (0..1) of its length, such
    // as the events of a trip; none by default.
    void SetMarks(std::vector<float> marks);
    const std::vector<float>& marks() const { return marks_; }

    // Centre of the thumb, along the slider, for a position.
    int CentreOf(int position) const;
    // The position for a thumb centre at a point, limited to the range. Track: the nearest one.
    int PositionAt(const QPoint& point) const;
    // Track: the channel the thumb's centre travels along.
    QRect ChannelRect() const;
    QRect ThumbRect() const;
    bool dragging() const { return dragging_; }

signals:
    // While dragging, each time the position changes.
    void positionChanging(int position);
    // When the mouse button is released (Track: only after a drag that changed the position),
    // when set by ChangePosition and, for Level, on every key press but Tab (position unchanged).
    void positionSet(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Horizontal() const { return orientation() == Qt::Horizontal; }
    int Along(const QPoint& point) const { return Horizontal() ? point.x() : point.y(); }
    int Length() const { return Horizontal() ? width() : height(); }
    QSize ThumbSize() const;
    int ThumbLength() const;
    int MarginBefore() const { return Horizontal() ? marginLeft_ : marginTop_; }
    int MarginAfter() const { return Horizontal() ? marginRight_ : marginBottom_; }
    // Moves the thumb's centre to a pixel along the slider; true when the position changed.
    bool MoveTo(int pixel);
    void PaintTrack(QPainter& painter) const;
    void PaintLevel(QPainter& painter) const;
    void DrawTicks(QPainter& painter) const;

    Look look_;
    bool dragging_ = false;
    bool changed_ = false;  // a Track drag moved the position
    int grabOffset_ = 0;    // a Level drag's pointer distance from the thumb's centre
    bool fillEnabled_ = true;
    int marginLeft_ = 0;
    int marginTop_ = 0;
    int marginRight_ = 0;
    int marginBottom_ = 0;

    QPixmap channel_;
    QPixmap activeChannel_;
    QPixmap thumb_;
    QPixmap pressedThumb_;
    QPixmap fill_;
    QPixmap background_;
    std::vector<float> marks_;
};
