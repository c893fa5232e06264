/*
 * Drives the channel 2 engine from the viewer's video commands and switches it to the recording's
 * second video track once the engine reports playing. update() maps each command to an engine call
 * and then passes every command on to FollowCommonCommand. The engine's playing event only
 * requests trackSelection_, whose task runs SelectSecondTrack. Selection is guarded by
 * selectionLock_ and a generation counter, which ForgetTrackSelection bumps whenever media is
 * stopped, replaced or reloaded. A selection begun for earlier media therefore cannot mark the new
 * media as selected.
 */
#include "gui/panes/secondchannelvideopane.h"

#include "core/base/logwriter.h"
#include "core/engine/snapshotpath.h"
#include "core/engine/vlcfunctionexecutor.h"
#include "core/model/recordinginfo.h"

#include <QPalette>

#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr const char* kClassName = "CSecondChannelVideoPane";

void LogUpdate(const char* text) {
    WriteLog(kClassName, "update", text);
}

// Repeats `attempt` until it succeeds, at most kTrackSelectionAttempts times.
bool Retry(const std::function<bool()>& attempt) {
    // Sleeps after each failed attempt, including the last one, then returns false once all
    // attempts have failed.
    for (int i = 0; i < CSecondChannelVideoPane::kTrackSelectionAttempts; ++i) {
        if (attempt()) {
            return true;
        }
        std::this_thread::sleep_for(CSecondChannelVideoPane::kTrackSelectionRetryDelay);
    }
    return false;
}

}  // namespace

CSecondChannelVideoPane::CSecondChannelVideoPane(CViewerContext& context, QWidget* parent)
    : ChannelVideoPane(context, parent) {
    WriteLog(kClassName, "CSecondChannelVideoPane", "create");
    WriteLog(kClassName, "OnInitDialog", "init");
    setAccessibleName("Channel 2");
    videoSurface_->setAutoFillBackground(true);
    QPalette palette = videoSurface_->palette();
    palette.setColor(QPalette::Window, Qt::black);
    videoSurface_->setPalette(palette);
    // Created before initEngine hooks up OnEngineEvent, because that callback dereferences
    // trackSelection_ on the first playing event.
    trackSelection_ = std::make_unique<RequestedTask>([this] { SelectSecondTrack(); });
    WriteLog(kClassName, "initVideoPlayer", "init Video player");
    initEngine({libvlc_MediaPlayerPlaying}, &CSecondChannelVideoPane::OnEngineEvent);
    Register();
}

CSecondChannelVideoPane::~CSecondChannelVideoPane() {
    Unregister();
    // The selection uses the player: end it before the player goes. Requests that the engine
    // makes meanwhile are ignored.
    trackSelection_->Stop();
    ReleaseEngine();
}

void CSecondChannelVideoPane::update(std::int32_t kind, const VideoMessageData& data) {
    switch (kind) {
        case VIDEO_PLAY:
            LogUpdate("VIDEO_PLAY msg ");
            // This becomes true after VIDEO_METADATA_CREATED has loaded a recording with two or
            // more video tracks, and false once a new recording is chosen. A one-track recording
            // therefore never toggles channel 2.
            if (secondChannelActive.load()) {
                WriteLog(kClassName, "UPDATE", "VIDEO_PLAY msg Second Video Channel play true");
                engine().TogglePlayPause();
            }
            break;
        case VIDEO_PAUSE:
            LogUpdate("VIDEO_PAUSE msg ");
            engine().PauseIfPlaying();
            break;
        case VIDEO_STOP:
            LogUpdate("VIDEO_STOP msg ");
            engine().Stop();
            ForgetTrackSelection();
            break;
        case VIDEO_PREVIOUS:
        case VIDEO_NEXT:
        case NEW_VIDEO_PLAY: {
            LogUpdate("NEW_VIDEO_PLAY VIDEO_PREVIOUS VIDEO_NEXT msg ");
            const CRecordingInfo* recording = CurrentRecording();
            // For an existing file, the engine is paused rather than stopped, any selection is
            // dropped and the channel is deactivated until the metadata command reloads it. A
            // missing file stops the engine.
            if (recording != nullptr && FileExists(recording->path)) {
                engine().Pause();
                ForgetTrackSelection();
                secondChannelActive.store(false);
            } else {
                engine().Stop();
            }
            break;
        }
        case VIDEO_METADATA_CREATED: {
            LogUpdate("VIDEO_METADATA_CREATED msg ");
            const CRecordingInfo* recording = CurrentRecording();
            // With fewer than two video tracks, the engine stays paused and the channel stays
            // inactive.
            if (recording != nullptr && recording->videoTrackCount >= 2) {
                engine().Pause();
                SetCurrentVideoMedia();
                engine().Play();
                secondChannelActive.store(true);
            }
            break;
        }
        // These kinds make no engine call in this switch; they are only logged.
        case CHANGE_VIDEO_FRAME_POSITION:
            LogUpdate("CHANGE_VIDEO_FRAME_POSITION msg ");
            break;
        case CHANGE_VIDEO_SPEED:
            LogUpdate("CHANGE_VIDEO_SPEED msg ");
            break;
        case CHANGE_VIDEO_BRIGHTNESS:
            LogUpdate("CHANGE_VIDEO_BRIGHTNESS msg ");
            break;
        case CAPTURE_VIDEO_SNAPSHOT:
            LogUpdate("CAPTURE_VIDEO_SNAPSHOT msg ");
            Snapshot(data.text);
            break;
        default:
            break;
    }
    // Runs for every kind, including the ones the switch ignores.
    FollowCommonCommand(kind, data);
}

