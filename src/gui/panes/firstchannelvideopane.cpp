/*
 * Drives channel 1's playback engine from bus messages and turns the engine's own reports back
 * into bus messages. update() runs on the dispatcher and calls the engine directly, but anything
 * that touches widgets is posted to the GUI thread through guithread::Post. Engine events arrive
 * on engine threads through OnEngineEvent and OnEngineReport. The atomics loadingMedia and
 * endHandled_ are shared across those threads: a load sets loadingMedia so the old media's pause
 * goes unreported, and the opening report clears both flags. When a recording ends, the pane posts
 * the end, the index change, the load and then next or stop, in that order.
 */
#include "gui/panes/firstchannelvideopane.h"

#include "core/base/logwriter.h"
#include "core/bus/viewercontext.h"
#include "core/engine/snapshotpath.h"
#include "core/model/recordinginfo.h"
#include "gui/base/guithread.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr const char* kClassName = "CFirstChannelVideoPane";

}  // namespace

CFirstChannelVideoPane::CFirstChannelVideoPane(CViewerContext& context, QWidget* parent)
    : ChannelVideoPane(context, parent) {
    WriteLog(kClassName, "OnInitDialog", "CFirstChannelVideoPane Init");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName("Channel 1");
    videoSurface_->hide();
    placeholderImage_ = ResourceManager::Instance().LoadBitmap(kPlaceholderBitmap);
    // The five event types passed here are exactly the ones OnEngineReport switches on.
    initEngine({libvlc_MediaPlayerPositionChanged, libvlc_MediaPlayerPlaying,
                libvlc_MediaPlayerPaused, libvlc_MediaPlayerEndReached, libvlc_MediaPlayerOpening},
               &CFirstChannelVideoPane::OnEngineEvent);
    Register();
}

CFirstChannelVideoPane::~CFirstChannelVideoPane() {
    // This mirrors the constructor in reverse: the pane leaves the bus first, then its engine is
    // released.
    Unregister();
    ReleaseEngine();
}

void CFirstChannelVideoPane::update(std::int32_t kind, const VideoMessageData& data) {
    // FollowCommonCommand handles the messages common to every channel; when it returns true, the
    // message is consumed and the channel-specific switch is skipped.
    if (FollowCommonCommand(kind, data)) {
        return;
    }
    switch (kind) {
        case VIDEO_PLAY:
            // The placeholder must change on the GUI thread, since update() runs on the
            // dispatcher, while the toggle goes straight to the engine.
            guithread::Post(this, [this] { ShowPlaceholder(false); });
            PlayVideo();
            break;
        case VIDEO_PAUSE:
            engine().PauseIfPlaying();
            break;
        case VIDEO_STOP:
            engine().Stop();
            guithread::Post(this, [this] { ShowPlaceholder(true); });
            break;
        case VIDEO_PREVIOUS:
        case VIDEO_NEXT:
        // Previous, next and a new selection all hide the placeholder. The current recording plays
        // only while its file exists; otherwise the engine stops.
        case NEW_VIDEO_PLAY: {
            guithread::Post(this, [this] { ShowPlaceholder(false); });
            const CRecordingInfo* recording = CurrentRecording();
            if (recording != nullptr && FileExists(recording->path)) {
                engine().Play();
            } else {
                engine().Stop();
            }
            break;
        }
        case LOAD_VIDEO_MEDIA:
            // This is set before the pause, so OnEngineReport swallows the pause report for the
            // old media. The new load uses the last stored volume.
            loadingMedia.store(true);
            engine().Pause();
            if (const CRecordingInfo* recording = CurrentRecording()) {
                engine().Load(recording->path, volume_.load());
            }
            break;
        case CHANGE_VIDEO_VOLUME:
            // The volume is kept so that a later LOAD_VIDEO_MEDIA loads with it.
            volume_.store(data.volume);
            engine().SetVolume(data.volume);
            break;
        case CAPTURE_VIDEO_SNAPSHOT:
            Snapshot(data.text);
            break;
        case VIDEO_FILE_NOT_FOUND:
            guithread::Post(this, [this] { ShowPlaceholder(true); });
            break;
        default:
            break;
    }
}

