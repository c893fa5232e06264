/*
 * Builds a ReportData for one time of a recording by decoding each channel's frame from the file
 * and deriving the information lines from the moment at that time. A failed decode appends a line
 * to problems and leaves that channel's image null; the map image is never set.
 */
#include "report/reportattime.h"

#include "core/capture/informationlines.h"
#include "core/model/moment.h"
#include "render/framegrab.h"

ReportData ReportAtTime(const CRecordingInfo& recording, double seconds,
                        std::vector<std::string>& problems) {
    ReportData report;
    report.twoChannels = recording.videoTrackCount >= 2;
    // One track, or two when the recording has at least two video tracks.
    for (int track = 0; track < (report.twoChannels ? 2 : 1); ++track) {
        const Expected<QImage> frame = render::DecodeFrameAt(recording.path, track, seconds);
        if (!frame) {
            problems.push_back("channel " + std::to_string(track + 1) + ": " +
                               frame.error().detail);
            continue;
        }
        (track == 0 ? report.channel1Image : report.channel2Image) = *frame;
    }
    // The moment is looked up by its fraction of the duration: 30 s of a 60 s recording gives 0.5.
    // A zero or negative duration maps to the start and avoids dividing by it.
    const float position = recording.durationSeconds > 0
                               ? static_cast<float>(seconds / recording.durationSeconds)
                               : 0.0f;
    const InformationLines lines = MakeInformationLines(MomentAt(recording, position));
    report.gSensorLine = QString::fromStdString(lines.gSensor);
    report.latitudeLine = QString::fromStdString(lines.latitude);
    report.longitudeLine = QString::fromStdString(lines.longitude);
    report.fileName = QString::fromStdString(recording.fileName);
    report.momentText = QString::fromStdString(MomentText(recording.createdTime, seconds));
    return report;
}
