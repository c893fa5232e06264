// korvane-tool: the viewer's recording functions on the command line, for scripts and checks.

#include "commands.h"
#include "core/base/utf8text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(const CommandArguments& arguments);
};

// One row per subcommand.
constexpr Command kCommands[] = {
    {"info", "print a recording's metadata (GPS, G-sensor) as JSON", RunInfoCommand},
    {"scan", "list the recordings found in folders and files as JSON", RunScanCommand},
    {"gpx", "write recordings' GPS tracks as GPX 1.1, KML or CSV", RunGpxCommand},
    {"settings", "print or change the recorder settings on a card", RunSettingsCommand},
    {"cut", "save a time range of a recording as a new MP4 file", RunCutCommand},
};

void PrintUsage(std::FILE* out) {
    std::fputs("Usage: korvane-tool COMMAND [ARGUMENTS...]\n\nCommands:\n", out);
    for (const Command& command : kCommands) {
        std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(command.name.size()),
                     command.name.data(), static_cast<int>(command.summary.size()),
                     command.summary.data());
    }
    std::fputs("\n\"korvane-tool COMMAND --help\" tells more about a command.\n", out);
}

// Output that never reached its reader (a full disk, a closed pipe) is a failure, whatever the
// command made of its work: the status turns non-zero and the reason is told.
int CheckStandardOutput(std::string_view command, int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int errorNumber = errno;
    if (flushed && !std::ferror(stdout)) {
        return status;
    }
    ReportFailure(std::string(command).c_str(),
                  std::string("cannot write standard output: ") +
                      (errorNumber != 0 ? std::strerror(errorNumber) : "write error"));
    return status == 0 ? 1 : status;
}

}  // namespace

bool WantsHelp(const CommandArguments& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            return true;
        }
    }
    return false;
}

int ReportFailure(const char* command, const std::string& message, const char* usage) {
    // Messages quote names and bytes from files: nothing in them may steer the terminal.
    std::fprintf(stderr, "korvane-tool %s: %s\n", command, utf8text::Printable(message).c_str());
    if (usage != nullptr) {
        std::fprintf(stderr, "\n%s", usage);
        return 2;
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "help") {
        PrintUsage(stdout);
        return CheckStandardOutput("help", 0);
    }
    for (const Command& command : kCommands) {
        if (command.name == name) {
            return CheckStandardOutput(name, command.run(CommandArguments(argv + 2, argv + argc)));
        }
    }
    std::fprintf(stderr, "korvane-tool: unknown command \"%s\"\n\n",
                 utf8text::Printable(name).c_str());
    PrintUsage(stderr);
    return 2;
}
