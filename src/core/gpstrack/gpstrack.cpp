/*
 * Maps format names to writers and builds the tracks those writers take. The kFormats table is
 * read in both directions, and its names double as file extensions. RecordingTracks makes one
 * track per recording. TripTracks makes one track per trip of a grouping, looking up the trip's
 * recording and event indices in the given list. WriteGpsTrackDocument then hands the tracks and
 * the UTC offset to the writer of the chosen format.
 */
#include "core/gpstrack/gpstrack.h"

#include "core/gpstrack/trackpoints.h"
#include "core/model/localtime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

struct FormatName {
    GpsTrackFormat format;
    std::string_view name;
};

constexpr FormatName kFormats[] = {
    {GpsTrackFormat::Gpx, "gpx"},
    {GpsTrackFormat::Kml, "kml"},
    {GpsTrackFormat::Csv, "csv"},
    {GpsTrackFormat::GeoJson, "geojson"},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal is false when the lengths differ, so "gpx" never matches
    // "gpxx".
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
    // Reached only by a value outside the enumeration, since every listed format is in the table.
    return {};
}

bool IsGpsTrackUtcOffset(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    const auto digit = [&text](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // Hours 00 to 14 and minutes 00 to 59, checked through a first minute digit under 6: "+05:30"
    // and "-14:00" pass, "+15:00" and "+05:60" do not.
    return text.size() == 6 && (text[0] == '+' || text[0] == '-') && digit(1) && digit(2) &&
           text[3] == ':' && digit(4) && digit(5) && (text[1] - '0') * 10 + (text[2] - '0') <= 14 &&
           text[4] < '6';
}

std::vector<GpsTrack> RecordingTracks(const std::vector<const CRecordingInfo*>& recordings) {
    std::vector<GpsTrack> tracks;
    for (const CRecordingInfo* recording : recordings) {
        // The new track is filled through this reference at once, before the next emplace_back can
        // move the vector's storage.
        GpsTrack& track = tracks.emplace_back();
        track.name = recording->fileName;
        track.kind = recording->GetEnglishTypeText();
        track.recordings = {recording};
        if (recording->type == RecordingType::Event) {
            track.events = {recording};
        }
    }
    return tracks;
}

std::vector<GpsTrack> TripTracks(const trips::TripGrouping& grouping,
                                 const std::vector<const CRecordingInfo*>& recordings) {
    std::vector<GpsTrack> tracks;
    for (const trips::Trip& trip : grouping.trips) {
        GpsTrack& track = tracks.emplace_back();
        const DateTime start = FromLocalSeconds(trip.start);
        // The pattern, as in "Trip 2024-05-02 08:10:00", takes 24 characters, well inside 48.
        char name[48];
        std::snprintf(name, sizeof name, "Trip %04d-%02d-%02d %02d:%02d:%02d", start.year,
                      start.month, start.day, start.hour, start.minute, start.second);
        track.name = name;
        track.kind = "Trip";
        for (const std::size_t index : trip.recordings) {
            // An index past the end of recordings is skipped rather than read, for events as for
            // recordings.
            if (index < recordings.size()) {
                track.recordings.push_back(recordings[index]);
            }
        }
        for (const std::size_t index : trip.events) {
            if (index < recordings.size()) {
                track.events.push_back(recordings[index]);
            }
        }
    }
    return tracks;
}

std::string WriteGpsTrackDocument(GpsTrackFormat format, const std::vector<GpsTrack>& tracks,
                                  std::string_view utcOffset) {
    switch (format) {
        case GpsTrackFormat::Gpx:
            return gpstrack::WriteGpx(tracks, utcOffset);
        case GpsTrackFormat::Kml:
            return gpstrack::WriteKml(tracks, utcOffset);
        case GpsTrackFormat::Csv:
            return gpstrack::WriteCsv(tracks, utcOffset);
        case GpsTrackFormat::GeoJson:
            return gpstrack::WriteGeoJson(tracks, utcOffset);
    }
    // Only a value outside the enumeration gets here, and it yields an empty document.
    return {};
}

std::string WriteGpsTracks(GpsTrackFormat format,
                           const std::vector<const CRecordingInfo*>& recordings,
                           std::string_view utcOffset) {
    return WriteGpsTrackDocument(format, RecordingTracks(recordings), utcOffset);
}
