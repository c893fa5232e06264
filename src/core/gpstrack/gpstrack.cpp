#include "core/gpstrack/gpstrack.h"

#include "core/gpstrack/trackpoints.h"

#include <algorithm>
#include <cctype>

namespace {

struct FormatName {
    GpsTrackFormat format;
    std::string_view name;
};

constexpr FormatName kFormats[] = {
    {GpsTrackFormat::Gpx, "gpx"},
    {GpsTrackFormat::Kml, "kml"},
    {GpsTrackFormat::Csv, "csv"},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<GpsTrackFormat> GpsTrackFormatFromName(std::string_view name) {
    for (const FormatName& entry : kFormats) {
        if (SameIgnoringCase(entry.name, name)) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::string_view GpsTrackExtension(GpsTrackFormat format) {
    for (const FormatName& entry : kFormats) {
        if (entry.format == format) {
            return entry.name;
        }
    }
    return {};
}

bool IsGpsTrackUtcOffset(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    const auto digit = [&text](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    return text.size() == 6 && (text[0] == '+' || text[0] == '-') && digit(1) && digit(2) &&
           text[3] == ':' && digit(4) && digit(5) && (text[1] - '0') * 10 + (text[2] - '0') <= 14 &&
           text[4] < '6';
}

std::string WriteGpsTracks(GpsTrackFormat format,
                           const std::vector<const CRecordingInfo*>& recordings,
                           std::string_view utcOffset) {
    switch (format) {
        case GpsTrackFormat::Gpx:
            return gpstrack::WriteGpx(recordings, utcOffset);
        case GpsTrackFormat::Kml:
            return gpstrack::WriteKml(recordings, utcOffset);
        case GpsTrackFormat::Csv:
            return gpstrack::WriteCsv(recordings, utcOffset);
    }
    return {};
}
