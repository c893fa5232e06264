/*
 * Reads and writes "mdhd" with 32- or 64-bit times depending on the version. Write uses VersionFor
 * to move up to version 1 when a value needs it.
 */
#include "core/mp4/boxes/mediaheader.h"

#include "core/mp4/boxes/movieheader.h"

Expected<MediaHeaderBox> MediaHeaderBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"mdhd"}, 1);
    if (!in) {
        return in.error();
    }
    MediaHeaderBox out;
    out.version = in->Version();
    out.creationTime = in->Sized();
    out.modificationTime = in->Sized();
    out.timeScale = in->U32();
    out.duration = in->Sized();
    out.language = in->U16();
    // The 2 trailing bytes are skipped here and written as zero. Failed is checked once, after
    // every field has been read.
    in->Skip(2);
    if (in->Failed()) {
        return in->CutShort();
    }
    return out;
}

void MediaHeaderBox::Write(BoxWriter& out) const {
    // For example, a duration of 5000000000 exceeds 4294967295, so the box is written as version 1
    // even when it was read as version 0.
    const std::uint8_t v = VersionFor(version, {creationTime, modificationTime, duration});
    auto box = out.FullBox("mdhd", v, 0);
    out.Sized(v, creationTime);
    out.Sized(v, modificationTime);
    out.U32(timeScale);
    out.Sized(v, duration);
    out.U16(language);
    out.U16(0);
}
