#pragma once

#include "core/bus/viewercontext.h"
#include "core/library/fileloader.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace testsupport {

// One delivered notification, as a listener saw it.
struct Notification {
    std::int32_t kind;
    float position;
    std::int32_t index;
};

// Stands in for the main window, the first listener on the bus: moves a published list into the
// playlist, follows the index, has the metadata read, and records every notification in
// delivery order. Register it before the panes.
class ShellStandIn : public IListener {
public:
    explicit ShellStandIn(CViewerContext& context) : context_(context) {
        context_.AddListener(*this);
    }
    ~ShellStandIn() override { context_.RemoveListener(*this); }

    // Hands `recordings` to the bus with the load sequence of the main window.
    void Publish(RecordingList recordings) {
        {
            std::lock_guard lock(lock_);
            loaded_ = std::move(recordings);
        }
        context_.PostVideoMessage(UPDATE_VIDEO_PLAYLIST);
        context_.PostVideoMessage(VIDEO_FILES_OPENED);
        Start(0);
    }
    // What the main window or a pane posts to play the recording at `index`.
    void Start(std::int32_t index) {
        VideoMessageData data;
        data.index = index;
        context_.PostVideoMessage(CHANGE_VIDEO_INDEX, data);
        context_.PostVideoMessage(LOAD_VIDEO_MEDIA);
        context_.PostVideoMessage(NEW_VIDEO_PLAY);
    }

    void update(std::int32_t kind, const VideoMessageData& data) override {
        if (kind == UPDATE_VIDEO_PLAYLIST) {
            std::lock_guard lock(lock_);
            if (!loaded_.empty()) {
                context_.playlist().SetRecordings(std::move(loaded_));
                loaded_.clear();
            }
        } else if (kind == CHANGE_VIDEO_INDEX) {
            context_.playlist().SetCurrentIndex(static_cast<std::uint32_t>(data.index));
        } else if (kind == CREATE_VIDEO_METADATA) {
            context_.playlist().LoadCurrentMetadata();
        }
        std::lock_guard lock(lock_);
        received_.push_back({kind, data.position, data.index});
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
    std::size_t Count(std::int32_t kind) const {
        const std::vector<std::int32_t> all = kinds();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), kind));
    }
    void clear() {
        std::lock_guard lock(lock_);
        received_.clear();
    }

private:
    CViewerContext& context_;
    mutable std::mutex lock_;  // guards loaded_ and received_
    RecordingList loaded_;
    std::vector<Notification> received_;
};

}  // namespace testsupport
