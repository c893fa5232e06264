#pragma once

#include "core/library/recordingscan.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The least any scan of a card must do: list its folders and look at the top of each recording
// (the first three box headers) with plain system calls. Returns the recordings seen.
inline std::size_t ScanFloor(const std::filesystem::path& card) {
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(card)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || !recordingscan::HasRecordingExtension(path)) {
            continue;
        }
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            continue;
        }
        off_t offset = 0;
        for (int box = 0; box < 3; ++box) {
            std::array<unsigned char, 8> header{};
            if (::pread(file, header.data(), header.size(), offset) != 8) {
                break;
            }
            const std::uint32_t size = static_cast<std::uint32_t>(header[0]) << 24 |
                                       header[1] << 16 | header[2] << 8 | header[3];
            if (size < 8) {
                break;
            }
            offset += size;
        }
        ::close(file);
        ++seen;
    }
    return seen;
}
