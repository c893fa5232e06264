// GPX 1.1: one <trk> per recording with one <trkseg> of its points.

#include "core/gpstrack/trackpoints.h"
#include "core/gpstrack/xmldocument.h"

namespace gpstrack {

namespace {

void AppendTrack(pugi::xml_node gpx, const CRecordingInfo& recording, std::string_view zone) {
    pugi::xml_node track = gpx.append_child("trk");
    AppendText(track, "name", recording.fileName);
    AppendText(track, "type", recording.GetEnglishTypeText());
    pugi::xml_node segment = track.append_child("trkseg");
    for (const TrackPoint& point : TrackPoints(recording)) {
        pugi::xml_node trackPoint = segment.append_child("trkpt");
        trackPoint.append_attribute("lat") = FormatNumber(point.latitude).c_str();
        trackPoint.append_attribute("lon") = FormatNumber(point.longitude).c_str();
        AppendText(trackPoint, "time", IsoTime(recording.createdTime, point.offsetMs, zone));
        if (point.speedKmh >= 0.0) {
            AppendText(
                trackPoint.append_child("extensions").append_child("gpxtpx:TrackPointExtension"),
                "gpxtpx:speed", FormatNumber(point.speedKmh / 3.6));
        }
    }
}

}  // namespace

std::string WriteGpx(const std::vector<const CRecordingInfo*>& recordings, std::string_view zone) {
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
    if (!recordings.empty()) {
        // The document is named after its recording, or after the first of several, and says
        // the unit of its speeds, whatever unit the viewer shows them in.
        pugi::xml_node metadata = gpx.append_child("metadata");
        AppendText(metadata, "name", recordings.front()->fileName);
        AppendText(metadata, "desc", "Speeds (gpxtpx:speed) in metres per second.");
        AppendText(metadata, "time", IsoTime(recordings.front()->createdTime, 0, zone));
    }
    for (const CRecordingInfo* recording : recordings) {
        AppendTrack(gpx, *recording, zone);
    }
    return SaveDocument(document);
}

}  // namespace gpstrack
