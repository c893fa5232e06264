/*
 * Computes every rectangle of the player pane from its client size, measuring up from the bottom
 * edge. The control bar takes the bottom 55 pixels, with the position slider, information row and
 * graph stacked above it. The video area fills the rest at the top, split in half side by side or
 * shared whole by both channels. For example, 1280×800 with the graph gives: video 0..555,
 * information band 555..585 with the row at y 565, position 585..610, graph 610..745, control bar
 * 745..800.
 */
#include "gui/panes/player/playerpanelayout.h"

#include <algorithm>

namespace {

// From the bottom edge: the information row's top in each layout, and the video area's end.
constexpr int kRowOffset = 235;
constexpr int kVideoOnlyRowOffset = 100;
constexpr int kVideoEnd = 245;
constexpr int kVideoOnlyVideoEnd = 105;
constexpr int kGraphTop = 190;
constexpr int kGraphHeight = 135;
// The control bar is 720 pixels wide, centred.
constexpr int kControlBarHalfWidth = 360;

}  // namespace

PlayerPaneLayout PlayerPaneLayout::Compute(QSize client, bool videoOnly, bool sideBySide,
                                           const InfoRowWidths& widths) {
    const int w = client.width();
    const int h = client.height();
    PlayerPaneLayout l;
    l.graphVisible = !videoOnly;
    // Clamped at 0, so a pane shorter than the stack below it gets an empty video area instead of
    // a negative height.
    const int videoHeight = std::max(0, h - (videoOnly ? kVideoOnlyVideoEnd : kVideoEnd));
    if (sideBySide) {
        l.firstChannel = QRect(0, 0, w / 2, videoHeight);
        l.secondChannel = QRect(w / 2, 0, w / 2, videoHeight);
    } else {
        l.firstChannel = l.secondChannel = QRect(0, 0, w, videoHeight);
    }
    // The graph rectangle is computed in the video-only layout too; only graphVisible marks it as
    // unused.
    l.graph = QRect(0, h - kGraphTop, w, kGraphHeight);
    l.infoBand =
        videoOnly ? QRect(0, h - kVideoOnlyVideoEnd, w, 25) : QRect(0, h - kVideoEnd, w, 30);
    l.controlBar = QRect(0, h - kControlBarHeight, w, kControlBarHeight);

    const int y = h - (videoOnly ? kVideoOnlyRowOffset : kRowOffset);
    const InfoRowWidths design;
    const int time = std::max(design.time, widths.time);
    l.spanCaption = QRect(10, y, std::max(design.spanCaption, widths.spanCaption), 20);
    // QRect::right() is left + width − 1. With design widths the row runs: spanCaption 10..69,
    // currentTime from 80, slash from 133, totalTime from 140, rateCaption from 215, rate from
    // 280. A spanCaption 20 wider shifts everything after it right by 20.
    l.currentTime = QRect(l.spanCaption.right() + 11, y, time, 20);
    l.slash = QRect(l.currentTime.right() + 4, y, 5, 20);
    l.totalTime = QRect(l.slash.right() + 3, y, time, 20);
    l.rateCaption =
        QRect(l.totalTime.right() + 26, y, std::max(design.rateCaption, widths.rateCaption), 20);
    l.rate = QRect(l.rateCaption.right() + 6, y, std::max(design.rate, widths.rate), 20);
    // The channel buttons are anchored to the right edge, 43 wide with 5 between. For w 1280 they
    // start at x 1130, 1178 and 1226, one pixel above the row.
    l.firstChannelButton = QRect(w - 150, y - 1, 43, 19);
    l.secondChannelButton = QRect(w - 102, y - 1, 43, 19);
    l.allChannelsButton = QRect(w - 54, y - 1, 43, 19);
    l.position = QRect(0, y + 20, w, 25);

    // A pane narrower than the bar keeps the bar's start in view.
    const int x0 = std::max(0, w / 2 - kControlBarHalfWidth);
    const int buttonTop = h - 45;
    l.previous = QRect(x0, buttonTop, 32, 32);
    l.rewind = QRect(x0 + 40, buttonTop, 32, 32);
    l.play = QRect(x0 + 80, buttonTop, 32, 32);
    l.forward = QRect(x0 + 120, buttonTop, 32, 32);
    l.next = QRect(x0 + 160, buttonTop, 32, 32);
    l.speedDefault = QRect(x0 + 220, h - 39, 24, 24);
    l.brightnessDefault = QRect(x0 + 340, h - 39, 24, 24);
    l.mute = QRect(x0 + 460, h - 39, 24, 24);
    l.speed = QRect(x0 + 245, h - 40, 90, 25);
    l.brightness = QRect(x0 + 365, h - 40, 90, 25);
    l.volume = QRect(x0 + 500, h - 40, 70, 21);
    l.speedDisplay = QRect(x0 + 600, h - 45, 124, 38);
    // Anchored to the pane's right edge, not to x0, so it does not move with the control bar.
    l.leaveVideoOnly = QRect(w - 45, h - 45, 32, 32);
    return l;
}
