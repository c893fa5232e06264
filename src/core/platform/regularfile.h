#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Reads the whole regular file at `path` (following symbolic links) into `bytes`. Never waits
// on a special file: a FIFO, a device or a folder named like the file is refused at once. False,
// with `bytes` empty and `error` saying why, when the file is missing, is not a regular file,
// holds more than `maxBytes` bytes or cannot be read.
bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error);
