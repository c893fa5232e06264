/*
 * Reads and writes the edit list. Durations and media times are 32 bits wide in version 0 and 64
 * bits in version 1, and each edit ends with two 16-bit rate parts. Write picks the narrowest
 * version that holds every value, but never drops below the stored version.
 */
#include "core/mp4/boxes/editlist.h"

#include <limits>

Expected<EditListBox> EditListBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"elst"}, 1);
    if (!in) {
        return in.error();
    }
    EditListBox out;
    out.version = in->Version();
    // In version 1 an entry is 8 + 8 + 2 + 2 = 20 bytes, and in version 0 it is 4 + 4 + 2 + 2 =
    // 12.
    const Expected<std::uint32_t> count = in->EntryCount(out.version == 1 ? 20 : 12);
    if (!count) {
        return count.error();
    }
    out.edits.resize(*count);
    for (Edit& edit : out.edits) {
        edit.duration = in->Sized();
        // Version 0 media times are sign-extended from 32 bits, so 0xFFFFFFFF reads back as -1,
        // the empty-edit marker.
        edit.mediaTime = out.version == 1 ? static_cast<std::int64_t>(in->U64())
                                          : std::int64_t{static_cast<std::int32_t>(in->U32())};
        edit.rateInteger = static_cast<std::int16_t>(in->U16());
        edit.rateFraction = static_cast<std::int16_t>(in->U16());
    }
    return out;
}

void EditListBox::Write(BoxWriter& out) const {
    // A single edit whose duration passes 32 unsigned bits, or whose media time falls outside 32
    // signed bits, moves the whole box to version 1.
    std::uint8_t v = version;
    for (const Edit& edit : edits) {
        if (edit.duration > std::numeric_limits<std::uint32_t>::max() ||
            edit.mediaTime > std::numeric_limits<std::int32_t>::max() ||
            edit.mediaTime < std::numeric_limits<std::int32_t>::min()) {
            v = 1;
        }
    }
    auto box = out.FullBox("elst", v, 0);
    out.U32(static_cast<std::uint32_t>(edits.size()));
    for (const Edit& edit : edits) {
        out.Sized(v, edit.duration);
        // The media time is written as its two's-complement bits. In version 0 only the low 32
        // bits are kept, so -1 goes out as 0xFFFFFFFF.
        out.Sized(v, static_cast<std::uint64_t>(edit.mediaTime) &
                         (v == 1 ? ~std::uint64_t{0} : std::uint64_t{0xFFFFFFFF}));
        out.U16(static_cast<std::uint16_t>(edit.rateInteger));
        out.U16(static_cast<std::uint16_t>(edit.rateFraction));
    }
}
