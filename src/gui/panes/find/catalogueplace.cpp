/*
 * Works out where the catalogue file lives from environment variables, and which card folder a
 * recording belongs to, working from paths alone.
 */
#include "gui/panes/find/catalogueplace.h"

#include <cstdlib>

namespace findplace {

std::filesystem::path DefaultCataloguePath() {
    if (const char* own = std::getenv("KORVANE_CATALOGUE"); own != nullptr && *own) {
        return own;
    }
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        data = xdg;  // a relative value is to be ignored, as the XDG rules say
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
        data = std::filesystem::path(home) / ".local" / "share";
    } else {
        // With neither variable usable, the file goes under the temporary folder.
        data = std::filesystem::temp_directory_path();
    }
    return data / "korvane-viewer" / "catalogue.sqlite";
}

std::filesystem::path CardFolderOf(const std::filesystem::path& recording) {
    // Walks up from the recording's folder and stops at the root, where parent_path returns the
    // same path; for example, /m/CL_KORVANE/Front/a.mp4 gives /m.
    for (std::filesystem::path folder = recording.parent_path();
         folder.has_relative_path() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        if (folder.filename() == "CL_KORVANE") {
            return folder.parent_path();
        }
    }
    return recording.parent_path();
}

}  // namespace findplace
