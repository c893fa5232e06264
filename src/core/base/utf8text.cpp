/*
 * Decode reads one UTF-8 sequence at a time, and Printable builds on it to rewrite any bytes into
 * a form a terminal shows literally. Printable walks the input by the length Decode returns,
 * escaping each undecodable byte on its own and each control code point as all of its bytes.
 */
#include "core/base/utf8text.h"

#include <cstdint>
#include <cstdio>

namespace utf8text {

std::size_t Decode(std::string_view text, char32_t& code) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte's free bits start the value and each continuation byte adds six more: C3
        // A9 gives 0x03 << 6 | 0x29 = 0xE9.
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (byte(i) & 0x3F);
    }
    // The minimum rejects overlong forms, so C0 80 decodes to 0, which is below 0x80, and is
    // refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    code = value;
    return length;
}

std::string Printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&shown](std::string_view bytes) {
        for (const char c : bytes) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            shown += code;
        }
    };
    while (!text.empty()) {
        char32_t code = 0;
        std::size_t length = Decode(text, code);
        // Only the first byte is escaped, so a valid sequence right after a stray byte is still
        // kept as text.
        if (length == 0) {
            escape(text.substr(0, 1));
            length = 1;
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            escape(text.substr(0, length));
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

}  // namespace utf8text
