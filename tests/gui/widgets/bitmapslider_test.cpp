/*
 * Tests CBitmapSlider, a slider painted from a channel image and a thumb image. They cover the
 * mapping between values and thumb-centre pixels, mouse presses and drags, keys, painting, a
 * transparent thumb colour and the accessibility value interface. The fixture widget is 100 by 20
 * pixels with range 0..100, no margins and a 10-pixel thumb, so the thumb centre travels 90
 * pixels, from 5 to 95. positionChanging reports moves while dragging, and positionSet reports a
 * confirmed value on release, on keys or from assistive tools.
 */
#include "gui/widgets/cbitmapslider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The three colours are distinct, so a sampled pixel shows which image was painted there.
const QColor kChannel(0, 0, 200);
const QColor kActive(0, 200, 0);
const QColor kThumb(200, 0, 0);

QImage Solid(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// 100 x 20, range 0..100, no margins, a 10-pixel thumb: the design's worked example.
class BitmapSliderTest : public ::testing::Test {
protected:
    // The third argument to each image setter turns the top-left colour of the image into
    // transparency. It is off here; the transparency test turns it on.
    BitmapSliderTest() {
        slider.resize(100, 20);
        slider.SetRange(0, 100);
        slider.SetChannelImages(Solid(100, 20, kChannel), QImage(), false);
        slider.SetThumbImages(Solid(10, 10, kThumb), QImage(), false);
    }
    // The widget is re-rendered on every call, so the pixels reflect changes such as setEnabled.
    QColor Pixel(int x, int y) { return slider.grab().toImage().pixelColor(x, y); }

    CBitmapSlider slider;
};

struct CentreCase {
    int width, marginLeft, marginRight, minimum, maximum, position, centre;
};

// centre = marginLeft + trunc(travel × (position − min) / (max − min)) + 5, where travel = width −
// margins − 10. With margins 10 and 10 at width 120, travel is 90 and position 50 gives 10 + 45 +
// 5 = 60. For -50..50 at 0: 45 + 5 = 50.
TEST_F(BitmapSliderTest, ValueToCentre) {
    const CentreCase cases[] = {
        {100, 0, 0, 0, 100, 50, 50},    // 0 + trunc(90 * 0.5) + 5
        {100, 0, 0, 0, 100, 0, 5},      // first thumb place
        {100, 0, 0, 0, 100, 100, 95},   // last
        {100, 0, 0, 0, 100, 83, 79},    // trunc(74.7) + 5
        {120, 10, 10, 0, 100, 50, 60},  // margins shift and shorten the travel
        {100, 0, 0, -50, 50, 0, 50},    // negative range
        {100, 0, 0, 7, 7, 7, 5},        // empty range: no division, thumb at the start
    };
    // Every case sets the width, margins and range again, so the cases do not depend on each
    // other's order.
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " position " << c.position);
        slider.resize(c.width, 20);
        slider.SetMargin(c.marginLeft, 0, c.marginRight, 0);
        slider.SetRange(c.minimum, c.maximum);
        EXPECT_EQ(slider.ValueToCentre(c.position), c.centre);
    }
}

// This is the inverse mapping, truncated: min + trunc((x − marginLeft − 5) / travel × range). With
// margins 10 at width 120, x 60 gives 45 / 90 × 100 = 50.
TEST_F(BitmapSliderTest, PixelToValue) {
    EXPECT_EQ(slider.PixelToValue(80), 83);  // trunc(75 / 90 * 100)
    EXPECT_EQ(slider.PixelToValue(5), 0);
    EXPECT_EQ(slider.PixelToValue(95), 100);
    slider.SetMargin(10, 0, 10, 0);
    slider.resize(120, 20);
    EXPECT_EQ(slider.PixelToValue(60), 50);
    // No room to travel: the minimum, not a division by zero.
    slider.resize(10, 20);
    slider.SetMargin(0, 0, 0, 0);
    EXPECT_EQ(slider.PixelToValue(5), 0);
}

// Pressing at x 80 lies outside the thumb at 45..54, so the value jumps to 83 and positionChanging
// is emitted once. The thumb centre then sits at 79, not under the pointer. positionSet is held
// until release.
TEST_F(BitmapSliderTest, ClickAwayFromThumbJumpsAndReportsOnRelease) {
    slider.SetPos(50);
    QSignalSpy changing(&slider, &CBitmapSlider::positionChanging);
    QSignalSpy set(&slider, &CBitmapSlider::positionSet);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_TRUE(slider.dragging());
    EXPECT_EQ(slider.GetPos(), 83);
    EXPECT_EQ(slider.ValueToCentre(slider.GetPos()), 79);
    ASSERT_EQ(changing.count(), 1);
    EXPECT_EQ(changing.at(0).at(0).toInt(), 83);
    EXPECT_EQ(set.count(), 0);

    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_FALSE(slider.dragging());
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0).at(0).toInt(), 83);
}

