#pragma once

#include "core/base/expected.h"
#include "render/avhandles.h"

#include <deque>
#include <filesystem>

namespace render {

// The frames of one video track of a recording, decoded in order. The file is opened for that
// track alone (the other tracks' packets are dropped by the demuxer), so two decoders on the
// two cameras of one file each read at their own pace and neither buffers the other's frames:
// memory stays the same whatever the length decoded. One thread at a time.
class TrackDecoder {
public:
    // Opens the `track`th video track of `path` (0 the front camera, 1 the rear). Errors:
    // NotReadable or Damaged for a file FFmpeg cannot open or read, NotFound for a track the
    // file does not have, Unsupported for a codec without a decoder here.
    Expected<void> Open(const std::filesystem::path& path, int track);

    // The next frame is the one showing `seconds`: the last that starts at or before it (or the
    // first one, for a time before the track's start).
    Expected<void> SeekTo(double seconds);

    // Moves the next frame into `frame` (replacing what it held). False at the end of the
    // track; an error for data that does not decode.
    Expected<bool> Next(AVFrame* frame);

    // When `frame` (one Next gave) starts, in seconds of the recording.
    double FrameSeconds(const AVFrame* frame) const;

    int Width() const { return codec_->width; }
    int Height() const { return codec_->height; }
    // The track's frames per second as the file states it (30/1 for the recorder's).
    AVRational FrameRate() const;

    // How many video tracks the opened file has.
    int VideoTrackCount() const { return videoTracks_; }

private:
    Expected<bool> Decode(AVFrame* frame);
    Error Failed(const std::string& what, int code) const;

    InputFormat format_;
    CodecContext codec_;
    Packet packet_ = NewPacket();
    std::deque<Frame> held_;  // frames decoded while seeking, which Next gives first
    AVStream* stream_ = nullptr;
    int videoTracks_ = 0;
    bool draining_ = false;
    std::string name_;
};

}  // namespace render
