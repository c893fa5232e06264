/*
 * Builds boxes by appending to data_. Box and FullBox push the offset where the header starts onto
 * open_ and write a zero size as a placeholder. The returned Scope calls EndBox when it is
 * destroyed, which pops that offset and patches the real size there, so boxes must close innermost
 * first. Every integer goes out big-endian, and U16 and U64 are built from U8 and U32.
 */
#include "core/mp4/boxes/boxwriter.h"

#include "core/mp4/boxes/bigendian.h"

#include <limits>

BoxWriter::Scope BoxWriter::Box(std::string_view type) {
    StartBox(type);
    return Scope(*this);
}

BoxWriter::Scope BoxWriter::FullBox(std::string_view type, std::uint8_t version,
                                    std::uint32_t flags) {
    StartBox(type);
    // The version takes the top byte and the flags are masked to their low 24 bits; for example,
    // version 1 with flags 0x000003 writes 0x01000003.
    U32(static_cast<std::uint32_t>(version) << 24 | (flags & 0xFFFFFF));
    return Scope(*this);
}

void BoxWriter::StartBox(std::string_view type) {
    open_.push_back(data_.size());
    U32(0);  // size, patched by EndBox
    FourCC(type);
}

void BoxWriter::U16(std::uint16_t value) {
    U8(static_cast<std::uint8_t>(value >> 8));
    U8(static_cast<std::uint8_t>(value));
}

void BoxWriter::U32(std::uint32_t value) {
    std::uint8_t bytes[4];
    WriteBigEndian32(bytes, value);
    data_.insert(data_.end(), bytes, bytes + 4);
}

void BoxWriter::U64(std::uint64_t value) {
    U32(static_cast<std::uint32_t>(value >> 32));
    U32(static_cast<std::uint32_t>(value));
}

void BoxWriter::Sized(std::uint8_t version, std::uint64_t value) {
    if (version == 1) {
        U64(value);
    } else {
        U32(static_cast<std::uint32_t>(value));
    }
}

void BoxWriter::FourCC(std::string_view code) {
    for (std::size_t i = 0; i < 4; ++i) {
        // A code shorter than four characters is padded with spaces, and any characters past the
        // fourth are dropped.
        U8(i < code.size() ? static_cast<std::uint8_t>(code[i]) : ' ');
    }
}

void BoxWriter::Bytes(std::span<const std::uint8_t> bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void BoxWriter::CString(std::string_view text) {
    data_.insert(data_.end(), text.begin(), text.end());
    U8(0);
}

void BoxWriter::EndBox() {
    const std::size_t start = open_.back();
    open_.pop_back();
    // The size counts the 8-byte header too, because start is the offset of the size field itself.
    const std::uint64_t size = data_.size() - start;
    if (size <= std::numeric_limits<std::uint32_t>::max()) {
        WriteBigEndian32(data_.data() + start, static_cast<std::uint32_t>(size));
        return;
    }
    // The 64-bit form: the header grows by the 8 bytes of the large size. Boxes still open
    // start before this one, so their offsets stay right.
    const std::uint64_t large = size + 8;
    std::uint8_t bytes[8];
    WriteBigEndian32(bytes, static_cast<std::uint32_t>(large >> 32));
    WriteBigEndian32(bytes + 4, static_cast<std::uint32_t>(large));
    data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(start + 8), bytes, bytes + 8);
    WriteBigEndian32(data_.data() + start, 1);
}
