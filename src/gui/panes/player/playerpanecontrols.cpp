/*
 * Creates every child control of the player pane, parents it to the pane and gives it its skin
 * bitmaps, object name, tooltip, accessible name and slider range. The constructor leaves all
 * controls unplaced, hides the leave-video-only button, the date and wall-clock labels and the
 * channel buttons, and marks CH1 as selected. Place then copies each rectangle of a
 * PlayerPaneLayout onto its control and shows the leave-video-only button only when the graph is
 * hidden. The Set… methods switch the buttons' bitmaps between states through the icon tables at
 * the top. They never enable or disable a control themselves, so the enabled look and the enabled
 * state can differ if the caller does not keep them in step.
 */
#include "gui/panes/player/playerpanecontrols.h"

#include "core/playback/positionsteps.h"
#include "gui/base/uitext.h"
#include "gui/panes/player/playermappings.h"
#include "gui/panes/player/playerpanelayout.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/cpicture.h"
#include "gui/widgets/skinbutton.h"
#include "gui/widgets/skinslider.h"

#include <QLabel>

#include <array>

namespace {

using uitext::Text;

// A pixel size rather than a point size, so the label text keeps the same pixel height whatever
// the screen's DPI.
constexpr int kLabelFontPixels = 12;

// Icons of a transport button: normal, hot and pressed when enabled; one look when disabled.
struct TransportIcons {
    std::array<int, 3> enabled;
    int disabled;
};
constexpr TransportIcons kPreviousIcons{{228, 229, 231}, 230};
constexpr TransportIcons kRewindIcons{{232, 233, 235}, 234};
// Play/Pause switches between the playing and paused sets. Both sets carry the same disabled
// bitmap, so the disabled look does not depend on the play state.
constexpr TransportIcons kPlayingIcons{{220, 221, 223}, 226};
constexpr TransportIcons kPausedIcons{{224, 225, 227}, 226};
constexpr TransportIcons kForwardIcons{{212, 213, 215}, 214};
constexpr TransportIcons kNextIcons{{216, 217, 219}, 218};
// Only three looks: this button is given icons once, in the constructor, and never a disabled
// look.
constexpr std::array<int, 3> kLeaveVideoOnlyIcons{191, 192, 193};

// Channel buttons: selected and unselected bitmaps of CH1, CH2 and ALL.
constexpr int kChannelSelected[] = {299, 301, 297};
// Both channel tables are indexed by mode − 1 in SetChannelBitmaps: index 0 is CH1, 1 is CH2 and 2
// is ALL.
constexpr int kChannelUnselected[] = {300, 302, 298};

// Bitmaps of the default and mute buttons (normal, selected).
constexpr int kSpeedDefaultBitmaps[] = {181, 182};
constexpr int kBrightnessDefaultBitmaps[] = {109, 110};
// SetMuteImages swaps the mute button between these two pairs; the constructor starts it on the
// sound-on pair.
constexpr int kSoundOnBitmaps[] = {183, 184};
constexpr int kMutedBitmaps[] = {155, 156};

// The volume control: channel, active channel, thumb (magenta see-through), background.
constexpr int kVolumeChannelBitmap = 168;
constexpr int kVolumeActiveChannelBitmap = 169;
constexpr int kVolumeThumbBitmap = 173;

// Named for tests and assistive tools alike: the tooltip is also the accessible name.
template <typename Control>
Control* Name(Control* control, const char* objectName, const QString& tooltip) {
    // Every control is kept out of keyboard focus. With an empty tooltip, neither the tooltip nor
    // the accessible name is set, which lets MakeSlider set the name on its own.
    control->setObjectName(objectName);
    control->setFocusPolicy(Qt::NoFocus);
    if (!tooltip.isEmpty()) {
        control->setToolTip(tooltip);
        control->setAccessibleName(tooltip);
    }
    return control;
}

// The pane becomes the Qt parent, so it owns the control and deletes it with itself.
template <typename Control>
Control* Make(QWidget* pane, const char* objectName, const QString& tooltip) {
    return Name(new Control(pane), objectName, tooltip);
}

// Only the control-bar background is set here. The constructor sets no icons on the five transport
// buttons; SetTransportImages and SetPlayImages give them their icons.
SkinButton* MakeTransport(QWidget* pane, const char* objectName, TextId tooltip) {
    auto* button = Make<SkinButton>(pane, objectName, Text(tooltip));
    button->SetBackground(SkinButton::kControlBarBitmap);
    return button;
}

SkinButton* MakeBitmapButton(QWidget* pane, const char* objectName, const QString& tooltip,
                             const int (&bitmaps)[2]) {
    auto* button = Make<SkinButton>(pane, objectName, tooltip);
    button->LoadBitmaps(bitmaps[0], bitmaps[1]);
    return button;
}

SkinSlider* MakeSlider(QWidget* pane, const char* objectName, const QString& name, int minimum,
                       int maximum, int value) {
    // Name is given an empty tooltip, so the slider gets an accessible name but no tooltip. The
    // constructor later adds tooltips to speed and brightness only, so position keeps none.
    auto* slider = Name(new SkinSlider(SkinSlider::Look::Track, pane), objectName, {});
    slider->setAccessibleName(name);
    // The range is set before the value because QSlider clamps a value to its current range. A
    // value outside the default 0..99 would otherwise be cut.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    return slider;
}

// Light grey on the pane's black; `description` tells assistive tools what the text is.
QLabel* MakeLabel(QWidget* pane, const char* objectName, const QString& text,
                  const QString& description = {}) {
    // Only WindowText is changed in the palette, and QLabel fills no background by default, so the
    // text sits on whatever the pane paints behind it.
    auto* label = new QLabel(text, pane);
    label->setObjectName(objectName);
    label->setAccessibleDescription(description);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, skin::kText);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(kLabelFontPixels);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// When enabled, the three state icons are set in order: normal, hot, pressed. When disabled, the
// one disabled bitmap fills all three slots, so hovering or pressing a disabled button changes
// nothing on screen.
void SetIcons(SkinButton* button, const TransportIcons& icons, bool enabled) {
    if (enabled) {
        button->SetIcons(icons.enabled[0], icons.enabled[1], icons.enabled[2]);
    } else {
        button->SetIcons(icons.disabled, icons.disabled, icons.disabled);
    }
}

}  // namespace

