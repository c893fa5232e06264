#pragma once

#include "gui/base/backgroundjob.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CRecordingInfo;
enum class GpsTrackFormat;
class QWidget;

// Writes the GPS tracks of chosen recordings into one file, GPX, KML or CSV as the file's
// extension says, chosen with a save dialog. The recordings' metadata is read and the file
// written on a thread of its own, so the window stays responsive; the file appears only once it
// is complete (an earlier file of that name is replaced) and a failure leaves nothing behind. A
// recording that cannot be read is left out and named; only when none can be read is nothing
// written.
// The outcome is told in a message box over `owner` and by finished(). GUI thread only.
class GpsTrackExporter : public QObject {
    Q_OBJECT

public:
    // One track per recording, or the recordings of one trip as one track (a segment per
    // continuous recording, its event recordings marked).
    enum class Shape { TrackPerRecording, OneTrip };

    explicit GpsTrackExporter(QWidget* owner);
    // Waits for a running export to end.
    ~GpsTrackExporter() override;

    // Asks for the file (in the folder of the last export, else the documents folder), then
    // starts writing. Nothing while an export runs or without recordings.
    void Export(std::vector<CRecordingInfo> recordings, Shape shape = Shape::TrackPerRecording);
    // Starts writing `recordings` to `target` without asking. False while an export runs.
    bool Start(std::vector<CRecordingInfo> recordings, GpsTrackFormat format,
               std::filesystem::path target, Shape shape = Shape::TrackPerRecording);
    bool running() const { return job_ != nullptr; }

    // The format a file name asks for by its extension; GPX for any other name.
    static GpsTrackFormat FormatOf(const std::filesystem::path& target);

signals:
    // `message` is the text the message box shows.
    void finished(bool ok, const QString& message);

private:
    struct Outcome {
        bool ok = false;
        std::string error;
        std::size_t withoutFixes = 0;      // recordings that gave no point
        std::vector<std::string> skipped;  // "name: why" of each recording that could not be read
    };
    // Worker thread: reads the metadata, writes the document.
    static Outcome Write(std::vector<CRecordingInfo>& recordings, GpsTrackFormat format,
                         const std::filesystem::path& target, Shape shape);
    void Report(const Outcome& outcome, const std::filesystem::path& target);

    QPointer<QWidget> owner_;
    QString lastFolder_;
    std::unique_ptr<BackgroundJob<Outcome>> job_;  // the export running, if any
};
