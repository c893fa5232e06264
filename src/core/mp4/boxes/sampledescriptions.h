#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <vector>

// "stsd": how to decode a track's samples; each entry ("avc1", "mett", ...) is kept whole, as
// the bytes of its box.
struct SampleDescriptionBox {
    std::vector<ByteBuffer> entries;

    static Expected<SampleDescriptionBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