// Each control is created and parented here, but geometry comes only from Place. Until Place runs,
// every control sits at its default position.
PlayerPaneControls::PlayerPaneControls(QWidget* pane)
    : previous(MakeTransport(pane, "previousButton", TextId::Previous)),
      rewind(MakeTransport(pane, "rewindButton", TextId::Rewind)),
      play(MakeTransport(pane, "playButton", TextId::PlayPause)),
      forward(MakeTransport(pane, "forwardButton", TextId::FastForward)),
      next(MakeTransport(pane, "nextButton", TextId::Next)),
      leaveVideoOnly(MakeTransport(pane, "leaveVideoOnlyButton", TextId::FullScreenMinimize)),
      position(MakeSlider(pane, "positionSlider", Text(TextId::PlaybackPosition), 0,
                          positionsteps::kPositionMaximum, 0)),
      speed(MakeSlider(pane, "speedSlider", Text(TextId::PlaybackSpeed),
                       playermappings::kSpeedMinimum, playermappings::kSpeedMaximum,
                       playermappings::kSpeedDefault)),
      brightness(MakeSlider(pane, "brightnessSlider", Text(TextId::Brightness), 0, 100,
                            playermappings::kBrightnessDefault)),
      volume(Name(new SkinSlider(SkinSlider::Look::Level, pane), "volumeSlider",
                  Text(TextId::Volume))),
      speedDefault(MakeBitmapButton(pane, "speedDefaultButton", Text(TextId::DefaultSpeed),
                                    kSpeedDefaultBitmaps)),
      brightnessDefault(MakeBitmapButton(pane, "brightnessDefaultButton",
                                         Text(TextId::DefaultBrightness),
                                         kBrightnessDefaultBitmaps)),
      mute(MakeBitmapButton(pane, "muteButton", Text(TextId::MuteRestore), kSoundOnBitmaps)),
      firstChannel(Make<SkinButton>(pane, "firstChannelButton", Text(TextId::FirstChannel))),
      secondChannel(Make<SkinButton>(pane, "secondChannelButton", Text(TextId::SecondChannel))),
      allChannels(Make<SkinButton>(pane, "allChannelsButton", Text(TextId::AllChannels))),
      spanCaption(MakeLabel(pane, "spanCaption", Text(TextId::SpanCaption))),
      currentTime(MakeLabel(pane, "currentTimeLabel", "00:00:00", Text(TextId::CurrentTime))),
      slash(MakeLabel(pane, "slashLabel", "/")),
      totalTime(MakeLabel(pane, "totalTimeLabel", "00:00:00", Text(TextId::TotalTime))),
      rateCaption(MakeLabel(pane, "rateCaption", Text(TextId::RateCaption))),
      rate(MakeLabel(pane, "rateLabel", "1.00 x", Text(TextId::PlaybackRate))),
      dateCaption(MakeLabel(pane, "dateCaption", Text(TextId::DateCaption))),
      date(MakeLabel(pane, "dateLabel", "0000-00-00")),
      wallClock(MakeLabel(pane, "wallClockLabel", "00:00:00")),
      speedDisplay(Make<CPicture>(pane, "speedDisplay", {})) {
    // MakeSlider sets no tooltip, so the two sliders that show one get it here.
    speed->setToolTip(Text(TextId::PlaybackSpeed));
    brightness->setToolTip(Text(TextId::Brightness));
    // One tick and one single step per speed position, so each of the seven positions from
    // kSpeedMinimum to kSpeedMaximum gets a mark. A wheel step moves exactly one position.
    speed->setTickPosition(SkinSlider::TicksBelow);
    speed->setTickInterval(1);
    speed->setSingleStep(1);
    // A click in the groove moves 100 of the position slider's units. The slider starts disabled
    // here.
    position->setPageStep(100);
    position->setEnabled(false);

    // Volume is built with Name directly, not with MakeSlider, because it uses the Level look. Its
    // range, default value and bitmaps are therefore set here, and unlike the Track sliders it
    // also gets a tooltip.
    volume->setRange(0, 100);
    volume->setValue(playermappings::kVolumeDefault);
    volume->SetChannelBitmaps(kVolumeChannelBitmap, kVolumeActiveChannelBitmap, true);
    volume->SetThumbBitmaps(kVolumeThumbBitmap, 0, true);
    volume->SetBackgroundBitmap(SkinSlider::kControlBarBitmap);

    leaveVideoOnly->SetIcons(kLeaveVideoOnlyIcons[0], kLeaveVideoOnlyIcons[1],
                             kLeaveVideoOnlyIcons[2]);
    // Hidden for now; Place shows it only when the layout hides the graph.
    leaveVideoOnly->hide();
    speedDisplay->setAccessibleName(Text(TextId::VehicleSpeed));
    // These three labels are never placed or shown by this class, but ResetLabels still resets
    // their texts.
    for (QLabel* hidden : {dateCaption, date, wallClock}) {
        hidden->hide();
    }
    // The channel buttons name the cameras in the viewer's language over their bitmaps.
    for (SkinButton* button : {firstChannel, secondChannel, allChannels}) {
        // The caption is the accessible name, which Name set from the tooltip text, so caption,
        // tooltip and name always agree.
        button->setText(button->accessibleName());
    }
    // Starts with CH1 selected and all three channel buttons hidden.
    SetChannelBitmaps(1);
    ShowChannelButtons(false);
}

