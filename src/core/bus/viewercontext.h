#pragma once

#include "core/bus/listener.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The event bus that connects the panes: one dispatcher thread runs the posted work in posting
// order. A posted notification is delivered to every listener, in registration order, before
// the next piece of work runs; the playback session's commands and the engine's reports are
// posted as work of their own, which runs on the same thread and publishes what follows from it.
//
// Posting never waits and may happen from any thread, the dispatcher included. A listener being
// removed is never inside update() once RemoveListener has returned (unless it removes itself
// from inside its own update()).
//
// Lock order: listenerLock_ (held for one whole delivery) before any other lock; messageLock_
// is innermost and held only to append or take work.
class CViewerContext {
public:
    using Work = std::function<void()>;

    CViewerContext();
    ~CViewerContext();
    CViewerContext(const CViewerContext&) = delete;
    CViewerContext& operator=(const CViewerContext&) = delete;

    void AddListener(IListener& listener);
    // Removes every registration of `listener`; waits for a delivery in progress to finish.
    void RemoveListener(IListener& listener);

    // Queues a notification for every listener; dropped once the context has stopped running.
    void Notify(bus::Notification notification);
    // Queues work for the dispatcher; dropped once the context has stopped running.
    void Post(Work work);
    // Delivers a notification to every listener now. Dispatcher thread only (from posted work).
    void Publish(const bus::Notification& notification);
    // Whether the calling thread is the dispatcher.
    bool OnDispatcher() const { return std::this_thread::get_id() == dispatcher_.get_id(); }

    // Stops accepting and running work. Safe from any thread, never blocks; the delivery in
    // progress finishes its current listener and then stops.
    void StopRunning();
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }
    // Stops running, discards pending work and joins the dispatcher. Idempotent. Not from the
    // dispatcher itself.
    void Shutdown();

    // The main window's video-only layout flag (read by the player pane's layout).
    std::atomic<bool> videoMaximized{false};

private:
    // One piece of queued work: a notification to deliver, or (when `work` is set) work to run.
    struct Entry {
        bus::Notification notification;
        Work work;
    };

    void DispatchVideoMessages();

    std::atomic<bool> running_{true};

    std::mutex messageLock_;  // guards queue_ and wakes the dispatcher through messageReady_
    std::condition_variable messageReady_;
    std::deque<Entry> queue_;

    std::recursive_mutex listenerLock_;  // held for one whole delivery
    std::vector<IListener*> listeners_;  // not owned, in registration order
    // Dispatcher only: the list a delivery walks, kept between deliveries; a delivery nested in
    // another's update() walks a copy of its own.
    std::vector<IListener*> walked_;
    int depth_ = 0;

    std::thread dispatcher_;  // last: starts after everything it uses exists
};
