#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// A push button drawn from skin images. It is given either
//
// - bitmaps (LoadBitmaps, SetImages): normal, selected (held down, or checked when the button is
//   checkable), focused and disabled; or
// - icons (SetIcons): normal, hot (the pointer is over it) and pressed, the pressed one drawn one
//   pixel down and to the right;
//
// optionally over a piece of the bar's background bitmap, so that it blends into the bar it sits
// on. A state without an image of its own shows the normal one. Its text, when it has one, is
// drawn centred over the image, dark while the button is held down or checked or marked as the
// chosen one of a group (whose owner also gives it the selected look's bitmaps).
class SkinButton : public QAbstractButton {
    Q_OBJECT

public:
    // What the mouse does with the button.
    enum State { Normal = 1, Hot = 2, Pressed = 3 };

    // The control bar bitmap; as background its pixels from (3, 8) on are used unscaled.
    static constexpr int kControlBarBitmap = 107;

    explicit SkinButton(QWidget* parent = nullptr);

    // Loads the bitmaps by number from the resource library; 0 for one of the last three means
    // that state has none. False when any named bitmap is missing (the others are still used).
    bool LoadBitmaps(int normal, int selected = 0, int focused = 0, int disabled = 0);
    void SetImages(const QImage& normal, const QImage& selected = {}, const QImage& focused = {},
                   const QImage& disabled = {});
    // Icons by number from the resource library (each lookup is logged there).
    void SetIcons(int normal, int hot, int pressed);
    void SetIcons(const QIcon& normal, const QIcon& hot, const QIcon& pressed);

    // Holds a background bitmap, by number from the library or given, and turns its drawing on.
    void SetBackground(int bitmapNumber);
    void SetBackground(int bitmapNumber, const QImage& image);
    void SetDrawBackground(bool draw);

    // Resizes the button to its normal image.
    void SizeToContent();
    QSize sizeHint() const override;

    void SetChosen(bool chosen);
    bool chosen() const { return chosen_; }
    State state() const { return state_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum Image { NormalImage, HotImage, PressedImage, FocusedImage, DisabledImage, ImageCount };

    void SetState(State state);
    // The image of the button's present state.
    const QIcon& CurrentImage() const;
    void DrawBackground(QPainter& painter) const;

    State state_ = Normal;
    QIcon images_[ImageCount];
    bool shiftPressed_ = false;  // icons: the pressed one is drawn pushed in
    int backgroundNumber_ = 0;
    QPixmap background_;
    bool drawBackground_ = false;
    bool chosen_ = false;
};
