// CSV (RFC 4180): a header row, then one row per point named after its track, lines ending in
// CR LF. Names are made valid UTF-8 as in the XML formats.

#include "core/gpstrack/trackpoints.h"

namespace gpstrack {

namespace {

// A field quoted when it holds a comma, a quote or a line break, its quotes doubled.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string WriteCsv(const std::vector<GpsTrack>& tracks, std::string_view zone) {
    std::string csv = "name,time,latitude,longitude,speed_kmh\r\n";
    for (const GpsTrack& track : tracks) {
        const std::string name = CsvField(XmlSafeText(track.name));
        for (const CRecordingInfo* recording : track.recordings) {
            for (const TrackPoint& point : TrackPoints(*recording)) {
                csv += name + "," + IsoTime(recording->createdTime, point.offsetMs, zone) + "," +
                       FormatNumber(point.latitude) + "," + FormatNumber(point.longitude) + "," +
                       (point.speedKmh >= 0.0 ? FormatNumber(point.speedKmh) : "") + "\r\n";
            }
        }
    }
    return csv;
}

}  // namespace gpstrack
