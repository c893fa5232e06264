#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <vector>

// "stsc": how many samples each chunk holds, as runs of chunks (1-based first chunk of a run).
struct SampleToChunkBox {
    struct Run {
        std::uint32_t firstChunk = 1;
        std::uint32_t samplesPerChunk = 1;
        std::uint32_t descriptionIndex = 1;

        bool operator==(const Run&) const = default;
    };

    std::vector<Run> runs;

    static Expected<SampleToChunkBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
