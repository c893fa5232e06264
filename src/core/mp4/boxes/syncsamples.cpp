/*
 * Reads and writes "stss": a count followed by 32-bit sample numbers, kept as read.
 */
#include "core/mp4/boxes/syncsamples.h"

Expected<SyncSampleBox> SyncSampleBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"stss"}, 0);
    if (!in) {
        return in.error();
    }
    // Each entry is 4 bytes. EntryCount refuses a count that cannot fit before the resize
    // allocates.
    const Expected<std::uint32_t> count = in->EntryCount(4);
    if (!count) {
        return count.error();
    }
    SyncSampleBox out;
    out.samples.resize(*count);
    for (std::uint32_t& sample : out.samples) {
        sample = in->U32();
    }
    return out;
}

void SyncSampleBox::Write(BoxWriter& out) const {
    auto box = out.FullBox("stss", 0, 0);
    out.U32(static_cast<std::uint32_t>(samples.size()));
    for (const std::uint32_t sample : samples) {
        out.U32(sample);
    }
}
