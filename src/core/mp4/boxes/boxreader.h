#pragma once

#include "core/base/expected.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Reads the fields of one whole box held in memory, counting the bytes that remain. A read past
// the end of the box yields 0 and marks the reader failed, so that a typed box reads all its
// fields and checks once; entry counts are checked against the bytes left (Fits) before any
// table is allocated.
class BoxReader {
public:
    // Reads the header of the box that `bytes` starts with: the 32-bit size (1: a 64-bit size
    // follows the type; 0: the box runs to the end of `bytes`) and the type, which must be one
    // of `types`. The box must lie whole in `bytes`; the reader then covers its payload.
    static Expected<BoxReader> Open(std::span<const std::uint8_t> bytes,
                                    std::initializer_list<std::string_view> types);

    // Open for a full box: its version and flags are read too, and versions above `maxVersion`
    // are refused.
    static Expected<BoxReader> OpenFull(std::span<const std::uint8_t> bytes,
                                        std::initializer_list<std::string_view> types,
                                        std::uint8_t maxVersion);
    // The count that starts a table of `entrySize`-byte entries, checked against what remains.
    Expected<std::uint32_t> EntryCount(std::size_t entrySize);

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::uint64_t U64();
    // 32 bits for version 0 of a full box, 64 for version 1.
    std::uint64_t Sized() { return version_ == 1 ? U64() : U32(); }
    std::string FourCC();
    std::span<const std::uint8_t> Bytes(std::size_t count);
    void Skip(std::size_t count) { Bytes(count); }
    // Everything that remains.
    std::span<const std::uint8_t> Rest() { return Bytes(Remaining()); }

    std::size_t Remaining() const { return payload_.size() - at_; }
    // Whether `count` entries of `entrySize` bytes fit in what remains.
    bool Fits(std::uint64_t count, std::size_t entrySize) const {
        return count <= Remaining() / entrySize;
    }
    bool Failed() const { return failed_; }

    const std::string& Type() const { return type_; }
    std::uint8_t Version() const { return version_; }
    std::uint32_t Flags() const { return flags_; }
    std::size_t BoxSize() const { return boxSize_; }

    // Damaged: the box (by type) is cut short or holds `what`.
    Error Damaged(std::string_view what) const;
    // The error for a box whose fields ran past its end, or that holds `count` entries that
    // cannot fit.
    Error CutShort() const { return Damaged("fewer bytes than its fields need"); }

private:
    BoxReader(std::span<const std::uint8_t> payload, std::string type, std::size_t boxSize)
        : payload_(payload), type_(std::move(type)), boxSize_(boxSize) {}

    std::span<const std::uint8_t> payload_;
    std::size_t at_ = 0;
    bool failed_ = false;
    std::string type_;
    std::size_t boxSize_;
    std::uint8_t version_ = 0;
    std::uint32_t flags_ = 0;
};

// The type of the box that `bytes` starts with; empty when fewer than 8 bytes are given.
std::string BoxType(std::span<const std::uint8_t> bytes);
