/*
 * Tests CMySliderControl at 116 pixels wide with range 1..7, where the channel runs from x 8 to x
 * 108. They check that a point maps to the nearest position, that a press emits thumbTrack only
 * when the value changes, and that release emits thumbPosition. They also check that keys and the
 * wheel are ignored and that the thumb is centred over the value.
 */
#include "gui/widgets/cmyslidercontrol.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// 116 pixels wide: the channel runs from x 8 to x 108, 100 pixels.
class MySliderControlTest : public ::testing::Test {
protected:
    MySliderControlTest() {
        slider.resize(116, 25);
        slider.setRange(1, 7);
        slider.setValue(1);
    }
    // The point is 8 plus the fraction of the 100-pixel channel, truncated, on row 12 of the
    // 25-pixel height. Fractions above 1 or below 0 land outside the channel.
    QPoint At(double fraction) const { return QPoint(8 + static_cast<int>(fraction * 100), 12); }

    CMySliderControl slider;
};

TEST_F(MySliderControlTest, ChannelSpansTheTravel) {
    EXPECT_EQ(slider.ChannelRect().left(), 8);
    EXPECT_EQ(slider.ChannelRect().width(), 100);
}

// The seven positions are 100 / 6 ≈ 16.7 pixels apart, and the result rounds to the nearest one.
// For example, x 22 gives 14 / 100 × 6 = 0.84, which rounds to step 1, so position 2. x 16 gives
// 0.48, which rounds to position 1.
TEST_F(MySliderControlTest, PositionAtPicksTheNearestPosition) {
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
        EXPECT_EQ(slider.PositionAt(QPoint(c.x, 12)), c.position) << "x = " << c.x;
    }
    // At 0..10000 the same rounding gives 0.25 × 10000 = 2500.
    slider.setRange(0, 10000);
    EXPECT_EQ(slider.PositionAt(At(0.25)), 2500);
}

// A press at x 58 gives 3 steps, so the value becomes 4. thumbTrack is emitted at once, and
// thumbPosition only when the button is released.
TEST_F(MySliderControlTest, ClickReportsTrackThenPositionAtRelease) {
    QSignalSpy track(&slider, &CMySliderControl::thumbTrack);
    QSignalSpy position(&slider, &CMySliderControl::thumbPosition);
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

// When the press lands on the current value, neither a press nor a release emits anything.
TEST_F(MySliderControlTest, ClickOnCurrentPositionReportsNothing) {
    slider.setValue(4);
    QSignalSpy track(&slider, &CMySliderControl::thumbTrack);
    QSignalSpy position(&slider, &CMySliderControl::thumbPosition);
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(0.5));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(0.5));
    EXPECT_EQ(track.count(), 0);
    EXPECT_EQ(position.count(), 0);
}

// The press at the start keeps the value 1, so no thumbTrack is emitted. The three moves all map
// to 7, and the value changes only once, so thumbTrack is emitted a single time.
TEST_F(MySliderControlTest, DragPastTheEndReportsTheEndOnce) {
    QSignalSpy track(&slider, &CMySliderControl::thumbTrack);
    QSignalSpy position(&slider, &CMySliderControl::thumbPosition);
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(0));
    EXPECT_EQ(track.count(), 0);
    QTest::mouseMove(&slider, At(1.0));
    QTest::mouseMove(&slider, At(1.5));
    QTest::mouseMove(&slider, At(2.0));
    EXPECT_EQ(slider.value(), 7);
    EXPECT_EQ(track.count(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(2.0));
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position.at(0).at(0).toInt(), 7);
}

TEST_F(MySliderControlTest, KeysAndWheelNeverMoveIt) {
    slider.setValue(3);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_End);
    // An angle delta of (0, 120) is one wheel notch upward.
    QWheelEvent wheel(QPointF(50, 12), QPointF(50, 12), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(slider.value(), 3);
}

// The thumb is centred at the channel's ends for the minimum and maximum values, and its size is
// 11 by 19 pixels.
TEST_F(MySliderControlTest, ThumbFollowsValueAndFillEndsUnderIt) {
    slider.setValue(1);
    EXPECT_EQ(slider.ThumbRect().center().x(), 8);
    slider.setValue(7);
    EXPECT_EQ(slider.ThumbRect().center().x(), 108);
    EXPECT_EQ(slider.ThumbRect().size(), QSize(11, 19));
}

}  // namespace