// A press at 53 falls inside the thumb, so the value stays the same and the 3-pixel offset is
// kept. Moving to 63 puts the centre at 60, which gives trunc(55 / 90 × 100) = 61.
TEST_F(BitmapSliderTest, GrabbedThumbKeepsItsOffset) {
    slider.SetPos(50);  // centre 50
    QSignalSpy changing(&slider, &CBitmapSlider::positionChanging);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(53, 10));
    EXPECT_EQ(slider.GetPos(), 50);  // grabbed 3 pixels right of the centre: no jump
    EXPECT_EQ(changing.count(), 0);

    QTest::mouseMove(&slider, QPoint(63, 10));
    // The centre goes to 60 (pointer - 3), not to 63 (which would be position 64).
    EXPECT_EQ(slider.GetPos(), 61);
    EXPECT_EQ(changing.count(), 1);

    // Positions far outside the widget are held to the ends of the range, 0 and 100.
    QTest::mouseMove(&slider, QPoint(500, 10));
    EXPECT_EQ(slider.GetPos(), 100);
    QTest::mouseMove(&slider, QPoint(-50, 10));
    EXPECT_EQ(slider.GetPos(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(-50, 10));
}

// Right and Up each emit positionSet, but the value stays 30, so the second signal still carries
// 30. Tab emits nothing.
TEST_F(BitmapSliderTest, KeysConfirmThePositionExceptTab) {
    slider.SetPos(30);
    QSignalSpy set(&slider, &CBitmapSlider::positionSet);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Up);
    ASSERT_EQ(set.count(), 2);
    EXPECT_EQ(set.at(1).at(0).toInt(), 30);
    EXPECT_EQ(slider.GetPos(), 30);
    QTest::keyClick(&slider, Qt::Key_Tab);
    EXPECT_EQ(set.count(), 2);
}

// With the thumb centred at 50, the active image fills the channel to its left and the plain image
// is shown to its right. The 10-pixel-high thumb covers columns 45..54 of the top rows.
TEST_F(BitmapSliderTest, DrawsActiveChannelUpToThumbAndHidesThumbWhenDisabled) {
    slider.SetChannelImages(Solid(100, 20, kChannel), Solid(100, 20, kActive), false);
    slider.SetPos(50);  // centre 50, thumb 45..54 at the top 10 rows
    EXPECT_EQ(Pixel(20, 15), kActive);
    EXPECT_EQ(Pixel(80, 15), kChannel);
    EXPECT_EQ(Pixel(50, 5), kThumb);

    // When disabled, the widget paints only the plain channel and ignores presses without emitting
    // positionChanging.
    slider.setEnabled(false);
    EXPECT_EQ(Pixel(20, 15), kChannel);  // the whole plain channel
    EXPECT_EQ(Pixel(50, 5), kChannel);   // and no thumb
    QSignalSpy changing(&slider, &CBitmapSlider::positionChanging);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_EQ(changing.count(), 0);
}

// The thumb is magenta except for one red pixel. With transparency on, the magenta top-left colour
// is not drawn, so the channel shows at (46, 1) while the red centre still shows.
TEST_F(BitmapSliderTest, TransparentThumbLeavesOutItsTopLeftColour) {
    QImage thumb = Solid(10, 10, Qt::magenta);
    thumb.setPixelColor(5, 5, kThumb);
    slider.SetThumbImages(thumb, QImage(), true);
    slider.SetPos(50);
    EXPECT_EQ(Pixel(46, 1), kChannel);
    EXPECT_EQ(Pixel(50, 5), kThumb);
}

// Assistive tools read the value within the range and set it as a drag would, told to the owner.
TEST_F(BitmapSliderTest, AssistiveToolsReadAndSetTheValue) {
    // The accessible interface reports a Slider role, the widget's accessible name, and the value
    // with its range limits.
    slider.setAccessibleName("Volume");
    slider.SetPos(30);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Volume");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 30);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);

    QSignalSpy set(&slider, &CBitmapSlider::positionSet);
    // 250 is limited to the maximum of 100, and positionSet is emitted once, as on a drag release.
    value->setCurrentValue(250);  // kept within the range
    EXPECT_EQ(slider.GetPos(), 100);
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0).at(0).toInt(), 100);

    // When disabled, a value set through the interface is ignored and no signal is emitted.
    slider.setEnabled(false);
    value->setCurrentValue(10);
    EXPECT_EQ(slider.GetPos(), 100);
    EXPECT_EQ(set.count(), 1);
}

}  // namespace
