#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

// "mdhd": the time scale of a track's samples and their total duration in it. Version 1 holds
// the times and the duration in 64 bits.
struct MediaHeaderBox {
    std::uint8_t version = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modificationTime = 0;
    std::uint32_t timeScale = 1000;
    std::uint64_t duration = 0;
    std::uint16_t language = 0x55C4;  // packed ISO 639-2 "und"

    static Expected<MediaHeaderBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
