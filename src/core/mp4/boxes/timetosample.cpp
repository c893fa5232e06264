/*
 * Reads and writes "stts" as a count followed by runs of (count, delta). It also derives the total
 * sample count and the total duration by summing over the runs in 64 bits.
 */
#include "core/mp4/boxes/timetosample.h"

std::uint64_t TimeToSampleBox::SampleCount() const {
    std::uint64_t total = 0;
    for (const Run& run : runs) {
        // The sum is kept in 64 bits, so two runs of 4000000000 samples each do not wrap.
        total += run.count;
    }
    return total;
}

std::uint64_t TimeToSampleBox::Duration() const {
    std::uint64_t total = 0;
    for (const Run& run : runs) {
        // The count is widened before multiplying. For example, 100000 samples of delta 100000
        // gives 10000000000, which would overflow 32 bits.
        total += std::uint64_t{run.count} * run.delta;
    }
    return total;
}

Expected<TimeToSampleBox> TimeToSampleBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"stts"}, 0);
    if (!in) {
        return in.error();
    }
    // Each run is 8 bytes, a 32-bit count and a 32-bit delta.
    const Expected<std::uint32_t> count = in->EntryCount(8);
    if (!count) {
        return count.error();
    }
    TimeToSampleBox out;
    out.runs.resize(*count);
    for (Run& run : out.runs) {
        run.count = in->U32();
        run.delta = in->U32();
    }
    return out;
}

void TimeToSampleBox::Write(BoxWriter& out) const {
    auto box = out.FullBox("stts", 0, 0);
    out.U32(static_cast<std::uint32_t>(runs.size()));
    for (const Run& run : runs) {
        out.U32(run.count);
        out.U32(run.delta);
    }
}
