#include "commands.h"
#include "core/capture/capturenames.h"
#include "core/library/recordingscan.h"
#include "core/model/durationtext.h"
#include "core/mp4/timerangeextractor.h"
#include "recordingfile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool cut SRC START END DST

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

Exit status: 0 saved, 1 not saved (the reason is printed on standard error).
)";

bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::int64_t> Number(std::string_view digits) {
    if (!IsDigits(digits) || digits.size() > 9) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// "75" or "HH:MM:SS" (minutes and seconds below 60) as seconds.
std::optional<std::int64_t> ParseTime(std::string_view text) {
    return IsDigits(text) ? Number(text) : ParseSecondsText(text);
}

int RunCutCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4) {
        std::fprintf(stderr, "korvane-tool cut: give SRC START END DST\n\n%s", kUsage);
        return 1;
    }
    const auto start = ParseTime(arguments[1]);
    const auto end = ParseTime(arguments[2]);
    if (!start || !end) {
        return ReportFailure("cut", "START and END are seconds or HH:MM:SS, not \"" +
                                        arguments[start ? 2 : 1] + "\"");
    }
    const std::filesystem::path source = arguments[0];
    const std::string sourceName = source.filename().string();
    std::error_code notFolder;
    const bool intoFolder = std::filesystem::is_directory(arguments[3], notFolder);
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
        return ReportFailure("cut", error);
    }
    std::printf("Saved seconds %lld to %lld of %s as %s; the copy starts at %lld.%03lld s, ",
                static_cast<long long>(*start), static_cast<long long>(*end), arguments[0].c_str(),
                destination.c_str(), static_cast<long long>(saved.startMs / 1000),
                static_cast<long long>(saved.startMs % 1000));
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

}  // namespace

CommandDefinition DefineCutCommand(CLI::App& command) {
    // The operands are checked by the runner, which answers a wrong count with status 1 as a
    // cut that was not saved.
    auto operands = std::make_shared<std::vector<std::string>>();
    command.add_option("SRC START END DST", *operands);
    return {kUsage, [operands] { return RunCutCommand(*operands); }};
}
