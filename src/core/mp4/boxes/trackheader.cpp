/*
 * Reads and writes "tkhd" field by field in a single fixed order, with 32- or 64-bit times
 * depending on the version. Write raises the version through VersionFor and writes the flags back
 * exactly as read.
 */
#include "core/mp4/boxes/trackheader.h"

Expected<TrackHeaderBox> TrackHeaderBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"tkhd"}, 1);
    if (!in) {
        return in.error();
    }
    TrackHeaderBox out;
    out.version = in->Version();
    // The flags are kept so that Write reproduces them. For example, kEnabled | kInMovie is 3.
    out.flags = in->Flags();
    out.creationTime = in->Sized();
    out.modificationTime = in->Sized();
    out.trackId = in->U32();
    // The 4 bytes after the track id, the 8 after the duration and the 2 after the volume are
    // skipped here and zeroed in Write, in the same order.
    in->Skip(4);
    out.duration = in->Sized();
    in->Skip(8);
    out.layer = in->U16();
    out.alternateGroup = in->U16();
    out.volume = in->U16();
    in->Skip(2);
    for (std::uint32_t& value : out.matrix) {
        value = in->U32();
    }
    out.width = in->U32();
    out.height = in->U32();
    if (in->Failed()) {
        return in->CutShort();
    }
    return out;
}

void TrackHeaderBox::Write(BoxWriter& out) const {
    const std::uint8_t v = VersionFor(version, {creationTime, modificationTime, duration});
    auto box = out.FullBox("tkhd", v, flags);
    out.Sized(v, creationTime);
    out.Sized(v, modificationTime);
    out.U32(trackId);
    out.Zeros(4);
    out.Sized(v, duration);
    out.Zeros(8);
    out.U16(layer);
    out.U16(alternateGroup);
    out.U16(volume);
    out.Zeros(2);
    for (const std::uint32_t value : matrix) {
        out.U32(value);
    }
    out.U32(width);
    out.U32(height);
}
