#pragma once

#include "core/bus/listener.h"
#include "core/engine/channelengine.h"

#include <QWidget>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

class CRecordingInfo;
class CViewerContext;
class VlcFunctionExecutor;
class ForeignSurface;

// What both channel panes share: a native child window that the engine draws into, the
// channel engine that draws there, and the pane's place on the bus.
//
// The engine is created on the GUI thread before the pane registers and released after it has
// unregistered, so every update() and every engine callback finds it. update() runs on the
// dispatcher thread; it calls the engine directly (libvlc is thread-safe) and hands every
// widget change to the GUI thread with a queued call, never a blocking one, so closing the
// window (the GUI thread waits for the dispatcher in RemoveListener) cannot deadlock.
class ChannelVideoPane : public QWidget, public IListener {
    Q_OBJECT

public:
    ~ChannelVideoPane() override;

    using QWidget::update;

    // The recording the playlist calls current, or null.
    CRecordingInfo* CurrentRecording() const;
    static bool FileExists(const std::string& path);

    // The X window the engine draws into.
    QWidget* videoSurface() const { return videoSurface_; }
    // Without a media engine, an engine whose operations do nothing. Waits, the first time, until
    // the engine has started. Any thread.
    const ChannelEngine& engine() const {
        engineStarted_.wait();
        return *engine_;
    }

protected:
    ChannelVideoPane(CViewerContext& context, QWidget* parent);

    // Starts the channel engine for the video surface (GUI thread, during construction); the
    // engine calls `callback` with this pane as its user data. Without an engine table the
    // pane's engine does nothing. The engine starts on a thread of its own, so that the window
    // can show meanwhile; engine() waits for it.
    void initEngine(std::vector<libvlc_event_type_t> events, libvlc_callback_t callback);
    // Registers on the bus; the last step of a derived constructor.
    void Register();
    // Unregisters; the first step of a derived destructor.
    void Unregister();
    // Releases the player, then the engine; no engine callback runs after this returns.
    void ReleaseEngine();

    // The commands both channels follow alike: seek, rate and brightness. False, doing nothing,
    // for any other kind.
    bool FollowCommonCommand(std::int32_t kind, const VideoMessageData& data) const;

    CViewerContext& context() const { return context_; }

    // The pane that an engine callback's user data names.
    template <typename Pane>
    static Pane& FromUserData(void* userData) {
        return static_cast<Pane&>(*static_cast<ChannelVideoPane*>(userData));
    }

    void resizeEvent(QResizeEvent* event) override;

    QWidget* videoSurface_ = nullptr;        // GUI thread only
    ForeignSurface* videoWindow_ = nullptr;  // owned by videoSurface_

private:
    CViewerContext& context_;
    // Written once by the start, before engineStarted_ is ready; read only after waiting on it.
    std::unique_ptr<ChannelEngine> engine_;
    std::shared_future<void> engineStarted_;
    bool registered_ = false;
};
