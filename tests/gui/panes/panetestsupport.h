#pragma once

#include "core/bus/viewercontext.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

// What the pane tests share: a stand-in for the main window's part on the bus, and the
// questions they ask of what it heard.
namespace panetest {

struct Notification {
    std::int32_t kind;
    VideoMessageData data;
};

// Stands in for the main window, the first listener: follows the index, has the metadata read
// (unless told not to), and records every notification in delivery order.
class ShellStandIn : public IListener {
public:
    explicit ShellStandIn(CViewerContext& context, bool readMetadata = true)
        : context_(context), readMetadata_(readMetadata) {
        context_.AddListener(*this);
    }
    ~ShellStandIn() override { context_.RemoveListener(*this); }

    void update(std::int32_t kind, const VideoMessageData& data) override {
        if (kind == CHANGE_VIDEO_INDEX) {
            context_.playlist().SetCurrentIndex(static_cast<std::uint32_t>(data.index));
        } else if (kind == CREATE_VIDEO_METADATA && readMetadata_) {
            context_.playlist().LoadCurrentMetadata();
        }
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
    void clear() {
        std::lock_guard lock(lock_);
        received_.clear();
    }

private:
    CViewerContext& context_;
    const bool readMetadata_;
    mutable std::mutex lock_;  // guards received_
    std::vector<Notification> received_;
};

// Starts the recording at `index` as a choice in the list does.
inline void Start(CViewerContext& context, std::int32_t index) {
    VideoMessageData data;
    data.index = index;
    context.PostVideoMessage(CHANGE_VIDEO_INDEX, data);
    context.PostVideoMessage(LOAD_VIDEO_MEDIA);
    context.PostVideoMessage(NEW_VIDEO_PLAY);
}

// Whether `kinds` holds `run` as consecutive entries.
inline bool ContainsRun(const std::vector<std::int32_t>& kinds,
                        const std::vector<std::int32_t>& run) {
    return std::search(kinds.begin(), kinds.end(), run.begin(), run.end()) != kinds.end();
}

inline std::size_t Count(const std::vector<std::int32_t>& kinds, std::int32_t kind) {
    return static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kind));
}

// A waiting time, stretched by KORVANE_TEST_TIMEOUT_SCALE for slow runs (sanitizers).
inline int Timeout(int milliseconds) {
    const char* scale = std::getenv("KORVANE_TEST_TIMEOUT_SCALE");
    const int factor = scale != nullptr ? std::atoi(scale) : 1;
    return milliseconds * std::max(factor, 1);
}

}  // namespace panetest
