/*
 * Summarizes an incident range for the report from the readable recordings' metadata: the recorder
 * clock's median offset from GPS time, the recording covering the range's start, the first and
 * last GPS fixes, the top speed and the peak G-force. Each sample's time is the recording's local
 * start plus its offset in playback seconds. The range is closed in whole seconds, and the
 * recordings are taken in the order given, which matters for ties. DescribeRecorder builds the
 * recorder phrase used in both the report and bag-info.
 */
#include "core/evidence/incidentsummary.h"

#include "core/model/localtime.h"

#include <algorithm>
#include <cmath>

namespace evidence {

namespace {

using Recording = std::shared_ptr<const CRecordingInfo>;

// The playback second of GPS sample `index`: one a second untagged, a whole number of samples a
// second tagged, as the map's lookup has it.
double GpsSampleSecond(const CRecordingInfo& recording, std::size_t index) {
    // Example: tagged, 60 s long with 300 samples gives 5 per second, so sample 12 falls at second
    // 2. Untagged, sample 12 falls at second 12. Fewer samples than seconds floors the rate at 1.
    if (!recording.tagged || recording.durationSeconds <= 0) {
        return static_cast<double>(index);
    }
    const std::size_t perSecond = std::max<std::size_t>(
        1, recording.gpsSamples.size() / static_cast<std::size_t>(recording.durationSeconds));
    return static_cast<double>(index / perSecond);
}

// Each GPS UTC second i is paired with local second start + i. Example: start 1000, i = 3 and UTC
// 997 give an offset of 6. nth_element picks the upper median when the count is even, and there is
// no value without any GPS time.
std::optional<std::int64_t> MedianClockOffset(const std::vector<Recording>& recordings) {
    std::vector<std::int64_t> offsets;
    for (const Recording& recording : recordings) {
        const std::int64_t start = ToLocalSeconds(recording->createdTime);
        for (std::size_t i = 0; i < recording->gpsUtcSeconds.size(); ++i) {
            if (recording->gpsUtcSeconds[i] != CRecordingInfo::kNoGpsTime) {
                offsets.push_back(start + static_cast<std::int64_t>(i) -
                                  recording->gpsUtcSeconds[i]);
            }
        }
    }
    if (offsets.empty()) {
        return std::nullopt;
    }
    const auto middle = offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2);
    std::nth_element(offsets.begin(), middle, offsets.end());
    return *middle;
}

}  // namespace

IncidentSummary SummarizeRange(const std::vector<Recording>& recordings, std::int64_t fromSeconds,
                               std::int64_t toSeconds) {
    IncidentSummary summary;
    summary.fromSeconds = fromSeconds;
    summary.toSeconds = toSeconds;
    summary.clockOffsetSeconds = MedianClockOffset(recordings);
    // Second `to` counts as a whole: a sample at to + 0.5 is inside, one at to + 1 is not.
    const auto inRange = [&](double local) {
        return local >= static_cast<double>(fromSeconds) &&
               local < static_cast<double>(toSeconds) + 1.0;
    };
    for (const Recording& recording : recordings) {
        const std::int64_t start = ToLocalSeconds(recording->createdTime);
        // A later covering recording replaces an earlier one unless that earlier one is
        // continuous. So once a continuous recording covers the start, it is kept.
        if (fromSeconds >= start && fromSeconds < start + recording->durationSeconds &&
            (summary.startRecording == nullptr ||
             summary.startRecording->type != RecordingType::Always)) {
            summary.startRecording = recording;
            summary.startRecordingSeconds = static_cast<double>(fromSeconds - start);
        }
        for (std::size_t i = 0; i < recording->gpsSamples.size(); ++i) {
            const GpsSample& fix = recording->gpsSamples[i];
            const double local = static_cast<double>(start) + GpsSampleSecond(*recording, i);
            if (!fix.IsFix() || !inRange(local)) {
                continue;
            }
            // The local time is truncated to whole seconds for the report.
            const SummaryPosition position{static_cast<std::int64_t>(local), fix};
            if (!summary.startPosition ||
                position.localSeconds < summary.startPosition->localSeconds) {
                summary.startPosition = position;
            }
            // Using >= here but < for the start means that, among samples of the same second, the
            // earliest one is kept as start and the latest one as end.
            if (!summary.endPosition ||
                position.localSeconds >= summary.endPosition->localSeconds) {
                summary.endPosition = position;
            }
            if (std::isfinite(fix.speedKmh) &&
                (!summary.topSpeed || fix.speedKmh > summary.topSpeed->fix.speedKmh)) {
                summary.topSpeed = position;
            }
        }
        // The two arrays are walked only as far as the shorter one, so a length mismatch cannot
        // index past either.
        const std::size_t samples =
            std::min(recording->gSensorSamples.size(), recording->gSensorTimes.size());
        for (std::size_t k = 0; k < samples; ++k) {
            const GSensorSample& sample = recording->gSensorSamples[k];
            const double local = static_cast<double>(start) + recording->gSensorTimes[k];
            const double magnitude =
                std::sqrt(sample.x * sample.x + sample.y * sample.y + sample.z * sample.z);
            if (inRange(local) && std::isfinite(magnitude) &&
                (!summary.peakG || magnitude > summary.peakG->magnitude)) {
                summary.peakG = SummaryPeak{static_cast<std::int64_t>(local), sample, magnitude};
            }
        }
    }
    return summary;
}

// With neither a settings file nor recordings, the result is empty, and MakePackage then leaves
// the "recorded by" clause out. The metadata kind is judged from the first recording alone.
std::string DescribeRecorder(const std::vector<Recording>& recordings, bool hasSettingsFile) {
    std::string description = hasSettingsFile ? "Tarsen recorder" : "";
    if (!recordings.empty()) {
        const bool tagged = recordings.front()->tagged;
        description += std::string(description.empty() ? "" : ", ") +
                       (tagged ? "MIRALVETON metadata" : "NMEA ($GPRMC) metadata");
    }
    return description;
}

}  // namespace evidence
