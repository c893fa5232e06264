/*
 * Implements the scan command. ListRecordings loads the given paths, and each recording's index,
 * date, time, English type text and path go into a JSON array, in the order ListRecordings returns
 * them. The array is printed even when it is empty, and then the exit status is 1.
 */
#include "commands.h"
#include "jsonoutput.h"
#include "recordingfile.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kUsage = R"(Usage: korvane-tool scan PATH...

Loads the recordings in the given folders and files as a drop on the viewer's window does: a
PATH is a folder when it is an existing directory or has no '.' (except as its first
character), a file otherwise; folders are walked with their subfolders. Prints a JSON array
of {index, date, time, type, path} in playlist order (oldest first). The loader's messages go
to standard error; the exit status is 1 when no recording results. A recording cut short by a
power loss (no movie box) cannot be played and is left out; standard error names it with "cut
short, can be repaired" (see "korvane-tool repair --help").
)";

int RunScanCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return ReportFailure("scan", "give at least one PATH", kUsage);
    }
    const RecordingList recordings = ListRecordings(arguments, "scan");

    JsonDocument document = JsonDocument::array();
    for (const auto& recording : recordings) {
        document.push_back({{"index", recording->listIndex},
                            {"date", recording->dateText},
                            {"time", recording->timeText},
                            {"type", recording->GetEnglishTypeText()},
                            {"path", recording->path}});
    }
    std::fputs(FormatJson(document).c_str(), stdout);
    // An empty list still prints "[]" (or however FormatJson writes an empty array) before
    // returning 1.
    return recordings.empty() ? 1 : 0;
}

}  // namespace

CommandDefinition DefineScanCommand(CLI::App& command) {
    // Shared so that the vector bound to PATH outlives this function and the callback reads what
    // CLI11 filled in.
    auto paths = std::make_shared<std::vector<std::string>>();
    command.add_option("PATH", *paths);
    return {kUsage, [paths] { return RunScanCommand(*paths); }};
}