// The date caption, date and wall-clock labels have no entry in the table below, so they never get
// a geometry from the layout.
void PlayerPaneControls::Place(const PlayerPaneLayout& l) const {
    const std::pair<QWidget*, QRect> places[] = {
        {previous, l.previous},
        {rewind, l.rewind},
        {play, l.play},
        {forward, l.forward},
        {next, l.next},
        {leaveVideoOnly, l.leaveVideoOnly},
        {position, l.position},
        {speed, l.speed},
        {brightness, l.brightness},
        {volume, l.volume},
        {speedDefault, l.speedDefault},
        {brightnessDefault, l.brightnessDefault},
        {mute, l.mute},
        {firstChannel, l.firstChannelButton},
        {secondChannel, l.secondChannelButton},
        {allChannels, l.allChannelsButton},
        {spanCaption, l.spanCaption},
        {currentTime, l.currentTime},
        {slash, l.slash},
        {totalTime, l.totalTime},
        {rateCaption, l.rateCaption},
        {rate, l.rate},
        {speedDisplay, l.speedDisplay},
    };
    for (const auto& [control, rect] : places) {
        control->setGeometry(rect);
    }
    // Shown exactly when graphVisible is false, which is the video-only layout. This undoes the
    // constructor's hide() whenever Place runs with that layout.
    leaveVideoOnly->setVisible(!l.graphVisible);
}

