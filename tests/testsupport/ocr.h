#pragma once

#include "testsupport/pdftools.h"
#include "testsupport/tempdir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

// Text read back from pictures with tesseract, as a person would read it off the screen.
namespace testsupport {

// The line tesseract reads in `crop` ("WxH+X+Y") of `picture`, whose text is lighter than its
// ground: ImageMagick turns it black on white at `threshold` (a percentage of white) first.
inline std::string ReadLightText(const std::filesystem::path& picture, const std::string& crop,
                                 const std::string& threshold, const std::string& scale = "200%") {
    const TempDir work;
    const std::filesystem::path clean = work.path() / "text.png";
    const std::string convert = "convert " + Quoted(picture) + " -crop " + crop +
                                " -colorspace Gray -threshold " + threshold + " -negate -resize " +
                                scale + " -bordercolor white -border 20 " + Quoted(clean) +
                                " >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0) {
        return {};
    }
    return CommandOutput("tesseract " + Quoted(clean) + " - --psm 7 2>/dev/null");
}

// The number a rendered picture of `width` × `height` shows as its speed (the overlay's panel
// in the bottom left corner); "-" when it shows a dash and no digit; empty when nothing reads.
// Tesseract misreads large bold digits now and then (a 5 as an S, a unit as digits), so the
// panel is read at three scales and three thresholds and the most frequent reading wins.
inline std::string ReadDrawnSpeed(const std::filesystem::path& picture, int width, int height) {
    const std::string crop = std::to_string(width * 19 / 100) + "x" +
                             std::to_string(height * 16 / 100) + "+0+" +
                             std::to_string(height * 84 / 100);
    std::map<std::string, int> votes;
    for (const char* scale : {"50%", "100%", "200%"}) {
        for (const char* threshold : {"50%", "60%", "70%"}) {
            std::string digits;
            bool dash = false;
            for (const char c : ReadLightText(picture, crop, threshold, scale)) {
                if (std::isdigit(static_cast<unsigned char>(c))) {
                    digits += c;
                } else if (c == '-' || c == '_' || c == '~') {
                    dash = digits.empty();
                } else if (c != ' ' && !digits.empty()) {
                    break;  // the unit after the number
                }
            }
            if (!digits.empty() || dash) {
                ++votes[digits.empty() ? "-" : digits];
            }
        }
    }
    const auto most =
        std::max_element(votes.begin(), votes.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == votes.end() ? std::string() : most->first;
}

}  // namespace testsupport
