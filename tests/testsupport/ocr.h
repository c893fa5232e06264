#pragma once

#include "testsupport/pdftools.h"
#include "testsupport/tempdir.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

// Text read back from pictures with tesseract, as a person would read it off the screen.
namespace testsupport {

// The line tesseract reads in `crop` ("WxH+X+Y") of `picture`, whose text is lighter than its
// ground: ImageMagick turns it black on white at `threshold` (a percentage of white) first.
inline std::string ReadLightText(const std::filesystem::path& picture, const std::string& crop,
                                 const std::string& threshold) {
    const TempDir work;
    const std::filesystem::path clean = work.path() / "text.png";
    const std::string convert = "convert " + Quoted(picture) + " -crop " + crop +
                                " -colorspace Gray -threshold " + threshold +
                                " -negate -resize 200% -bordercolor white -border 20 " +
                                Quoted(clean) + " >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0) {
        return {};
    }
    return CommandOutput("tesseract " + Quoted(clean) + " - --psm 7 2>/dev/null");
}

// The number a rendered picture of `width` × `height` shows as its speed (the overlay's panel
// in the bottom left corner); "-" when it shows a dash and no digit; empty when nothing reads.
// A few thresholds are tried until one reads.
inline std::string ReadDrawnSpeed(const std::filesystem::path& picture, int width, int height) {
    const std::string crop = std::to_string(width * 19 / 100) + "x" +
                             std::to_string(height * 16 / 100) + "+0+" +
                             std::to_string(height * 84 / 100);
    for (const char* threshold : {"60%", "50%", "70%"}) {
        std::string digits;
        bool dash = false;
        for (const char c : ReadLightText(picture, crop, threshold)) {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digits += c;
            } else if (c == '-' || c == '_' || c == '~') {
                dash = digits.empty();
            } else if (c != ' ' && !digits.empty()) {
                break;  // the unit after the number
            }
        }
        if (!digits.empty()) {
            return digits;
        }
        if (dash) {
            return "-";
        }
    }
    return {};
}

}  // namespace testsupport
