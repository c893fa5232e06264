#pragma once

#include "core/bus/viewercontext.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

// What the pane tests share: a listener that records what the bus delivers, and the questions
// they ask of it.
namespace testsupport {

// One delivered notification, as a listener saw it.
struct Notification {
    std::int32_t kind;
    VideoMessageData data;
};

// Records every notification in delivery order. Register it where its place in the order
// matters (first, to see what the panes see before they do).
class BusLog : public IListener {
public:
    explicit BusLog(CViewerContext& context) : context_(context) { context_.AddListener(*this); }
    ~BusLog() override { context_.RemoveListener(*this); }

    void update(std::int32_t kind, const VideoMessageData& data) override {
        std::lock_guard lock(lock_);
        received_.push_back({kind, data});
    }

    std::vector<Notification> received() const {
        std::lock_guard lock(lock_);
        return received_;
    }
    std::vector<std::int32_t> kinds() const {
        std::vector<std::int32_t> kinds;
        for (const Notification& n : received()) {
            kinds.push_back(n.kind);
        }
        return kinds;
    }
    // The notifications of one kind, oldest first.
    std::vector<VideoMessageData> all(std::int32_t kind) const {
        std::vector<VideoMessageData> found;
        for (const Notification& n : received()) {
            if (n.kind == kind) {
                found.push_back(n.data);
            }
        }
        return found;
    }
    std::size_t Count(std::int32_t kind) const { return all(kind).size(); }
    void clear() {
        std::lock_guard lock(lock_);
        received_.clear();
    }

private:
    CViewerContext& context_;
    mutable std::mutex lock_;  // guards received_
    std::vector<Notification> received_;
};

// Whether `kinds` holds `run` as consecutive entries.
inline bool ContainsRun(const std::vector<std::int32_t>& kinds,
                        const std::vector<std::int32_t>& run) {
    return std::search(kinds.begin(), kinds.end(), run.begin(), run.end()) != kinds.end();
}

inline std::size_t Count(const std::vector<std::int32_t>& kinds, std::int32_t kind) {
    return static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kind));
}

}  // namespace testsupport
