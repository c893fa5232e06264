/*
 * Reads and writes 32-bit unsigned integers most significant byte first, the order MP4 boxes use.
 * Each byte is widened to uint32 before shifting, so bytes[0] << 24 cannot overflow a signed int.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Big-endian integers as MP4 boxes store them.
inline std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

inline void WriteBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}
