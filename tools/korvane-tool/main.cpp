// korvane-tool: the viewer's recording functions on the command line, for scripts and checks.

#include "commands.h"
#include "core/base/utf8text.h"
#include "core/base/version.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// One row of kCommands: the name as typed, the one-line summary for PrintUsage, and the function
// that declares the subcommand on CLI11.
struct Command {
    std::string_view name;
    std::string_view summary;
    CommandDefinition (*define)(CLI::App& command);
};

// One row per subcommand.
constexpr Command kCommands[] = {
    {"info", "print a recording's metadata (GPS, G-sensor) as JSON", DefineInfoCommand},
    {"scan", "list the recordings found in folders and files as JSON", DefineScanCommand},
    {"gpx", "write recordings' GPS tracks as GPX 1.1, KML, CSV or GeoJSON", DefineGpxCommand},
    {"trips", "group recordings into trips with distance and top speed as JSON",
     DefineTripsCommand},
    {"settings", "print or change the recorder settings on a card", DefineSettingsCommand},
    {"cut", "save a time range of a recording (or of a trip) as a new MP4 file", DefineCutCommand},
    {"join", "join recordings one after another into one MP4 file", DefineJoinCommand},
    {"package", "make a verifiable incident package (BagIt) of a time range", DefinePackageCommand},
    {"verify", "check an incident package or any BagIt bag", DefineVerifyCommand},
    {"repair", "repair a recording cut short by a power loss from a healthy one",
     DefineRepairCommand},
    {"render", "render a shareable video: both cameras, time, speed, place and G-force drawn in",
     DefineRenderCommand},
    {"index", "fill and update a catalogue of cards (SQLite)", DefineIndexCommand},
    {"query", "search a catalogue for recordings, trips and events", DefineQueryCommand},
    {"export", "write a catalogue as JSON Lines, one file per table", DefineExportCommand},
};
// Sizes commands_ and definitions_, so that index i means the same command in all three arrays.
constexpr std::size_t kCommandCount = std::size(kCommands);

void PrintUsage(std::FILE* out) {
    std::fputs("Usage: korvane-tool COMMAND [ARGUMENTS...]\n\nCommands:\n", out);
    for (const Command& command : kCommands) {
        // The precision passes each string_view's length, since its data need not end in a null;
        // "%-10" pads the name into a ten-column field.
        std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(command.name.size()),
                     command.name.data(), static_cast<int>(command.summary.size()),
                     command.summary.data());
    }
    std::fputs(
        "\nOptions:\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n"
        "\n\"korvane-tool COMMAND --help\" tells more about a command.\n",
        out);
}

// Output that never reached its reader (a full disk, a closed pipe) is a failure, whatever the
// command made of its work: the status turns non-zero and the reason is told.
int CheckStandardOutput(std::string_view command, int status) {
    // errno is cleared so that a value left by an earlier call is not reported as the cause; an
    // fflush failure without errno is told as "write error".
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int errorNumber = errno;
    if (flushed && !std::ferror(stdout)) {
        return status;
    }
    ReportFailure(std::string(command).c_str(),
                  std::string("cannot write standard output: ") +
                      (errorNumber != 0 ? std::strerror(errorNumber) : "write error"));
    // A failing status from the command is kept; only success turns into 1.
    return status == 0 ? 1 : status;
}

// The command line of one run: the subcommands declared on CLI11, with their definitions.
class CommandLine {
public:
    CommandLine() {
        app_.set_help_flag("--help");
        app_.set_version_flag("--version", std::string("korvane-tool ") + ProgramVersion());
        app_.add_subcommand("help")->group("");  // "korvane-tool help" is "--help"
        // One command a run: a later word that names a command ("query trips") is an operand.
        app_.require_subcommand(0, 1);
        for (std::size_t i = 0; i < kCommandCount; ++i) {
            // Each subcommand gets its own --help, so "korvane-tool COMMAND --help" throws
            // CallForHelp while that subcommand counts as parsed, and Run prints its usage.
            commands_[i] = app_.add_subcommand(std::string(kCommands[i].name));
            commands_[i]->set_help_flag("--help");
            // Each definition's runner owns the state its options are bound to, so definitions_
            // must live as long as app_ is parsing.
            definitions_[i] = kCommands[i].define(*commands_[i]);
        }
    }

    int Run(int argc, char** argv) {
        // With no arguments at all, the overview goes to standard error with status 2, unlike
        // "--help", which prints it on standard output with 0.
        if (argc < 2) {
            PrintUsage(stderr);
            return 2;
        }
        try {
            app_.parse(argc, argv);
        } catch (const CLI::CallForVersion& version) {
            std::puts(version.what());
            return CheckStandardOutput("--version", 0);
        } catch (const CLI::CallForHelp&) {
            // "korvane-tool --help" and the hidden "help" subcommand are not in commands_, so
            // Parsed finds nothing and the overall usage is printed.
            const auto command = Parsed();
            if (!command) {
                PrintUsage(stdout);
                return CheckStandardOutput("help", 0);
            }
            std::fputs(definitions_[*command].usage, stdout);
            return CheckStandardOutput(kCommands[*command].name, 0);
        } catch (const CLI::ParseError& error) {
            // argv[1] is the first word, which WrongUse reports as an unknown command when no
            // subcommand was recognised.
            return WrongUse(argv[1], error.what());
        }
        const auto command = Parsed();
        if (!command) {
            PrintUsage(stdout);
            return CheckStandardOutput("help", 0);
        }
        // The runner's status also goes through CheckStandardOutput, so a lost write of its output
        // still ends as a failure.
        return CheckStandardOutput(kCommands[*command].name, definitions_[*command].run());
    }

private:
    // The subcommand the command line named, if any.
    std::optional<std::size_t> Parsed() const {
        for (std::size_t i = 0; i < kCommandCount; ++i) {
            if (commands_[i]->parsed()) {
                return i;
            }
        }
        return std::nullopt;
    }

    // When a subcommand was recognised, the message comes with that command's usage and status 2.
    // Otherwise the first word is quoted through Printable, since it comes straight from the
    // command line.
    int WrongUse(std::string_view name, const std::string& message) const {
        if (const auto command = Parsed()) {
            return ReportFailure(std::string(kCommands[*command].name).c_str(), message,
                                 definitions_[*command].usage);
        }
        std::fprintf(stderr, "korvane-tool: unknown command \"%s\"\n\n",
                     utf8text::Printable(name).c_str());
        PrintUsage(stderr);
        return 2;
    }

    CLI::App app_{"korvane-tool"};
    std::array<CLI::App*, kCommandCount> commands_{};
    std::array<CommandDefinition, kCommandCount> definitions_{};
};

}  // namespace

int ReportFailure(const char* command, const std::string& message, const char* usage) {
    // Messages quote names and bytes from files: nothing in them may steer the terminal.
    std::fprintf(stderr, "korvane-tool %s: %s\n", command, utf8text::Printable(message).c_str());
    // Passing a usage text marks wrong use.
    if (usage != nullptr) {
        std::fprintf(stderr, "\n%s", usage);
        return 2;
    }
    return 1;
}

int main(int argc, char** argv) {
    // The CommandLine temporary lives for the whole Run call, so every state bound to an option
    // outlives the runner that reads it.
    return CommandLine().Run(argc, argv);
}
