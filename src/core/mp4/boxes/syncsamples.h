#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <vector>

// "stss": the samples (1-based) that decode on their own. A track without it has only those.
struct SyncSampleBox {
    std::vector<std::uint32_t> samples;

    static Expected<SyncSampleBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
