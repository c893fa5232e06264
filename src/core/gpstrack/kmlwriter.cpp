// KML 2.2: one Placemark per track holding a gx:Track per recording (in a gx:MultiTrack when
// there are several), whose <when> and <gx:coord> pairs keep each point's time. KML holds no
// ground speed, so the speed is left out.

#include "core/gpstrack/trackpoints.h"
#include "core/gpstrack/xmldocument.h"

namespace gpstrack {

namespace {

void AppendTimedTrack(pugi::xml_node parent, const CRecordingInfo& recording,
                      std::string_view zone) {
    pugi::xml_node track = parent.append_child("gx:Track");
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

void AppendPlacemark(pugi::xml_node folder, const GpsTrack& track, std::string_view zone) {
    pugi::xml_node placemark = folder.append_child("Placemark");
    AppendText(placemark, "name", track.name);
    AppendText(placemark, "description", track.kind);
    if (track.recordings.size() == 1) {
        AppendTimedTrack(placemark, *track.recordings.front(), zone);
        return;
    }
    pugi::xml_node multiTrack = placemark.append_child("gx:MultiTrack");
    AppendText(multiTrack, "altitudeMode", "clampToGround");
    AppendText(multiTrack, "gx:interpolate", "0");  // no line across the gaps between recordings
    for (const CRecordingInfo* recording : track.recordings) {
        AppendTimedTrack(multiTrack, *recording, zone);
    }
}

}  // namespace

std::string WriteKml(const std::vector<GpsTrack>& tracks, std::string_view zone) {
    pugi::xml_document document;
    pugi::xml_node folder = StartDocument(document, "kml",
                                          {{"xmlns", "http://www.opengis.net/kml/2.2"},
                                           {"xmlns:gx", "http://www.google.com/kml/ext/2.2"}})
                                .append_child("Document");
    if (!tracks.empty()) {
        AppendText(folder, "name", tracks.front().name);
        AppendText(folder, "description",
                   "Positions in degrees; no speeds (KML has no field for them).");
    }
    for (const GpsTrack& track : tracks) {
        AppendPlacemark(folder, track, zone);
    }
    return SaveDocument(document);
}

}  // namespace gpstrack
