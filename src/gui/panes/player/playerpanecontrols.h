#pragma once

#include <QString>

class CPicture;
class QLabel;
class QWidget;
class SkinButton;
class SkinSlider;
struct PlayerPaneLayout;

// The player pane's child controls as the skin draws them: their images in every state, their
// tooltips, accessible names and ranges. No behaviour: the pane connects them.
//
// The controls are children of the pane, which owns them. GUI thread only.
class PlayerPaneControls {
public:
    explicit PlayerPaneControls(QWidget* pane);

    void Place(const PlayerPaneLayout& layout) const;

    // The five transport buttons' enabled look (Play/Pause with its playing images) or their
    // disabled look; enabling them is the caller's.
    void SetTransportImages(bool enabled) const;
    // Play/Pause while playing (shows pause) or paused (shows play).
    void SetPlayImages(bool playing) const;
    // Rewind and Fast Forward.
    void SetStepImages(bool enabled) const;
    void SetMuteImages(bool muted) const;
    // CH1, CH2 and ALL with the selected look on the button of mode 1, 2 or 3.
    void SetChannelBitmaps(int mode) const;
    void ShowChannelButtons(bool show) const;
    // The time and date labels back to zero.
    void ResetLabels() const;

    // Transport.
    SkinButton* previous;
    SkinButton* rewind;
    SkinButton* play;
    SkinButton* forward;
    SkinButton* next;
    SkinButton* leaveVideoOnly;
    // Sliders and their buttons.
    SkinSlider* position;
    SkinSlider* speed;
    SkinSlider* brightness;
    SkinSlider* volume;
    SkinButton* speedDefault;
    SkinButton* brightnessDefault;
    SkinButton* mute;
    // Channel layout.
    SkinButton* firstChannel;
    SkinButton* secondChannel;
    SkinButton* allChannels;
    // Information row; the recording's date and wall-clock time are kept but not shown.
    QLabel* spanCaption;
    QLabel* currentTime;
    QLabel* slash;
    QLabel* totalTime;
    QLabel* rateCaption;
    QLabel* rate;
    QLabel* dateCaption;
    QLabel* date;
    QLabel* wallClock;
    CPicture* speedDisplay;
};