void CSecondChannelVideoPane::SetCurrentVideoMedia() {
    WriteLog(kClassName, "SetCurrentVideoMedia", "Current Video Media");
    const CRecordingInfo* recording = CurrentRecording();
    if (recording == nullptr) {
        return;
    }
    // Stored before Load, so the selection that the new media's playing event triggers reads the
    // new recording's flag.
    loadedRecordingHasMetadata_.store(recording->metadataLoaded);
    engine().Load(recording->path, 0);
    // Cleared once the old media is gone, so that no late report of it can count for the new.
    ForgetTrackSelection();
}

void CSecondChannelVideoPane::Snapshot(const std::string& path) const {
    const CRecordingInfo* recording = CurrentRecording();
    if (recording == nullptr) {
        return;
    }
    // A snapshot is taken only when ChannelSnapshotPath gives a file for channel 2 and this track
    // count.
    if (const auto file = ChannelSnapshotPath(path, 2, recording->videoTrackCount)) {
        engine().Snapshot(*file);
    }
}

void CSecondChannelVideoPane::OnEngineEvent(const libvlc_event_t* event, void* userData) {
    // The engine calls this with the pane as userData. It only requests the task, because
    // selection retries with sleeps and would otherwise hold up the callback.
    if (event->type == libvlc_MediaPlayerPlaying) {
        FromUserData<CSecondChannelVideoPane>(userData).trackSelection_->Request();
    }
}

void CSecondChannelVideoPane::ForgetTrackSelection() {
    std::lock_guard lock(selectionLock_);
    // Any selection already running has read the old generation, so it will not set trackSelected
    // when it ends.
    ++selectionGeneration_;
    trackSelected.store(false);
}

void CSecondChannelVideoPane::SelectSecondTrack() {
    const VlcFunctionExecutor* vlc = VlcFunctionExecutor::GetInstance();
    libvlc_media_player_t* player = engine().player();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(selectionLock_);
        // Returns early if the track is already selected or there is no executor or player. The
        // generation is read under the same lock as this check.
        if (trackSelected.load() || vlc == nullptr || player == nullptr) {
            return;
        }
        generation = selectionGeneration_;
    }
    // The lock is not held during the retries, which sleep, so ForgetTrackSelection is never kept
    // waiting. Track -1 is requested for every recording; the second listed track is chosen only
    // when metadata was loaded.
    Retry([&] { return vlc->libvlc_video_set_track(player, -1) == 0; });
    if (loadedRecordingHasMetadata_.load()) {
        // The engine numbers tracks its own way (not by the file's track ids): take the second
        // video track it lists.
        Retry([&] {
            const std::vector<int> ids = vlc->VideoTrackIds(player);
            return ids.size() >= 2 && vlc->libvlc_video_set_track(player, ids[1]) == 0;
        });
    }
    std::lock_guard lock(selectionLock_);
    // Example: a selection starts at generation 5 and a reload bumps it to 6 meanwhile, so
    // trackSelected stays false and the next playing report selects again. When the generation
    // still matches, the flag is set even if the retries failed, so the same media is not selected
    // twice.
    if (generation == selectionGeneration_) {
        trackSelected.store(true);
    }
}
