/*
 * Exports the GPS tracks of recordings to a file, doing the reading and writing in a
 * BackgroundJob. Export asks for the target with a save dialog and hands it to Start, which sets a
 * busy cursor and launches the job. Write runs on the worker; its completion callback drops the
 * job, restores the cursor and calls Report. job_ alone marks a running export: running() tests
 * it, and both Export and Start refuse while it is set. The folder of the last chosen file is
 * remembered for the next dialog.
 */
#include "gui/panes/list/gpstrackexporter.h"

#include "core/base/logtexts.h"
#include "core/gpstrack/gpstrack.h"
#include "core/library/mp4fileloader.h"
#include "core/model/recordinginfo.h"
#include "core/platform/replacefile.h"
#include "gui/base/uitext.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace {

using uitext::Text;

QString PathText(const std::filesystem::path& path) {
    // Uses QFile::decodeName, the inverse of the encodeName that Export applies to the chosen
    // name.
    return QFile::decodeName(path.native().c_str());
}

}  // namespace

GpsTrackExporter::GpsTrackExporter(QWidget* owner) : QObject(owner), owner_(owner) {}

GpsTrackExporter::~GpsTrackExporter() {
    if (job_ != nullptr) {
        job_.reset();  // the file is written whole or not at all; its report never comes
        // The completion callback would restore the cursor set in Start, but once the job is
        // dropped it never runs, so the cursor is restored here.
        QApplication::restoreOverrideCursor();
    }
}

GpsTrackFormat GpsTrackExporter::FormatOf(const std::filesystem::path& target) {
    std::string extension = target.extension().string();
    if (!extension.empty()) {
        // Drops the leading dot, so ".kml" becomes "kml". A name that GpsTrackFormatFromName does
        // not know, or no extension at all, gives GPX.
        extension.erase(0, 1);
    }
    return GpsTrackFormatFromName(extension).value_or(GpsTrackFormat::Gpx);
}

