/*
 * Reads and writes "stsd". Each entry is kept as its raw bytes, including the 8-byte header. Read
 * walks the entries using each one's own 32-bit size, and Write copies them back after the count
 * without looking inside them.
 */
#include "core/mp4/boxes/sampledescriptions.h"

#include "core/mp4/boxes/bigendian.h"

Expected<SampleDescriptionBox> SampleDescriptionBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"stsd"}, 0);
    if (!in) {
        return in.error();
    }
    // Every entry is at least its 8-byte header, so checking the count against 8-byte entries
    // bounds the reserve below.
    const Expected<std::uint32_t> count = in->EntryCount(8);
    if (!count) {
        return count.error();
    }
    SampleDescriptionBox out;
    out.entries.reserve(*count);
    for (std::uint32_t k = 0; k < *count; ++k) {
        const std::span<const std::uint8_t> header = in->Bytes(8);
        // An empty header gives a size of 0, which the next check refuses.
        const std::uint32_t size = header.empty() ? 0 : ReadBigEndian32(header.data());
        // The size must cover its own header, and the body must lie within what remains. The
        // subtraction happens only after size >= 8, so it cannot wrap. For example, a size of 100
        // with 50 bytes left is refused, and so are the size forms 0 and 1.
        if (size < 8 || size - 8 > in->Remaining()) {
            return in->Damaged("an entry whose size does not fit it");
        }
        ByteBuffer entry(header.begin(), header.end());
        const std::span<const std::uint8_t> body = in->Bytes(size - 8);
        entry.insert(entry.end(), body.begin(), body.end());
        out.entries.push_back(std::move(entry));
    }
    return out;
}

void SampleDescriptionBox::Write(BoxWriter& out) const {
    auto box = out.FullBox("stsd", 0, 0);
    out.U32(static_cast<std::uint32_t>(entries.size()));
    for (const ByteBuffer& entry : entries) {
        out.Bytes(entry);
    }
}
