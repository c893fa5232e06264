/*
 * Implements ChannelEngine over libvlc and moves start-up off the caller. The constructor runs
 * Start on an async task and keeps a shared_future, and every call that needs the player goes
 * through Player(), which waits for that start-up to finish. libvlc events arrive in OnEngineEvent
 * on the engine's threads and become Reports stamped with the current media_ number, which Load
 * raises after swapping media. Video-track selection runs on a RequestedTask thread, never on the
 * caller's thread or an event thread. Release waits for start-up and stops the selection thread
 * before freeing the player and then the instance.
 */
#include "core/engine/vlcchannelengine.h"

#include "core/engine/vlcfunctionexecutor.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Repeats `attempt` until it succeeds, at most kTrackSelectionAttempts times.
bool Retry(const std::function<bool()>& attempt) {
    // Sleeps after every failed attempt, the last one included, so a call that never succeeds
    // takes kTrackSelectionAttempts delays.
    for (int i = 0; i < VlcChannelEngine::kTrackSelectionAttempts; ++i) {
        if (attempt()) {
            return true;
        }
        std::this_thread::sleep_for(VlcChannelEngine::kTrackSelectionRetryDelay);
    }
    return false;
}

}  // namespace

VlcChannelEngine::VlcChannelEngine(const VlcFunctionExecutor* vlc, std::uint32_t windowId,
                                   std::vector<libvlc_event_type_t> events, ReportHandler report)
    : vlc_(vlc), report_(std::move(report)) {
    // The selection calls the player, which it must not do on the engine's event thread: the
    // engine holds its event lock there, and a stop on another thread holds the player's lock
    // while it reports.
    trackSelection_ = std::make_unique<RequestedTask>([this] { RunTrackSelection(); });
    // Start runs on its own thread, so construction returns at once; share() lets the const
    // Player() wait from any method. `events` is moved into the task so it outlives the
    // constructor's parameter.
    started_ = std::async(std::launch::async, [this, windowId, events = std::move(events)] {
                   Start(windowId, events);
               }).share();
}

void VlcChannelEngine::Start(std::uint32_t windowId,
                             const std::vector<libvlc_event_type_t>& events) {
    // With no executor, start-up ends with no player, so every later operation does nothing.
    if (vlc_ == nullptr) {
        return;
    }
    const auto& f = vlc_->functions();
    const std::vector<std::string> arguments = VlcFunctionExecutor::MakeEngineArguments();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    instance_ = f.libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (instance_ == nullptr) {
        return;
    }
    player_ = f.libvlc_media_player_new(instance_);
    if (player_ == nullptr) {
        return;
    }
    vlc_->libvlc_media_player_set_hwnd(player_, windowId);
    libvlc_event_manager_t* manager = vlc_->libvlc_media_player_event_manager(player_);
    for (libvlc_event_type_t event : events) {
        // `this` is the callback's user data, so the engine object must outlive the player, which
        // Release frees.
        vlc_->libvlc_event_attach(manager, event, &VlcChannelEngine::OnEngineEvent, this);
    }
    vlc_->libvlc_video_set_aspect_ratio(player_);
}

void VlcChannelEngine::Release() {
    if (!started_.valid()) {
        return;
    }
    // Waits for Start so player_ and instance_ hold their final values, then stops track selection
    // before freeing the player that selection uses.
    started_.wait();
    trackSelection_->Stop();
    if (player_ != nullptr) {
        vlc_->functions().libvlc_media_player_release(std::exchange(player_, nullptr));
    }
    if (instance_ != nullptr) {
        vlc_->functions().libvlc_release(std::exchange(instance_, nullptr));
    }
}

// Blocks until Start has finished; the future's wait makes the start-up thread's writes to player_
// and instance_ visible before they are read here.
libvlc_media_player_t* VlcChannelEngine::Player() const {
    if (started_.valid()) {
        started_.wait();
    }
    return player_;
}

libvlc_media_player_t* VlcChannelEngine::player() const {
    return Player();
}

