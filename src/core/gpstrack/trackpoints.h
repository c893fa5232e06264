#pragma once

// What the track writers share: a recording's fixes as timed points, and the text forms of
// names, numbers and times.

#include "core/gpstrack/gpstrack.h"
#include "core/model/recordinginfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gpstrack {

struct TrackPoint {
    double latitude = 0.0;
    double longitude = 0.0;
    double speedKmh = -1.0;     // negative: not known
    std::int64_t offsetMs = 0;  // after the recording's start
};

// The fixes of `recording` that are positions (GpsSample::IsFix), each at its time within the
// recording. Tagged recordings may hold several fixes a second (a whole number of them); others
// one.
std::vector<TrackPoint> TrackPoints(const CRecordingInfo& recording);

// The ISO 8601 time `milliseconds` after `start`, with `zone` appended ("" for none);
// milliseconds appear only when not zero.
std::string IsoTime(const DateTime& start, std::int64_t milliseconds, std::string_view zone);

// `value` in the shortest form that reads back to the same double.
std::string FormatNumber(double value);

// `text` as XML 1.0 character data may hold it: bytes that are not UTF-8 and the characters
// XML does not allow (controls other than tab and line feed, U+FFFE, U+FFFF) become U+FFFD.
// Markup characters stay; escaping them is the XML writer's work.
std::string XmlSafeText(std::string_view text);

// The fix of `recording` nearest its middle, if it has one.
std::optional<TrackPoint> MiddlePoint(const CRecordingInfo& recording);

// The writers, one per format.
std::string WriteGpx(const std::vector<GpsTrack>& tracks, std::string_view zone);
std::string WriteKml(const std::vector<GpsTrack>& tracks, std::string_view zone);
std::string WriteCsv(const std::vector<GpsTrack>& tracks, std::string_view zone);
std::string WriteGeoJson(const std::vector<GpsTrack>& tracks, std::string_view zone);

}  // namespace gpstrack
