#pragma once

#include "core/mp4/boxes/movieheader.h"

// "tkhd": a track's identity, duration (in the movie's time scale) and picture size. Version 1
// holds the times and the duration in 64 bits.
struct TrackHeaderBox {
    static constexpr std::uint32_t kEnabled = 1;
    static constexpr std::uint32_t kInMovie = 2;

    std::uint8_t version = 0;
    std::uint32_t flags = kEnabled | kInMovie;
    std::uint64_t creationTime = 0;
    std::uint64_t modificationTime = 0;
    std::uint32_t trackId = 1;
    std::uint64_t duration = 0;
    std::uint16_t layer = 0;
    std::uint16_t alternateGroup = 0;
    std::uint16_t volume = 0;  // 8.8; 0 for video
    Matrix matrix = kIdentityMatrix;
    std::uint32_t width = 0;   // 16.16
    std::uint32_t height = 0;  // 16.16

    static Expected<TrackHeaderBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
