#pragma once

// The subcommands of korvane-tool. Each lives in its own command_<name>.cpp and has one row in
// the table of main.cpp. A command declares its options and operands on the CLI11 subcommand it
// is given, bound to state that its runner owns; main parses the command line (answering
// "--help" with the command's usage text) and then calls the runner, which checks what CLI11
// does not, prints its result on standard output and its complaints on standard error, and
// returns the exit status: 0 done, 1 failed, 2 wrong use.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

struct CommandDefinition {
    const char* usage;         // the text of "korvane-tool COMMAND --help"
    std::function<int()> run;  // called once the command line has been parsed
};

CommandDefinition DefineInfoCommand(CLI::App& command);
CommandDefinition DefineScanCommand(CLI::App& command);
CommandDefinition DefineGpxCommand(CLI::App& command);
CommandDefinition DefineSettingsCommand(CLI::App& command);
CommandDefinition DefineCutCommand(CLI::App& command);
CommandDefinition DefineJoinCommand(CLI::App& command);
CommandDefinition DefineTripsCommand(CLI::App& command);
CommandDefinition DefinePackageCommand(CLI::App& command);
CommandDefinition DefineVerifyCommand(CLI::App& command);
CommandDefinition DefineRepairCommand(CLI::App& command);
CommandDefinition DefineRenderCommand(CLI::App& command);
CommandDefinition DefineIndexCommand(CLI::App& command);
CommandDefinition DefineQueryCommand(CLI::App& command);
CommandDefinition DefineExportCommand(CLI::App& command);

// Prints "korvane-tool <command>: <message>" and, for wrong use, the usage text; returns the
// matching exit status (1, or 2 when `usage` is given).
int ReportFailure(const char* command, const std::string& message, const char* usage = nullptr);
