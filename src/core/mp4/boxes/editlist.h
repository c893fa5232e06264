#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <vector>

// "elst": how a track's media maps onto the movie's timeline. Each edit shows `duration` units
// of the movie's time scale from media time `mediaTime` on (in the track's time scale), or
// nothing when `mediaTime` is -1 (an empty edit). Version 1 holds both in 64 bits.
struct EditListBox {
    struct Edit {
        std::uint64_t duration = 0;
        std::int64_t mediaTime = 0;
        std::int16_t rateInteger = 1;
        std::int16_t rateFraction = 0;

        bool Empty() const { return mediaTime == -1; }
        bool operator==(const Edit&) const = default;
    };

    std::uint8_t version = 0;
    std::vector<Edit> edits;

    static Expected<EditListBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
