/*
 * Writes the GPS tracks of recordings as one GPX, KML, CSV or GeoJSON document. DefineGpxCommand
 * binds the command line into a shared GpxOptions and keeps the Option pointers for --utc-offset
 * and --gap, so the runner can tell whether they were given. RunGpxCommand checks the options and
 * loads every file, stopping at the first one that fails. It then writes one track per recording,
 * or first groups recording spans into trips. The document goes to standard output, or replaces
 * OUT through ReplaceFileContents once OUT has been checked against the inputs.
 */
#include "commands.h"
#include "core/gpstrack/gpstrack.h"
#include "core/platform/replacefile.h"
#include "core/trips/tripgrouping.h"
#include "recordingfile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool gpx [--format gpx|kml|csv|geojson] [--trips [--gap SECONDS]]
                        [--output OUT] [--utc-offset +HH:MM] FILE...

Writes the GPS track of each recording FILE into one document for mapping programs, one track
per recording in the order given: GPX 1.1 (the default), KML 2.2, CSV (a header row, then
name,time,latitude,longitude,speed_kmh for each fix) or GeoJSON (RFC 7946: a FeatureCollection
with a LineString per track, coordinates [longitude, latitude], the times and speeds in its
properties, and a Point for each event recording at its fix nearest its middle). Each GPS sample
is a point, timed at its recording's start (from its name) plus the sample's second; GPX keeps
the speed in Garmin's TrackPointExtension (metres per second). The recorder keeps local time
without a zone; --utc-offset adds one to every time (the recorder's default zone is +09:00).

With --trips the recordings are grouped into trips as "korvane-tool trips" groups them (--gap
as there) and each trip is one track of its continuous recordings, named "Trip" and its start
(GPX: one segment per recording; KML: a gx:MultiTrack), with its event recordings as GeoJSON
Points; recordings in no trip are left out.

Without --output the document goes to standard output. OUT appears only once it is complete
(replacing an earlier file of that name); it is never one of the recordings.
)";

constexpr const char* kCommand = "gpx";

// The command line as CLI11 leaves it; the runner checks the values.
struct GpxOptions {
    // Empty means standard output.
    std::string output;
    std::string zone;
    std::string format = "gpx";
    bool trips = false;
    std::string gap;
    std::vector<std::string> files;
    // Both pointers are set by DefineGpxCommand and dereferenced by CheckOptions and
    // RunGpxCommand, so they must be bound before any run.
    CLI::Option* zoneOption = nullptr;
    CLI::Option* gapOption = nullptr;
};

// The complaint about wrong values, or nothing.
std::string CheckOptions(const GpxOptions& options) {
    // A --utc-offset that is given but empty is refused as well. The checks run in order, and only
    // the first complaint is returned.
    if (options.zoneOption->count() > 0 &&
        (options.zone.empty() || !IsGpsTrackUtcOffset(options.zone))) {
        return "bad --utc-offset " + options.zone;
    }
    if (!GpsTrackFormatFromName(options.format)) {
        return "bad --format " + options.format + " (gpx, kml, csv or geojson)";
    }
    // Refused before the value is parsed, so "--gap x" without --trips gets this message rather
    // than the bad-value one.
    if (options.gapOption->count() > 0 && !options.trips) {
        return "--gap groups trips: give it with --trips";
    }
    if (options.gapOption->count() > 0 && !ParseGapSeconds(options.gap)) {
        return "bad --gap " + options.gap + " (whole seconds, 0 to 86400)";
    }
    // An empty string means every value passed.
    return options.files.empty() ? "give at least one FILE" : "";
}

// Compares file identity, not spelling, so "./a.mp4" and "a.mp4" match. With the error_code
// overload, an OUT that does not exist yet compares unequal instead of throwing.
bool IsOneOf(const std::string& output, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::error_code same;
        if (std::filesystem::equivalent(output, file, same)) {
            return true;
        }
    }
    return false;
}

int RunGpxCommand(const GpxOptions& options) {
    if (const std::string complaint = CheckOptions(options); !complaint.empty()) {
        return ReportFailure(kCommand, complaint, kUsage);
    }
    std::string error;
    std::vector<std::unique_ptr<CRecordingInfo>> recordings;
    std::vector<const CRecordingInfo*> tracks;
    for (const std::string& file : options.files) {
        recordings.push_back(LoadRecording(file, error));
        // The first file that cannot be loaded ends the run before anything is written.
        if (!recordings.back()) {
            return ReportFailure(kCommand, error);
        }
        // tracks holds non-owning pointers into recordings, which must stay alive until the
        // document is written.
        tracks.push_back(recordings.back().get());
    }
    // CheckOptions has already refused names that give no format, so this has a value.
    const GpsTrackFormat format = *GpsTrackFormatFromName(options.format);
    std::string document;
    if (options.trips) {
        // When --gap was given, CheckOptions has already parsed it successfully, so the
        // dereference has a value.
        const std::int32_t gap = options.gapOption->count() > 0 ? *ParseGapSeconds(options.gap)
                                                                : trips::kDefaultGapSeconds;
        std::vector<trips::RecordingSpan> spans;
        // One span per track, in the same order as tracks; both are passed to TripTracks.
        for (const CRecordingInfo* recording : tracks) {
            spans.push_back(trips::SpanOf(*recording));
        }
        document = WriteGpsTrackDocument(format, TripTracks(trips::GroupTrips(spans, gap), tracks),
                                         options.zone);
    } else {
        document = WriteGpsTracks(format, tracks, options.zone);
    }
    if (options.output.empty()) {
        // Printed as it is, with exit status 0; the check against the inputs applies only to a
        // file.
        std::fwrite(document.data(), 1, document.size(), stdout);
        return 0;
    }
    // Made only when writing a file, after the document is built, and before anything is replaced.
    if (IsOneOf(options.output, options.files)) {
        return ReportFailure(kCommand,
                             options.output + " is the recording itself; nothing was written");
    }
    // Written aside and renamed when complete: a failed write leaves any earlier file as it was.
    return ReplaceFileContents(options.output, document, error) ? 0
                                                                : ReportFailure(kCommand, error);
}

}  // namespace

// Options live in a shared GpxOptions so the closure still sees the values CLI11 fills in during
// parsing.
CommandDefinition DefineGpxCommand(CLI::App& command) {
    auto options = std::make_shared<GpxOptions>();
    command.add_option("--format", options->format);
    command.add_flag("--trips", options->trips);
    options->gapOption = command.add_option("--gap", options->gap);
    command.add_option("--output,-o", options->output);
    options->zoneOption = command.add_option("--utc-offset", options->zone);
    command.add_option("FILE", options->files);
    return {kUsage, [options] { return RunGpxCommand(*options); }};
}
