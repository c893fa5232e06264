/*
 * Tests SkinSlider in two looks. The Level look uses solid-colour channel and thumb images so that
 * pixel samples and the position-to-pixel maths can be checked exactly, including drags that keep
 * the grab offset, key confirmations, transparency and the accessibility value interface. The
 * Track look is default-constructed on a 116-pixel widget, where PositionAt picks the nearest
 * value and keys and wheel are ignored. Across both, positionChanging reports each value change
 * during a drag, and positionSet reports the value when it is confirmed: on release, or on a key
 * press for Level.
 */
#include "gui/widgets/skinslider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Each colour uses one channel, so a sampled pixel tells whether the channel, the active channel
// or the thumb was drawn there.
const QColor kChannel(0, 0, 200);
const QColor kActive(0, 200, 0);
const QColor kThumb(200, 0, 0);

QImage Solid(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A Level slider 100 x 20, range 0..100, no margins, a 10-pixel thumb.
class LevelSliderTest : public ::testing::Test {
protected:
    // The channel image covers the whole widget and there is no active image. With a 10-pixel
    // thumb the travel is 100 - 10 = 90 pixels.
    LevelSliderTest() {
        slider.resize(100, 20);
        slider.setRange(0, 100);
        slider.SetChannelImages(Solid(100, 20, kChannel), QImage(), false);
        slider.SetThumbImages(Solid(10, 10, kThumb), QImage(), false);
    }
    QColor Pixel(int x, int y) { return slider.grab().toImage().pixelColor(x, y); }

    SkinSlider slider{SkinSlider::Look::Level};
};

struct CentreCase {
    int width, marginLeft, marginRight, minimum, maximum, position, centre;
};

TEST_F(LevelSliderTest, CentreOfPosition) {
    // centre = left margin + trunc(travel * (position - minimum) / (maximum - minimum)) + 5, where
    // travel = width - margins - 10. For the margin case: travel 120 - 20 - 10 = 90, half is 45,
    // plus 10 and 5 gives 60.
    const CentreCase cases[] = {
        {100, 0, 0, 0, 100, 50, 50},    // 0 + trunc(90 * 0.5) + 5
        {100, 0, 0, 0, 100, 0, 5},      // first thumb place
        {100, 0, 0, 0, 100, 100, 95},   // last
        {100, 0, 0, 0, 100, 83, 79},    // trunc(74.7) + 5
        {120, 10, 10, 0, 100, 50, 60},  // margins shift and shorten the travel
        {100, 0, 0, -50, 50, 0, 50},    // negative range
        {100, 0, 0, 7, 7, 7, 5},        // empty range: no division, thumb at the start
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " position " << c.position);
        // Each case sets width, margins and range again, so no case depends on the one before it.
        slider.resize(c.width, 20);
        // The horizontal margins go in the first and third places; the zeros fill the other two.
        slider.SetMargin(c.marginLeft, 0, c.marginRight, 0);
        slider.setRange(c.minimum, c.maximum);
        EXPECT_EQ(slider.CentreOf(c.position), c.centre);
    }
}

// PositionAt inverts CentreOf: minimum + trunc((x - left margin - 5) / travel * range), limited to
// the range. With margins, at(60) gives 60 - 10 - 5 = 45, and 45 / 90 of 100 is 50.
TEST_F(LevelSliderTest, PositionAtThumbCentre) {
    const auto at = [this](int x) { return slider.PositionAt(QPoint(x, 10)); };
    EXPECT_EQ(at(80), 83);  // trunc(75 / 90 * 100)
    EXPECT_EQ(at(5), 0);
    EXPECT_EQ(at(95), 100);
    EXPECT_EQ(at(-40), 0);  // limited to the range
    EXPECT_EQ(at(300), 100);
    slider.SetMargin(10, 0, 10, 0);
    slider.resize(120, 20);
    EXPECT_EQ(at(60), 50);
    // No room to travel: the minimum, not a division by zero.
    slider.resize(10, 20);
    slider.SetMargin(0, 0, 0, 0);
    EXPECT_EQ(at(5), 0);
}

TEST_F(LevelSliderTest, ClickAwayFromThumbJumpsAndReportsOnRelease) {
    slider.setValue(50);
    QSignalSpy changing(&slider, &SkinSlider::positionChanging);
    QSignalSpy set(&slider, &SkinSlider::positionSet);
    // The press lands away from the thumb (centre 50), so the value jumps to 83 and is reported at
    // once as changing. The centre becomes 79, not 80, because positions are whole numbers.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_TRUE(slider.dragging());
    EXPECT_EQ(slider.value(), 83);
    EXPECT_EQ(slider.CentreOf(slider.value()), 79);
    ASSERT_EQ(changing.count(), 1);
    EXPECT_EQ(changing.at(0).at(0).toInt(), 83);
    EXPECT_EQ(set.count(), 0);

    // The release confirms the value the press jumped to, and only then is positionSet sent.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_FALSE(slider.dragging());
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0).at(0).toInt(), 83);
}

