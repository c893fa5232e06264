// GPX 1.1: one <trk> per track with one <trkseg> per recording.

#include "core/gpstrack/trackpoints.h"
#include "core/gpstrack/xmldocument.h"

namespace gpstrack {

namespace {

// Adds one trkseg per recording, even one with no fixes, and a trkpt for each fix: lat and lon as
// attributes, then the time.
void AppendSegment(pugi::xml_node track, const CRecordingInfo& recording, std::string_view zone) {
    pugi::xml_node segment = track.append_child("trkseg");
    for (const TrackPoint& point : TrackPoints(recording)) {
        pugi::xml_node trackPoint = segment.append_child("trkpt");
        trackPoint.append_attribute("lat") = FormatNumber(point.latitude).c_str();
        trackPoint.append_attribute("lon") = FormatNumber(point.longitude).c_str();
        AppendText(trackPoint, "time", IsoTime(recording.createdTime, point.offsetMs, zone));
        // A negative speed means not known, and such a point gets no extensions element at all.
        if (point.speedKmh >= 0.0) {
            // gpxtpx:speed is in metres per second, so km/h is divided by 3.6: 36 km/h is written
            // as 10.
            AppendText(
                trackPoint.append_child("extensions").append_child("gpxtpx:TrackPointExtension"),
                "gpxtpx:speed", FormatNumber(point.speedKmh / 3.6));
        }
    }
}

// The track's name and kind go into name and type ahead of the segments, which follow in the
// track's own recording order.
void AppendTrack(pugi::xml_node gpx, const GpsTrack& track, std::string_view zone) {
    pugi::xml_node element = gpx.append_child("trk");
    AppendText(element, "name", track.name);
    AppendText(element, "type", track.kind);
    for (const CRecordingInfo* recording : track.recordings) {
        AppendSegment(element, *recording, zone);
    }
}

}  // namespace

std::string WriteGpx(const std::vector<GpsTrack>& tracks, std::string_view zone) {
    pugi::xml_document document;
    pugi::xml_node gpx = StartDocument(
        document, "gpx",
        {{"version", "1.1"},
         {"creator", "korvane-tool"},
         {"xmlns", "http://www.topografix.com/GPX/1/1"},
         {"xmlns:gpxtpx", "http://www.garmin.com/xmlschemas/TrackPointExtension/v2"},
         {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
         {"xsi:schemaLocation",
          "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd"}});
    // With no tracks the gpx element carries only its attributes and no metadata.
    if (!tracks.empty()) {
        // The document is named after its track, or after the first of several, and says the
        // unit of its speeds, whatever unit the viewer shows them in.
        pugi::xml_node metadata = gpx.append_child("metadata");
        AppendText(metadata, "name", tracks.front().name);
        AppendText(metadata, "desc", "Speeds (gpxtpx:speed) in metres per second.");
        // The metadata time is the first recording's start at offset zero, with the same zone as
        // the points.
        if (!tracks.front().recordings.empty()) {
            AppendText(metadata, "time",
                       IsoTime(tracks.front().recordings.front()->createdTime, 0, zone));
        }
    }
    for (const GpsTrack& track : tracks) {
        AppendTrack(gpx, track, zone);
    }
    return SaveDocument(document);
}

}  // namespace gpstrack
