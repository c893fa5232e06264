#pragma once

#include "gui/capture/snapshotwait.h"
#include "gui/report/reportdata.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CRecordingInfo;
class CViewerContext;

// Composes the report of the current recording at the current playback position: pictures of
// both channels, the map view's picture and the information lines.
//
// The channels write their pictures into a private temporary folder when the bus delivers the
// request; the composer waits a bounded time for them on the event loop (the GUI thread keeps
// running, so the dispatcher may hand it work meanwhile). A picture that does not come in time
// is left out and named in the problems. GUI thread only.
class ReportComposer : public QObject {
    Q_OBJECT

public:
    // The composed report and, one per line, what it had to go without.
    using Done = std::function<void(ReportData report, QStringList problems)>;
    // Asks the channels to write their pictures for `path` (see CAPTURE_VIDEO_SNAPSHOT).
    using SnapshotRequest = std::function<void(const std::string& path)>;

    ReportComposer(CViewerContext& context, QObject* parent = nullptr);
    ~ReportComposer() override;

    // Not owned; must outlive the compositions. Without one the map area stays empty.
    void SetMapPictureSource(MapPictureSource* source) { mapPicture_ = source; }
    void SetWaitLimit(std::chrono::milliseconds limit) { waitLimit_ = limit; }
    // Replaces the notification to the channel panes; for tests.
    void SetSnapshotRequest(SnapshotRequest request) { requestSnapshots_ = std::move(request); }

    // Starts composing; false, doing nothing, without a current recording or while a
    // composition is pending. `done` runs on the GUI thread once the report is complete.
    bool ComposeReportData(Done done);
    bool IsComposing() const { return composing_; }

private:
    void Complete(const std::vector<QImage>& pictures);

    CViewerContext& context_;
    MapPictureSource* mapPicture_ = nullptr;
    SnapshotRequest requestSnapshots_;
    std::chrono::milliseconds waitLimit_ = SnapshotWait::kDefaultLimit;
    SnapshotWait wait_;

    // Of the pending composition:
    bool composing_ = false;
    std::unique_ptr<CRecordingInfo> recording_;  // a copy: the playlist may be replaced meanwhile
    std::unique_ptr<QTemporaryDir> snapshotFolder_;
    Done done_;
};
