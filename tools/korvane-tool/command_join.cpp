/*
 * Joins recordings into one new MP4 file through JoinRecordings and prints how many were joined
 * and how long the result is. DefineJoinCommand binds FILE values and -o into a shared
 * JoinOptions. RunJoinCommand checks that both are given, converts the names to paths and turns a
 * track mismatch into exit status 2.
 */
#include "commands.h"
#include "core/mp4/recordingjoin.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* kUsage = R"(Usage: korvane-tool join FILE... -o OUT

Writes the recordings FILE one after another, in the order given, as one new MP4 file OUT,
without re-encoding: every track of every recording is kept (both cameras and the GPS/G-sensor
data), its samples byte for byte, with the tables rebuilt and the durations summed, so the
joined GPS track is the recordings' tracks in order. Each recording keeps its length; a track
that ends before its recording does holds its last frame until the next recording starts.

The recordings must have the same tracks: as many, of the same kinds, with the same sample
descriptions (codec, frame size, encoder settings) and the same GPS record layout; otherwise
nothing is written and the first file and track that differ are named. A recording that is cut
short (truncated) is refused and named. OUT must not exist yet; it appears only once it is
complete and on the device. The joined file must stay below 2 GiB.

Exit status: 0 joined, 1 not joined (the reason is printed on standard error), 2 wrong use or
recordings whose tracks differ.
)";

constexpr const char* kCommand = "join";

struct JoinOptions {
    std::vector<std::string> files;
    std::string output;
};

int RunJoinCommand(const JoinOptions& options) {
    if (options.files.empty()) {
        return ReportFailure(kCommand, "give at least one FILE", kUsage);
    }
    if (options.output.empty()) {
        return ReportFailure(kCommand, "give the joined file with -o OUT", kUsage);
    }
    // JoinRecordings takes paths, so the names are converted in the order given.
    const std::vector<std::filesystem::path> inputs(options.files.begin(), options.files.end());
    const Expected<JoinedRecordings> joined = JoinRecordings(inputs, options.output);
    if (!joined) {
        const int status = ReportFailure(kCommand, joined.error().detail);
        // Recordings whose tracks differ count as wrong use: status 2, as the usage text says.
        // Every other error keeps ReportFailure's status.
        return joined.error().code == ErrorCode::Mismatch ? 2 : status;
    }
    // Milliseconds are split into seconds and a three-digit fraction, so 61234 prints as "61.234
    // s". A single recording prints "recording", without the s.
    std::printf("Joined %zu recording%s (%lld.%03lld s) as %s\n", inputs.size(),
                inputs.size() == 1 ? "" : "s", static_cast<long long>(joined->durationMs / 1000),
                static_cast<long long>(joined->durationMs % 1000), options.output.c_str());
    return 0;
}

}  // namespace

CommandDefinition DefineJoinCommand(CLI::App& command) {
    auto options = std::make_shared<JoinOptions>();
    command.add_option("--output,-o", options->output);
    command.add_option("FILE", options->files);
    return {kUsage, [options] { return RunJoinCommand(*options); }};
}
