#include "core/bus/viewercontext.h"

#include <algorithm>

CViewerContext::CViewerContext() : dispatcher_([this] { DispatchVideoMessages(); }) {}

CViewerContext::~CViewerContext() {
    Shutdown();
}

void CViewerContext::AddListener(IListener& listener) {
    std::lock_guard lock(listenerLock_);
    listeners_.push_back(&listener);
}

void CViewerContext::RemoveListener(IListener& listener) {
    std::lock_guard lock(listenerLock_);
    std::erase(listeners_, &listener);
}

void CViewerContext::Notify(bus::Notification notification) {
    if (!IsRunning()) {
        return;
    }
    {
        std::lock_guard lock(messageLock_);
        queue_.push_back({std::move(notification), {}});
    }
    messageReady_.notify_one();
}

void CViewerContext::Post(Work work) {
    if (!IsRunning()) {
        return;
    }
    {
        std::lock_guard lock(messageLock_);
        queue_.push_back({{}, std::move(work)});
    }
    messageReady_.notify_one();
}

void CViewerContext::StopRunning() {
    {
        // Taking the lock orders the store before the dispatcher's next check of the predicate,
        // so the wake-up cannot be lost.
        std::lock_guard lock(messageLock_);
        running_.store(false, std::memory_order_release);
    }
    messageReady_.notify_all();
}

void CViewerContext::Shutdown() {
    StopRunning();
    if (dispatcher_.joinable()) {
        dispatcher_.join();
    }
    std::deque<Entry> discarded;
    {
        std::lock_guard lock(messageLock_);
        discarded.swap(queue_);
    }
    std::lock_guard lock(listenerLock_);
    listeners_.clear();
}

void CViewerContext::DispatchVideoMessages() {
    std::deque<Entry> batch;
    while (true) {
        {
            std::unique_lock lock(messageLock_);
            messageReady_.wait(lock, [this] { return !queue_.empty() || !IsRunning(); });
            if (!IsRunning()) {
                return;
            }
            // Taking everything pending at once keeps the posting threads off this lock during a
            // burst.
            batch.swap(queue_);
        }
        for (Entry& entry : batch) {
            if (!IsRunning()) {
                break;
            }
            if (entry.work) {
                entry.work();
            } else {
                Publish(entry.notification);
            }
        }
        batch.clear();
    }
}

void CViewerContext::Publish(const bus::Notification& notification) {
    std::lock_guard lock(listenerLock_);
    // Walk a copy so that update() may add or remove listeners; a listener removed during this
    // delivery is skipped (only the dispatcher can change the list meanwhile, since every other
    // thread waits for listenerLock_).
    std::vector<IListener*> nested;
    std::vector<IListener*>& snapshot = depth_ == 0 ? walked_ : nested;
    snapshot.assign(listeners_.begin(), listeners_.end());
    ++depth_;
    for (IListener* listener : snapshot) {
        if (!IsRunning()) {
            break;
        }
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            listener->update(notification);
        }
    }
    --depth_;
}
