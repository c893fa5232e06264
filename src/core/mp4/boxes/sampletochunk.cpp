/*
 * Reads and writes "stsc" as a count followed by runs of three 32-bit fields. The runs are kept
 * exactly as read, with no check of their order or values.
 */
#include "core/mp4/boxes/sampletochunk.h"

Expected<SampleToChunkBox> SampleToChunkBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"stsc"}, 0);
    if (!in) {
        return in.error();
    }
    // Each run is 12 bytes. EntryCount refuses a count that cannot fit before the resize.
    const Expected<std::uint32_t> count = in->EntryCount(12);
    if (!count) {
        return count.error();
    }
    SampleToChunkBox out;
    out.runs.resize(*count);
    for (Run& run : out.runs) {
        run.firstChunk = in->U32();
        run.samplesPerChunk = in->U32();
        run.descriptionIndex = in->U32();
    }
    return out;
}

void SampleToChunkBox::Write(BoxWriter& out) const {
    auto box = out.FullBox("stsc", 0, 0);
    out.U32(static_cast<std::uint32_t>(runs.size()));
    for (const Run& run : runs) {
        out.U32(run.firstChunk);
        out.U32(run.samplesPerChunk);
        out.U32(run.descriptionIndex);
    }
}
