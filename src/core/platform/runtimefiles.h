#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

// Where the viewer looks for the files it needs at run time (its resource library, its map
// page), in this order: the working directory it was started from, the folder of its executable
// (a build tree), and the data folder of an installation, <prefix>/share/korvane-viewer beside
// the executable's <prefix>/bin.
std::vector<std::filesystem::path> RuntimeFileCandidates(std::string_view fileName);

// The folder of the running executable; empty when it cannot be told.
std::filesystem::path ExecutableFolder();
