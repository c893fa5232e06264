/*
 * Resolves the desktop folder from the environment: without HOME it returns the working directory,
 * otherwise it reads XDG_DESKTOP_DIR from user-dirs.dirs in the config folder, and when that gives
 * no absolute path it uses Desktop under HOME.
 */
#include "core/platform/desktopfolder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// XDG_DESKTOP_DIR="$HOME/Desktop" -> /home/user/Desktop; empty when the file has no such line
// or the value is neither absolute nor relative to $HOME.
std::string DesktopFromUserDirs(const std::filesystem::path& userDirsFile,
                                const std::string& home) {
    std::ifstream in(userDirsFile);
    const std::string prefix = "XDG_DESKTOP_DIR=";
    std::string line;
    std::string value;
    while (std::getline(in, line)) {
        // rfind at position 0 tests only for a prefix, and each matching line overwrites the last,
        // so the final XDG_DESKTOP_DIR line in the file wins.
        if (line.rfind(prefix, 0) == 0) {
            value = line.substr(prefix.size());
        }
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) {
        // Only a leading $HOME is expanded, and substr(5) drops its five characters:
        // "$HOME/Desktop" with HOME /home/u becomes /home/u/Desktop.
        value = home + value.substr(5);
    }
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (value.size() > 1 && value.back() == '/') {
        value.pop_back();
    }
    return !value.empty() && value.front() == '/' ? value : std::string();
}

}  // namespace

std::filesystem::path DesktopFolder() {
    const std::string home = EnvironmentValue("HOME");
    if (home.empty()) {
        std::error_code error;
        // With an error code, current_path returns an empty path when the working directory cannot
        // be found.
        return std::filesystem::current_path(error);
    }
    std::filesystem::path configHome = EnvironmentValue("XDG_CONFIG_HOME");
    // An unset, empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
    if (!configHome.is_absolute()) {
        configHome = std::filesystem::path(home) / ".config";
    }
    const std::string desktop = DesktopFromUserDirs(configHome / "user-dirs.dirs", home);
    if (!desktop.empty()) {
        return std::filesystem::path(desktop).lexically_normal();
    }
    return std::filesystem::path(home) / "Desktop";
}
