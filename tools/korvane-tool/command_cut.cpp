/*
 * Implements the cut command in two modes that share one set of options. DefineCutCommand binds
 * --from, --to and the operands into a CutOptions object kept alive by the run callback;
 * RunCutCommand picks the wall-clock mode when either option was given, and the second-range mode
 * otherwise. The range mode hands ExtractTimeRange a callback that names the destination once the
 * copy's real start is known, then reports that start against the recorder's clock. The wall-clock
 * mode dates each file by its name and lets ExtractRecordingsRange join the pieces, mapping a
 * track mismatch to exit status 2.
 */
#include "commands.h"
#include "core/capture/capturenames.h"
#include "core/library/recordingscan.h"
#include "core/model/localtime.h"
#include "core/mp4/recordingjoin.h"
#include "core/mp4/timerangeextractor.h"
#include "recordingfile.h"
#include "timearguments.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// Printed as the command's help, and after a wrong operand count in the range mode.
constexpr const char* kUsage =
    R"(Usage: korvane-tool cut SRC START END DST
       korvane-tool cut --from TIME --to TIME FILE... DST

Saves the seconds START to END (both included) of the recording SRC as a new MP4 file DST,
without re-encoding: every track is kept (both cameras and the GPS/G-sensor data), with the
samples that start within the range. The copy starts at the key frame at or before START, so
that its first frame decodes, and every track starts there with it; the line printed on success
says where that is, and the next one the time of the recorder's clock there (to the nearest
second; the GPS/G-sensor data starts with that second's record). The viewer dates a recording
from its name: when DST is an existing folder, the copy is named there as the viewer names it,
the name of SRC telling that time instead of its own, then _copy(N) with the lowest free N
(20240502_091205_M_copy(1).mp4 for seconds 10 to 44 of 20240502_091155_M.mp4). START and END are
whole seconds from the recording's start, either a number of seconds (75) or HH:MM:SS
(00:01:15). DST must not exist yet; it appears only once it is complete. Recordings that do not
follow the recorder's layout are refused, and nothing is written.

With --from and --to, the range is given as wall-clock times "YYYY-MM-DD HH:MM:SS" (both
included) over the recordings FILE of one trip, each starting at the time in its name: the
recordings are taken in the order of their starts, the copy starts in the first one that has
not ended by --from (at the key frame at or before that second, as above), holds the ones
after it whole and ends in the last one that starts by --to; they are joined as "korvane-tool
join" joins them, in one pass. FILEs outside the range are left out. The recordings must have
the same tracks (see "korvane-tool join --help").

Exit status: 0 saved, 1 not saved (the reason is printed on standard error), 2 recordings
whose tracks differ (with --from and --to; the first file and track that differ are named).
)";

constexpr const char* kCommand = "cut";

// The option pointers let the runner tell whether --from or --to was given at all, through
// count(), rather than by their text.
struct CutOptions {
    std::vector<std::string> operands;
    std::string from;
    std::string to;
    CLI::Option* fromOption = nullptr;
    CLI::Option* toOption = nullptr;
};

// "2024-05-02 08:10:05.500" for a time on the local clock in ms.
std::string FormatMilliseconds(std::int64_t milliseconds) {
    // Floors toward minus infinity so the fraction is never negative. 5500 gives 5 and ".500", and
    // -1500 gives (-1500 - 999) / 1000 = -2 and a remainder of 500, so ".500" as well.
    const std::int64_t seconds =
        milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03lld",
                  static_cast<long long>(milliseconds - seconds * 1000));
    return FormatDateTime(FromLocalSeconds(seconds)) + fraction;
}