void VlcChannelEngine::OnEngineEvent(const libvlc_event_t* event, void* self) {
    // The engine's thread: only hand the event on.
    auto& engine = *static_cast<VlcChannelEngine*>(self);
    // Each report carries the media number current when the event arrives, so events that arrive
    // before Load's increment keep the old number.
    Report report{Event::Opening, 0.0f, engine.media_.load()};
    switch (event->type) {
        case libvlc_MediaPlayerOpening:
            report.event = Event::Opening;
            break;
        case libvlc_MediaPlayerPlaying:
            report.event = Event::Playing;
            break;
        case libvlc_MediaPlayerPaused:
            report.event = Event::Paused;
            break;
        case libvlc_MediaPlayerPositionChanged:
            report.event = Event::PositionChanged;
            report.position = event->u.media_player_position_changed.new_position;
            break;
        case libvlc_MediaPlayerTimeChanged:
            report.event = Event::TimeChanged;
            report.timeMs = event->u.media_player_time_changed.new_time;
            // Stamped with steady-clock time when the event arrives.
            report.at = Clock::now();
            break;
        case libvlc_MediaPlayerEndReached:
            report.event = Event::EndReached;
            break;
        default:
            // Other event types that were attached produce no report.
            return;
    }
    // With an empty handler, reports are dropped.
    if (engine.report_) {
        engine.report_(report);
    }
}

std::uint64_t VlcChannelEngine::Load(const std::string& path, std::int32_t volume) {
    libvlc_media_player_t* player = Player();
    if (player == nullptr) {
        // Without a player no media changed, so the current number is returned unchanged.
        return media_.load();
    }
    VlcFunctionExecutor::PathBuffer buffer;
    if (VlcFunctionExecutor::ToUtf8Path(path, buffer)) {
        const auto& f = vlc_->functions();
        libvlc_media_t* media = f.libvlc_media_new_path(instance_, buffer.data());
        if (media != nullptr) {
            vlc_->libvlc_media_player_set_media(player, media);
            f.libvlc_media_release(media);
        }
    }
    // Counted once the old media is gone: what the engine reported of it until now carries the
    // old number.
    const std::uint64_t loaded = media_.fetch_add(1) + 1;
    // The volume is applied even when the path was refused.
    vlc_->libvlc_audio_set_volume(player, volume);
    return loaded;
}

void VlcChannelEngine::TogglePlayPause() {
    if (libvlc_media_player_t* player = Player()) {
        // Pauses when the player reports playing and plays otherwise, as in TogglePlayPause's
        // check of the current state.
        if (vlc_->libvlc_media_player_is_playing(player) != 0) {
            vlc_->libvlc_media_player_set_pause(player);
        } else {
            vlc_->libvlc_media_player_play(player);
        }
    }
}

void VlcChannelEngine::PauseIfPlaying() {
    libvlc_media_player_t* player = Player();
    if (player != nullptr && vlc_->libvlc_media_player_is_playing(player) != 0) {
        vlc_->libvlc_media_player_set_pause(player);
    }
}

void VlcChannelEngine::Pause() {
    if (libvlc_media_player_t* player = Player()) {
        vlc_->libvlc_media_player_set_pause(player);
    }
}

void VlcChannelEngine::Play() {
    if (libvlc_media_player_t* player = Player()) {
        vlc_->libvlc_media_player_play(player);
    }
}

void VlcChannelEngine::Stop() {
    if (libvlc_media_player_t* player = Player()) {
        vlc_->libvlc_media_player_stop(player);
    }
}

void VlcChannelEngine::Seek(float position) {
    if (libvlc_media_player_t* player = Player()) {
        vlc_->libvlc_media_player_set_position(player, position);
    }
}

void VlcChannelEngine::SeekTime(std::int64_t timeMs) {
    if (libvlc_media_player_t* player = Player()) {
        // Calls set_time through the function table directly, in milliseconds from the media's
        // start.
        vlc_->functions().libvlc_media_player_set_time(player, timeMs);
    }
}

void VlcChannelEngine::SetRate(float rate) {
    if (libvlc_media_player_t* player = Player()) {
        vlc_->libvlc_media_player_set_rate(player, rate);
    }
}

void VlcChannelEngine::SetBrightness(float brightness) {
    if (libvlc_media_player_t* player = Player()) {
        const auto& f = vlc_->functions();
        // The adjust filter is enabled first, so the brightness takes effect.
        f.libvlc_video_set_adjust_int(player, libvlc_adjust_Enable, 1);
        f.libvlc_video_set_adjust_float(player, libvlc_adjust_Brightness, brightness);
    }
}

