/*
 * Lists the paths where a run-time file may be found, in search order. The working directory comes
 * first; the executable's folder and the share folder beside its parent follow only when
 * /proc/self/exe can be read. The result holds zero to three paths.
 */
#include "core/platform/runtimefiles.h"

#include <system_error>

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::vector<std::filesystem::path> RuntimeFileCandidates(std::string_view fileName) {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    const std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    if (!error) {
        candidates.push_back(workingDirectory / fileName);
    }
    // An empty folder drops both of the executable-based candidates, while a failed current_path
    // drops only the first candidate.
    const std::filesystem::path executableFolder = ExecutableFolder();
    if (!executableFolder.empty()) {
        candidates.push_back(executableFolder / fileName);
        candidates.push_back(executableFolder.parent_path() / "share" / "korvane-viewer" /
                             fileName);
    }
    return candidates;
}