int RunRangeCut(const std::vector<std::string>& arguments) {
    // Exactly four operands: SRC, START, END, DST.
    if (arguments.size() != 4) {
        std::fprintf(stderr, "korvane-tool cut: give SRC START END DST\n\n%s", kUsage);
        return 1;
    }
    const auto start = ParseTime(arguments[1]);
    const auto end = ParseTime(arguments[2]);
    if (!start || !end) {
        // Names the operand that failed. When START parsed, END must be the bad one.
        return ReportFailure(kCommand, "START and END are seconds or HH:MM:SS, not \"" +
                                           arguments[start ? 2 : 1] + "\"");
    }
    const std::filesystem::path source = arguments[0];
    const std::string sourceName = source.filename().string();
    std::error_code notFolder;
    // The error_code overload makes a missing or unreadable DST yield false instead of throwing,
    // and DST is then taken as the file path.
    const bool intoFolder = std::filesystem::is_directory(arguments[3], notFolder);
    // ExtractTimeRange calls this with the copy's SavedRange, so a name made inside a folder uses
    // the key frame's second rather than START. An empty name from SavedRangeName becomes an
    // InvalidArgument error.
    const auto chooseDestination = [&](const SavedRange& copy) -> Expected<std::filesystem::path> {
        if (!intoFolder) {
            return std::filesystem::path(arguments[3]);
        }
        const std::string name =
            capturenames::SavedRangeName(arguments[3], sourceName, copy.StartSecond());
        if (name.empty()) {
            return Error{ErrorCode::InvalidArgument,
                         "no name for a copy of " + sourceName + " can be made in " + arguments[3]};
        }
        return std::filesystem::path(arguments[3]) / name;
    };
    std::string error;
    SavedRange saved;
    std::filesystem::path destination;
    if (!ExtractTimeRange(source, *start, *end, chooseDestination, destination, error, &saved)) {
        return ReportFailure(kCommand, error);
    }
    // startMs is split into whole seconds and milliseconds, so 9500 prints as 9.500 s.
    std::printf("Saved seconds %lld to %lld of %s as %s; the copy starts at %lld.%03lld s, ",
                static_cast<long long>(*start), static_cast<long long>(*end), arguments[0].c_str(),
                destination.c_str(), static_cast<long long>(saved.startMs / 1000),
                static_cast<long long>(saved.startMs % 1000));
    // Equal only when a key frame falls exactly on START.
    std::printf("%s\n", saved.startMs == *start * 1000 ? "on the start second"
                                                       : "at the key frame before it");
    // The recorder's clock there, which the copy's name must tell for the viewer to date it.
    if (const auto recorded = recordingscan::ParseNameTime(sourceName)) {
        const DateTime copyStart = AddSeconds(*recorded, saved.StartSecond());
        const bool named =
            recordingscan::ParseNameTime(destination.filename().string()) == copyStart;
        std::printf("The copy starts at %s by the recorder's clock%s\n",
                    FormatDateTime(copyStart).c_str(),
                    named ? "."
                          : " (the viewer dates a recording by its name, and this name does "
                            "not tell that time).");
    }
    return 0;
}

int RunWallClockCut(const CutOptions& options) {
    // Either option switches to this mode, and then both are required.
    if (options.fromOption->count() == 0 || options.toOption->count() == 0) {
        return ReportFailure(kCommand, "give both --from and --to");
    }
    // At least one FILE and then DST.
    if (options.operands.size() < 2) {
        return ReportFailure(kCommand, "give FILE... DST after --from and --to");
    }
    const auto from = ParseWallClock(options.from);
    const auto to = ParseWallClock(options.to);
    if (!from || !to) {
        return ReportFailure(kCommand, "--from and --to are \"YYYY-MM-DD HH:MM:SS\", not \"" +
                                           (from ? options.to : options.from) + "\"");
    }
    // Equal times are accepted, giving a one-second range.
    if (*to < *from) {
        return ReportFailure(kCommand, "--to " + options.to + " is before --from " + options.from);
    }
    std::vector<TimedRecording> inputs;
    // Every operand but the last is an input, dated by the time parsed from its path on the local
    // clock.
    for (std::size_t i = 0; i + 1 < options.operands.size(); ++i) {
        const std::string& path = options.operands[i];
        inputs.push_back({path, ToLocalSeconds(recordingscan::ParseRecordingTime(path))});
    }
    const std::string& destination = options.operands.back();
    const Expected<JoinedRecordings> saved =
        ExtractRecordingsRange(inputs, *from, *to, destination);
    if (!saved) {
        const int status = ReportFailure(kCommand, saved.error().detail);
        // A track mismatch exits with 2. Any other failure keeps the status ReportFailure returns.
        return saved.error().code == ErrorCode::Mismatch ? 2 : status;
    }
    std::printf("Saved %s to %s from %zu recording%s as %s; the copy starts at %s, %s\n",
                options.from.c_str(), options.to.c_str(), saved->used.size(),
                saved->used.size() == 1 ? "" : "s", destination.c_str(),
                FormatMilliseconds(saved->startMs).c_str(),
                saved->startMs == *from * 1000  ? "on the start second"
                : saved->startMs < *from * 1000 ? "at the key frame before it"
                                                : "where the first recording starts");
    return 0;
}

int RunCutCommand(const CutOptions& options) {
    // Either option alone selects the wall-clock mode, which then reports the one that is missing.
    if (options.fromOption->count() > 0 || options.toOption->count() > 0) {
        return RunWallClockCut(options);
    }
    return RunRangeCut(options.operands);
}

}  // namespace

CommandDefinition DefineCutCommand(CLI::App& command) {
    // The operands are checked by the runner, which answers a wrong count with status 1 as a
    // cut that was not saved.
    auto options = std::make_shared<CutOptions>();
    options->fromOption = command.add_option("--from", options->from);
    options->toOption = command.add_option("--to", options->to);
    // One positional option collects every operand, in both modes.
    command.add_option("SRC START END DST", options->operands);
    return {kUsage, [options] { return RunCutCommand(*options); }};
}