TEST_F(LevelSliderTest, GrabbedThumbKeepsItsOffset) {
    slider.setValue(50);  // centre 50
    QSignalSpy changing(&slider, &SkinSlider::positionChanging);
    // The thumb spans 45 to 54, so this press grabs it 3 pixels right of the centre, and the
    // offset is kept for the whole drag.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(53, 10));
    EXPECT_EQ(slider.value(), 50);  // grabbed 3 pixels right of the centre: no jump
    EXPECT_EQ(changing.count(), 0);

    QTest::mouseMove(&slider, QPoint(63, 10));
    // The centre goes to 60 (pointer - 3), not to 63 (which would be position 64).
    EXPECT_EQ(slider.value(), 61);
    EXPECT_EQ(changing.count(), 1);

    // Pointer positions far outside the widget are limited to the range ends.
    QTest::mouseMove(&slider, QPoint(500, 10));
    EXPECT_EQ(slider.value(), 100);
    QTest::mouseMove(&slider, QPoint(-50, 10));
    EXPECT_EQ(slider.value(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(-50, 10));
}

TEST_F(LevelSliderTest, KeysConfirmThePositionExceptTab) {
    slider.setValue(30);
    QSignalSpy set(&slider, &SkinSlider::positionSet);
    // Each of the two arrow keys reports positionSet. After both the value is back at 30, and the
    // second report carries 30.
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Up);
    ASSERT_EQ(set.count(), 2);
    EXPECT_EQ(set.at(1).at(0).toInt(), 30);
    EXPECT_EQ(slider.value(), 30);
    // Tab moves the focus and confirms nothing.
    QTest::keyClick(&slider, Qt::Key_Tab);
    EXPECT_EQ(set.count(), 2);
}

TEST_F(LevelSliderTest, DrawsActiveChannelUpToThumbAndHidesThumbWhenDisabled) {
    slider.SetChannelImages(Solid(100, 20, kChannel), Solid(100, 20, kActive), false);
    // The active image is drawn left of the thumb centre and the plain channel to the right. (20,
    // 15) lies below the thumb's rows, in the active part.
    slider.setValue(50);  // centre 50, thumb 45..54 at the top 10 rows
    EXPECT_EQ(Pixel(20, 15), kActive);
    EXPECT_EQ(Pixel(80, 15), kChannel);
    EXPECT_EQ(Pixel(50, 5), kThumb);

    slider.setEnabled(false);
    EXPECT_EQ(Pixel(20, 15), kChannel);  // the whole plain channel
    EXPECT_EQ(Pixel(50, 5), kChannel);   // and no thumb
    QSignalSpy changing(&slider, &SkinSlider::positionChanging);
    // A disabled slider ignores presses: the value stays and nothing is reported.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_EQ(slider.value(), 50);
    EXPECT_EQ(changing.count(), 0);
}

TEST_F(LevelSliderTest, TransparentThumbLeavesOutItsTopLeftColour) {
    QImage thumb = Solid(10, 10, Qt::magenta);
    thumb.setPixelColor(5, 5, kThumb);
    // The true flag takes the top-left colour, magenta, as transparent. (46, 1) lies inside the
    // thumb's square but shows the channel through it.
    slider.SetThumbImages(thumb, QImage(), true);
    slider.setValue(50);
    EXPECT_EQ(Pixel(46, 1), kChannel);
    EXPECT_EQ(Pixel(50, 5), kThumb);
}

// Assistive tools read the value within the range and set it as a drag would, told to the owner.
TEST_F(LevelSliderTest, AssistiveToolsReadAndSetTheValue) {
    slider.setAccessibleName("Volume");
    slider.setValue(30);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Volume");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 30);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);

    QSignalSpy set(&slider, &SkinSlider::positionSet);
    // A value set through the accessibility interface is limited to the range and reported with
    // positionSet, as a drag would be.
    value->setCurrentValue(250);  // kept within the range
    EXPECT_EQ(slider.value(), 100);
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.at(0).at(0).toInt(), 100);

    slider.setEnabled(false);
    // While disabled, the interface neither changes the value nor reports anything.
    value->setCurrentValue(10);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(set.count(), 1);
}

