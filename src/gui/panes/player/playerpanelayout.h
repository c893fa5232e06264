#pragma once

#include <QRect>
#include <QSize>

// The widths the texts of the player pane's information row need; by default their design
// widths.
struct InfoRowWidths {
    int spanCaption = 60;
    int time = 50;
    int rateCaption = 60;
    int rate = 50;
};

// Where the player pane puts its children for a client size: the video area on top, the G-sensor
// graph below it, the information row (times, rate, channel buttons), the position slider and
// the control bar at the bottom. In the video-only layout the graph is hidden and the video area
// grows by the graph's height; the leave-video-only button then shows at the bottom right.
//
// The information row's texts get at least their design widths, more where the font or the
// language needs it; what follows a wider text moves right by as much.
struct PlayerPaneLayout {
    static constexpr int kControlBarHeight = 55;

    static PlayerPaneLayout Compute(QSize client, bool videoOnly, bool sideBySide,
                                    const InfoRowWidths& widths = {});

    bool graphVisible = true;
    QRect firstChannel;
    QRect secondChannel;
    QRect graph;
    QRect infoBand;  // painted black behind the information row
    QRect controlBar;

    // Information row.
    QRect spanCaption;
    QRect currentTime;
    QRect slash;
    QRect totalTime;
    QRect rateCaption;
    QRect rate;
    QRect firstChannelButton;
    QRect secondChannelButton;
    QRect allChannelsButton;

    QRect position;

    // Control bar.
    QRect previous;
    QRect rewind;
    QRect play;
    QRect forward;
    QRect next;
    QRect speedDefault;
    QRect speed;
    QRect brightnessDefault;
    QRect brightness;
    QRect mute;
    QRect volume;
    QRect speedDisplay;
    QRect leaveVideoOnly;
};
