/*
 * Implements the repair command. It requires exactly one BROKEN path and --reference, chooses OUT
 * (RepairedPath of BROKEN unless -o is given) and calls RepairRecording. A refusal (Damaged,
 * Mismatch or Unsupported) maps to exit status 2 and any other failure to 1. On success it prints
 * the bytes kept and lost, and one line per recovered track.
 */
#include "commands.h"
#include "core/mp4/recordingrepair.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool repair BROKEN --reference HEALTHY [-o OUT]

Repairs the recording BROKEN, cut short by a power loss while the recorder wrote it (its media
data ends early and it has no movie box; "korvane-tool info" and "scan" say "cut short, can be
repaired"). HEALTHY is a whole recording of the same camera: the repair learns from it the
codec parameters of both channels, the frame rate, the order in which the recorder interleaves
its tracks and the metadata layout, then finds every whole sample of BROKEN before the cut
(front and rear video, GPS and G-sensor records). A sample the power cut off is left out.

The repaired recording is written as OUT (-o OUT or --output OUT; default: BROKEN's name with
"-repaired" before ".mp4", beside it), which must not exist yet and appears only once it is
complete. BROKEN and HEALTHY are only read. The lines printed tell what each track got back (samples and seconds).

Exit status: 0 repaired, 1 not written (a file that cannot be read or written), 2 refused:
BROKEN is not a recording cut short, nothing in it can be recovered, or HEALTHY is not of the
same camera (its codec parameters, tracks or interleaving do not fit BROKEN); the reason is
printed on standard error.
)";

constexpr const char* kCommand = "repair";

struct RepairOptions {
    // A vector, so that a second BROKEN is collected and refused instead of replacing the first.
    std::vector<std::string> operands;
    std::string reference;
    std::string output;
};

int RunRepairCommand(const RepairOptions& options) {
    if (options.operands.size() != 1 || options.reference.empty()) {
        return ReportFailure(kCommand, "give one BROKEN recording and --reference HEALTHY", kUsage);
    }
    const std::filesystem::path broken = options.operands.front();
    const std::filesystem::path output =
        options.output.empty() ? RepairedPath(broken) : std::filesystem::path(options.output);
    // Whether OUT may already exist, and how it is written, is decided inside RepairRecording.
    const Expected<RepairedRecording> repaired = RepairRecording(broken, options.reference, output);
    if (!repaired) {
        const ErrorCode code = repaired.error().code;
        // These three codes mean the input was refused rather than that a file could not be read
        // or written.
        const bool refused = code == ErrorCode::Damaged || code == ErrorCode::Mismatch ||
                             code == ErrorCode::Unsupported;
        // ReportFailure's return value is ignored because the exit status is chosen here from the
        // error code.
        ReportFailure(kCommand, repaired.error().detail);
        return refused ? 2 : 1;
    }
    std::printf(
        "Repaired %s as %s (%lld bytes of media data kept; %lld bytes left out, as "
        "%s)\n",
        broken.c_str(), output.c_str(), static_cast<long long>(repaired->mediaBytes),
        static_cast<long long>(repaired->lostBytes), repaired->ending.c_str());
    // Tracks are numbered from 1. Only the handler "vide" is printed as video; every other handler
    // is printed as metadata.
    for (std::size_t t = 0; t < repaired->tracks.size(); ++t) {
        const RepairedTrack& track = repaired->tracks[t];
        // The time is in milliseconds: 61500 prints as 61.500 s.
        std::printf("track %zu (%s): %u samples, %.3f s\n", t + 1,
                    track.handler == "vide" ? "video" : "metadata", track.samples,
                    static_cast<double>(track.milliseconds) / 1000.0);
    }
    return 0;
}

}  // namespace

CommandDefinition DefineRepairCommand(CLI::App& command) {
    auto options = std::make_shared<RepairOptions>();
    command.add_option("--reference", options->reference);
    command.add_option("-o,--output", options->output);
    command.add_option("BROKEN", options->operands);
    return {kUsage, [options] { return RunRepairCommand(*options); }};
}
