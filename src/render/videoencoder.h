#pragma once

#include "core/base/expected.h"
#include "core/platform/newfilewriter.h"
#include "render/avhandles.h"

#include <QSize>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace render {

struct EncoderSettings {
    QSize size;
    AVRational frameRate{30, 1};
    int crf = 23;                     // x264's constant quality: lower is better and larger
    std::string preset = "veryfast";  // x264's speed preset
};

// A new MP4 file of H.264 video (libx264, found through libavcodec) and, optionally, one audio
// track copied as it is. The file is written through a NewFileWriter: it appears under its name
// only when Finish has completed it, and an encoder destroyed before that (an error, a
// cancel) leaves nothing behind. One thread.
class VideoFileEncoder {
public:
    VideoFileEncoder();
    ~VideoFileEncoder();
    VideoFileEncoder(const VideoFileEncoder&) = delete;
    VideoFileEncoder& operator=(const VideoFileEncoder&) = delete;

    // Starts the file `path`, which must not exist. `audio` describes the audio to copy (its
    // packets are timed in `audioTimeBase`), or is null for a silent video. Errors: Unsupported
    // without libx264, InvalidArgument for a preset or size x264 refuses, Exists, WriteFailed.
    Expected<void> Open(const std::filesystem::path& path, const EncoderSettings& settings,
                        const AVCodecParameters* audio, AVRational audioTimeBase);

    // The picture the next Encode takes: YUV 4:2:0 of the settings' size, writable, holding
    // what the previous one held.
    AVFrame* Picture();
    // Encodes the picture as the next frame.
    Expected<void> Encode();
    // Adds an audio packet `offsetSeconds` later than its own time says.
    Expected<void> WriteAudio(AVPacket* packet, double offsetSeconds);
    // Flushes the encoder, completes the file and gives it its name.
    Expected<void> Finish();

    std::int64_t FramesEncoded() const { return frames_; }

private:
    class Output;
    Expected<void> Drain(bool flushing);
    Error WriteError(const std::string& what, int code) const;

    std::unique_ptr<Output> output_;
    CodecContext codec_;
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
    AVRational audioTimeBase_{1, 1};
    Frame picture_ = NewFrame();
    Packet packet_ = NewPacket();
    std::int64_t frames_ = 0;
    bool headerWritten_ = false;
};

}  // namespace render
