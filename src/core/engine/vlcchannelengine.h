#pragma once

#include "core/engine/channelengine.h"
#include "core/engine/requestedtask.h"

#include <vlc/vlc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

class VlcFunctionExecutor;

// One channel on the media engine: an engine instance and the media player that draws into one
// X window.
//
// The engine starts on a thread of its own, so that a window can show meanwhile; every
// operation waits for that start the first time. libvlc's calls are thread-safe and this object
// keeps no state of its own after the start, except the media number and the requested track,
// which are atomics. The engine's events reach `report` on the engine's threads.
class VlcChannelEngine : public ChannelEngine {
public:
    // Attempts, and the pause between them, of a track switch the engine refuses.
    static constexpr int kTrackSelectionAttempts = 40;
    static constexpr std::chrono::milliseconds kTrackSelectionRetryDelay{25};
    static constexpr int kSnapshotAttempts = 3;

    // Starts an engine with the seven start-up arguments, embeds its player into the X window
    // `windowId`, attaches the callback for each of `events` in order and forces the 16:9
    // aspect ratio. Without an engine table (`vlc` null), or when the engine fails to start,
    // every operation is a no-op.
    VlcChannelEngine(const VlcFunctionExecutor* vlc, std::uint32_t windowId,
                     std::vector<libvlc_event_type_t> events, ReportHandler report);
    ~VlcChannelEngine() override { Release(); }
    VlcChannelEngine(const VlcChannelEngine&) = delete;
    VlcChannelEngine& operator=(const VlcChannelEngine&) = delete;

    // Ends the track selection, releases the player, then the engine instance (no stop before).
    // No report comes after this returns; every operation is a no-op afterwards.
    void Release();

    std::uint64_t Load(const std::string& path, std::int32_t volume) override;
    void TogglePlayPause() override;
    void PauseIfPlaying() override;
    void Pause() override;
    void Play() override;
    void Stop() override;
    void Seek(float position) override;
    void SeekTime(std::int64_t timeMs) override;
    void SetRate(float rate) override;
    // Switches the picture adjustment on, then sets the brightness.
    void SetBrightness(float brightness) override;
    void SetVolume(std::int32_t volume) override;
    // Written under a hidden name beside the target and renamed once the engine has returned,
    // so a reader of `path` never sees a half-written picture. The engine gives up when no
    // picture comes within half a second; it is asked up to kSnapshotAttempts times.
    bool Snapshot(const std::string& path) override;
    void SelectVideoTrack(int ordinal) override;

    // State queries without a log line (tests and benchmarks).
    bool IsPlaying() const;
    std::int32_t Volume() const;
    // The playback rate (1.0 normal), position (0..1) and brightness; -1 without a player.
    float Rate() const;
    float Position() const;
    float Brightness() const;
    // The engine's identifier of the video track shown; -1 when the video is off.
    std::int32_t VideoTrack() const;
    libvlc_media_player_t* player() const;

private:
    void Start(std::uint32_t windowId, const std::vector<libvlc_event_type_t>& events);
    // The player once started; null without one.
    libvlc_media_player_t* Player() const;
    static void OnEngineEvent(const libvlc_event_t* event, void* self);
    void RunTrackSelection();  // track selection thread

    const VlcFunctionExecutor* vlc_;
    const ReportHandler report_;
    // Written once by the start, before started_ is ready; read only after waiting on it.
    libvlc_instance_t* instance_ = nullptr;
    libvlc_media_player_t* player_ = nullptr;
    std::shared_future<void> started_;
    std::atomic<std::uint64_t> media_{0};
    std::atomic<int> requestedTrack_{-1};
    std::unique_ptr<RequestedTask> trackSelection_;
};
