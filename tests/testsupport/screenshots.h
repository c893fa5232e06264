#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Pictures that tests leave for a person to look at go to KORVANE_SCREENSHOT_DIR when it is set,
// else to screenshots/ in the build folder; never into the working directory.
namespace testsupport {

inline std::filesystem::path ScreenshotFolder() {
    const char* chosen = std::getenv("KORVANE_SCREENSHOT_DIR");
    const std::filesystem::path folder =
        chosen != nullptr && *chosen != '\0' ? chosen : KORVANE_BUILD_SCREENSHOT_DIR;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// A picture of the whole display taken at X level, where the engine's video shows (a widget
// grab leaves it out). True when the picture was written.
inline bool TakeDisplayScreenshot(const std::string& name) {
    const std::string command =
        "import -window root '" + (ScreenshotFolder() / name).string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace testsupport