// When enabled, Play/Pause gets the playing set, so a paused state needs SetPlayImages(false)
// afterwards.
void PlayerPaneControls::SetTransportImages(bool enabled) const {
    SetIcons(previous, kPreviousIcons, enabled);
    SetIcons(rewind, kRewindIcons, enabled);
    SetIcons(play, kPlayingIcons, enabled);
    SetIcons(forward, kForwardIcons, enabled);
    SetIcons(next, kNextIcons, enabled);
}

// Always applies the enabled look, so calling this after SetTransportImages(false) brings
// Play/Pause's enabled images back.
void PlayerPaneControls::SetPlayImages(bool playing) const {
    SetIcons(play, playing ? kPlayingIcons : kPausedIcons, true);
}

// Only Rewind and Fast Forward change; the other transport buttons keep their current look.
void PlayerPaneControls::SetStepImages(bool enabled) const {
    SetIcons(rewind, kRewindIcons, enabled);
    SetIcons(forward, kForwardIcons, enabled);
}

void PlayerPaneControls::SetMuteImages(bool muted) const {
    // Binds a reference to one of the two arrays, which keeps their size of 2 and makes no copy.
    const int(&bitmaps)[2] = muted ? kMutedBitmaps : kSoundOnBitmaps;
    mute->LoadBitmaps(bitmaps[0], bitmaps[1]);
}

void PlayerPaneControls::SetChannelBitmaps(int mode) const {
    SkinButton* const buttons[] = {firstChannel, secondChannel, allChannels};
    for (int i = 0; i < 3; ++i) {
        // Example for mode 2: CH2 gets its selected bitmap, while CH1 and ALL get their unselected
        // ones.
        const int look = i + 1 == mode ? kChannelSelected[i] : kChannelUnselected[i];
        // The disabled state always shows the unselected look.
        buttons[i]->LoadBitmaps(look, look, look, kChannelUnselected[i]);
        // SetChosen uses the same test as the bitmap choice. A mode outside 1..3 therefore leaves
        // all three buttons unselected and not chosen.
        buttons[i]->SetChosen(i + 1 == mode);
    }
}

void PlayerPaneControls::ShowChannelButtons(bool show) const {
    for (SkinButton* button : {firstChannel, secondChannel, allChannels}) {
        button->setVisible(show);
    }
}

// These are the same placeholder texts the constructor sets. The rate label and the captions are
// left as they are.
void PlayerPaneControls::ResetLabels() const {
    date->setText("0000-00-00");
    for (QLabel* label : {wallClock, currentTime, totalTime}) {
        label->setText("00:00:00");
    }
}
