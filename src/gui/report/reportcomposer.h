#pragma once

#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/report/mappicturesource.h"
#include "report/reportdata.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

// Composes the report of the current recording at the current playback position: pictures of
// both channels, the map view's picture and the information lines.
//
// The session has the channels write their pictures into a private temporary folder and says
// when they are written; the composer goes on when that answer reaches the event loop (the GUI
// thread keeps running meanwhile). A picture that was not written is left out and named in the
// problems. GUI thread only.
class ReportComposer : public QObject {
    Q_OBJECT

public:
    // The composed report and, one per line, what it had to go without.
    using Done = std::function<void(ReportData report, QStringList problems)>;
    // Asks the channels to write their pictures for `path` and answers on any thread.
    using SnapshotRequest =
        std::function<void(const std::string& path, PlaybackSession::CaptureDone done)>;

    ReportComposer(PlaybackSession& session, QObject* parent = nullptr);
    ~ReportComposer() override;

    // Not owned; must outlive the compositions. Without one the map area stays empty.
    void SetMapPictureSource(MapPictureSource* source) { mapPicture_ = source; }
    // Replaces the session's capture; for tests.
    void SetSnapshotRequest(SnapshotRequest request) { requestSnapshots_ = std::move(request); }

    // Starts composing; false, doing nothing, without a current recording or while a
    // composition is pending. `done` runs on the GUI thread once the report is complete.
    bool ComposeReportData(Done done);
    bool IsComposing() const { return composing_; }

private:
    void Complete(const std::vector<std::string>& files);

    PlaybackSession& session_;
    MapPictureSource* mapPicture_ = nullptr;
    SnapshotRequest requestSnapshots_;

    // Of the pending composition:
    bool composing_ = false;
    RecordingPtr recording_;  // the playlist may move on meanwhile; this one stays as it is
    std::unique_ptr<QTemporaryDir> snapshotFolder_;
    Done done_;
};
