// KML 2.2: one Placemark per recording holding a gx:Track, whose <when> and <gx:coord> pairs
// keep each point's time. KML holds no ground speed, so the speed is left out.

#include "core/gpstrack/trackpoints.h"
#include "core/gpstrack/xmldocument.h"

namespace gpstrack {

namespace {

void AppendPlacemark(pugi::xml_node folder, const CRecordingInfo& recording,
                     std::string_view zone) {
    pugi::xml_node placemark = folder.append_child("Placemark");
    AppendText(placemark, "name", recording.fileName);
    AppendText(placemark, "description", recording.GetEnglishTypeText());
    pugi::xml_node track = placemark.append_child("gx:Track");
    const std::vector<TrackPoint> points = TrackPoints(recording);
    for (const TrackPoint& point : points) {
        AppendText(track, "when", IsoTime(recording.createdTime, point.offsetMs, zone));
    }
    for (const TrackPoint& point : points) {
        // Longitude first, then latitude and altitude (not known: on the ground).
        AppendText(track, "gx:coord",
                   FormatNumber(point.longitude) + " " + FormatNumber(point.latitude) + " 0");
    }
}

}  // namespace

std::string WriteKml(const std::vector<const CRecordingInfo*>& recordings, std::string_view zone) {
    pugi::xml_document document;
    pugi::xml_node folder = StartDocument(document, "kml",
                                          {{"xmlns", "http://www.opengis.net/kml/2.2"},
                                           {"xmlns:gx", "http://www.google.com/kml/ext/2.2"}})
                                .append_child("Document");
    if (!recordings.empty()) {
        AppendText(folder, "name", recordings.front()->fileName);
        AppendText(folder, "description",
                   "Positions in degrees; no speeds (KML has no field for them).");
    }
    for (const CRecordingInfo* recording : recordings) {
        AppendPlacemark(folder, *recording, zone);
    }
    return SaveDocument(document);
}

}  // namespace gpstrack
