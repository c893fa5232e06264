#pragma once

#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Runs korvane-tool as a script would, through the shell, and keeps what it said.
namespace tooltest {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Single-quotes `text` for the shell.
inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// `arguments` go to the shell as they are (quote paths with Quote). With `stdoutTo` standard
// output goes there (a file or a device) instead of into `out`; `prefix` runs before the tool
// in the same shell (a ulimit, a trap).
inline ToolRun RunTool(const std::string& arguments, const std::string& stdoutTo = "",
                       const std::string& prefix = "") {
    const TempDir work;
    const auto out = work.path() / "out";
    const auto err = work.path() / "err";
    const std::string command = prefix + Quote(KORVANE_TOOL_PATH) + " " + arguments + " >" +
                                Quote(stdoutTo.empty() ? out.string() : stdoutTo) + " 2>" +
                                Quote(err.string());
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = testsupport::ReadFile(out);
    run.err = testsupport::ReadFile(err);
    return run;
}

// What a shell command printed, standard output and error together.
inline std::string Output(const std::string& command) {
    const TempDir work;
    const auto out = work.path() / "out";
    std::system((command + " >" + Quote(out.string()) + " 2>&1").c_str());
    return testsupport::ReadFile(out);
}

// Frames ffprobe counts by decoding, per video stream.
inline std::vector<int> DecodedFrames(const std::filesystem::path& file) {
    std::istringstream lines(
        Output("ffprobe -v error -count_frames -select_streams v "
               "-show_entries stream=nb_read_frames -of csv=p=0 " +
               Quote(file.string())));
    std::vector<int> frames;
    for (std::string line; std::getline(lines, line);) {
        frames.push_back(std::atoi(line.c_str()));
    }
    return frames;
}

}  // namespace tooltest
