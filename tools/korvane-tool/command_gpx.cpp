#include "commands.h"
#include "core/gpstrack/gpstrack.h"
#include "core/platform/replacefile.h"
#include "recordingfile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool gpx [--format gpx|kml|csv] [--output OUT] [--utc-offset +HH:MM] FILE...

Writes the GPS track of each recording FILE into one document for mapping programs, one track
per recording in the order given: GPX 1.1 (the default), KML 2.2 or CSV (a header row, then
name,time,latitude,longitude,speed_kmh for each fix). Each GPS sample is a point, timed at its
recording's start (from its name) plus the sample's second; GPX keeps the speed in Garmin's
TrackPointExtension (metres per second). The recorder keeps local time without a zone;
--utc-offset adds one to every time (the recorder's default zone is +09:00). Without --output
the document goes to standard output. OUT appears only once it is complete (replacing an
earlier file of that name); it is never one of the recordings.
)";

constexpr const char* kCommand = "gpx";

// The command line as CLI11 leaves it; the runner checks the values.
struct GpxOptions {
    std::string output;
    std::string zone;
    std::string format = "gpx";
    std::vector<std::string> files;
    CLI::Option* zoneOption = nullptr;
};

// The complaint about wrong values, or nothing.
std::string CheckOptions(const GpxOptions& options) {
    if (options.zoneOption->count() > 0 &&
        (options.zone.empty() || !IsGpsTrackUtcOffset(options.zone))) {
        return "bad --utc-offset " + options.zone;
    }
    if (!GpsTrackFormatFromName(options.format)) {
        return "bad --format " + options.format + " (gpx, kml or csv)";
    }
    return options.files.empty() ? "give at least one FILE" : "";
}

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
        if (!recordings.back()) {
            return ReportFailure(kCommand, error);
        }
        tracks.push_back(recordings.back().get());
    }
    const std::string document =
        WriteGpsTracks(*GpsTrackFormatFromName(options.format), tracks, options.zone);
    if (options.output.empty()) {
        std::fwrite(document.data(), 1, document.size(), stdout);
        return 0;
    }
    if (IsOneOf(options.output, options.files)) {
        return ReportFailure(kCommand,
                             options.output + " is the recording itself; nothing was written");
    }
    // Written aside and renamed when complete: a failed write leaves any earlier file as it was.
    return ReplaceFileContents(options.output, document, error) ? 0
                                                                : ReportFailure(kCommand, error);
}

}  // namespace

CommandDefinition DefineGpxCommand(CLI::App& command) {
    auto options = std::make_shared<GpxOptions>();
    command.add_option("--format", options->format);
    command.add_option("--output,-o", options->output);
    options->zoneOption = command.add_option("--utc-offset", options->zone);
    command.add_option("FILE", options->files);
    return {kUsage, [options] { return RunGpxCommand(*options); }};
}
