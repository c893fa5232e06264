/*
 * The player pane, listening on the session's bus: it creates the two channel panes and the
 * G-sensor graph, attaches both engines to the session and turns the user's buttons and sliders
 * into session commands. Notifications arrive in update on the dispatcher thread and are posted to
 * the GUI thread as reactions that set enabled states, images, labels and the position slider. The
 * pane moves its own sliders with signals blocked, so valueChanged only carries the user's moves.
 * Layout is derived from the pane's size, the bus's maximized flag, the channel mode and label
 * widths; initialised_ holds full layout back until construction is done.
 */
#include "gui/panes/player/cvideoplayerpane.h"

#include "core/base/logtexts.h"
#include "core/base/overloaded.h"
#include "core/bus/viewercontext.h"
#include "core/playback/playbacksession.h"
#include "core/playback/positionsteps.h"
#include "gui/base/accessiblerole.h"
#include "gui/base/guithread.h"
#include "gui/panes/player/firstchannelvideopane.h"
#include "gui/panes/player/gsensorgraphpane.h"
#include "gui/panes/player/playermappings.h"
#include "gui/panes/player/secondchannelvideopane.h"
#include "gui/skin/resourcemanager.h"
#include "gui/widgets/cpicture.h"
#include "gui/widgets/skinbutton.h"
#include "gui/widgets/skinslider.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace {

// The log pair of a button's action: "Click" when it starts, "end" when it finishes.
class ClickLog {
public:
    // The click line is written on construction and again with the end text on destruction, so
    // every action is bracketed in the log even when it returns early.
    explicit ClickLog(const LogLine& click) : click_(click) { WriteLog(click_); }
    ~ClickLog() { WriteLog(click_, logline::kClickEnd); }
    ClickLog(const ClickLog&) = delete;
    ClickLog& operator=(const ClickLog&) = delete;

private:
    // Only a reference is kept, so the LogLine must outlive the ClickLog.
    const LogLine& click_;
};

