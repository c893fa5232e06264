#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <vector>

// "stsz": the size of every sample: one constant size, or (constant size 0) one entry each.
struct SampleSizeBox {
    std::uint32_t constantSize = 0;
    std::uint32_t sampleCount = 0;
    std::vector<std::uint32_t> sizes;  // empty with a constant size

    std::uint32_t Size(std::uint32_t sample) const {
        return constantSize != 0 ? constantSize : sizes[sample];
    }

    static Expected<SampleSizeBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
