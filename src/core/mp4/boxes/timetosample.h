#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <vector>

// "stts": the samples' durations, as runs of equal ones.
struct TimeToSampleBox {
    struct Run {
        std::uint32_t count = 0;
        std::uint32_t delta = 0;

        bool operator==(const Run&) const = default;
    };

    std::vector<Run> runs;

    // The number of samples and their total duration.
    std::uint64_t SampleCount() const;
    std::uint64_t Duration() const;

    static Expected<TimeToSampleBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
