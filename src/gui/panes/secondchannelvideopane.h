#pragma once

#include "core/engine/requestedtask.h"
#include "gui/panes/channelvideopane.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Channel 2: plays the second video track of a two-channel recording, muted. It follows the
// same commands as channel 1 but reports nothing; once its player plays, it switches the player
// to the recording's second video track.
//
// The switch runs on a thread of the pane's own, not on the engine's event thread: the engine
// calls its event handlers while holding its event lock, and a player call made there can
// deadlock with a stop on the dispatcher thread (which holds the player's lock while it reports
// the stop).
class CSecondChannelVideoPane : public ChannelVideoPane {
    Q_OBJECT

public:
    // Attempts, and the pause between them, of a track switch the engine refuses: the engine
    // may not list every track yet when it reports playing.
    static constexpr int kTrackSelectionAttempts = 40;
    static constexpr std::chrono::milliseconds kTrackSelectionRetryDelay{25};

    explicit CSecondChannelVideoPane(CViewerContext& context, QWidget* parent = nullptr);
    ~CSecondChannelVideoPane() override;

    // Dispatcher thread only.
    void update(std::int32_t kind, const VideoMessageData& data) override;

    // Writes the second channel's picture for a capture at `path`, only for a two-channel
    // recording. Any thread.
    void Snapshot(const std::string& path) const;

    // The engine's event callback (engine threads; `userData` is the pane).
    static void OnEngineEvent(const libvlc_event_t* event, void* userData);

    // Shared by update() (dispatcher thread), the engine's event threads and the track selection:
    // The second video track has been selected for the current playback. Written under
    // selectionLock_.
    std::atomic<bool> trackSelected{false};
    // The current recording has been loaded into channel 2 and started.
    std::atomic<bool> secondChannelActive{false};

private:
    // Track selection thread: video off, then the second video track the engine lists.
    void SelectSecondTrack();
    // Dispatcher thread: the next playing report selects the track anew.
    void ForgetTrackSelection();

    void SetCurrentVideoMedia();  // dispatcher thread

    // Whether the recording loaded into channel 2 has its metadata; written when it is loaded
    // (dispatcher thread), read by the track selection. Keeping a copy spares the selection
    // thread from reaching into the playlist, which the dispatcher may replace meanwhile.
    std::atomic<bool> loadedRecordingHasMetadata_{false};

    // Orders the clearing of trackSelected by the dispatcher against the end of a selection, so
    // that a selection made for an earlier playback never marks a newer one as done.
    std::mutex selectionLock_;
    std::uint64_t selectionGeneration_ = 0;  // guarded by selectionLock_; bumped by every clearing

    // Started before the engine, whose playing reports request it; stopped before the engine
    // goes.
    std::unique_ptr<RequestedTask> trackSelection_;
};
