/*
 * Parses one MP4 box from a byte span and reads its payload field by field. Open checks the type
 * and size header and narrows the span to the payload, and OpenFull also consumes the version and
 * flags word. Every read goes through Bytes, which sets failed_ instead of reading past the
 * payload. After that each read gives zero or empty, so a caller can read a whole record and check
 * failed_ once.
 */
#include "core/mp4/boxes/boxreader.h"

#include "core/base/utf8text.h"
#include "core/mp4/boxes/bigendian.h"

#include <algorithm>

Expected<BoxReader> BoxReader::Open(std::span<const std::uint8_t> bytes,
                                    std::initializer_list<std::string_view> types) {
    // BoxType gives an empty text for fewer than 8 bytes, which covers both the size and type
    // fields.
    const std::string type = BoxType(bytes);
    if (type.empty()) {
        return Error{ErrorCode::Damaged, "a box shorter than its header"};
    }
    if (std::find(types.begin(), types.end(), type) == types.end()) {
        return Error{ErrorCode::InvalidArgument,
                     "a \"" + utf8text::Printable(type) + "\" box where \"" +
                         std::string(*types.begin()) + "\" was expected"};
    }
    std::uint64_t size = ReadBigEndian32(bytes.data());
    std::size_t header = 8;
    // A size of 1 means a 64-bit size follows the type, which makes the header 16 bytes; a size of
    // 0 means the box runs to the end of the given bytes.
    if (size == 1) {
        if (bytes.size() < 16) {
            return Error{ErrorCode::Damaged, "the \"" + type + "\" box's 64-bit size is cut short"};
        }
        size = std::uint64_t{ReadBigEndian32(bytes.data() + 8)} << 32 |
               ReadBigEndian32(bytes.data() + 12);
        header = 16;
    } else if (size == 0) {
        size = bytes.size();
    }
    // The declared size must cover its own header and fit the span: a 32-bit size of 4, or one
    // larger than the bytes given, is damage.
    if (size < header || size > bytes.size()) {
        return Error{ErrorCode::Damaged, "the \"" + type + "\" box declares " +
                                             std::to_string(size) + " bytes where " +
                                             std::to_string(bytes.size()) + " are available"};
    }
    const auto boxSize = static_cast<std::size_t>(size);
    // The payload leaves out the header and any bytes after this box.
    return BoxReader(bytes.subspan(header, boxSize - header), type, boxSize);
}

Expected<BoxReader> BoxReader::OpenFull(std::span<const std::uint8_t> bytes,
                                        std::initializer_list<std::string_view> types,
                                        std::uint8_t maxVersion) {
    Expected<BoxReader> in = Open(bytes, types);
    if (!in) {
        return in;
    }
    const std::uint32_t word = in->U32();
    // A payload shorter than four bytes has no version word.
    if (in->failed_) {
        return in->CutShort();
    }
    in->version_ = static_cast<std::uint8_t>(word >> 24);
    in->flags_ = word & 0xFFFFFF;
    if (in->version_ > maxVersion) {
        return Error{ErrorCode::Unsupported, "version " + std::to_string(in->version_) +
                                                 " of the \"" + in->type_ + "\" box"};
    }
    return in;
}

Expected<std::uint32_t> BoxReader::EntryCount(std::size_t entrySize) {
    const std::uint32_t count = U32();
    // Fits decides whether `count` entries of `entrySize` bytes fit in what remains; a count it
    // rejects is reported as cut short before any entry is read.
    if (failed_ || !Fits(count, entrySize)) {
        return CutShort();
    }
    return count;
}

std::span<const std::uint8_t> BoxReader::Bytes(std::size_t count) {
    // Once a read has failed, every later one fails too, even a smaller one, so fields read after
    // a short read never come from the wrong place.
    if (failed_ || count > Remaining()) {
        failed_ = true;
        return {};
    }
    const std::span<const std::uint8_t> out = payload_.subspan(at_, count);
    at_ += count;
    return out;
}

std::uint8_t BoxReader::U8() {
    const auto bytes = Bytes(1);
    return bytes.empty() ? 0 : bytes[0];
}

std::uint16_t BoxReader::U16() {
    const auto bytes = Bytes(2);
    // bytes[0] << 8 is computed in int, which holds it without loss.
    return bytes.empty() ? 0 : static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::uint32_t BoxReader::U32() {
    const auto bytes = Bytes(4);
    return bytes.empty() ? 0 : ReadBigEndian32(bytes.data());
}

std::uint64_t BoxReader::U64() {
    const auto bytes = Bytes(8);
    return bytes.empty() ? 0
                         : std::uint64_t{ReadBigEndian32(bytes.data())} << 32 |
                               ReadBigEndian32(bytes.data() + 4);
}

std::string BoxReader::FourCC() {
    const auto bytes = Bytes(4);
    return bytes.empty() ? std::string() : std::string(bytes.begin(), bytes.end());
}

Error BoxReader::Damaged(std::string_view what) const {
    return Error{ErrorCode::Damaged,
                 "the \"" + utf8text::Printable(type_) + "\" box holds " + std::string(what)};
}

std::string BoxType(std::span<const std::uint8_t> bytes) {
    // The type is the four bytes after the 32-bit size.
    return bytes.size() < 8 ? std::string() : std::string(bytes.begin() + 4, bytes.begin() + 8);
}
