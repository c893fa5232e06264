#pragma once

#include "core/bus/listener.h"
#include "core/model/recordinginfo.h"
#include "core/model/triptimeline.h"
#include "core/settings/vieweroptions.h"
#include "gui/panes/player/playerpanecontrols.h"
#include "gui/panes/player/playerpanelayout.h"
#include "gui/panes/player/speedimage.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class CFirstChannelVideoPane;
class CSecondChannelVideoPane;
class GSensorGraphPane;
class PlaybackSession;

// The player pane: the two channels' video side by side (or one of them), the G-sensor graph
// below, and the control bar: transport, position, rate, brightness and volume, the channel
// layout buttons, the times and the vehicle speed. It turns the user's actions into commands of
// the playback session and shows what the session publishes; it never drives an engine and
// reaches the other panes only through the bus.
//
// Threads: update() runs on the dispatcher. It hands what the notification carries (immutable
// recordings and moments) to the GUI thread (guithread::Post), where every control and every
// field of the pane's own state is read and written. The actions below run on the GUI thread.
//
// The main window creates the pane as its child, lays it out (the pane lays out its own children
// on every resize, in the layout CViewerContext::videoMaximized names), and routes its keys and
// menu commands to the actions:
//   Space                 OnBnClickedPlayBtn()        when the playlist has a current recording
//   Page Up               OnBnClickedPreviousBtn()    same condition
//   Page Down             OnBnClickedNextBtn()        same condition
//   Left                  OnBnClickedRewindBtn()      while positionSliderEnabled()
//   Right                 OnBnClickedForwardBtn()     same condition
//   Up, Down              StepVolume(+1), StepVolume(-1)
//   M                     OnBnClickedMuteBtn()
//   B                     OnBnClickedBrightnessDefaultBtn()
//   S                     OnBnClickedSpeedDefaultBtn()
//   menu Fast, Slow       StepSpeed(+1), StepSpeed(-1)
//   menu Bright, Not Bright  StepBrightness(+2), StepBrightness(-2)
// and connects leaveVideoOnlyRequested() to leaving its video-only layout.
class CVideoPlayerPane : public QWidget, public IListener {
    Q_OBJECT

public:
    // Registers on the session's bus, then creates the channel 1 pane, the channel 2 pane and the
    // graph pane, which register after it, and hands the channels' engines to the session.
    // `speedUnit` is the vehicle speed's unit.
    CVideoPlayerPane(PlaybackSession& session, SpeedUnit speedUnit, QWidget* parent = nullptr);
    ~CVideoPlayerPane() override;

    using QWidget::update;
    // Dispatcher thread only.
    void update(const bus::Notification& notification) override;

    // The buttons' actions, also the main window's keys and menu commands (GUI thread).
    void OnBnClickedPlayBtn();
    void OnBnClickedPreviousBtn();
    void OnBnClickedNextBtn();
    void OnBnClickedRewindBtn();
    void OnBnClickedForwardBtn();
    void OnBnClickedMuteBtn();
    void OnBnClickedSpeedDefaultBtn();
    void OnBnClickedBrightnessDefaultBtn();
    void OnBnClickedFirstChannelVideoBtn();
    void OnBnClickedSecondChannelVideoBtn();
    void OnBnClickedAllChannelVideoBtn();
    // Moves the volume by `delta` within 0..100, unmutes and sends the new volume.
    void StepVolume(int delta);
    // Moves the speed slider by `delta` positions (within 1..7) and sends the rate.
    void StepSpeed(int delta);
    // Moves the brightness slider by `delta` (within 0..100) and sends the brightness.
    void StepBrightness(int delta);

    // Lays the children out for the pane's size and the video-only flag of the context. Every
    // resize does it; call it after switching the flag when the size stays.
    void LayoutControls();

    // State, GUI thread.
    bool positionSliderEnabled() const;
    int channelMode() const { return channelMode_; }
    bool paused() const { return paused_; }
    bool speedShown() const { return speedShown_; }
    const std::string& speedText() const { return speedText_; }
    const PlayerPaneControls& controls() const { return controls_; }
    CFirstChannelVideoPane* firstChannel() const { return firstChannel_; }
    CSecondChannelVideoPane* secondChannel() const { return secondChannel_; }
    GSensorGraphPane* graphPane() const { return graph_; }

signals:
    // The leave-video-only button was pressed (it shows only in the video-only layout).
    void leaveVideoOnlyRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectControls();

    // GUI thread: the reactions to the notifications.
    void OnFilesOpened();
    void OnPaused();
    void OnPlaying();
    void OnStarting(const RecordingPtr& recording, std::shared_ptr<const TripTimeline> trip);
    void OnMetadata(const RecordingPtr& recording);
    // `tripMs`: the moment on the clock of the trip that plays, if one does.
    void OnPosition(const Moment& moment, std::int64_t tripMs);
    void OnEndReached();
    void OnFileNotFound();
    void StopReset();

    // GUI thread: controls and their effects.
    PlayerPaneLayout Layout() const;
    void EnableVideoButtonUi(bool enable);
    void EnablePlayerSliderUi(bool enable);
    void SetChannelMode(int mode);
    void LayoutVideo();
    void SetTimeLabels(std::int32_t second);
    void InitImage();
    void UpdateSpeedImage(const std::string& text);
    void OnPositionSliderMoved(int value);
    void OnVolumeMoved(int position);
    void SetVolume(int position, bool muted);
    void ChangeVideoPlaySpeedFromSpeedSlider();
    void ChangeVideoBrightnessFromBrightnessSlider();
    void ChangeVideoVolumeFromVolumeSlider();

    PlaybackSession& session_;
    const SpeedUnit speedUnit_;
    const SpeedImage speedImage_;
    const QImage controlBar_;  // stretched behind the control bar
    bool registered_ = false;

    // Children, owned by the pane through Qt.
    CFirstChannelVideoPane* firstChannel_ = nullptr;
    CSecondChannelVideoPane* secondChannel_ = nullptr;
    GSensorGraphPane* graph_ = nullptr;
    PlayerPaneControls controls_;

    // GUI thread only:
    RecordingPtr recording_;  // the one the labels show; null before the first
    // The trip that plays, null outside one: the slider and the time labels are over the trip.
    std::shared_ptr<const TripTimeline> trip_;
    int channelMode_ = 0;
    bool metadataShown_ = false;
    bool paused_ = false;
    int lastSliderValue_ = -1;
    bool speedShown_ = false;
    std::string speedText_;
    bool playButtonToggle_ = true;
    bool muted_ = false;
    int savedVolume_ = 0;
    bool initialised_ = false;
};
