/*
 * Implements the "trips" subcommand. DefineTripsCommand binds --gap and the PATH operands to a
 * shared TripsOptions, which the returned runner reads after CLI11 has parsed the command line.
 * RunTripsCommand checks the gap and the paths, lists the recordings and reads each one's MP4
 * metadata. It then groups their spans into trips and prints one JSON object per trip, built by
 * TripOf. Trips refer to recordings by index into the single `recordings` vector, so that vector
 * must keep its order from grouping through output.
 */
#include "commands.h"
#include "core/library/mp4fileloader.h"
#include "core/trips/tripgrouping.h"
#include "core/trips/tripmeasures.h"
#include "jsonoutput.h"
#include "recordingfile.h"
#include "tripobject.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kUsage = R"(Usage: korvane-tool trips [--gap SECONDS] PATH...

Groups the recordings in the given folders and files (found as "scan" finds them) into trips
and prints a JSON array, one object per trip in time order: start and end ("YYYY-MM-DD
HH:MM:SS", the end being its last recording's start plus its duration), durationSeconds,
recordings (the file names of its continuous recordings, in order), events (the file names of
the event recordings made during it), distanceMeters and maxSpeedKmh (one decimal; 0 without
GPS).

A trip is a chain of continuous (Always) recordings in the order of their starts, each starting
no later than SECONDS (default 5) after the trip's end so far; a recording that starts more
than a minute before the one before it ends (the recorder's clock jumped back) starts a new
trip. An event recording belongs to every trip it overlaps; recordings in no trip are not
listed. The distance adds up the great-circle distances between consecutive GPS fixes on a
sphere of the earth's mean radius; the top speed is the largest GPS speed among them.
Recordings whose metadata cannot be read count as lasting 0 seconds (a message says which).

Exit status: 0 done (also when there is no trip), 1 no recording found, 2 wrong use.
)";

constexpr const char* kCommand = "trips";

// Owned through a shared_ptr held by the runner's lambda, so it outlives DefineTripsCommand. `gap`
// stays text so that ParseGapSeconds does the range check; gapOption tells whether --gap was given
// at all.
struct TripsOptions {
    std::string gap;
    CLI::Option* gapOption = nullptr;
    std::vector<std::string> paths;
};

// Maps the trip's index lists to file names taken from `recordings`, and measures distance and top
// speed over those same recordings.
JsonDocument TripOf(const trips::Trip& trip, const Recordings& recordings) {
    const auto fileNames = [&recordings](const std::vector<std::size_t>& indices) {
        std::vector<std::string> names;
        for (const std::size_t index : indices) {
            names.push_back(recordings[index]->fileName);
        }
        return names;
    };
    return TripObject(trip.start, trip.end, fileNames(trip.recordings), fileNames(trip.events),
                      trips::MeasureTrip(trip, recordings));
}

int RunTripsCommand(const TripsOptions& options) {
    // The default applies only when --gap is absent; a value that is given but invalid is wrong
    // use (status 2), never a silent fallback.
    std::optional<std::int32_t> gap = trips::kDefaultGapSeconds;
    if (options.gapOption->count() > 0) {
        gap = ParseGapSeconds(options.gap);
        if (!gap) {
            return ReportFailure(
                kCommand, "bad --gap " + options.gap + " (whole seconds, 0 to 86400)", kUsage);
        }
    }
    if (options.paths.empty()) {
        return ReportFailure(kCommand, "give at least one PATH", kUsage);
    }
    RecordingList found = ListRecordings(options.paths, "trips");
    Recordings recordings;
    for (std::unique_ptr<CRecordingInfo>& recording : found) {
        // The durations make the trips; the GPS samples their distances.
        if (const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(*recording); !read) {
            // The path appears once in the message: a loader detail that already contains it is
            // used as is, otherwise the path is put in front. ReportFailure's status is ignored
            // here because the recording is still kept.
            const std::string& detail = read.error().detail;
            ReportFailure(kCommand, (detail.find(recording->path) == std::string::npos
                                         ? recording->path + ": " + detail
                                         : detail) +
                                        " (counted as lasting 0 seconds)");
        }
        // Ownership moves out of `found`, leaving its entries null; from here on only `recordings`
        // is used.
        recordings.push_back(std::move(recording));
    }
    const trips::TripGrouping grouping = trips::GroupTrips(trips::SpansOf(recordings), *gap);
    JsonDocument document = JsonDocument::array();
    for (const trips::Trip& trip : grouping.trips) {
        document.push_back(TripOf(trip, recordings));
    }
    std::fputs(FormatJson(document).c_str(), stdout);
    // With no recordings, "[]" has already been printed, yet the status is 1; recordings that form
    // no trip still give 0.
    return recordings.empty() ? 1 : 0;
}

}  // namespace

CommandDefinition DefineTripsCommand(CLI::App& command) {
    auto options = std::make_shared<TripsOptions>();
    options->gapOption = command.add_option("--gap", options->gap);
    command.add_option("PATH", options->paths);
    return {kUsage, [options] { return RunTripsCommand(*options); }};
}
