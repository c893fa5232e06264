/*
 * Formats an incident summary into the ordered lines of report text. It takes the user texts of
 * the current language and fills their placeholders with times, positions, speeds and G values.
 * Optional values missing from the summary become the "not recorded" text. Originals come last,
 * each as a path line at indent 1 followed by its digest at indent 2, which ReportPages keeps on
 * the same page.
 */
#include "report/summarylines.h"

#include "core/base/usertexts.h"
#include "core/model/localtime.h"

#include <cstdlib>

namespace {

QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

QString Number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString PositionText(const std::optional<evidence::SummaryPosition>& position) {
    if (!position) {
        return Text(TextId::SummaryNotRecorded);
    }
    // Coordinates take six decimals, followed by the local time of the fix.
    return QString("%1, %2 (%3)")
        .arg(Number(position->fix.latitude, 6), Number(position->fix.longitude, 6),
             SummaryTimeText(position->localSeconds));
}

}  // namespace

QString SummaryTimeText(std::int64_t seconds) {
    // Year as four zero-padded digits, every other field as two.
    const DateTime time = FromLocalSeconds(seconds);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                             time.hour, time.minute, time.second);
}

QString SignedDurationText(std::int64_t seconds) {
    // Only the magnitude is split and the sign is prefixed, so −3723 becomes "-01:01:03". Hours do
    // not wrap at 24: 90000 gives "+25:00:00".
    const std::int64_t magnitude = std::llabs(seconds);
    return QString::asprintf(
        "%c%02lld:%02lld:%02lld", seconds < 0 ? '-' : '+', static_cast<long long>(magnitude / 3600),
        static_cast<long long>(magnitude % 3600 / 60), static_cast<long long>(magnitude % 60));
}

std::vector<SummaryLine> SummaryLines(const evidence::IncidentSummary& summary) {
    const QString notRecorded = Text(TextId::SummaryNotRecorded);
    std::vector<SummaryLine> lines;
    lines.push_back(
        {Text(TextId::SummaryRangeLocal)
             .arg(SummaryTimeText(summary.fromSeconds), SummaryTimeText(summary.toSeconds))});
    // With a known offset, UTC is local minus offset: an offset of 32400 turns local second 32400
    // into UTC second 0.
    if (summary.clockOffsetSeconds) {
        const std::int64_t offset = *summary.clockOffsetSeconds;
        lines.push_back({Text(TextId::SummaryRangeUtc)
                             .arg(SummaryTimeText(summary.fromSeconds - offset),
                                  SummaryTimeText(summary.toSeconds - offset))});
        lines.push_back({Text(TextId::SummaryClockOffset).arg(SignedDurationText(offset))});
    } else {
        lines.push_back({Text(TextId::SummaryRangeUtcUnknown)});
        lines.push_back({Text(TextId::SummaryClockOffset).arg(notRecorded)});
    }
    lines.push_back({Text(TextId::SummaryStartPosition).arg(PositionText(summary.startPosition))});
    lines.push_back({Text(TextId::SummaryEndPosition).arg(PositionText(summary.endPosition))});
    // Speed is rounded to whole km/h and shown with the time it was reached.
    const QString topSpeed = summary.topSpeed
                                 ? QString("%1 km/h (%2)")
                                       .arg(Number(summary.topSpeed->fix.speedKmh, 0),
                                            SummaryTimeText(summary.topSpeed->localSeconds))
                                 : notRecorded;
    lines.push_back({Text(TextId::SummaryTopSpeed).arg(topSpeed)});
    QString peak = notRecorded;
    if (summary.peakG) {
        const GSensorSample& sample = summary.peakG->sample;
        // Magnitude and each axis take two decimals, with the local time of the sample.
        peak = QString("%1 g (%2; X= %3, Y= %4, Z= %5)")
                   .arg(Number(summary.peakG->magnitude, 2),
                        SummaryTimeText(summary.peakG->localSeconds), Number(sample.x, 2),
                        Number(sample.y, 2), Number(sample.z, 2));
    }
    lines.push_back({Text(TextId::SummaryPeakG).arg(peak)});
    lines.push_back(
        {Text(TextId::SummaryRecorder)
             .arg(summary.recorder.empty() ? notRecorded
                                           : QString::fromStdString(summary.recorder))});
    lines.push_back({Text(TextId::SummaryOriginals)});
    for (const evidence::SummaryOriginal& original : summary.originals) {
        const QString path = QString::fromStdString(original.path);
        // A damaged original's path is placed inside the damaged text; either way it is one level
        // under the originals heading.
        lines.push_back({original.damaged ? Text(TextId::SummaryDamaged).arg(path) : path, 1});
        lines.push_back({QString::fromStdString(original.sha256), 2});
    }
    return lines;
}
