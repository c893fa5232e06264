/*
 * Checks the index command's options and hands the work to catalogue::IndexPaths, which fills the
 * catalogue from the given paths. Problems that IndexPaths reports along the way are printed
 * through a callback. When it succeeds, the runner prints one line of counts. DefineIndexCommand
 * binds the options into a shared IndexCommandOptions and keeps the --gap Option, so the runner
 * can tell a given gap from the default.
 */
#include "commands.h"
#include "core/catalogue/catalogueindex.h"
#include "recordingfile.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool index PATH... --db FILE [--camera NAME] [--event-g G] [--gap SECONDS]

Fills and updates the catalogue FILE (an SQLite database, created when missing) with the
recordings in the given folders and files, found as "scan" finds them: for each recording its
path, size, modification time, camera, type, start, duration, channels and whether it is damaged
or cut short; its GPS fixes thinned to at most one a second; and its events: an Event recording,
and every moment where the G-sensor magnitude rises more than G (default 0.4) above the
recording's median, with time, place, speed and peak. Then the trips of every camera are grouped
again (as "trips" groups them, with --gap SECONDS, default 5).

A recording whose path, size and modification time are unchanged is not read again; rows of
recordings that are gone from an indexed folder are dropped, but a PATH that is not there at all
(a card taken out) keeps its rows. The camera is NAME, or else the name of the PATH's folder (a
file's parent folder). The whole run is one transaction: stopped at any point, the catalogue is
as it was before the run. Prints one line: added, updated, unchanged, removed and trips.

Exit status: 0 done, 1 failed (the catalogue is not one, is newer than this program, is locked
by another writer, or could not be written; nothing is changed), 2 wrong use.
)";

constexpr const char* kCommand = "index";

struct IndexCommandOptions {
    std::vector<std::string> paths;
    std::string database;
    std::string camera;
    // Used as given unless --event-g overrides it; the runner refuses negative and non-finite
    // values.
    double eventG = catalogue::kDefaultEventThresholdG;
    std::string gap;
    // Set by DefineIndexCommand; its count tells whether --gap appeared.
    CLI::Option* gapOption = nullptr;
};

int RunIndexCommand(const IndexCommandOptions& options) {
    // Checked in this order: paths, then the catalogue, then the numbers. The first problem found
    // is reported with the usage text.
    if (options.paths.empty()) {
        return ReportFailure(kCommand, "give at least one PATH", kUsage);
    }
    if (options.database.empty()) {
        return ReportFailure(kCommand, "give the catalogue with --db FILE", kUsage);
    }
    // The isfinite test is needed because a NaN passes "< 0.0", since every comparison with NaN is
    // false. Infinity is refused too.
    if (!std::isfinite(options.eventG) || options.eventG < 0.0) {
        return ReportFailure(kCommand, "bad --event-g (a number of g, 0 or more)", kUsage);
    }
    // tripGapSeconds keeps its default from IndexOptions unless --gap is given.
    catalogue::IndexOptions index{options.camera, options.eventG};
    if (options.gapOption->count() > 0) {
        const std::optional<std::int32_t> gap = ParseGapSeconds(options.gap);
        if (!gap) {
            return ReportFailure(
                kCommand, "bad --gap " + options.gap + " (whole seconds, 0 to 86400)", kUsage);
        }
        index.tripGapSeconds = *gap;
    }
    const Expected<catalogue::IndexReport> report = catalogue::IndexPaths(
        options.database, options.paths, index,
        [](const Error& problem) { ReportFailure(kCommand, problem.detail); });
    if (!report) {
        // The failure message says nothing changed, in line with the usage text's promise that a
        // failed run leaves the catalogue as it was.
        return ReportFailure(kCommand, report.error().detail + "; nothing changed");
    }
    // Counts from the report, for example "added=3 updated=0 unchanged=12 removed=1 trips=4".
    std::printf("added=%zu updated=%zu unchanged=%zu removed=%zu trips=%zu\n", report->added,
                report->updated, report->unchanged, report->removed, report->trips);
    return 0;
}

}  // namespace

// Options live in a shared struct so the closure sees what CLI11 filled in during parsing.
CommandDefinition DefineIndexCommand(CLI::App& command) {
    auto options = std::make_shared<IndexCommandOptions>();
    command.add_option("--db", options->database);
    command.add_option("--camera", options->camera);
    command.add_option("--event-g", options->eventG);
    options->gapOption = command.add_option("--gap", options->gap);
    command.add_option("PATH", options->paths);
    return {kUsage, [options] { return RunIndexCommand(*options); }};
}
