#pragma once

#include "core/bus/viewercontext.h"

#include <algorithm>
#include <mutex>
#include <variant>
#include <vector>

// What the pane tests share: a listener that records what the bus delivers, and the questions
// they ask of it.
namespace testsupport {

using Kinds = std::vector<bus::Kind>;

// Records every notification in delivery order. Register it where its place in the order
// matters (first, to see what the panes see before they do).
class BusLog : public IListener {
public:
    explicit BusLog(CViewerContext& context) : context_(context) { context_.AddListener(*this); }
    ~BusLog() override { context_.RemoveListener(*this); }

    void update(const bus::Notification& notification) override {
        std::lock_guard lock(lock_);
        received_.push_back(notification);
    }

    std::vector<bus::Notification> received() const {
        std::lock_guard lock(lock_);
        return received_;
    }
    Kinds kinds() const {
        Kinds kinds;
        for (const bus::Notification& n : received()) {
            kinds.push_back(bus::KindOf(n));
        }
        return kinds;
    }
    // The notifications of type T, oldest first.
    template <class T>
    std::vector<T> all() const {
        std::vector<T> found;
        for (const bus::Notification& n : received()) {
            if (const T* one = std::get_if<T>(&n)) {
                found.push_back(*one);
            }
        }
        return found;
    }
    template <class T>
    std::size_t Count() const {
        return all<T>().size();
    }
    void clear() {
        std::lock_guard lock(lock_);
        received_.clear();
    }

private:
    CViewerContext& context_;
    mutable std::mutex lock_;  // guards received_
    std::vector<bus::Notification> received_;
};

// Whether `kinds` holds `run` as consecutive entries.
inline bool ContainsRun(const Kinds& kinds, const Kinds& run) {
    return std::search(kinds.begin(), kinds.end(), run.begin(), run.end()) != kinds.end();
}

inline std::size_t Count(const Kinds& kinds, bus::Kind kind) {
    return static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kind));
}

}  // namespace testsupport
