/*
 * Tests SkinButton in two modes: icons drawn over a background, and whole bitmaps loaded from the
 * resource library by number. The helpers send enter and leave events straight to the widget and
 * read single pixels from an off-screen grab, so no test needs a shown window. The icon tests
 * check the move from Normal to Hot to Pressed and back, and where each state's icon and
 * background land. The bitmap tests check which library bitmap is shown for down, checked and
 * disabled, and how a failed load is reported.
 */
#include "gui/widgets/skinbutton.h"

#include "gui/skin/resourcemanager.h"

#include <QEnterEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A single colour makes any sampled pixel tell which of the three state icons was drawn.
QIcon SolidIcon(const QColor& colour, int side = 8) {
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Every pixel a different colour, so a sampled pixel tells where it was copied from.
QImage Coordinates(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Channels wrap at 256, so a colour is unique only within the first 256 columns and
            // rows; every sample these tests take lies inside that.
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 128));
        }
    }
    return image;
}

void Enter(QWidget* widget) {
    // The local, window and global positions all sit inside the 32 x 32 button. sendEvent delivers
    // at once, so the state can be checked on the next line.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// grab() renders the widget into a pixmap without showing it.
QColor PixelOf(QWidget& widget, int x, int y) {
    return widget.grab().toImage().pixelColor(x, y);
}

class IconButtonTest : public ::testing::Test {
protected:
    IconButtonTest() {
        button.resize(32, 32);
        // The argument order gives red for Normal, green for Hot and blue for Pressed, which are
        // the colours the drawing test samples.
        button.SetIcons(SolidIcon(Qt::red), SolidIcon(Qt::green), SolidIcon(Qt::blue));
    }
    SkinButton button;
};

TEST_F(IconButtonTest, MouseMovesThroughNormalHotPressed) {
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    EXPECT_EQ(button.state(), SkinButton::Normal);
    Enter(&button);
    EXPECT_EQ(button.state(), SkinButton::Hot);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.state(), SkinButton::Pressed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer is still over the button after the release, so the state returns to Hot rather
    // than Normal, and exactly one click is reported.
    EXPECT_EQ(button.state(), SkinButton::Hot);
    EXPECT_EQ(clicked.count(), 1);
    Leave(&button);
    EXPECT_EQ(button.state(), SkinButton::Normal);

    // This runs after Leave, so the press below reaches Pressed without a prior enter. Disabling
    // the button while it is held drops it back to Normal.
    QTest::mouseDClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.state(), SkinButton::Pressed);
    button.setEnabled(false);
    EXPECT_EQ(button.state(), SkinButton::Normal);
}

TEST_F(IconButtonTest, DrawsStateIconOverControlBarPiece) {
    const QImage background = Coordinates(400, 55);
    // With the control-bar background, the button shows a fixed piece of the image offset by (3,
    // 8). Button pixel (20, 20) therefore comes from image pixel (23, 28); the 8 x 8 icon covers
    // only the top-left corner.
    button.SetBackground(SkinButton::kControlBarBitmap, background);
    EXPECT_EQ(PixelOf(button, 0, 0), Qt::red);
    EXPECT_EQ(PixelOf(button, 20, 20), background.pixelColor(3 + 20, 8 + 20));
    Enter(&button);
    EXPECT_EQ(PixelOf(button, 0, 0), Qt::green);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // Held down, the icon moves by one pixel and the background shows at its old corner.
    EXPECT_EQ(PixelOf(button, 0, 0), background.pixelColor(3, 8));
    // The blue Pressed icon now begins at (1, 1).
    EXPECT_EQ(PixelOf(button, 1, 1), Qt::blue);
}

TEST_F(IconButtonTest, OtherBackgroundsStretchThePieceAtTheButtonsPlace) {
    QWidget parent;
    parent.resize(300, 60);
    SkinButton placed(&parent);
    placed.setGeometry(57, 9, 32, 32);
    const QImage background = Coordinates(300, 46);
    placed.SetBackground(108, background);
    // With any other background number, the piece is taken at the button's own place in its
    // parent, (57, 9), instead of at a fixed offset.
    EXPECT_EQ(PixelOf(placed, 0, 0), background.pixelColor(57, 9));
    // 50 x 20 pixels over 32 x 32: the far corner comes from the piece's far corner.
    EXPECT_EQ(PixelOf(placed, 31, 31), background.pixelColor(57 + 49, 9 + 19));
}

TEST(BitmapButtonTest, ShowsTheBitmapOfItsState) {
    SkinButton button;
    ASSERT_TRUE(button.LoadBitmaps(145, 128, 0, 130));
    // SizeToContent takes the button's size from its loaded bitmap; here that is 43 x 23.
    button.SizeToContent();
    EXPECT_EQ(button.size(), QSize(43, 23));
    ResourceManager& library = ResourceManager::Instance();
    // The middle of 43 x 23 with integer halves. The lambda compares this one pixel of the grab
    // with the same pixel of the library bitmap.
    const QPoint middle(21, 11);
    const auto shows = [&](int number) {
        return button.grab().toImage().pixelColor(middle) ==
               library.LoadBitmap(number).pixelColor(middle);
    };
    EXPECT_TRUE(shows(145));
    // The third argument 0 in the load above asks for no bitmap in that place, and the load still
    // succeeds.
    button.setDown(true);
    EXPECT_TRUE(shows(128));
    button.setDown(false);
    button.setCheckable(true);  // a checked button shows its selected bitmap too
    button.setChecked(true);
    EXPECT_TRUE(shows(128));
    button.setChecked(false);
    EXPECT_TRUE(shows(145));
    // Disabled shows the fourth bitmap, 130.
    button.setEnabled(false);
    EXPECT_TRUE(shows(130));
}

// Only icons are pushed in while held down; a selected bitmap shows in place.
TEST(BitmapButtonTest, HeldDownShowsTheSelectedBitmapInPlace) {
    QImage normal(8, 8, QImage::Format_RGB32);
    normal.fill(Qt::red);
    QImage selected(8, 8, QImage::Format_RGB32);
    selected.fill(Qt::blue);
    // The green corner marks the image's origin: if the selected bitmap were shifted by a pixel,
    // as icons are, (0, 0) would not be green.
    selected.setPixelColor(0, 0, Qt::green);
    SkinButton button;
    button.resize(8, 8);
    button.SetImages(normal, selected);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(PixelOf(button, 0, 0), Qt::green);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(PixelOf(button, 0, 0), Qt::red);
}

TEST(BitmapButtonTest, MissingBitmapFailsTheLoadButKeepsTheOthers) {
    SkinButton button;
    // The load reports failure because 99999 is not found, but the normal bitmap 145 is still
    // taken, as the size and pixel checks below show.
    EXPECT_FALSE(button.LoadBitmaps(145, 99999));
    button.SizeToContent();
    EXPECT_EQ(button.size(), QSize(43, 23));
    button.setDown(true);  // no selected bitmap: the normal one stays
    EXPECT_EQ(button.grab().toImage().pixelColor(21, 11),
              ResourceManager::Instance().LoadBitmap(145).pixelColor(21, 11));
    // A 0 in the normal place also fails the load, unlike the 0 accepted in the third place
    // earlier.
    EXPECT_FALSE(button.LoadBitmaps(0));
}

}  // namespace
