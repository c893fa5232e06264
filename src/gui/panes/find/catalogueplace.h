#pragma once

#include <filesystem>

// Where the viewer keeps its catalogue of the cards it has opened. Any thread.
namespace findplace {

// $KORVANE_CATALOGUE when set (the tests' own file), else korvane-viewer/catalogue.sqlite in the
// user's data folder: $XDG_DATA_HOME, or ~/.local/share without it.
std::filesystem::path DefaultCataloguePath();

// The folder a recording was loaded from as a card: the folder that holds its CL_KORVANE
// folder, or the recording's own folder when it is not on a card.
std::filesystem::path CardFolderOf(const std::filesystem::path& recording);

}  // namespace findplace
