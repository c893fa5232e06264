#pragma once

#include "render/avhandles.h"
#include "render/layout.h"

#include <QImage>

namespace render {

// Puts the cameras' frames into the picture of a layout: each is scaled (or, at its own size,
// copied) straight into its place in the YUV 4:2:0 picture, with no conversion to RGB; the
// inset of the picture in picture gets a thin light frame. One thread.
class FrameComposer {
public:
    explicit FrameComposer(const Placement& placement) : placement_(placement) {}

    // Draws `front` and `rear` (null where the layout shows none) into `picture`, which has the
    // placement's canvas size. False when a frame's format cannot be converted.
    bool Compose(const AVFrame* front, const AVFrame* rear, AVFrame* picture);

private:
    bool ScaleInto(Scaler& scaler, const AVFrame* source, QRect place, AVFrame* picture);

    Placement placement_;
    Scaler frontScaler_;
    Scaler rearScaler_;
};

// `frame` (any format FFmpeg converts) as an RGB picture of its size; a null image when it
// cannot be converted.
QImage FrameToImage(const AVFrame* frame);

}  // namespace render
