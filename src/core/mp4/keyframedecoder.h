#pragma once

#include "core/base/expected.h"
#include "core/mp4/videocodec.h"

#include <cstdint>
#include <span>

// Decodes one key frame (an access unit of length-prefixed NAL units) with the codec
// configuration `codec` was read from, through FFmpeg's decoder, and tells whether it decodes
// without a single error. Parameter sets that are not the frame's own (another camera, the
// other channel at another frame size) make the macroblock data run out or over, which the
// decoder reports. Mismatch with the decoder's complaint when it does not decode; Unsupported
// when no decoder can be had.
Expected<void> DecodeKeyFrame(const VideoCodec& codec, std::span<const std::uint8_t> frame);

// Loads the decoder's libraries now, which takes longer than most commands take to run, so that
// a caller can have it done on another thread while it works; DecodeKeyFrame loads them on
// its first call otherwise. Any thread.
void PrepareKeyFrameDecoder();
