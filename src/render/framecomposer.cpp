/*
 * Composes camera frames into one YUV 4:2:0 picture. ScaleInto points swscale's output planes at a
 * rectangle's offset inside the picture, so scaling writes straight into place. Compose draws the
 * front first, then the rear on top of it, with a light frame behind a rear inset that lies inside
 * the front. Each camera keeps its own cached scaler across calls. FrameToImage converts a single
 * frame to RGB with a one-off scaler.
 */
#include "render/framecomposer.h"

#include <QImage>

#include <cstring>

namespace render {

namespace {

// Fills `place` (even edges) of a YUV 4:2:0 picture with one colour.
void Fill(AVFrame* picture, QRect place, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    // Clipping to the picture keeps a border that reaches past the canvas edges from writing
    // outside the planes.
    const QRect inside = place.intersected(QRect(0, 0, picture->width, picture->height));
    for (int row = inside.top(); row <= inside.bottom(); ++row) {
        std::memset(picture->data[0] + row * picture->linesize[0] + inside.left(), y,
                    static_cast<std::size_t>(inside.width()));
    }
    // The chroma planes are halved in both directions, so rows and columns are halved; even edges
    // keep them aligned with luma.
    for (int row = inside.top() / 2; row <= inside.bottom() / 2; ++row) {
        const std::size_t width = static_cast<std::size_t>(inside.width() / 2);
        std::memset(picture->data[1] + row * picture->linesize[1] + inside.left() / 2, u, width);
        std::memset(picture->data[2] + row * picture->linesize[2] + inside.left() / 2, v, width);
    }
}

}  // namespace

bool FrameComposer::ScaleInto(Scaler& scaler, const AVFrame* source, QRect place,
                              AVFrame* picture) {
    // The cached context is reused while sizes and formats stay the same and is replaced
    // otherwise. release hands ownership to the call so that the old context is not freed twice.
    scaler.reset(sws_getCachedContext(scaler.release(), source->width, source->height,
                                      static_cast<AVPixelFormat>(source->format), place.width(),
                                      place.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr));
    if (!scaler) {
        return false;
    }
    // For a place at (100, 40), luma starts 40 rows down and 100 columns in, and each chroma plane
    // starts 20 rows down and 50 columns in.
    std::uint8_t* const planes[4] = {
        picture->data[0] + place.top() * picture->linesize[0] + place.left(),
        picture->data[1] + place.top() / 2 * picture->linesize[1] + place.left() / 2,
        picture->data[2] + place.top() / 2 * picture->linesize[2] + place.left() / 2, nullptr};
    const int strides[4] = {picture->linesize[0], picture->linesize[1], picture->linesize[2], 0};
    sws_scale(scaler.get(), source->data, source->linesize, 0, source->height, planes, strides);
    return true;
}

bool FrameComposer::Compose(const AVFrame* front, const AVFrame* rear, AVFrame* picture) {
    if (front != nullptr && !placement_.front.isEmpty() &&
        !ScaleInto(frontScaler_, front, placement_.front, picture)) {
        return false;
    }
    if (rear != nullptr && !placement_.rear.isEmpty()) {
        if (placement_.front.contains(placement_.rear)) {
            // The border is the inset width over 160, rounded down to even, and at least 2. A
            // 480-wide inset gets 2, and a 960-wide inset gets 6.
            const int border = std::max(2, (placement_.rear.width() / 160) & ~1);
            // Y 235 with neutral chroma is limited-range white.
            Fill(picture, placement_.rear.adjusted(-border, -border, border, border), 235, 128,
                 128);
        }
        if (!ScaleInto(rearScaler_, rear, placement_.rear, picture)) {
            return false;
        }
    }
    return true;
}

QImage FrameToImage(const AVFrame* frame) {
    // QImage pads rows to 4 bytes, so its bytesPerLine is passed as the stride.
    QImage picture(frame->width, frame->height, QImage::Format_RGB888);
    const Scaler scaler(sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) {
        return {};
    }
    std::uint8_t* const planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return picture;
}

}  // namespace render
