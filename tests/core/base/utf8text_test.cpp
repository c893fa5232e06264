#include "core/base/utf8text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Text, PrintableEscapesWhatCouldSteerATerminal) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"moov", "moov"},
        {"/카드/영상.mp4", "/카드/영상.mp4"},   // valid UTF-8 stays
        {"\x1b[2Jab", "\\x1b[2Jab"},            // an escape sequence
        {std::string("mo\0v", 4), "mo\\x00v"},  // a NUL no longer cuts
        {"a\tb\nc\x7f", "a\\x09b\\x0ac\\x7f"},  // C0 and DEL
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                      // C1 (CSI) as UTF-8
        {"\x9b\xff\xc3(", "\\x9b\\xff\\xc3("},  // bytes that are not UTF-8
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},    // an encoded surrogate
        {"\\x1b", "\\x1b"},                     // an escape already shown stays as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8text::Printable(c.text), c.shown) << c.shown;
    }
}

}  // namespace
