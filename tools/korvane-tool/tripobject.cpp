/*
 * Builds the JSON object of one trip from its start and end in local seconds, the names of its
 * recordings and events, and its measures. Times are turned into text through FromLocalSeconds and
 * FormatDateTime, and the two measures are rounded to one decimal.
 */
#include "tripobject.h"

#include "core/model/localtime.h"
#include "recordingfile.h"

#include <cmath>
#include <vector>

namespace {

// Rounds half away from zero at the first decimal, e.g. 2.25 becomes 2.3 and 12.34 becomes 12.3.
double OneDecimal(double value) {
    return std::round(value * 10.0) / 10.0;
}

}  // namespace

JsonDocument TripObject(std::int64_t start, std::int64_t end,
                        std::span<const std::string> recordings,
                        std::span<const std::string> events, const trips::TripMeasures& measures) {
    JsonDocument object;
    object["start"] = FormatDateTime(FromLocalSeconds(start));
    object["end"] = FormatDateTime(FromLocalSeconds(end));
    // Taken as given, not clamped, so an end before the start yields a negative duration.
    object["durationSeconds"] = end - start;
    object["recordings"] = std::vector<std::string>(recordings.begin(), recordings.end());
    object["events"] = std::vector<std::string>(events.begin(), events.end());
    object["distanceMeters"] = OneDecimal(measures.distanceMeters);
    object["maxSpeedKmh"] = OneDecimal(measures.maxSpeedKmh);
    return object;
}
