/*
 * Converts a premultiplied ARGB picture once into a full-size luma plane, half-size chroma planes
 * and an opacity plane for each size, then blends those planes in place over the three planes of a
 * 4:2:0 frame. The constructor drops an odd last row and column. It computes each pixel's
 * limited-range luma with the offset scaled by its alpha, and it averages chroma and alpha over
 * each 2×2 block. BlendOnto clips the panel to the frame at even bounds and writes panel + frame ×
 * (255 − alpha) / 255 wherever alpha is not zero.
 */
#include "render/yuvpanel.h"

#include <algorithm>

namespace render {

namespace {

// x × (255 − alpha) / 255, rounded, for bytes.
inline std::uint8_t Keep(std::uint8_t x, std::uint8_t alpha) {
    // Adding product >> 8 and then shifting by 8 approximates division by 255 with rounding. For x
    // = 200 and alpha = 0, product is 51128 and 51128 + 199 = 51327, which shifts to 200, so a
    // transparent pixel keeps the byte exactly; alpha = 255 gives 0.
    const unsigned product = static_cast<unsigned>(x) * (255u - alpha) + 128u;
    return static_cast<std::uint8_t>((product + (product >> 8)) >> 8);
}

inline std::uint8_t Clamp(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

YuvPanel::YuvPanel(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Odd sizes are trimmed so every 2×2 chroma block is full: a 5×3 picture becomes 4×2.
    width_ = image.width() & ~1;
    height_ = image.height() & ~1;
    luma_.resize(static_cast<std::size_t>(width_) * height_);
    lumaAlpha_.resize(luma_.size());
    const std::size_t chromaSize = static_cast<std::size_t>(width_ / 2) * (height_ / 2);
    blue_.resize(chromaSize);
    red_.resize(chromaSize);
    chromaAlpha_.resize(chromaSize);
    // Each int cell gathers four pixels before the averaging loop below divides by four.
    std::vector<int> blueSum(chromaSize), redSum(chromaSize), alphaSum(chromaSize);
    for (int y = 0; y < height_; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width_; ++x) {
            // Premultiplied colour: the offsets of the limited range are premultiplied too.
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int a = qAlpha(line[x]);
            const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
            // The offset of 16 is scaled by alpha with rounding, so a transparent black pixel
            // gives 0 and an opaque one gets the full 16.
            luma_[at] = Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + (16 * a + 127) / 255);
            lumaAlpha_[at] = static_cast<std::uint8_t>(a);
            const std::size_t half = static_cast<std::size_t>(y / 2) * (width_ / 2) + x / 2;
            // A right shift of a negative sum rounds toward minus infinity; the 128 offset is
            // scaled by alpha, as luma's is.
            blueSum[half] += ((-38 * r - 74 * g + 112 * b) >> 8) + (128 * a + 127) / 255;
            redSum[half] += ((112 * r - 94 * g - 18 * b) >> 8) + (128 * a + 127) / 255;
            alphaSum[half] += a;
        }
    }
    for (std::size_t i = 0; i < chromaSize; ++i) {
        // Adding 2 before dividing by 4 rounds the block average to the nearest value.
        blue_[i] = Clamp((blueSum[i] + 2) / 4);
        red_[i] = Clamp((redSum[i] + 2) / 4);
        chromaAlpha_[i] = Clamp((alphaSum[i] + 2) / 4);
    }
}

void YuvPanel::BlendOnto(AVFrame* frame, QPoint at) const {
    // Bounds are in panel coordinates and rounded down to even, so the luma and chroma loops cover
    // the same 2×2 blocks; an at.x() of −3 gives left = 3 & ~1 = 2.
    const int left = std::max(0, -at.x()) & ~1;
    const int top = std::max(0, -at.y()) & ~1;
    const int right = std::min(width_, frame->width - at.x()) & ~1;
    const int bottom = std::min(height_, frame->height - at.y()) & ~1;
    for (int y = top; y < bottom; ++y) {
        // out[x] addresses frame column at.x() + x in this row.
        std::uint8_t* out = frame->data[0] + (at.y() + y) * frame->linesize[0] + at.x();
        const std::uint8_t* value = &luma_[static_cast<std::size_t>(y) * width_];
        const std::uint8_t* alpha = &lumaAlpha_[static_cast<std::size_t>(y) * width_];
        for (int x = left; x < right; ++x) {
            // A zero alpha leaves the frame byte as it is.
            if (alpha[x] != 0) {
                // Premultiplied "over": the panel value already carries its opacity, so only the
                // frame's share is scaled.
                out[x] = Clamp(value[x] + Keep(out[x], alpha[x]));
            }
        }
    }
    const int half = width_ / 2;
    // Chroma bounds are the luma bounds halved, and at / 2 places the rows and columns.
    for (int y = top / 2; y < bottom / 2; ++y) {
        std::uint8_t* blueOut = frame->data[1] + (at.y() / 2 + y) * frame->linesize[1] + at.x() / 2;
        std::uint8_t* redOut = frame->data[2] + (at.y() / 2 + y) * frame->linesize[2] + at.x() / 2;
        const std::size_t row = static_cast<std::size_t>(y) * half;
        for (int x = left / 2; x < right / 2; ++x) {
            // The averaged alpha of the block weights both chroma planes alike.
            const std::uint8_t a = chromaAlpha_[row + x];
            if (a != 0) {
                blueOut[x] = Clamp(blue_[row + x] + Keep(blueOut[x], a));
                redOut[x] = Clamp(red_[row + x] + Keep(redOut[x], a));
            }
        }
    }
}

}  // namespace render
