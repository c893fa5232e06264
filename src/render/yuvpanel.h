#pragma once

#include "render/avhandles.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <vector>

namespace render {

// A drawn picture with transparency (an overlay panel), converted once to the colour planes of
// the video (limited-range BT.601 luma and half-size chroma, each premultiplied by its opacity)
// so that laying it over each frame is a blend of a few bytes per pixel, with no conversion of
// the frame. Its place and size are even, as the half-size chroma needs.
class YuvPanel {
public:
    YuvPanel() = default;
    // `picture` in QImage::Format_ARGB32_Premultiplied (converted otherwise) of even size.
    explicit YuvPanel(const QImage& picture);

    // Lays the panel over the YUV 4:2:0 `frame` with its top left corner at `at` (even); what
    // falls outside the frame is left out.
    void BlendOnto(AVFrame* frame, QPoint at) const;

    bool IsEmpty() const { return width_ == 0; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> luma_, lumaAlpha_;          // width × height
    std::vector<std::uint8_t> blue_, red_, chromaAlpha_;  // (width/2) × (height/2)
};

}  // namespace render
