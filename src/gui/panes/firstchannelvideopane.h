#pragma once

#include "gui/panes/channelvideopane.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <string>

// Channel 1: plays the recording's first video track with sound and is the master of playback.
// Only its engine reports opening, playing, pause, position and end, which it turns into bus
// notifications; it shows the placeholder picture while nothing plays.
class CFirstChannelVideoPane : public ChannelVideoPane {
    Q_OBJECT

public:
    static constexpr std::int32_t kInitialVolume = 30;
    static constexpr int kPlaceholderBitmap = 310;

    // Starts the channel engine and registers on `context`, whose bus also receives the
    // engine's reports. One channel 1 pane per process.
    explicit CFirstChannelVideoPane(CViewerContext& context, QWidget* parent = nullptr);
    ~CFirstChannelVideoPane() override;

    // Dispatcher thread only.
    void update(std::int32_t kind, const VideoMessageData& data) override;

    // Writes the current picture for a capture at `path` (see CAPTURE_VIDEO_SNAPSHOT); also
    // called directly on the GUI thread by the report. Any thread.
    void Snapshot(const std::string& path) const;
    // Toggles play and pause.
    void PlayVideo() const;

    // GUI thread only.
    bool placeholderShown() const { return placeholderShown_; }
    std::int32_t volume() const { return volume_.load(); }

    // The engine's event callback (engine threads; `userData` is the pane).
    static void OnEngineEvent(const libvlc_event_t* event, void* userData);

    // Shared by update() (dispatcher thread) and the engine's event threads:
    // Set while a recording is being loaded: the engine's pause of the old media is then not
    // reported. Set by LOAD_VIDEO_MEDIA, cleared by the engine's opening report.
    std::atomic<bool> loadingMedia{false};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnEngineReport(const libvlc_event_t& event);  // engine threads
    void OnEndReached();                               // engine threads

    void ShowPlaceholder(bool show);  // GUI thread

    QImage placeholderImage_;       // null when the resource library lacks it
    bool placeholderShown_ = true;  // GUI thread only
    std::atomic<std::int32_t> volume_{kInitialVolume};
    // One end of a recording is acted upon once: the engine may report a final position of 1.0
    // and then the end itself. Cleared when the engine opens the next recording.
    std::atomic<bool> endHandled_{false};
};
