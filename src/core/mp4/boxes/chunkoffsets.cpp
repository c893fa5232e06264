/*
 * Reads and writes the chunk offset table in 32-bit "stco" or 64-bit "co64" form. Read records the
 * form in `large` so that writing the box back keeps it.
 */
#include "core/mp4/boxes/chunkoffsets.h"

#include <algorithm>
#include <limits>

Expected<ChunkOffsetBox> ChunkOffsetBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"stco", "co64"}, 0);
    if (!in) {
        return in.error();
    }
    ChunkOffsetBox out;
    out.large = in->Type() == "co64";
    // The entry width follows the type, 8 bytes for "co64" and 4 for "stco". EntryCount refuses a
    // count that cannot fit before the resize allocates anything.
    const Expected<std::uint32_t> count = in->EntryCount(out.large ? 8 : 4);
    if (!count) {
        return count.error();
    }
    out.offsets.resize(*count);
    for (std::uint64_t& offset : out.offsets) {
        offset = out.large ? in->U64() : in->U32();
    }
    return out;
}

void ChunkOffsetBox::Write(BoxWriter& out) const {
    // A table read as "stco" still becomes "co64" when any offset passes 32 bits, such as
    // 0x100000000. Otherwise it stays in the smaller form.
    const bool wide = large || std::any_of(offsets.begin(), offsets.end(), [](std::uint64_t o) {
                          return o > std::numeric_limits<std::uint32_t>::max();
                      });
    auto box = out.FullBox(wide ? "co64" : "stco", 0, 0);
    out.U32(static_cast<std::uint32_t>(offsets.size()));
    for (const std::uint64_t offset : offsets) {
        if (wide) {
            out.U64(offset);
        } else {
            out.U32(static_cast<std::uint32_t>(offset));
        }
    }
}
