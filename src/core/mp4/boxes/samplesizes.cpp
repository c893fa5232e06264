/*
 * Reads and writes "stsz": a constant size, a sample count, and a per-sample table only when the
 * constant size is 0.
 */
#include "core/mp4/boxes/samplesizes.h"

Expected<SampleSizeBox> SampleSizeBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"stsz"}, 0);
    if (!in) {
        return in.error();
    }
    SampleSizeBox out;
    out.constantSize = in->U32();
    out.sampleCount = in->U32();
    // The table is needed only for constant size 0, and Fits checks it before the resize. For
    // example, a count of 1000 needs 4000 bytes left.
    if (in->Failed() || (out.constantSize == 0 && !in->Fits(out.sampleCount, 4))) {
        return in->CutShort();
    }
    if (out.constantSize == 0) {
        out.sizes.resize(out.sampleCount);
        for (std::uint32_t& size : out.sizes) {
            size = in->U32();
        }
    }
    return out;
}

void SampleSizeBox::Write(BoxWriter& out) const {
    auto box = out.FullBox("stsz", 0, 0);
    out.U32(constantSize);
    out.U32(sampleCount);
    // With a nonzero constant size no table is written, whatever `sizes` holds.
    if (constantSize == 0) {
        for (const std::uint32_t size : sizes) {
            out.U32(size);
        }
    }
}
