#pragma once

#include "core/base/expected.h"

#include <QImage>

#include <filesystem>

namespace render {

// The picture of the `track`th video track of `path` (0 the front camera, 1 the rear) at
// `seconds` of the recording: the frame showing then, at its own size, as an RGB image.
// Errors as TrackDecoder's; NotFound also for a time past the track's end.
Expected<QImage> DecodeFrameAt(const std::filesystem::path& path, int track, double seconds);

}  // namespace render
