#pragma once

#include "core/bus/viewercontext.h"
#include "core/library/fileloader.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

// What the pane tests share: a stand-in for the main window's part on the bus, and the
// questions they ask of what it heard.
namespace testsupport {

// One delivered notification, as a listener saw it.
struct Notification {
    std::int32_t kind;
    VideoMessageData data;
};

// Stands in for the main window, the first listener on the bus: moves a published list into the
// playlist, follows the index, has the metadata read (unless told not to), and records every
// notification in delivery order. Register it before the panes.
class ShellStandIn : public IListener {
public:
    explicit ShellStandIn(CViewerContext& context, bool readMetadata = true)
        : context_(context), readMetadata_(readMetadata) {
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
    std::size_t Count(std::int32_t kind) const { return all(kind).size(); }
    void clear() {
        std::lock_guard lock(lock_);
        received_.clear();
    }

private:
    CViewerContext& context_;
    const bool readMetadata_;
    mutable std::mutex lock_;  // guards loaded_ and received_
    RecordingList loaded_;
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
