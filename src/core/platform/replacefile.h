#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Gives `target` the contents `bytes` without a moment in which the file is missing or
// half-written: the bytes go to a temporary file in the same folder, are flushed to the device,
// the temporary file then takes the target's name, and the folder is flushed too.
//
// A symbolic link stays a link: the file it leads to (through any chain of links, a dangling
// one included) is the one replaced. The replaced file keeps its permission bits; a new file
// gets 0666 less the umask. A target that exists but is not a regular file (a folder, a FIFO, a
// device) is refused without being opened. On failure the previous file is left as it was, the
// temporary file is removed, and `error` says what failed.
bool ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                         std::string& error);
