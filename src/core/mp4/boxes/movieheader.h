#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <array>

// The 3x3 transformation of movie and track headers, 16.16 and 2.30 fixed point.
using Matrix = std::array<std::uint32_t, 9>;
inline constexpr Matrix kIdentityMatrix = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};

// "mvhd": the movie's time scale and duration. Version 1 holds the times and the duration in 64
// bits; Write keeps the version read unless a value needs version 1.
struct MovieHeaderBox {
    std::uint8_t version = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modificationTime = 0;
    std::uint32_t timeScale = 1000;
    std::uint64_t duration = 0;
    std::uint32_t rate = 0x10000;  // 16.16, 1.0
    std::uint16_t volume = 0x100;  // 8.8, full
    Matrix matrix = kIdentityMatrix;
    std::uint32_t nextTrackId = 1;

    static Expected<MovieHeaderBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};

// The version a full box with 32- or 64-bit times needs to hold `values` (at least `version`).
std::uint8_t VersionFor(std::uint8_t version, std::initializer_list<std::uint64_t> values);
