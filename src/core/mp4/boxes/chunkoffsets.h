#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <vector>

// "stco" (32-bit) or "co64" (64-bit): where each chunk starts in the file. Write makes a "co64"
// box when `large` is set or an offset needs it.
struct ChunkOffsetBox {
    bool large = false;
    std::vector<std::uint64_t> offsets;

    static Expected<ChunkOffsetBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