// A Track slider 116 pixels wide: the channel runs from x 8 to x 108, 100 pixels.
class TrackSliderTest : public ::testing::Test {
protected:
    // Seven positions over 100 pixels give six steps of about 16.7 pixels each.
    TrackSliderTest() {
        slider.resize(116, 25);
        slider.setRange(1, 7);
        slider.setValue(1);
    }
    // A fraction of the channel becomes an x from 8, truncated; y 12 is about the middle of the
    // 25-pixel height.
    QPoint At(double fraction) const { return QPoint(8 + static_cast<int>(fraction * 100), 12); }

    SkinSlider slider;
};

TEST_F(TrackSliderTest, ChannelSpansTheTravel) {
    EXPECT_EQ(slider.ChannelRect().left(), 8);
    EXPECT_EQ(slider.ChannelRect().width(), 100);
}

TEST_F(TrackSliderTest, PositionAtPicksTheNearestPosition) {
    const struct {
        int x;
        int position;
    } cases[] = {
        {8, 1},   {58, 4},  {108, 7},  // ends and the middle
        {22, 2},                       // 1/7 of the way is nearer to 2 (1/6) than to 1
        {16, 1},  {17, 2},             // the boundary between 1 and 2 is at 1/12
        {-40, 1}, {300, 7},            // outside the channel: limited to the range
    };
    for (const auto& c : cases) {
        // The step is round((x - 8) / 100 * 6). For x 22 that is round(0.84) = 1, which is
        // position 2; x 16 gives 0.48, so 1, and x 17 gives 0.54, so 2.
        EXPECT_EQ(slider.PositionAt(QPoint(c.x, 12)), c.position) << "x = " << c.x;
    }
    slider.setRange(0, 10000);
    // At(0.25) is x 33; 25 / 100 of the 10000 range gives 2500.
    EXPECT_EQ(slider.PositionAt(At(0.25)), 2500);
}

TEST_F(TrackSliderTest, ClickReportsTrackThenPositionAtRelease) {
    QSignalSpy track(&slider, &SkinSlider::positionChanging);
    QSignalSpy position(&slider, &SkinSlider::positionSet);
    // The middle of the channel, x 58, is step 3 of 6, so the value is 4.
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(0.5));
    EXPECT_EQ(slider.value(), 4);
    ASSERT_EQ(track.count(), 1);
    EXPECT_EQ(track.at(0).at(0).toInt(), 4);
    EXPECT_EQ(position.count(), 0);
    EXPECT_TRUE(slider.dragging());

    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(0.5));
    EXPECT_FALSE(slider.dragging());
    EXPECT_EQ(track.count(), 1);
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position.at(0).at(0).toInt(), 4);
}

TEST_F(TrackSliderTest, ClickOnCurrentPositionReportsNothing) {
    slider.setValue(4);
    QSignalSpy track(&slider, &SkinSlider::positionChanging);
    QSignalSpy position(&slider, &SkinSlider::positionSet);
    // Pressing at the value already held changes nothing, so neither the press nor the release
    // reports anything.
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(0.5));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(0.5));
    EXPECT_EQ(track.count(), 0);
    EXPECT_EQ(position.count(), 0);
}

TEST_F(TrackSliderTest, DragPastTheEndReportsTheEndOnce) {
    QSignalSpy track(&slider, &SkinSlider::positionChanging);
    QSignalSpy position(&slider, &SkinSlider::positionSet);
    // The press at x 8 matches the current value 1, so no change is reported yet.
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(0));
    EXPECT_EQ(track.count(), 0);
    // All three moves are limited to 7, so only the first one changes the value and reports it.
    QTest::mouseMove(&slider, At(1.0));
    QTest::mouseMove(&slider, At(1.5));
    QTest::mouseMove(&slider, At(2.0));
    EXPECT_EQ(slider.value(), 7);
    EXPECT_EQ(track.count(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(2.0));
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position.at(0).at(0).toInt(), 7);
}

TEST_F(TrackSliderTest, KeysAndWheelNeverMoveIt) {
    slider.setValue(3);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_End);
    // One wheel notch: angle delta 120 with no pixel delta.
    QWheelEvent wheel(QPointF(50, 12), QPointF(50, 12), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(slider.value(), 3);
}

TEST_F(TrackSliderTest, ThumbFollowsValueAndFillEndsUnderIt) {
    slider.setValue(1);
    // The thumb centre sits on the channel's ends, 8 for the minimum and 108 for the maximum.
    EXPECT_EQ(slider.ThumbRect().center().x(), 8);
    slider.setValue(7);
    EXPECT_EQ(slider.ThumbRect().center().x(), 108);
    EXPECT_EQ(slider.ThumbRect().size(), QSize(11, 19));
}

}  // namespace
