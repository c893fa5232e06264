#pragma once

// Timing of whole commands for the benchmarks that compare the tool with other programs: each
// contender runs as a process of its own, and what it wrote is on the device when its time
// stops.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace benchsupport {

// Flushes the file `path` and then its folder to the device, as the tool does before it returns.
inline bool Flush(const std::filesystem::path& path) {
    for (const std::filesystem::path& target : {path, path.parent_path()}) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        const bool flushed = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!flushed) {
            return false;
        }
    }
    return true;
}

// Runs `arguments` with standard error discarded and standard output discarded or, with
// `stdoutTo`, written to that file; then, when `output` is given, flushes it. The wall time in
// milliseconds, or a negative value when either fails. With `peakKilobytes`, the command's
// largest resident set goes there.
inline double TimeCommand(const std::vector<std::string>& arguments, const std::string& output = "",
                          const std::string& stdoutTo = "", long* peakKilobytes = nullptr) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutTo.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, stdoutTo.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || (!output.empty() && !Flush(output))) {
        return -1.0;
    }
    if (peakKilobytes != nullptr) {
        *peakKilobytes = usage.ru_maxrss;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

// The best (smallest) of the times added.
struct Best {
    double ms = 1e300;
    void Add(double sample) { ms = std::min(ms, sample); }
};

}  // namespace benchsupport
