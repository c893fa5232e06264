#include "core/mp4/keyframedecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstring>
#include <memory>
#include <string>

namespace {

struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

std::string Reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

Error Refused(const std::string& why) {
    return Error{ErrorCode::Mismatch,
                 "a key frame does not decode with its parameter sets: " + why};
}

}  // namespace

Expected<void> DecodeKeyFrame(const VideoCodec& codec, std::span<const std::uint8_t> frame) {
    const AVCodec* decoder = avcodec_find_decoder(
        codec.kind == VideoCodec::Kind::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC);
    std::unique_ptr<AVCodecContext, ContextFree> context(decoder ? avcodec_alloc_context3(decoder)
                                                                 : nullptr);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
    if (!context || !packet || !picture) {
        return Error{ErrorCode::Unsupported, "no video decoder"};
    }
    const std::size_t extra = codec.configuration.size();
    context->extradata =
        static_cast<std::uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    if (context->extradata == nullptr) {
        return Error{ErrorCode::Unsupported, "no memory for the decoder"};
    }
    std::memcpy(context->extradata, codec.configuration.data(), extra);
    context->extradata_size = static_cast<int>(extra);
    context->thread_count = 1;
    context->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_CAREFUL;
    av_log_set_level(AV_LOG_QUIET);
    if (const int opened = avcodec_open2(context.get(), decoder, nullptr); opened < 0) {
        return Refused(Reason(opened));
    }
    if (av_new_packet(packet.get(), static_cast<int>(frame.size())) < 0) {
        return Error{ErrorCode::Unsupported, "no memory for the decoder"};
    }
    std::memcpy(packet->data, frame.data(), frame.size());
    packet->flags |= AV_PKT_FLAG_KEY;
    if (const int sent = avcodec_send_packet(context.get(), packet.get()); sent < 0) {
        return Refused(Reason(sent));
    }
    avcodec_send_packet(context.get(), nullptr);  // drain: the frame comes out now
    const int received = avcodec_receive_frame(context.get(), picture.get());
    if (received < 0) {
        return Refused(Reason(received));
    }
    if (picture->decode_error_flags != 0 || (picture->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        return Refused("the decoder had to conceal errors");
    }
    return {};
}