void VlcChannelEngine::SetVolume(std::int32_t volume) {
    if (libvlc_media_player_t* player = Player()) {
        vlc_->libvlc_audio_set_volume(player, volume);
    }
}

bool VlcChannelEngine::Snapshot(const std::string& path) {
    libvlc_media_player_t* player = Player();
    if (player == nullptr) {
        return false;
    }
    const std::filesystem::path target(path);
    std::filesystem::path aside = target;
    // For a target of dir/shot.png the engine writes dir/.shot.png.part, which is renamed only
    // once it holds data.
    aside.replace_filename("." + target.filename().string() + ".part");
    VlcFunctionExecutor::PathBuffer buffer;
    if (!VlcFunctionExecutor::ToUtf8Path(aside.string(), buffer)) {
        return false;
    }
    std::error_code failed;
    // A paused output on a busy machine may show no picture within the engine's half second;
    // another request usually finds one.
    for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
        vlc_->libvlc_video_take_snapshot(player, buffer.data());
        // file_size returns uintmax_t(-1) on error, so only the !failed test rejects a missing
        // file.
        if (std::filesystem::file_size(aside, failed) > 0 && !failed) {
            std::filesystem::rename(aside, target, failed);
            if (!failed) {
                return true;
            }
        }
        // Clears a leftover part file before the next attempt; errors from the removal are
        // ignored.
        std::filesystem::remove(aside, failed);
    }
    return false;
}

void VlcChannelEngine::SelectVideoTrack(int ordinal) {
    // The ordinal is stored before the request, so requests that coalesce apply whichever ordinal
    // was stored last.
    requestedTrack_.store(ordinal);
    trackSelection_->Request();
}

// Runs on the selection thread, never on an event thread.
void VlcChannelEngine::RunTrackSelection() {
    libvlc_media_player_t* player = Player();
    if (vlc_ == nullptr || player == nullptr) {
        return;
    }
    // The result is not checked: selection goes on even when video could not be switched off.
    Retry([&] { return vlc_->libvlc_video_set_track(player, -1) == 0; });
    // Read after video is off, so a request stored during that step is the one applied.
    const int ordinal = requestedTrack_.load();
    // Any negative ordinal leaves video off.
    if (ordinal < 0) {
        return;
    }
    // The engine numbers tracks its own way (not by the file's track ids): take the one it
    // lists at that place.
    Retry([&] {
        // The id list is fetched again on every attempt because tracks may be listed late: ordinal
        // 1 waits until at least two ids are listed.
        const std::vector<int> ids = vlc_->VideoTrackIds(player);
        return ids.size() > static_cast<std::size_t>(ordinal) &&
               vlc_->libvlc_video_set_track(player, ids[static_cast<std::size_t>(ordinal)]) == 0;
    });
}

bool VlcChannelEngine::IsPlaying() const {
    libvlc_media_player_t* player = Player();
    return player != nullptr && vlc_->functions().libvlc_media_player_is_playing(player) != 0;
}

// Each getter waits for start-up through Player(), then gives -1 or -1.0f when there is no player.
std::int32_t VlcChannelEngine::Volume() const {
    libvlc_media_player_t* player = Player();
    return player != nullptr ? vlc_->functions().libvlc_audio_get_volume(player) : -1;
}

float VlcChannelEngine::Rate() const {
    libvlc_media_player_t* player = Player();
    return player != nullptr ? vlc_->functions().libvlc_media_player_get_rate(player) : -1.0f;
}

float VlcChannelEngine::Position() const {
    libvlc_media_player_t* player = Player();
    return player != nullptr ? vlc_->functions().libvlc_media_player_get_position(player) : -1.0f;
}

float VlcChannelEngine::Brightness() const {
    libvlc_media_player_t* player = Player();
    return player != nullptr
               ? vlc_->functions().libvlc_video_get_adjust_float(player, libvlc_adjust_Brightness)
               : -1.0f;
}

// Returns the engine's id of the current track, which differs from the ordinal SelectVideoTrack
// takes.
std::int32_t VlcChannelEngine::VideoTrack() const {
    libvlc_media_player_t* player = Player();
    return player != nullptr ? vlc_->functions().libvlc_video_get_track(player) : -1;
}
