/*
 * Reads and writes "mvhd" field by field in a single fixed order, with the time fields 32 or 64
 * bits wide depending on the version. VersionFor is shared with the media and track headers to
 * choose the version on write.
 */
#include "core/mp4/boxes/movieheader.h"

#include <limits>

// Returns 1 as soon as any value passes 32 bits, and otherwise returns the given version. A
// version 1 box therefore stays 1, while a version 0 box rises only when needed.
std::uint8_t VersionFor(std::uint8_t version, std::initializer_list<std::uint64_t> values) {
    for (const std::uint64_t value : values) {
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return 1;
        }
    }
    return version;
}

Expected<MovieHeaderBox> MovieHeaderBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"mvhd"}, 1);
    if (!in) {
        return in.error();
    }
    MovieHeaderBox out;
    out.version = in->Version();
    out.creationTime = in->Sized();
    out.modificationTime = in->Sized();
    out.timeScale = in->U32();
    out.duration = in->Sized();
    out.rate = in->U32();
    out.volume = in->U16();
    // The 10 bytes before the matrix and the 24 after it are skipped here and zeroed by Write.
    // Both methods must keep these gaps in the same order.
    in->Skip(2 + 8);
    for (std::uint32_t& value : out.matrix) {
        value = in->U32();
    }
    in->Skip(24);
    out.nextTrackId = in->U32();
    if (in->Failed()) {
        return in->CutShort();
    }
    return out;
}

void MovieHeaderBox::Write(BoxWriter& out) const {
    const std::uint8_t v = VersionFor(version, {creationTime, modificationTime, duration});
    auto box = out.FullBox("mvhd", v, 0);
    out.Sized(v, creationTime);
    out.Sized(v, modificationTime);
    out.U32(timeScale);
    out.Sized(v, duration);
    out.U32(rate);
    out.U16(volume);
    out.Zeros(2 + 8);
    for (const std::uint32_t value : matrix) {
        out.U32(value);
    }
    out.Zeros(24);
    out.U32(nextTrackId);
}
