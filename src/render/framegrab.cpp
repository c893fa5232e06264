/*
 * Opens one track, seeks to a time and decodes the first frame returned. It checks that this frame
 * is still showing at that time, then converts it to RGB.
 */
#include "render/framegrab.h"

#include "render/framecomposer.h"
#include "render/trackdecoder.h"

namespace render {

Expected<QImage> DecodeFrameAt(const std::filesystem::path& path, int track, double seconds) {
    TrackDecoder decoder;
    if (Expected<void> opened = decoder.Open(path, track); !opened) {
        return opened.error();
    }
    if (Expected<void> sought = decoder.SeekTo(seconds); !sought) {
        return sought.error();
    }
    const Frame frame = NewFrame();
    const Expected<bool> decoded = decoder.Next(frame.get());
    if (!decoded) {
        return decoded.error();
    }
    // The frame before a time past the track's end shows nothing of that time.
    if (!*decoded ||
        decoder.FrameSeconds(frame.get()) + 1.0 / av_q2d(decoder.FrameRate()) <= seconds) {
        return Error{ErrorCode::NotFound,
                     path.string() + " has no frame at " + std::to_string(seconds) + " s"};
    }
    QImage picture = FrameToImage(frame.get());
    if (picture.isNull()) {
        return Error{ErrorCode::Unsupported, path.string() + ": its pictures cannot be converted"};
    }
    return picture;
}

}  // namespace render
