#pragma once

#include "core/model/recordinginfo.h"
#include "core/trips/tripgrouping.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The GPS tracks of recordings as documents for mapping programs. A track is one recording, or
// the recordings of a trip one after the other; each recording's fixes are timed at its start
// (from its name) plus the fix's place in the recording, and fixes that are not positions are
// left out. Pure functions: any thread, no I/O.

enum class GpsTrackFormat { Gpx, Kml, Csv, GeoJson };

// "gpx", "kml", "csv" or "geojson" in any case; nothing for another name.
std::optional<GpsTrackFormat> GpsTrackFormatFromName(std::string_view name);
// The file name extension of a format, without the dot: "gpx", "kml", "csv", "geojson".
std::string_view GpsTrackExtension(GpsTrackFormat format);

// One track of a document.
struct GpsTrack {
    std::string name;
    std::string kind;  // "Always", "Event", ... for a recording; "Trip" for a trip
    std::vector<const CRecordingInfo*> recordings;  // its pieces, in time order; none null
    std::vector<const CRecordingInfo*> events;      // its event recordings; none null
};

// One track per recording, in the order given: named after its file and of its kind; an Event
// recording is its own event.
std::vector<GpsTrack> RecordingTracks(const std::vector<const CRecordingInfo*>& recordings);
// One track per trip of `grouping`, grouped from `recordings` (none null), in time order:
// named "Trip" and its start ("Trip 2024-05-02 08:10:00"), holding its continuous recordings
// and its events.
std::vector<GpsTrack> TripTracks(const trips::TripGrouping& grouping,
                                 const std::vector<const CRecordingInfo*>& recordings);

// True for "" (no zone) and for "+HH:MM" or "-HH:MM" with hours up to 14.
bool IsGpsTrackUtcOffset(std::string_view text);

// One document of `tracks`, in the given order:
// - GPX 1.1: a <trk> per track with a <trkseg> per recording, the speed in Garmin's
//   TrackPointExtension (metres per second);
// - KML 2.2: a Placemark per track holding a timed gx:Track, or a gx:MultiTrack of one per
//   recording;
// - CSV: a header row and one row per fix, named after its track (speed in km/h);
// - GeoJSON (RFC 7946): a FeatureCollection with a LineString Feature per track (coordinates
//   [longitude, latitude]; properties name, kind, recordings, and per position times and
//   speedsKmh, null where not known; a track of fewer than two fixes has a null geometry), then
//   a Point Feature for each event (properties name, kind "Event", time, speedKmh and the tracks
//   it belongs to) at its fix nearest its middle, where the recorder puts the shock. An event of
//   several tracks is one Point; one without a fix has none.
// These units are fixed whatever unit the viewer shows speeds in, and each document says its
// own: the GPX metadata's and the KML document's description, the CSV column "speed_kmh".
// The recorder keeps local time without a zone; `utcOffset` ("" or as IsGpsTrackUtcOffset
// accepts) is added to every time. Names that are not valid UTF-8, or hold characters XML does
// not allow, have those bytes replaced by U+FFFD.
std::string WriteGpsTrackDocument(GpsTrackFormat format, const std::vector<GpsTrack>& tracks,
                                  std::string_view utcOffset);
// The same with one track per recording (RecordingTracks).
std::string WriteGpsTracks(GpsTrackFormat format,
                           const std::vector<const CRecordingInfo*>& recordings,
                           std::string_view utcOffset);
