/*
 * Drives one libvlc player through a VlcFunctionExecutor. The constructor creates an instance and
 * a player, binds the player to a window, attaches the given callback to each listed event type,
 * and sets the aspect ratio. Release frees the player and then the instance. Any construction step
 * may fail and leave later handles null, so every operation checks player_ first and, without one,
 * does nothing or returns false or -1. Calls go either through functions() directly or through the
 * executor's wrappers of the same libvlc names, so vlc_ must outlive any call, Release included.
 */
#include "core/engine/channelengine.h"

#include "core/engine/vlcfunctionexecutor.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

ChannelEngine::ChannelEngine(const VlcFunctionExecutor* vlc, std::uint32_t windowId,
                             const std::vector<libvlc_event_type_t>& events,
                             libvlc_callback_t callback, void* userData)
    : vlc_(vlc) {
    // With no executor, construction stops before any handle exists, and every later call sees a
    // null player.
    if (vlc_ == nullptr) {
        return;
    }
    const auto& f = vlc_->functions();
    const std::vector<std::string> arguments = VlcFunctionExecutor::MakeEngineArguments();
    // argv points into `arguments`, which stays alive across the libvlc_new call that reads it.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    instance_ = f.libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (instance_ == nullptr) {
        return;
    }
    // A failed step returns with the later handles left null; Release and every operation accept
    // that state.
    player_ = f.libvlc_media_player_new(instance_);
    if (player_ == nullptr) {
        return;
    }
    vlc_->libvlc_media_player_set_hwnd(player_, windowId);
    libvlc_event_manager_t* manager = vlc_->libvlc_media_player_event_manager(player_);
    // Every event type gets the same callback and userData, so the callback must tell the events
    // apart by their type.
    for (libvlc_event_type_t event : events) {
        vlc_->libvlc_event_attach(manager, event, callback, userData);
    }
    vlc_->libvlc_video_set_aspect_ratio(player_);
}

// The player is released before the instance it came from; std::exchange nulls each field, so a
// second Release does nothing.
void ChannelEngine::Release() {
    if (player_ != nullptr) {
        vlc_->functions().libvlc_media_player_release(std::exchange(player_, nullptr));
    }
    if (instance_ != nullptr) {
        vlc_->functions().libvlc_release(std::exchange(instance_, nullptr));
    }
}

// If the UTF-8 conversion or media creation fails, the previous media stays in place, but the
// volume is applied either way.
void ChannelEngine::Load(const std::string& path, std::int32_t volume) const {
    if (player_ == nullptr) {
        return;
    }
    VlcFunctionExecutor::PathBuffer buffer;
    if (VlcFunctionExecutor::ToUtf8Path(path, buffer)) {
        const auto& f = vlc_->functions();
        libvlc_media_t* media = f.libvlc_media_new_path(instance_, buffer.data());
        if (media != nullptr) {
            vlc_->libvlc_media_player_set_media(player_, media);
            // Only the local media reference is dropped here, right after the media has been
            // handed to the player.
            f.libvlc_media_release(media);
        }
    }
    vlc_->libvlc_audio_set_volume(player_, volume);
}

void ChannelEngine::TogglePlayPause() const {
    if (player_ == nullptr) {
        return;
    }
    // Chooses by the state the player reports now: it pauses when is_playing is nonzero and plays
    // otherwise.
    if (vlc_->libvlc_media_player_is_playing(player_) != 0) {
        vlc_->libvlc_media_player_set_pause(player_);
    } else {
        vlc_->libvlc_media_player_play(player_);
    }
}

void ChannelEngine::PauseIfPlaying() const {
    if (player_ != nullptr && vlc_->libvlc_media_player_is_playing(player_) != 0) {
        vlc_->libvlc_media_player_set_pause(player_);
    }
}

// Unlike PauseIfPlaying, this does not check the state first.
void ChannelEngine::Pause() const {
    if (player_ != nullptr) {
        vlc_->libvlc_media_player_set_pause(player_);
    }
}

