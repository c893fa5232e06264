/*
 * Opens a chosen Find result in the player. It plays the recording when it is already in the
 * session's list; otherwise it asks loadCard to open the card folder that holds it and waits. It
 * listens on the session's bus, and target_, guarded by lock_, links the steps. On
 * RecordingsOpened it finds the recording in the new list and plays it; on MetadataReady it seeks
 * to the result's moment once the length is known. Failures are reported through failed.
 */
#include "gui/panes/find/findresultopener.h"

#include "core/base/overloaded.h"
#include "core/bus/viewercontext.h"
#include "core/playback/playbacksession.h"
#include "gui/base/guithread.h"
#include "gui/base/uitext.h"
#include "gui/panes/find/catalogueplace.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Paths are compared only after being made absolute and normal, as the indexer stores them; for
// example, /a/./b/../c.mp4 becomes /a/c.mp4.
std::string NormalPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

// The recording's number in `recordings`, or -1.
std::int64_t IndexOf(const Recordings& recordings, const std::string& path) {
    const auto found = std::ranges::find_if(recordings, [&](const RecordingPtr& recording) {
        return recording != nullptr && NormalPath(recording->path) == path;
    });
    return found == recordings.end() ? -1 : found - recordings.begin();
}

}  // namespace

FindResultOpener::FindResultOpener(PlaybackSession& session, LoadCard loadCard, QObject* parent)
    : QObject(parent), session_(session), loadCard_(std::move(loadCard)) {
    session_.bus().AddListener(*this);
}

FindResultOpener::~FindResultOpener() {
    session_.bus().RemoveListener(*this);
}

void FindResultOpener::Open(const findquery::FindResult& result) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(result.path, error)) {
        emit failed(
            uitext::Text(TextId::FindRecordingGone).arg(QString::fromStdString(result.path)));
        return;
    }
    Target target{.path = NormalPath(result.path), .offsetSeconds = result.offsetSeconds};
    const std::int64_t index = IndexOf(*session_.status()->recordings, target.path);
    // A recording that is not in the current list has to be loaded with its card first.
    target.awaitingLoad = index < 0;
    {
        std::lock_guard hold(lock_);
        // target_ is set before playing or loading, so the bus notifications that follow find it.
        target_ = target;
    }
    if (index >= 0) {
        session_.PlayRecording(static_cast<std::uint32_t>(index));
    } else if (!loadCard_(findplace::CardFolderOf(target.path).string())) {
        std::lock_guard hold(lock_);
        target_.reset();  // a load is under way; the user may choose the row again after it
    }
}

void FindResultOpener::update(const bus::Notification& notification) {
    std::visit(Overloaded{
                   [&](const bus::RecordingsOpened& opened) { OnRecordingsOpened(opened); },
                   [&](const bus::MetadataReady& ready) { OnMetadataReady(ready); },
                   [](const auto&) {},
               },
               notification);
}

void FindResultOpener::OnRecordingsOpened(const bus::RecordingsOpened& opened) {
    std::unique_lock hold(lock_);
    // Only the first list opened after a load request is checked against the target.
    if (!target_ || !target_->awaitingLoad || opened.recordings == nullptr) {
        return;
    }
    target_->awaitingLoad = false;
    const std::int64_t index = IndexOf(*opened.recordings, target_->path);
    if (index < 0) {
        const QString path = QString::fromStdString(target_->path);
        target_.reset();
        // The lock is released before calling Fail.
        hold.unlock();
        Fail(uitext::Text(TextId::FindRecordingGone).arg(path));
        return;
    }
    // Posted after the first recording's start, which the new list begins with.
    session_.PlayRecording(static_cast<std::uint32_t>(index));
}

void FindResultOpener::OnMetadataReady(const bus::MetadataReady& ready) {
    std::lock_guard hold(lock_);
    if (!target_ || target_->awaitingLoad || ready.recording == nullptr ||
        NormalPath(ready.recording->path) != target_->path) {
        return;
    }
    // The length is at least 1 s, so there is no division by zero. The seek is a fraction of the
    // length: offset 30 in a 60 s recording seeks to 0.5, and an offset past the end clamps to 1.
    const double length = std::max(1, ready.recording->durationSeconds);
    session_.Seek(static_cast<float>(std::clamp(target_->offsetSeconds / length, 0.0, 1.0)));
    // The target is cleared, so later metadata for the same recording does not seek again.
    target_.reset();
}

void FindResultOpener::Fail(const QString& message) {
    // The signal is emitted from a call posted through guithread::Post, not from inside the bus
    // callback.
    guithread::Post(this, [this, message] { emit failed(message); });
}
