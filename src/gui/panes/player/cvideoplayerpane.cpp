#include "gui/panes/player/cvideoplayerpane.h"

#include "core/base/logwriter.h"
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

namespace {

constexpr const char* kClassName = "CVideoPlayerPane";
constexpr int kVerbose = LogWriter::kLevelVerbose;

void Log(const char* method, const char* text, std::int32_t level = LogWriter::kLevelNormal) {
    WriteLog(kClassName, method, text, level);
}

// The log pair of a button's action: "Click" when it starts, "end" when it finishes.
class ClickLog {
public:
    explicit ClickLog(const char* method) : method_(method) { Log(method_, "Click"); }
    ~ClickLog() { Log(method_, "end"); }
    ClickLog(const ClickLog&) = delete;
    ClickLog& operator=(const ClickLog&) = delete;

private:
    const char* method_;
};

// Sets a slider without telling the pane: only the user's moves are sent.
void SetQuietly(QAbstractSlider* slider, int value) {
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
    Log("OnInitDialog", "create");
    SetAccessibleRole(this, QAccessible::Pane);
    setAccessibleName("Player");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    session_.bus().AddListener(*this);
    registered_ = true;
    firstChannel_ = new CFirstChannelVideoPane(session_, this);
    secondChannel_ = new CSecondChannelVideoPane(session_, this);
    session_.AttachEngines(&firstChannel_->engine(), &secondChannel_->engine());
    graph_ = new GSensorGraphPane(session_, this);
    graph_->setObjectName("gSensorPane");

    InitImage();
    Log("initSliderUi", "Slider Ui Init");
    Log("initButtonUi", "Button Ui Init");
    EnableVideoButtonUi(false);
    Log("initSpeedAndBrightnessAndVolumeButtonUi", "Speed Birghtness Volume Button Ui Init");
    ConnectControls();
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
    delete secondChannel_;
    delete firstChannel_;
}

void CVideoPlayerPane::ConnectControls() {
    const PlayerPaneControls& c = controls_;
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
    connect(c.leaveVideoOnly, &QAbstractButton::clicked, this, [this] {
        Log("OnBnClickedVideoMinimizeImageBtn", "Click", kVerbose);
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
    connect(c.volume, &SkinSlider::positionChanging, this, &CVideoPlayerPane::OnVolumeMoved);
    connect(c.volume, &SkinSlider::positionSet, this, &CVideoPlayerPane::OnVolumeMoved);
}

// ---- Notifications (dispatcher thread) ----

void CVideoPlayerPane::update(std::int32_t kind, const VideoMessageData& data) {
    switch (kind) {
        case VIDEO_FILES_OPENED:
            Log("update", "VIDEO_FILES_OPENED Msg", kVerbose);
            guithread::Post(this, [this] { OnFilesOpened(); });
            break;
        case VIDEO_PAUSE:
            Log("update", "VIDEO_PAUSE Msg", kVerbose);
            guithread::Post(this, [this] { OnPaused(); });
            break;
        case VIDEO_STOP:
            Log("update", "VIDEO_STOP Msg", kVerbose);
            guithread::Post(this, [this] { StopReset(); });
            break;
        case VIDEO_END_REACHED:
            Log("update", "VIDEO_END_REACHED Msg", kVerbose);
            guithread::Post(this, [this] { OnEndReached(); });
            break;
        case VIDEO_PLAYING:
            guithread::Post(this, [this] { OnPlaying(); });
            break;
        case VIDEO_PREVIOUS:
        case VIDEO_NEXT:
        case NEW_VIDEO_PLAY:
            if (data.fileFound) {
                Log("update", "VIDEO_PREVIOUS NEW_VIDEO_PLAY VIDEO_NEXT Msg", kVerbose);
                guithread::Post(this,
                                [this, recording = data.recording] { OnStarting(recording); });
            } else {
                guithread::Post(this, [this] { StopReset(); });
            }
            break;
        case VIDEO_METADATA_CREATED:
            Log("update", "VIDEO_METADATA_CREATED Msg", kVerbose);
            if (data.recording != nullptr) {
                guithread::Post(this,
                                [this, recording = data.recording] { OnMetadata(recording); });
            }
            break;
        case VIDEO_FRAME_POSITION_CHANGED:
        case CHANGE_VIDEO_FRAME_POSITION:
            Log("update", "VIDEO_FRAME_POSITION_CHANGED Msg", kVerbose);
            guithread::Post(this, [this, moment = data.moment] { OnPosition(moment); });
            break;
        case VIDEO_FRAME_POSITION_SLIDER_INTERVAL_VALUE_CHANGED:
            // The session steps by it; the pane only says it heard it.
            Log("update", "VIDEO_FRAME_POSITION_SLIDER_INTERVAL_VALUE_CHANGED Msg", kVerbose);
            break;
        case VIDEO_FILE_NOT_FOUND:
            guithread::Post(this, [this] { OnFileNotFound(); });
            break;
        default:
            break;
    }
}

// ---- Reactions (GUI thread) ----

void CVideoPlayerPane::OnFilesOpened() {
    EnableVideoButtonUi(true);
    controls_.SetPlayImages(true);
}

void CVideoPlayerPane::OnPaused() {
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

void CVideoPlayerPane::OnStarting(const RecordingPtr& recording) {
    recording_ = recording;
    // After a missing file the transport was disabled; the recording that plays now brings it
    // back.
    if (!controls_.play->isEnabled()) {
        EnableVideoButtonUi(true);
    }
    Log("initLabelUi", "Label Ui Init");
    controls_.ResetLabels();
    EnablePlayerSliderUi(true);
    lastSliderValue_ = -1;
    speedShown_ = false;
    InitImage();
}

void CVideoPlayerPane::OnMetadata(const RecordingPtr& recording) {
    recording_ = recording;
    Log("SetVideoTotalTimeLabel", "Video Total Time Label", kVerbose);
    controls_.totalTime->setText(Text(playermappings::ClockText(recording->durationSeconds)));
    Log("SetVideoCreatedDateLabel", "Video Create Date Label", kVerbose);
    controls_.date->setText(Text(recording->dateText));
    Log("SetVideoCreatedTimeLabel", "Video Create Time Label", kVerbose);
    controls_.wallClock->setText(Text(recording->timeText));
    controls_.SetPlayImages(true);
    metadataShown_ = true;
    Log("ShowOrHideChannelBtn", "Channel Button Ui Show", kVerbose);
    const bool twoChannels = recording->videoTrackCount >= 2;
    controls_.ShowChannelButtons(twoChannels);
    if (!twoChannels) {
        OnBnClickedFirstChannelVideoBtn();
    }
}

void CVideoPlayerPane::OnPosition(const Moment& moment) {
    const int value = positionsteps::UnitsOf(moment.position);
    if (value == lastSliderValue_) {
        return;
    }
    // A report never pulls the thumb from under the user's pointer.
    if (!controls_.position->dragging()) {
        SetQuietly(controls_.position, value);
    }
    SetTimeLabels(moment.second);
    Log("SetSpeedImage", "Speed Image", kVerbose);
    if (moment.gps) {
        UpdateSpeedImage(playermappings::VehicleSpeedText(moment.gps->speedKmh, speedUnit_));
    } else {
        speedShown_ = false;
    }
    lastSliderValue_ = value;
}

void CVideoPlayerPane::OnEndReached() {
    speedShown_ = false;
    InitImage();
    SetQuietly(controls_.position, positionsteps::kPositionMaximum);
    // The ended recording's length and date stay; the current time shows its end.
    SetTimeLabels(recording_ != nullptr ? recording_->durationSeconds : 0);
}

void CVideoPlayerPane::OnFileNotFound() {
    EnableVideoButtonUi(false);
    EnablePlayerSliderUi(false);
    Log("InitChannelBtnUI", "Channel Button UI Init", kVerbose);
    controls_.ShowChannelButtons(false);
    Log("initLabelUi", "Label Ui Init");
    controls_.ResetLabels();
}

void CVideoPlayerPane::StopReset() {
    Log("initLabelUi", "Label Ui Init");
    controls_.ResetLabels();
    SetQuietly(controls_.position, 0);
    EnablePlayerSliderUi(false);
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
    Log("EnableVideoButtonUi", "Enable Video Button Ui");
    Log("SetVideoButtonUiImage", "Video Button Ui Enable Setting");
    controls_.SetTransportImages(enable);
    for (SkinButton* button : {controls_.previous, controls_.rewind, controls_.play,
                               controls_.forward, controls_.next}) {
        button->setEnabled(enable);
    }
}

void CVideoPlayerPane::EnablePlayerSliderUi(bool enable) {
    Log("EnablePlayerSliderUi", "Player Slider Enable", kVerbose);
    controls_.position->setEnabled(enable);
    controls_.speedDisplay->setEnabled(enable);
}

bool CVideoPlayerPane::positionSliderEnabled() const {
    return controls_.position->isEnabled();
}

void CVideoPlayerPane::SetTimeLabels(std::int32_t second) {
    Log("SetVideoCurrentTimeLabel", "Video Current Time Label", kVerbose);
    controls_.currentTime->setText(Text(playermappings::ClockText(second)));
    Log("SetVideoCreatedTimeLabel", "Video Create Time Label", kVerbose);
    const DateTime created = recording_ != nullptr ? recording_->createdTime : DateTime{};
    controls_.wallClock->setText(Text(playermappings::WallClockText(created, second)));
}

void CVideoPlayerPane::InitImage() {
    Log("InitImage", "Speed Ui Init", kVerbose);
    controls_.speedDisplay->SetBitmap(speedImage_.Initial());
    controls_.speedDisplay->setAccessibleDescription(QString());
}

void CVideoPlayerPane::UpdateSpeedImage(const std::string& text) {
    Log("UpdateSpeedImage", "Speed Ui Update", kVerbose);
    speedShown_ = true;
    speedText_ = text;
    controls_.speedDisplay->SetBitmap(speedImage_.Showing(text));
    const char* unit = speedUnit_ == SpeedUnit::MilesPerHour ? " mph" : " km/h";
    controls_.speedDisplay->setAccessibleDescription(Text(text + unit));
}

void CVideoPlayerPane::OnBnClickedPlayBtn() {
    Log("OnBnClickedPlayBtn", "Click");
    session_.TogglePlay();  // nothing without a current recording
    // The look flips with every click; the playback's own reports set it right again.
    playButtonToggle_ = !playButtonToggle_;
    controls_.SetPlayImages(playButtonToggle_);
}

void CVideoPlayerPane::OnBnClickedPreviousBtn() {
    const ClickLog log("OnBnClickedPreviousBtn");
    session_.Previous();
}

void CVideoPlayerPane::OnBnClickedNextBtn() {
    const ClickLog log("OnBnClickedNextBtn");
    session_.Next();
}

void CVideoPlayerPane::OnBnClickedRewindBtn() {
    const ClickLog log("OnBnClickedRewindBtn");
    session_.Step(-1);
}

void CVideoPlayerPane::OnBnClickedForwardBtn() {
    const ClickLog log("OnBnClickedForwardBtn");
    session_.Step(+1);
}

void CVideoPlayerPane::OnPositionSliderMoved(int value) {
    if (!controls_.position->isEnabled()) {
        return;
    }
    // Seeks still waiting are superseded by this one.
    session_.Seek(static_cast<float>(value) / positionsteps::kPositionMaximum);
}

void CVideoPlayerPane::OnBnClickedFirstChannelVideoBtn() {
    const ClickLog log("OnBnClickedFirstChannelVideoBtn");
    SetChannelMode(1);
}

void CVideoPlayerPane::OnBnClickedSecondChannelVideoBtn() {
    const ClickLog log("OnBnClickedSecondChannelVideoBtn");
    SetChannelMode(2);
}

void CVideoPlayerPane::OnBnClickedAllChannelVideoBtn() {
    const ClickLog log("OnBnClickedAllChannelVideoBtn");
    SetChannelMode(3);
}

void CVideoPlayerPane::SetChannelMode(int mode) {
    if (mode == channelMode_) {
        return;
    }
    Log("SetChannelBtnBitmaps", "Channel Button UI", kVerbose);
    controls_.SetChannelBitmaps(mode);
    // Both channels keep playing in every mode; the mode only chooses what shows.
    firstChannel_->setVisible(mode != 2);
    secondChannel_->setVisible(mode != 1);
    channelMode_ = mode;
    LayoutVideo();
}

void CVideoPlayerPane::OnBnClickedSpeedDefaultBtn() {
    const ClickLog log("OnBnClickedSpeedDefaultBtn");
    SetQuietly(controls_.speed, playermappings::kSpeedDefault);
    ChangeVideoPlaySpeedFromSpeedSlider();
}

void CVideoPlayerPane::OnBnClickedBrightnessDefaultBtn() {
    const ClickLog log("OnBnClickedBrightnessDefaultBtn");
    SetQuietly(controls_.brightness, playermappings::kBrightnessDefault);
    ChangeVideoBrightnessFromBrightnessSlider();
}

void CVideoPlayerPane::StepSpeed(int delta) {
    SetQuietly(controls_.speed, controls_.speed->value() + delta);
    ChangeVideoPlaySpeedFromSpeedSlider();
}

void CVideoPlayerPane::StepBrightness(int delta) {
    SetQuietly(controls_.brightness, controls_.brightness->value() + delta);
    ChangeVideoBrightnessFromBrightnessSlider();
}

void CVideoPlayerPane::ChangeVideoPlaySpeedFromSpeedSlider() {
    Log("ChangeVideoPlaySpeedFromSpeedSlider", "Speed Slider ", kVerbose);
    const float rate = playermappings::RateForSpeedPosition(controls_.speed->value());
    session_.SetRate(rate);
    controls_.rate->setText(Text(playermappings::RateText(rate)));
}

void CVideoPlayerPane::ChangeVideoBrightnessFromBrightnessSlider() {
    Log("ChangeVideoBrightnessFromBrightnessSlider", "Brightness Slider ", kVerbose);
    session_.SetBrightness(playermappings::BrightnessForPosition(controls_.brightness->value()));
}

void CVideoPlayerPane::ChangeVideoVolumeFromVolumeSlider() {
    Log("ChangeVideoVolumeFromVolumeSlider", "Volume Slider ", kVerbose);
    session_.SetVolume(controls_.volume->value());
}

void CVideoPlayerPane::OnVolumeMoved(int position) {
    SetVolume(position, false);
    ChangeVideoVolumeFromVolumeSlider();
}

void CVideoPlayerPane::StepVolume(int delta) {
    SetVolume(controls_.volume->value() + delta, false);
    ChangeVideoVolumeFromVolumeSlider();
}

void CVideoPlayerPane::OnBnClickedMuteBtn() {
    const ClickLog log("OnBnClickedMuteBtn");
    if (!muted_) {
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
        return label->fontMetrics().horizontalAdvance(text) + 4;
    };
    const InfoRowWidths widths{
        width(controls_.spanCaption, controls_.spanCaption->text()),
        width(controls_.currentTime, "00:00:00"),
        width(controls_.rateCaption, controls_.rateCaption->text()),
        width(controls_.rate, "0.00 x"),
    };
    return PlayerPaneLayout::Compute(size(), session_.bus().videoMaximized, channelMode_ == 3,
                                     widths);
}

void CVideoPlayerPane::LayoutControls() {
    if (!initialised_) {
        return;
    }
    const PlayerPaneLayout layout = Layout();
    controls_.Place(layout);
    graph_->setGeometry(layout.graph);
    graph_->setVisible(layout.graphVisible);
    LayoutVideo();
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
    if (!controlBar_.isNull()) {
        painter.drawImage(layout.controlBar, controlBar_);
    }
}

void CVideoPlayerPane::keyPressEvent(QKeyEvent* event) {
    // Keys are the main window's commands; none moves a control here directly.
    event->accept();
}