// Sets a slider without telling the pane: only the user's moves are sent.
void SetQuietly(QAbstractSlider* slider, int value) {
    // QSignalBlocker restores the slider's earlier blocking state when it goes out of scope.
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CVideoPlayerPane::CVideoPlayerPane(PlaybackSession& session, SpeedUnit speedUnit, QWidget* parent)
    : QWidget(parent),
      session_(session),
      speedUnit_(speedUnit),
      speedImage_(speedUnit),
      controlBar_(ResourceManager::Instance().LoadBitmap(SkinButton::kControlBarBitmap)),
      controls_(this) {
    WriteLog(logline::kPlayerCreate);
    SetAccessibleRole(this, QAccessible::Pane);
    setAccessibleName("Player");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    session_.bus().AddListener(*this);
    // Lets the destructor remove only a listener that was actually added.
    registered_ = true;
    firstChannel_ = new CFirstChannelVideoPane(session_, this);
    secondChannel_ = new CSecondChannelVideoPane(session_, this);
    // Both channel panes must exist before their engines can be handed to the session.
    session_.AttachEngines(&firstChannel_->engine(), &secondChannel_->engine());
    graph_ = new GSensorGraphPane(session_, this);
    graph_->setObjectName("gSensorPane");

    InitImage();
    WriteLog(logline::kPlayerSliderInit);
    WriteLog(logline::kPlayerButtonInit);
    // The transport stays disabled until recordings are opened.
    EnableVideoButtonUi(false);
    WriteLog(logline::kPlayerAdjustButtonInit);
    ConnectControls();
    // Runs the first-channel handler while initialised_ is still false: it places the channels,
    // but the full layout waits until the next two lines.
    OnBnClickedFirstChannelVideoBtn();
    initialised_ = true;
    LayoutControls();
}

CVideoPlayerPane::~CVideoPlayerPane() {
    if (registered_) {
        session_.bus().RemoveListener(*this);
    }
    // The children unregister on their own; in the reverse order of their creation.
    delete graph_;
    // Deletes the children in the reverse order of their creation.
    delete secondChannel_;
    delete firstChannel_;
}

void CVideoPlayerPane::ConnectControls() {
    const PlayerPaneControls& c = controls_;
    // Each entry pairs a button with the handler its clicked signal runs.
    const std::pair<QAbstractButton*, void (CVideoPlayerPane::*)()> buttons[] = {
        {c.previous, &CVideoPlayerPane::OnBnClickedPreviousBtn},
        {c.rewind, &CVideoPlayerPane::OnBnClickedRewindBtn},
        {c.play, &CVideoPlayerPane::OnBnClickedPlayBtn},
        {c.forward, &CVideoPlayerPane::OnBnClickedForwardBtn},
        {c.next, &CVideoPlayerPane::OnBnClickedNextBtn},
        {c.speedDefault, &CVideoPlayerPane::OnBnClickedSpeedDefaultBtn},
        {c.brightnessDefault, &CVideoPlayerPane::OnBnClickedBrightnessDefaultBtn},
        {c.mute, &CVideoPlayerPane::OnBnClickedMuteBtn},
        {c.firstChannel, &CVideoPlayerPane::OnBnClickedFirstChannelVideoBtn},
        {c.secondChannel, &CVideoPlayerPane::OnBnClickedSecondChannelVideoBtn},
        {c.allChannels, &CVideoPlayerPane::OnBnClickedAllChannelVideoBtn},
    };
    for (const auto& [button, action] : buttons) {
        connect(button, &QAbstractButton::clicked, this, action);
    }
    // The button hides itself before the request is sent.
    connect(c.leaveVideoOnly, &QAbstractButton::clicked, this, [this] {
        WriteLog(logline::kPlayerMinimizeClick);
        controls_.leaveVideoOnly->hide();
        emit leaveVideoOnlyRequested();
    });
    // Every change that reaches these signals is the user's (a mouse or an assistive tool):
    // the pane sets the sliders itself with their signals blocked.
    connect(c.position, &QAbstractSlider::valueChanged, this,
            &CVideoPlayerPane::OnPositionSliderMoved);
    connect(c.speed, &QAbstractSlider::valueChanged, this,
            &CVideoPlayerPane::ChangeVideoPlaySpeedFromSpeedSlider);
    connect(c.brightness, &QAbstractSlider::valueChanged, this,
            &CVideoPlayerPane::ChangeVideoBrightnessFromBrightnessSlider);
    // Volume reaches the session both while the thumb is dragged and when it is released.
    connect(c.volume, &SkinSlider::positionChanging, this, &CVideoPlayerPane::OnVolumeMoved);
    connect(c.volume, &SkinSlider::positionSet, this, &CVideoPlayerPane::OnVolumeMoved);
}

// ---- Notifications (dispatcher thread) ----

void CVideoPlayerPane::update(const bus::Notification& notification) {
    // The trailing generic lambda makes every other notification kind a no-op.
    std::visit(
        Overloaded{
            [&](const bus::RecordingsOpened&) {
                WriteLog(logline::kPlayerHeardOpened);
                guithread::Post(this, [this] { OnFilesOpened(); });
            },
            [&](const bus::Paused&) {
                WriteLog(logline::kPlayerHeardPause);
                guithread::Post(this, [this] { OnPaused(); });
            },
            [&](const bus::Stopped&) {
                WriteLog(logline::kPlayerHeardStop);
                guithread::Post(this, [this] { StopReset(); });
            },
            [&](const bus::EndReached&) {
                WriteLog(logline::kPlayerHeardEnd);
                guithread::Post(this, [this] { OnEndReached(); });
            },
            [&](const bus::Playing&) { guithread::Post(this, [this] { OnPlaying(); }); },
            [&](const bus::RecordingStarted& started) {
                if (started.fileFound) {
                    WriteLog(logline::kPlayerHeardStart);
                    // The recording and trip are copied into the posted work, which runs after the
                    // notification is gone.
                    guithread::Post(this, [this, recording = started.recording,
                                           trip = started.trip] { OnStarting(recording, trip); });
                } else {
                    // A started recording whose file was not found resets the pane as a stop does.
                    guithread::Post(this, [this] { StopReset(); });
                }
            },
            [&](const bus::MetadataReady& ready) {
                WriteLog(logline::kPlayerHeardMetadata);
                // A notification without a recording posts nothing.
                if (ready.recording != nullptr) {
                    guithread::Post(this,
                                    [this, recording = ready.recording] { OnMetadata(recording); });
                }
            },
            [&](const bus::PositionChanged& moved) {
                WriteLog(logline::kPlayerHeardPosition);
                // The moment and trip time are copied for the same reason as above.
                guithread::Post(this, [this, moment = moved.moment, tripMs = moved.tripMs] {
                    OnPosition(moment, tripMs);
                });
            },
            [&](const bus::ScanIntervalChanged&) {
                // The session steps by it; the pane only says it heard it.
                WriteLog(logline::kPlayerHeardScanInterval);
            },
            [&](const bus::FileNotFound& missing) {
                // A file passed over is followed by the recording that plays instead.
                if (!missing.passedOver) {
                    guithread::Post(this, [this] { OnFileNotFound(); });
                }
            },
            [](const auto&) {},
        },
        notification);
}

// ---- Reactions (GUI thread) ----

void CVideoPlayerPane::OnFilesOpened() {
    EnableVideoButtonUi(true);
    controls_.SetPlayImages(true);
}

void CVideoPlayerPane::OnPaused() {
    // The play button's look changes on pause only once metadata has been shown; paused_ is set
    // either way.
    if (metadataShown_) {
        controls_.SetPlayImages(false);
    }
    paused_ = true;
}

void CVideoPlayerPane::OnPlaying() {
    EnablePlayerSliderUi(true);
    controls_.SetPlayImages(true);
    controls_.SetStepImages(true);
    controls_.rewind->setEnabled(true);
    controls_.forward->setEnabled(true);
    paused_ = false;
}

void CVideoPlayerPane::OnStarting(const RecordingPtr& recording,
                                  std::shared_ptr<const TripTimeline> trip) {
    recording_ = recording;
    // The next part of the trip that plays goes on with the trip's labels.
    const bool goingOn = trip != nullptr && trip == trip_;
    if (trip != trip_) {
        std::vector<float> marks;
        if (trip != nullptr) {
            // Each event time of the trip is mapped to a slider fraction for its mark; without a
            // trip the marks are emptied.
            for (const std::int64_t event : trip->eventsMs()) {
                marks.push_back(trip->PositionOf(event));
            }
        }
        controls_.position->SetMarks(std::move(marks));
        trip_ = std::move(trip);
    }
    // After a missing file the transport was disabled; the recording that plays now brings it
    // back.
    if (!controls_.play->isEnabled()) {
        EnableVideoButtonUi(true);
    }
    if (!goingOn) {
        WriteLog(logline::kPlayerLabelInit);
        controls_.ResetLabels();
    }
    EnablePlayerSliderUi(true);
    // Forgets the last slider value so a first report equal to the previous recording's last one
    // is still shown.
    lastSliderValue_ = -1;
    speedShown_ = false;
    InitImage();
}

void CVideoPlayerPane::OnMetadata(const RecordingPtr& recording) {
    recording_ = recording;
    WriteLog(logline::kPlayerTotalTime);
    // A trip shows its whole length: 125500 ms gives 125 seconds; otherwise the recording's own
    // duration.
    const std::int64_t total =
        trip_ != nullptr ? trip_->TotalMs() / 1000 : recording->durationSeconds;
    controls_.totalTime->setText(Text(playermappings::ClockText(static_cast<std::int32_t>(total))));
    WriteLog(logline::kPlayerCreatedDate);
    controls_.date->setText(Text(recording->dateText));
    WriteLog(logline::kPlayerCreatedTime);
    controls_.wallClock->setText(Text(recording->timeText));
    controls_.SetPlayImages(true);
    metadataShown_ = true;
    WriteLog(logline::kPlayerChannelButtonsShown);
    // Two or more video tracks show the channel buttons; fewer forces the first-channel view.
    const bool twoChannels = recording->videoTrackCount >= 2;
    controls_.ShowChannelButtons(twoChannels);
    if (!twoChannels) {
        OnBnClickedFirstChannelVideoBtn();
    }
}

void CVideoPlayerPane::OnPosition(const Moment& moment, std::int64_t tripMs) {
    // UnitsOf turns the trip's or the moment's position fraction into slider units.
    const int value =
        positionsteps::UnitsOf(trip_ != nullptr ? trip_->PositionOf(tripMs) : moment.position);
    // An unchanged slider value skips the labels and the speed as well.
    if (value == lastSliderValue_) {
        return;
    }
    // A report never pulls the thumb from under the user's pointer.
    if (!controls_.position->dragging()) {
        SetQuietly(controls_.position, value);
    }
    SetTimeLabels(moment.second);
    if (trip_ != nullptr) {
        // With a trip, the current time shown is the trip's, replacing the recording second just
        // written: 65432 ms shows as 65 seconds.
        controls_.currentTime->setText(
            Text(playermappings::ClockText(static_cast<std::int32_t>(tripMs / 1000))));
    }
    WriteLog(logline::kPlayerSpeedImage);
    if (moment.gps) {
        UpdateSpeedImage(playermappings::VehicleSpeedText(moment.gps->speedKmh, speedUnit_));
    } else {
        // Without a GPS fix only the flag is cleared; the last speed image stays.
        speedShown_ = false;
    }
    lastSliderValue_ = value;
}

void CVideoPlayerPane::OnEndReached() {
    speedShown_ = false;
    InitImage();
    // Puts the thumb at the end of the range.
    SetQuietly(controls_.position, positionsteps::kPositionMaximum);
    // The ended recording's length and date stay; the current time shows its end.
    SetTimeLabels(recording_ != nullptr ? recording_->durationSeconds : 0);
}

void CVideoPlayerPane::OnFileNotFound() {
    // The transport stays disabled until a recording starts; OnStarting enables it again.
    EnableVideoButtonUi(false);
    EnablePlayerSliderUi(false);
    WriteLog(logline::kPlayerChannelButtonInit);
    controls_.ShowChannelButtons(false);
    WriteLog(logline::kPlayerLabelInit);
    controls_.ResetLabels();
}

void CVideoPlayerPane::StopReset() {
    WriteLog(logline::kPlayerLabelInit);
    controls_.ResetLabels();
    SetQuietly(controls_.position, 0);
    EnablePlayerSliderUi(false);
    // Goes back to the first-channel view through its handler, which logs a first-channel click.
    OnBnClickedFirstChannelVideoBtn();
    controls_.ShowChannelButtons(false);
    controls_.SetPlayImages(false);
    controls_.SetStepImages(false);
    speedShown_ = false;
    InitImage();
    controls_.rewind->setEnabled(false);
    controls_.forward->setEnabled(false);
    metadataShown_ = false;
}

// ---- Controls (GUI thread) ----

void CVideoPlayerPane::EnableVideoButtonUi(bool enable) {
    WriteLog(logline::kPlayerEnableButtons);
    WriteLog(logline::kPlayerButtonImages);
    controls_.SetTransportImages(enable);
    // Only the five transport buttons; the channel, speed and volume controls are left as they
    // are.
    for (SkinButton* button : {controls_.previous, controls_.rewind, controls_.play,
                               controls_.forward, controls_.next}) {
        button->setEnabled(enable);
    }
}

void CVideoPlayerPane::EnablePlayerSliderUi(bool enable) {
    WriteLog(logline::kPlayerEnableSlider);
    controls_.position->setEnabled(enable);
    controls_.speedDisplay->setEnabled(enable);
}

bool CVideoPlayerPane::positionSliderEnabled() const {
    return controls_.position->isEnabled();
}

void CVideoPlayerPane::SetTimeLabels(std::int32_t second) {
    WriteLog(logline::kPlayerCurrentTime);
    controls_.currentTime->setText(Text(playermappings::ClockText(second)));
    WriteLog(logline::kPlayerCreatedTime);
    // Without a recording the wall clock is computed from a default DateTime.
    const DateTime created = recording_ != nullptr ? recording_->createdTime : DateTime{};
    controls_.wallClock->setText(Text(playermappings::WallClockText(created, second)));
}

void CVideoPlayerPane::InitImage() {
    WriteLog(logline::kPlayerSpeedDisplayInit);
    controls_.speedDisplay->SetBitmap(speedImage_.Initial());
    controls_.speedDisplay->setAccessibleDescription(QString());
}

void CVideoPlayerPane::UpdateSpeedImage(const std::string& text) {
    WriteLog(logline::kPlayerSpeedDisplayUpdate);
    speedShown_ = true;
    speedText_ = text;
    controls_.speedDisplay->SetBitmap(speedImage_.Showing(text));
    // The accessible description carries the unit: "42" becomes "42 km/h".
    const char* unit = speedUnit_ == SpeedUnit::MilesPerHour ? " mph" : " km/h";
    controls_.speedDisplay->setAccessibleDescription(Text(text + unit));
}

void CVideoPlayerPane::OnBnClickedPlayBtn() {
    WriteLog(logline::kPlayClick);
    session_.TogglePlay();  // nothing without a current recording
    // The look flips with every click; the playback's own reports set it right again.
    playButtonToggle_ = !playButtonToggle_;
    controls_.SetPlayImages(playButtonToggle_);
}

void CVideoPlayerPane::OnBnClickedPreviousBtn() {
    const ClickLog log(logline::kPreviousClick);
    session_.Previous();
}

void CVideoPlayerPane::OnBnClickedNextBtn() {
    const ClickLog log(logline::kNextClick);
    session_.Next();
}

void CVideoPlayerPane::OnBnClickedRewindBtn() {
    const ClickLog log(logline::kRewindClick);
    // Steps one step back; the forward button steps one ahead.
    session_.Step(-1);
}

void CVideoPlayerPane::OnBnClickedForwardBtn() {
    const ClickLog log(logline::kForwardClick);
    session_.Step(+1);
}

void CVideoPlayerPane::OnPositionSliderMoved(int value) {
    // A disabled slider, as after a stop, sends no seek.
    if (!controls_.position->isEnabled()) {
        return;
    }
    // Seeks still waiting are superseded by this one.
    session_.Seek(static_cast<float>(value) / positionsteps::kPositionMaximum);
}

void CVideoPlayerPane::OnBnClickedFirstChannelVideoBtn() {
    const ClickLog log(logline::kFirstChannelClick);
    SetChannelMode(1);
}

void CVideoPlayerPane::OnBnClickedSecondChannelVideoBtn() {
    const ClickLog log(logline::kSecondChannelClick);
    SetChannelMode(2);
}

void CVideoPlayerPane::OnBnClickedAllChannelVideoBtn() {
    const ClickLog log(logline::kAllChannelsClick);
    SetChannelMode(3);
}

void CVideoPlayerPane::SetChannelMode(int mode) {
    // Clicking the button of the current mode only logs the click.
    if (mode == channelMode_) {
        return;
    }
    WriteLog(logline::kPlayerChannelButtonImages);
    // Mode 1 shows the first channel, 2 the second, 3 both.
    controls_.SetChannelBitmaps(mode);
    // Both channels keep playing in every mode; the mode only chooses what shows.
    firstChannel_->setVisible(mode != 2);
    secondChannel_->setVisible(mode != 1);
    // channelMode_ is set before LayoutVideo because Layout reads it to choose the side-by-side
    // arrangement for mode 3.
    channelMode_ = mode;
    LayoutVideo();
}

void CVideoPlayerPane::OnBnClickedSpeedDefaultBtn() {
    const ClickLog log(logline::kRateDefaultClick);
    // The change is made quietly, so the speed is applied explicitly on the next line.
    SetQuietly(controls_.speed, playermappings::kSpeedDefault);
    ChangeVideoPlaySpeedFromSpeedSlider();
}

void CVideoPlayerPane::OnBnClickedBrightnessDefaultBtn() {
    const ClickLog log(logline::kBrightnessDefaultClick);
    SetQuietly(controls_.brightness, playermappings::kBrightnessDefault);
    ChangeVideoBrightnessFromBrightnessSlider();
}

void CVideoPlayerPane::StepSpeed(int delta) {
    // QAbstractSlider keeps value plus delta within the slider's range.
    SetQuietly(controls_.speed, controls_.speed->value() + delta);
    ChangeVideoPlaySpeedFromSpeedSlider();
}

void CVideoPlayerPane::StepBrightness(int delta) {
    SetQuietly(controls_.brightness, controls_.brightness->value() + delta);
    ChangeVideoBrightnessFromBrightnessSlider();
}

void CVideoPlayerPane::ChangeVideoPlaySpeedFromSpeedSlider() {
    WriteLog(logline::kPlayerRateSlider);
    // The rate label shows the same rate the session receives.
    const float rate = playermappings::RateForSpeedPosition(controls_.speed->value());
    session_.SetRate(rate);
    controls_.rate->setText(Text(playermappings::RateText(rate)));
}

void CVideoPlayerPane::ChangeVideoBrightnessFromBrightnessSlider() {
    WriteLog(logline::kPlayerBrightnessSlider);
    session_.SetBrightness(playermappings::BrightnessForPosition(controls_.brightness->value()));
}

void CVideoPlayerPane::ChangeVideoVolumeFromVolumeSlider() {
    WriteLog(logline::kPlayerVolumeSlider);
    session_.SetVolume(controls_.volume->value());
}

void CVideoPlayerPane::OnVolumeMoved(int position) {
    // Any move of the volume clears the muted state.
    SetVolume(position, false);
    ChangeVideoVolumeFromVolumeSlider();
}

void CVideoPlayerPane::StepVolume(int delta) {
    SetVolume(controls_.volume->value() + delta, false);
    ChangeVideoVolumeFromVolumeSlider();
}

void CVideoPlayerPane::OnBnClickedMuteBtn() {
    const ClickLog log(logline::kMuteClick);
    if (!muted_) {
        // The volume before muting is saved, and unmuting restores it.
        savedVolume_ = controls_.volume->value();
        SetVolume(0, true);
    } else {
        SetVolume(savedVolume_, false);
    }
    ChangeVideoVolumeFromVolumeSlider();
}

void CVideoPlayerPane::SetVolume(int position, bool muted) {
    controls_.volume->setValue(position);  // kept within its range
    controls_.SetMuteImages(muted);
    muted_ = muted;
}

// ---- Layout and painting (GUI thread) ----

PlayerPaneLayout CVideoPlayerPane::Layout() const {
    // Each text with a little room to spare; times and rates at their widest digits.
    auto width = [](const QLabel* label, const QString& text) {
        // Four pixels spare beyond each text's advance.
        return label->fontMetrics().horizontalAdvance(text) + 4;
    };
    const InfoRowWidths widths{
        width(controls_.spanCaption, controls_.spanCaption->text()),
        width(controls_.currentTime, "00:00:00"),
        width(controls_.rateCaption, controls_.rateCaption->text()),
        width(controls_.rate, "0.00 x"),
    };
    // Mode 3 and the bus's maximized flag change the arrangement the layout computes.
    return PlayerPaneLayout::Compute(size(), session_.bus().videoMaximized, channelMode_ == 3,
                                     widths);
}

void CVideoPlayerPane::LayoutControls() {
    // Skips layout until the constructor has finished; the constructor then lays out once itself.
    if (!initialised_) {
        return;
    }
    const PlayerPaneLayout layout = Layout();
    controls_.Place(layout);
    graph_->setGeometry(layout.graph);
    graph_->setVisible(layout.graphVisible);
    LayoutVideo();
    // Qualified because update here is also the bus listener's notification method.
    QWidget::update();
}

void CVideoPlayerPane::LayoutVideo() {
    const PlayerPaneLayout layout = Layout();
    firstChannel_->setGeometry(layout.firstChannel);
    secondChannel_->setGeometry(layout.secondChannel);
}

void CVideoPlayerPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CVideoPlayerPane::paintEvent(QPaintEvent*) {
    const PlayerPaneLayout layout = Layout();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Without the control bar bitmap the pane stays plain black.
    if (!controlBar_.isNull()) {
        painter.drawImage(layout.controlBar, controlBar_);
    }
}

void CVideoPlayerPane::keyPressEvent(QKeyEvent* event) {
    // Keys are the main window's commands; none moves a control here directly.
    event->accept();
}
