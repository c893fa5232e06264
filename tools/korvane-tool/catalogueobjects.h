#pragma once

#include "core/catalogue/cataloguequery.h"
#include "jsonoutput.h"

#include <string>

// The catalogue's rows as the tool prints and exports them. Paths and names are kept byte for
// byte: one that is not UTF-8 is printed with U+FFFD for its stray bytes and comes with its
// exact bytes in hexadecimal beside it ("pathHex", "nameHex",
// "cameraHex").
namespace catalogueobjects {

// {name, path, camera, type, start, durationSeconds, channels, damaged, cutShort, problem,
//  sizeBytes, modifiedNs, fixes, distanceMeters, maxSpeedKmh, missing}
JsonDocument RecordingObject(const catalogue::RecordingResult& recording);
// The object "korvane-tool trips" prints, from the trip's rows.
JsonDocument TripObjectOf(const catalogue::TripResult& trip);
// {recording, path, camera, kind, time, offsetSeconds, latitude, longitude, speedKmh, peakG,
//  aboveMedianG, missing}
JsonDocument EventObject(const catalogue::EventResult& event);

// Whether the file at `path` is there now (a card taken out since it was indexed is not).
bool IsThere(const std::string& path);

// A name in a message or a table: valid UTF-8 as it is, everything else escaped.
std::string Printable(const std::string& bytes);

}  // namespace catalogueobjects
