#pragma once

#include "core/model/recordinginfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The GPS tracks of recordings as documents for mapping programs. Each recording becomes one
// track of its fixes, timed at its start (from its name) plus the fix's place in the recording;
// fixes that are not positions are left out. Pure functions: any thread, no I/O.

enum class GpsTrackFormat { Gpx, Kml, Csv };

// "gpx", "kml" or "csv" in any case; nothing for another name.
std::optional<GpsTrackFormat> GpsTrackFormatFromName(std::string_view name);
// The file name extension of a format, without the dot: "gpx", "kml", "csv".
std::string_view GpsTrackExtension(GpsTrackFormat format);

// True for "" (no zone) and for "+HH:MM" or "-HH:MM" with hours up to 14.
bool IsGpsTrackUtcOffset(std::string_view text);

// One document with one track per recording, in the given order (none may be null):
// GPX 1.1 with the speed in Garmin's TrackPointExtension (metres per second), KML 2.2 with a
// timed gx:Track per recording (no speed), or CSV with a header row and one row per fix (speed
// in km/h). These units are fixed whatever unit the viewer shows speeds in, and each document
// says its own: the GPX metadata's and the KML document's description, the CSV column
// "speed_kmh". The recorder keeps local time without a zone; `utcOffset` ("" or as
// IsGpsTrackUtcOffset accepts) is added to every time. Names that are not valid UTF-8, or hold
// characters XML does not allow, have those bytes replaced by U+FFFD.
std::string WriteGpsTracks(GpsTrackFormat format,
                           const std::vector<const CRecordingInfo*>& recordings,
                           std::string_view utcOffset);
