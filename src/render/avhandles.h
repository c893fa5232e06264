#pragma once

// Owning handles of FFmpeg's objects, each freed by its library's own function, and the text
// of an FFmpeg error code. Every use of FFmpeg in this folder holds its objects through these.

#include "core/base/expected.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <filesystem>
#include <memory>
#include <string>

namespace render {

struct InputFormatFree {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

using InputFormat = std::unique_ptr<AVFormatContext, InputFormatFree>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Scaler = std::unique_ptr<SwsContext, ScalerFree>;

// A new frame or packet; never null (FFmpeg fails allocations this small only when memory is
// gone, and then the program cannot go on anyway).
Frame NewFrame();
Packet NewPacket();

// "Invalid data found when processing input" for AVERROR_INVALIDDATA, and so on.
std::string AvErrorText(int code);

// `path` opened for reading its tracks. The tracks' parameters come from the file's header
// where it states them all (an MP4 file's movie box does); only otherwise are the first frames
// decoded to find them, which costs as much as decoding them again. Errors: NotFound,
// NotReadable, Damaged, each naming the file.
Expected<InputFormat> OpenInput(const std::filesystem::path& path);

// Has the demuxer read only the `ordinal`-th stream of `type` (0 the first) of `format` and
// returns it, or null when there are fewer; every other stream is discarded. `count` receives
// how many streams of `type` there are.
AVStream* KeepOneStream(AVFormatContext& format, AVMediaType type, int ordinal, int& count);

}  // namespace render
