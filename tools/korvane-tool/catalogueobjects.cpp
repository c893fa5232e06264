/*
 * Builds the JSON objects the tool prints for catalogue recording, trip and event results. Every
 * name and path goes through SetName, which stores the bytes as given and, when they are not valid
 * UTF-8, adds a "<key>Hex" field with each byte in lowercase hex. Times stored as local seconds
 * become formatted date-time text, absent optional numbers become JSON null, and "missing" comes
 * from a stat of the file at the moment of output. Trip objects are left to TripObject.
 */
#include "catalogueobjects.h"

#include "core/base/utf8text.h"
#include "core/model/localtime.h"
#include "recordingfile.h"
#include "tripobject.h"

#include <sys/stat.h>

#include <cstdio>

namespace catalogueobjects {
namespace {

// Decodes one code point at a time. A length of 0 from Decode marks an invalid sequence, and an
// empty text counts as valid.
bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8text::Decode(text, code);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// For the bytes 61 ff this stores the text as usual and adds nameHex "61ff". The loop takes each
// byte as unsigned char so a high byte prints as two digits, and digits has room for those two
// plus the terminator.
void SetName(JsonDocument& object, const char* key, const std::string& bytes) {
    object[key] = bytes;
    if (!IsUtf8(bytes)) {
        std::string hex;
        for (const unsigned char c : bytes) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", c);
            hex += digits;
        }
        object[std::string(key) + "Hex"] = hex;
    }
}

JsonDocument OptionalNumber(const std::optional<double>& value) {
    return value ? JsonDocument(*value) : JsonDocument(nullptr);
}

std::string Time(std::int64_t seconds) {
    return FormatDateTime(FromLocalSeconds(seconds));
}

}  // namespace

// Any stat failure, not only a missing file, counts as not there.
bool IsThere(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string Printable(const std::string& bytes) {
    return utf8text::Printable(bytes);
}

JsonDocument RecordingObject(const catalogue::RecordingResult& recording) {
    const catalogue::RecordingRow& row = recording.row;
    JsonDocument object;
    SetName(object, "name", row.name);
    SetName(object, "path", row.path);
    SetName(object, "camera", row.camera);
    object["type"] = catalogue::TypeName(row.type);
    object["start"] = Time(row.start);
    object["durationSeconds"] = row.durationSeconds;
    object["channels"] = row.channels;
    object["damaged"] = row.damaged;
    object["cutShort"] = row.cutShort;
    // An empty problem text is written as null.
    object["problem"] = row.problem.empty() ? JsonDocument(nullptr) : JsonDocument(row.problem);
    object["sizeBytes"] = row.size;
    object["modifiedNs"] = row.mtimeNs;
    object["fixes"] = row.measures.own.fixes;
    object["distanceMeters"] = row.measures.own.distanceMeters;
    object["maxSpeedKmh"] = row.measures.own.maxSpeedKmh;
    object["missing"] = !IsThere(row.path);
    return object;
}

// Only distance and top speed are copied into the measures. The other members of TripMeasures keep
// their defaults.
JsonDocument TripObjectOf(const catalogue::TripResult& trip) {
    trips::TripMeasures measures;
    measures.distanceMeters = trip.distanceMeters;
    measures.maxSpeedKmh = trip.maxSpeedKmh;
    return TripObject(trip.start, trip.end, trip.driveNames, trip.eventNames, measures);
}

JsonDocument EventObject(const catalogue::EventResult& event) {
    const catalogue::EventRow& row = event.row;
    JsonDocument object;
    SetName(object, "recording", event.recordingName);
    SetName(object, "path", event.recordingPath);
    SetName(object, "camera", event.camera);
    object["kind"] = row.kind;
    object["time"] = Time(event.time);
    object["offsetSeconds"] = row.offset;
    object["latitude"] = OptionalNumber(row.latitude);
    object["longitude"] = OptionalNumber(row.longitude);
    object["speedKmh"] = OptionalNumber(row.speedKmh);
    object["peakG"] = OptionalNumber(row.peakG);
    object["aboveMedianG"] = OptionalNumber(row.aboveMedianG);
    object["missing"] = !IsThere(event.recordingPath);
    return object;
}

}  // namespace catalogueobjects