void GpsTrackExporter::Export(std::vector<CRecordingInfo> recordings, Shape shape) {
    if (running() || recordings.empty()) {
        return;
    }
    QString folder = lastFolder_;
    if (folder.isEmpty()) {
        // On first use, the dialog opens in the documents folder.
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    const std::filesystem::path first(recordings.front().fileName);
    // The suggested name is the first recording's stem with .gpx, so "A.mp4" suggests
    // "<folder>/A.gpx".
    const QString suggested = folder + "/" + PathText(first.stem()) + ".gpx";
    QString filter = "GPX (*.gpx)";
    const QString chosen = QFileDialog::getSaveFileName(
        owner_, Text(TextId::ExportGpsTrackTitle), suggested,
        "GPX (*.gpx);;KML (*.kml);;CSV (*.csv);;GeoJSON (*.geojson)", &filter);
    if (chosen.isEmpty()) {
        return;
    }
    std::filesystem::path target(QFile::encodeName(chosen).toStdString());
    // A name without an extension takes the one of the chosen type.
    if (!target.has_extension()) {
        // `filter` holds the type the user picked, for example "KML (*.kml)". Taking the text
        // after the first '.' gives "kml)", and cutting at ')' gives "kml", so "trip" becomes
        // "trip.kml".
        target += "." + filter.section('.', 1).section(')', 0, 0).toStdString();
    }
    // The folder is remembered before the job starts, so it holds even if the export fails.
    lastFolder_ = PathText(target.parent_path());
    // The format follows the final extension, so an extension typed by the user decides it, not
    // the selected filter.
    const GpsTrackFormat format = FormatOf(target);
    Start(std::move(recordings), format, std::move(target), shape);
}

bool GpsTrackExporter::Start(std::vector<CRecordingInfo> recordings, GpsTrackFormat format,
                             std::filesystem::path target, Shape shape) {
    // Checked again here because Start can also be called directly.
    if (running()) {
        return false;
    }
    WriteLog(logline::kGpsExportStart);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    job_ = std::make_unique<BackgroundJob<Outcome>>(
        this,
        [format, target, shape, recordings = std::move(recordings)](JobControl&) mutable {
            return Write(recordings, format, target, shape);
        },
        [this, target](Outcome outcome) {
            // The job is dropped first, so running() is already false in Report and in handlers of
            // finished(), which may start another export.
            job_.reset();
            QApplication::restoreOverrideCursor();
            Report(outcome, target);
        });
    return true;
}

GpsTrackExporter::Outcome GpsTrackExporter::Write(std::vector<CRecordingInfo>& recordings,
                                                  GpsTrackFormat format,
                                                  const std::filesystem::path& target,
                                                  Shape shape) {
    Outcome outcome;
    MP4FileLoader loader;
    std::vector<const CRecordingInfo*> tracks;
    for (CRecordingInfo& recording : recordings) {
        // A recording whose metadata cannot be read is recorded as "fileName: detail" and left
        // out.
        if (const Expected<void> read = loader.GetMetadataFromMP4File(recording); !read) {
            outcome.skipped.push_back(recording.fileName + ": " + read.error().detail);
            continue;
        }
        if (std::none_of(recording.gpsSamples.begin(), recording.gpsSamples.end(),
                         [](const GpsSample& sample) { return sample.IsFix(); })) {
            ++outcome.withoutFixes;
        }
        tracks.push_back(&recording);
    }
    if (tracks.empty()) {
        // When nothing could be read, the error is the first skip reason, or "No recording" when
        // no reason exists, as with an empty list passed to Start.
        outcome.error = outcome.skipped.empty() ? "No recording" : outcome.skipped.front();
        outcome.skipped.clear();
        return outcome;
    }
    std::string document;
    if (shape == Shape::OneTrip) {
        // One trip is a single track named from the first readable recording's date and time.
        // Event recordings go to its events and the others to its recordings.
        GpsTrack trip{.name = "Trip " + tracks.front()->dateText + " " + tracks.front()->timeText,
                      .kind = "Trip"};
        for (const CRecordingInfo* recording : tracks) {
            (recording->type == RecordingType::Event ? trip.events : trip.recordings)
                .push_back(recording);
        }
        document = WriteGpsTrackDocument(format, {trip}, "");
    } else {
        document = WriteGpsTracks(format, tracks, "");
    }
    // ReplaceFileContents gives success and leaves any failure text in outcome.error.
    outcome.ok = ReplaceFileContents(target, document, outcome.error);
    return outcome;
}

void GpsTrackExporter::Report(const Outcome& outcome, const std::filesystem::path& target) {
    QString message;
    if (outcome.ok) {
        // On success the message names the file, then each skipped recording, then how many
        // recordings had no GPS.
        message = Text(TextId::GpsTrackSaved) + "\n" + PathText(target);
        for (const std::string& skipped : outcome.skipped) {
            message += "\n" + Text(TextId::GpsTrackLeftOut).arg(QString::fromStdString(skipped));
        }
        if (outcome.withoutFixes > 0) {
            message += "\n" + Text(TextId::GpsTrackWithoutGps).arg(outcome.withoutFixes);
        }
    } else {
        message = Text(TextId::GpsTrackNotSaved) + "\n" + QString::fromStdString(outcome.error);
    }
    WriteLog(outcome.ok ? logline::kGpsExportEnd : logline::kGpsExportFailed);
    // owner_ is a QPointer, so it is null once the owner widget has gone; then only finished()
    // reports.
    if (owner_ != nullptr) {
        auto* box =
            new QMessageBox(outcome.ok ? QMessageBox::Information : QMessageBox::Warning,
                            owner_->window()->windowTitle(), message, QMessageBox::Ok, owner_);
        // open() shows the box without blocking, and it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    emit finished(outcome.ok, message);
}