void ChannelEngine::Play() const {
    if (player_ != nullptr) {
        vlc_->libvlc_media_player_play(player_);
    }
}

void ChannelEngine::Stop() const {
    if (player_ != nullptr) {
        vlc_->libvlc_media_player_stop(player_);
    }
}

// `position` is a fraction of the media's length, as libvlc's set_position takes it.
void ChannelEngine::Seek(float position) const {
    if (player_ != nullptr) {
        vlc_->libvlc_media_player_set_position(player_, position);
    }
}

void ChannelEngine::SetRate(float rate) const {
    if (player_ != nullptr) {
        vlc_->libvlc_media_player_set_rate(player_, rate);
    }
}

void ChannelEngine::SetBrightness(float brightness) const {
    if (player_ == nullptr) {
        return;
    }
    const auto& f = vlc_->functions();
    // Enables the adjust filter before setting brightness, because libvlc's adjust values do
    // nothing while the filter is off.
    f.libvlc_video_set_adjust_int(player_, libvlc_adjust_Enable, 1);
    f.libvlc_video_set_adjust_float(player_, libvlc_adjust_Brightness, brightness);
}

void ChannelEngine::SetVolume(std::int32_t volume) const {
    if (player_ != nullptr) {
        vlc_->libvlc_audio_set_volume(player_, volume);
    }
}

bool ChannelEngine::Snapshot(const std::string& path) const {
    if (player_ == nullptr) {
        return false;
    }
    // The engine writes the picture under a hidden name beside the target, and the file takes
    // its own name only once the engine has returned, so a reader of `path` never sees a
    // half-written picture. The engine returns only after its write (or its failure).
    const std::filesystem::path target(path);
    std::filesystem::path aside = target;
    // For a target of dir/shot.png the engine writes dir/.shot.png.part.
    aside.replace_filename("." + target.filename().string() + ".part");
    VlcFunctionExecutor::PathBuffer buffer;
    if (!VlcFunctionExecutor::ToUtf8Path(aside.string(), buffer)) {
        return false;
    }
    std::error_code failed;
    // The engine gives up when its video output shows no picture within half a second, which a
    // paused output on a busy machine may not; another request usually finds one.
    for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
        vlc_->libvlc_video_take_snapshot(player_, buffer.data());
        // On error, file_size returns uintmax_t(-1), which is greater than 0, so the !failed test
        // is what rejects a missing file; an empty file also counts as a failed attempt.
        if (std::filesystem::file_size(aside, failed) > 0 && !failed) {
            std::filesystem::rename(aside, target, failed);
            if (!failed) {
                return true;
            }
        }
        // Removes any part file that is left, including after a failed rename, before the next
        // attempt; any error from the removal is ignored.
        std::filesystem::remove(aside, failed);
    }
    return false;
}

// The getters return false, -1 or -1.0f when there is no player, which no real query of these
// values yields.
bool ChannelEngine::IsPlaying() const {
    return player_ != nullptr && vlc_->functions().libvlc_media_player_is_playing(player_) != 0;
}

std::int32_t ChannelEngine::Volume() const {
    return player_ != nullptr ? vlc_->functions().libvlc_audio_get_volume(player_) : -1;
}

float ChannelEngine::Rate() const {
    return player_ != nullptr ? vlc_->functions().libvlc_media_player_get_rate(player_) : -1.0f;
}

float ChannelEngine::Position() const {
    return player_ != nullptr ? vlc_->functions().libvlc_media_player_get_position(player_) : -1.0f;
}

// Reads the brightness even while the adjust filter may be off.
float ChannelEngine::Brightness() const {
    return player_ != nullptr
               ? vlc_->functions().libvlc_video_get_adjust_float(player_, libvlc_adjust_Brightness)
               : -1.0f;
}

// Returns the engine's own id of the current video track, not a position in its list.
std::int32_t ChannelEngine::VideoTrack() const {
    return player_ != nullptr ? vlc_->functions().libvlc_video_get_track(player_) : -1;
}
