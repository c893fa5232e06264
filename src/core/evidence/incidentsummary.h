#pragma once

#include "core/model/recordinginfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the summary page of an incident package's report states, measured from the recordings
// of the range: plain values, for the report to word in the user's language.
namespace evidence {

// An original recording as the package holds it.
struct SummaryOriginal {
    std::string path;      // in the bag, "data/originals/MP4_INFINITE/REC_....mp4"
    std::string sha256;    // of the original as read, 64 lowercase hexadecimal digits
    bool damaged = false;  // cut short: its metadata cannot be read, and the clip leaves it out
};

// A position at one moment of the range.
struct SummaryPosition {
    std::int64_t localSeconds = 0;  // when, on the recorder's clock (ToLocalSeconds)
    GpsSample fix;
};

struct SummaryPeak {
    std::int64_t localSeconds = 0;
    GSensorSample sample;
    double magnitude = 0.0;  // in g, the length of (x, y, z)
};

struct IncidentSummary {
    std::int64_t fromSeconds = 0;  // the range on the recorder's clock, both ends included
    std::int64_t toSeconds = 0;
    // The recorder's clock less GPS time (UTC), in seconds: the card's time zone and the clock's
    // error together. The median over the range's recordings that carry the GPS time; none
    // when no recording does.
    std::optional<std::int64_t> clockOffsetSeconds;
    std::optional<SummaryPosition> startPosition;  // the first fix in the range
    std::optional<SummaryPosition> endPosition;    // the last one
    std::optional<SummaryPosition> topSpeed;       // the fix with the highest speed
    std::optional<SummaryPeak> peakG;              // the strongest G-sensor sample
    std::string recorder;                          // what the card's files say of the recorder
    std::vector<SummaryOriginal> originals;        // in the bag's order
    // The recording and its playback time at the range's start, for the report's first pages;
    // null when no readable recording holds that moment.
    std::shared_ptr<const CRecordingInfo> startRecording;
    double startRecordingSeconds = 0.0;
};

// The readable recordings of the range (metadata read, any order, each with its start on the
// recorder's clock) measured over [from, to]: clock offset, positions, top speed, peak G and the
// recording of the start. The originals and the recorder are the caller's to fill.
IncidentSummary SummarizeRange(const std::vector<std::shared_ptr<const CRecordingInfo>>& recordings,
                               std::int64_t fromSeconds, std::int64_t toSeconds);

// What the card's files say of the recorder that made them. They carry no model name: a settings
// file (setting/velmar_setup.*) is the Tarsen family's, and the metadata track is either the
// layout tagged "MIRALVETON" or NMEA sentences. "Tarsen recorder, MIRALVETON metadata"; empty
// when nothing is known.
std::string DescribeRecorder(const std::vector<std::shared_ptr<const CRecordingInfo>>& recordings,
                             bool hasSettingsFile);

}  // namespace evidence
