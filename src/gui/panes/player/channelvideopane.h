#pragma once

#include "core/engine/vlcchannelengine.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class ForeignSurface;
class PlaybackSession;

// What both channel panes share: a native child window that the media engine draws into, and
// the channel's engine, which the playback session drives. The pane itself only shows: it never
// commands the engine.
//
// The engine is created on the GUI thread during construction (it starts on a thread of its
// own) and released in the destructor, after the bus has stopped running the session's work.
class ChannelVideoPane : public QWidget {
    Q_OBJECT

public:
    ~ChannelVideoPane() override;

    // The X window the engine draws into.
    QWidget* videoSurface() const { return videoSurface_; }
    // This channel's engine; without a media engine, one whose operations do nothing.
    VlcChannelEngine& engine() const { return *engine_; }

protected:
    // `channel` is 1 or 2; the engine reports `events` to the session.
    ChannelVideoPane(PlaybackSession& session, int channel, std::vector<libvlc_event_type_t> events,
                     QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;

    PlaybackSession& session_;
    QWidget* videoSurface_ = nullptr;        // GUI thread only
    ForeignSurface* videoWindow_ = nullptr;  // owned by videoSurface_

private:
    std::unique_ptr<VlcChannelEngine> engine_;
};