void CFirstChannelVideoPane::PlayVideo() const {
    WriteLog(kClassName, "PlayVideo", "PlayVideo");
    engine().TogglePlayPause();
}

void CFirstChannelVideoPane::Snapshot(const std::string& path) const {
    const CRecordingInfo* recording = CurrentRecording();
    if (recording == nullptr) {
        return;
    }
    // The file name for channel 1 comes from ChannelSnapshotPath, using the capture path and the
    // recording's video track count.
    engine().Snapshot(*ChannelSnapshotPath(path, 1, recording->videoTrackCount));
}

void CFirstChannelVideoPane::ShowPlaceholder(bool show) {
    placeholderShown_ = show;
    // The video surface is hidden while the placeholder shows. A repaint is asked for only then,
    // because paintEvent draws the picture in the surface's place.
    videoSurface_->setVisible(!show);
    if (show) {
        QWidget::update();
    }
}

void CFirstChannelVideoPane::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // WA_OpaquePaintEvent means Qt does not clear the area first, so the event rect is filled
    // before the placeholder is stretched over the whole pane. A null image leaves just the
    // background.
    painter.fillRect(event->rect(), skin::kBackground);
    if (!placeholderImage_.isNull()) {
        painter.drawImage(rect(), placeholderImage_);
    }
}

void CFirstChannelVideoPane::OnEngineEvent(const libvlc_event_t* event, void* userData) {
    // A static trampoline: `userData` is the pane passed at registration, turned back into it by
    // FromUserData.
    FromUserData<CFirstChannelVideoPane>(userData).OnEngineReport(*event);
}

void CFirstChannelVideoPane::OnEngineReport(const libvlc_event_t& event) {
    CViewerContext& bus = context();
    switch (event.type) {
        case libvlc_MediaPlayerOpening:
            // Opening new media ends the load, so later pauses are reported again, and rearms end
            // handling for this recording. It then posts the metadata creation and its
            // announcement, in that order.
            loadingMedia.store(false);
            endHandled_.store(false);
            bus.PostVideoMessage(CREATE_VIDEO_METADATA);
            bus.PostVideoMessage(VIDEO_METADATA_CREATED);
            break;
        case libvlc_MediaPlayerPlaying:
            bus.PostVideoMessage(VIDEO_PLAYING);
            break;
        case libvlc_MediaPlayerPaused:
            if (!loadingMedia.load()) {
                bus.PostVideoMessage(VIDEO_PAUSE);
            }
            break;
        case libvlc_MediaPlayerPositionChanged: {
            const float position = event.u.media_player_position_changed.new_position;
            // A position below 1.0 is forwarded as progress; 1.0 or more counts as the end. A
            // final 1.0 followed by EndReached calls OnEndReached twice, and only the first call
            // acts.
            if (position < 1.0f) {
                VideoMessageData data;
                data.position = position;
                bus.PostVideoMessage(VIDEO_FRAME_POSITION_CHANGED, std::move(data));
            } else {
                OnEndReached();
            }
            break;
        }
        case libvlc_MediaPlayerEndReached:
            OnEndReached();
            break;
        default:
            break;
    }
}

void CFirstChannelVideoPane::OnEndReached() {
    // exchange returns the old value, so only the first caller since the last opening gets past
    // this point.
    if (endHandled_.exchange(true)) {
        return;
    }
    CViewerContext& bus = context();
    bus.PostVideoMessage(VIDEO_END_REACHED);
    std::uint32_t next = 0;
    const bool hasNext = bus.playlist().GetNextIndex(next);
    VideoMessageData index;
    // Without a next recording, the index falls back to 0 and the sequence ends with VIDEO_STOP
    // instead of VIDEO_NEXT. LOAD_VIDEO_MEDIA is posted before either.
    index.index = hasNext ? static_cast<std::int32_t>(next) : 0;
    bus.PostVideoMessage(CHANGE_VIDEO_INDEX, std::move(index));
    bus.PostVideoMessage(LOAD_VIDEO_MEDIA);
    bus.PostVideoMessage(hasNext ? VIDEO_NEXT : VIDEO_STOP);
}
