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

struct GpxOptions {
    std::string output;
    std::string zone;
    GpsTrackFormat format = GpsTrackFormat::Gpx;
    std::vector<std::string> files;
};

// Fills `options` from the arguments; the complaint when they are wrong.
std::string ParseOptions(const CommandArguments& arguments, GpxOptions& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--output" || argument == "-o" ||
                                argument == "--utc-offset" || argument == "--format";
        if (takesValue && i + 1 == arguments.size()) {
            return argument + " needs a value";
        }
        if (argument == "--output" || argument == "-o") {
            options.output = arguments[++i];
        } else if (argument == "--utc-offset") {
            options.zone = arguments[++i];
            if (options.zone.empty() || !IsGpsTrackUtcOffset(options.zone)) {
                return "bad --utc-offset " + options.zone;
            }
        } else if (argument == "--format") {
            const auto format = GpsTrackFormatFromName(arguments[++i]);
            if (!format) {
                return "bad --format " + arguments[i] + " (gpx, kml or csv)";
            }
            options.format = *format;
        } else if (argument.starts_with("--")) {
            return "unknown option " + argument;
        } else {
            options.files.push_back(argument);
        }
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

}  // namespace

int RunGpxCommand(const CommandArguments& arguments) {
    if (WantsHelp(arguments)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    GpxOptions options;
    if (const std::string complaint = ParseOptions(arguments, options); !complaint.empty()) {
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
    const std::string document = WriteGpsTracks(options.format, tracks, options.zone);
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
