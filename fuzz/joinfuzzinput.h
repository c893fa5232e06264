#pragma once

// The input of the join fuzzer: two recordings in one byte string, the first two bytes giving
// the first one's length (big-endian, taken modulo what follows), the rest being the second.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace joinfuzz {

using Bytes = std::vector<std::uint8_t>;

inline std::pair<Bytes, Bytes> Split(std::span<const std::uint8_t> data) {
    if (data.size() < 2) {
        return {Bytes(data.begin(), data.end()), {}};
    }
    const std::size_t rest = data.size() - 2;
    const std::size_t length = rest == 0 ? 0 : (std::size_t{data[0]} << 8 | data[1]) % (rest + 1);
    return {Bytes(data.begin() + 2, data.begin() + 2 + static_cast<std::ptrdiff_t>(length)),
            Bytes(data.begin() + 2 + static_cast<std::ptrdiff_t>(length), data.end())};
}

inline Bytes Join(const Bytes& first, const Bytes& second) {
    Bytes out = {static_cast<std::uint8_t>(first.size() >> 8),
                 static_cast<std::uint8_t>(first.size())};
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

}  // namespace joinfuzz
