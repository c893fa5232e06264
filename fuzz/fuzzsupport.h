#pragma once

// What the fuzz targets share: how a broken promise is reported, a folder of their own, and a
// look at the files in it.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzzsupport {

// A broken promise is a crash to libFuzzer, which keeps the input that caused it.
inline void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A new, empty folder of this process's own named `prefix` and the process id, in shared memory
// where there is some, for targets that create and remove files on every run. libFuzzer ends
// without running exit handlers, so this first removes the folders of `prefix` left by
// processes that no longer run.
inline std::filesystem::path MakeSandbox(std::string_view prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) {
            const long pid = std::atol(name.c_str() + prefix.size());
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::filesystem::remove_all(entry.path(), error);
            }
        }
    }
    const std::filesystem::path own = base / (std::string(prefix) + std::to_string(getpid()));
    std::filesystem::remove_all(own, error);
    Check(std::filesystem::create_directory(own, error));
    return own;
}

// The names of the entries of `folder`.
inline std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fuzzsupport
