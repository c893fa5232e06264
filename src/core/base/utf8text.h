#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as it comes from files and names: bytes that may or may not be text.
namespace utf8text {

// The length (1 to 4) of the valid UTF-8 sequence that `text` starts with, its code point in
// `code`; 0 when `text` is empty or starts with something else (a stray byte, a cut or overlong
// sequence, an encoded surrogate, a value past U+10FFFF).
std::size_t Decode(std::string_view text, char32_t& code);

// `text` made safe to show on a terminal or in a message: valid UTF-8 stays as it is; every
// control character (C0, DEL, C1) and every byte that is not UTF-8 is written as an escape
// (\x1b, \xff), so nothing from a file can steer the terminal or cut a message short. The result
// is its own printable form, so a message may pass through this more than once.
std::string Printable(std::string_view text);

}  // namespace utf8text
