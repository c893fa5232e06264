/*
 * Checks the geometry that PlayerPaneLayout::Compute derives from a pane size, two flags and,
 * optionally, measured text widths. The second flag hides the graph and gives its height to the
 * video, and the third splits the video into two side-by-side halves. The bar and the rows above
 * it are placed upward from the bottom edge.
 */
#include "gui/panes/player/playerpanelayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerPaneLayout, ControlBarIsCentredAndRowsFollowTheBottom) {
    const PlayerPaneLayout l = PlayerPaneLayout::Compute({1000, 700}, false, false);
    // With a height of 700 the control bar's top is at 655, 45 above the bottom, and its buttons
    // are 32 pixels square.
    EXPECT_EQ(l.previous, QRect(140, 655, 32, 32));
    EXPECT_EQ(l.next.x(), 300);
    EXPECT_EQ(l.speedDisplay, QRect(740, 655, 124, 38));
    EXPECT_EQ(l.volume, QRect(640, 660, 70, 21));
    // The video runs down to 455, where the 30-high info band starts; the position row (485–510)
    // and the graph (510–645) follow, ending 10 above the bar at 655.
    EXPECT_EQ(l.firstChannel, QRect(0, 0, 1000, 455));
    EXPECT_EQ(l.secondChannel, l.firstChannel);
    EXPECT_EQ(l.graph, QRect(0, 510, 1000, 135));
    EXPECT_TRUE(l.graphVisible);
    EXPECT_EQ(l.currentTime, QRect(80, 465, 50, 20));
    EXPECT_EQ(l.position, QRect(0, 485, 1000, 25));
    EXPECT_EQ(l.allChannelsButton, QRect(946, 464, 43, 19));
    EXPECT_EQ(l.infoBand, QRect(0, 455, 1000, 30));
}

TEST(PlayerPaneLayout, SideBySideAndVideoOnly) {
    // With the odd width 1001 each half is 500 wide and the second starts at 500, so the last
    // pixel column is left out.
    const PlayerPaneLayout normal = PlayerPaneLayout::Compute({1001, 700}, false, true);
    EXPECT_EQ(normal.firstChannel, QRect(0, 0, 500, 455));
    EXPECT_EQ(normal.secondChannel, QRect(500, 0, 500, 455));

    const PlayerPaneLayout videoOnly = PlayerPaneLayout::Compute({1001, 700}, true, true);
    // The extra 140 is the graph's 135 plus 5 from the info band, which shrinks from 30 to 25 and
    // moves up to 595.
    EXPECT_EQ(videoOnly.firstChannel.height(), normal.firstChannel.height() + 140);
    EXPECT_FALSE(videoOnly.graphVisible);
    EXPECT_EQ(videoOnly.currentTime.y(), 600);
    EXPECT_EQ(videoOnly.position.y(), 620);
    EXPECT_EQ(videoOnly.infoBand, QRect(0, 595, 1001, 25));
    // 956 is 1001 − 45, so the button sits at the bar's right end.
    EXPECT_EQ(videoOnly.leaveVideoOnly, QRect(956, 655, 32, 32));
    EXPECT_EQ(videoOnly.previous, normal.previous);
}

TEST(PlayerPaneLayout, WiderTextsPushTheRowOnward) {
    const PlayerPaneLayout design = PlayerPaneLayout::Compute({1000, 700}, false, false);
    EXPECT_EQ(design.slash.x(), 133);
    EXPECT_EQ(design.totalTime.x(), 140);
    EXPECT_EQ(design.rateCaption.x(), 215);
    EXPECT_EQ(design.rate.x(), 280);

    const PlayerPaneLayout wide =
        PlayerPaneLayout::Compute({1000, 700}, false, false, {70, 55, 80, 40});
    EXPECT_EQ(wide.spanCaption.width(), 70);
    EXPECT_EQ(wide.currentTime, QRect(90, 465, 55, 20));
    EXPECT_EQ(wide.totalTime, QRect(155, 465, 55, 20));
    EXPECT_EQ(wide.rateCaption, QRect(235, 465, 80, 20));
    EXPECT_EQ(wide.rate, QRect(320, 465, 50, 20));  // never narrower than designed
}

TEST(PlayerPaneLayout, ASmallPaneKeepsTheBarsStartInViewAndNoNegativeVideo) {
    // In a 600×200 pane the bar's start is clamped to 0 and the video height to 0 instead of going
    // negative.
    const PlayerPaneLayout l = PlayerPaneLayout::Compute({600, 200}, false, false);
    EXPECT_EQ(l.previous.x(), 0);
    EXPECT_EQ(l.firstChannel.height(), 0);
}

}  // namespace
