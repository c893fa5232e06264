/*
 * Loads FFmpeg's decoder once with dlopen and dlsym, and checks that a key frame decodes with its
 * track's configuration. DecodeKeyFrame sets up a context with the configuration as extradata and
 * asks the decoder to report errors instead of concealing them. It then sends the frame, drains
 * the decoder and takes one picture. Any error, or any concealment flag on the picture, is a
 * Mismatch. Unsupported means the libraries, a decoder or memory could not be had.
 */
#include "core/mp4/keyframedecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Two levels are needed so that the major version macro is pasted as its value rather than its
// name: a major of 60 would give "libavcodec.so.60".
#define KORVANE_STRING(x) #x
#define KORVANE_SONAME(name, major) "lib" name ".so." KORVANE_STRING(major)

// FFmpeg's decoder, loaded at its first use rather than with every program of the core: its
// libraries and theirs take longer to load than most commands take to run. The sonames are
// those of the headers compiled against. Loaded once, never unloaded; any thread.
struct FFmpeg {
    decltype(&avcodec_find_decoder) findDecoder = nullptr;
    decltype(&avcodec_alloc_context3) allocContext = nullptr;
    decltype(&avcodec_free_context) freeContext = nullptr;
    decltype(&avcodec_open2) open = nullptr;
    decltype(&avcodec_send_packet) sendPacket = nullptr;
    decltype(&avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&av_new_packet) newPacket = nullptr;
    decltype(&av_frame_alloc) frameAlloc = nullptr;
    decltype(&av_frame_free) frameFree = nullptr;
    decltype(&av_mallocz) mallocz = nullptr;
    decltype(&av_strerror) strerror = nullptr;
    decltype(&av_log_set_level) logLevel = nullptr;

    bool Loaded() const { return findDecoder != nullptr; }

    // The function-local static is initialised once, even when several threads call at once. A
    // failed load is kept as well, so later calls do not try again.
    static const FFmpeg& Get() {
        static const FFmpeg loaded = Load();
        return loaded;
    }

private:
    template <typename Function>
    static bool Resolve(void* library, const char* name, Function& out) {
        out = reinterpret_cast<Function>(::dlsym(library, name));
        return out != nullptr;
    }

    static FFmpeg Load() {
        FFmpeg f;
        void* util = ::dlopen(KORVANE_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_LAZY);
        void* codec = ::dlopen(KORVANE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), RTLD_LAZY);
        // An empty FFmpeg has every pointer null, so Loaded() is false. Neither library handle is
        // ever closed.
        if (util == nullptr || codec == nullptr) {
            return {};
        }
        // The && chain stops at the first symbol that is missing, and the whole struct is dropped.
        // That is why Loaded() checking findDecoder alone means all fourteen symbols resolved.
        const bool resolved = Resolve(codec, "avcodec_find_decoder", f.findDecoder) &&
                              Resolve(codec, "avcodec_alloc_context3", f.allocContext) &&
                              Resolve(codec, "avcodec_free_context", f.freeContext) &&
                              Resolve(codec, "avcodec_open2", f.open) &&
                              Resolve(codec, "avcodec_send_packet", f.sendPacket) &&
                              Resolve(codec, "avcodec_receive_frame", f.receiveFrame) &&
                              Resolve(codec, "av_packet_alloc", f.packetAlloc) &&
                              Resolve(codec, "av_packet_free", f.packetFree) &&
                              Resolve(codec, "av_new_packet", f.newPacket) &&
                              Resolve(util, "av_frame_alloc", f.frameAlloc) &&
                              Resolve(util, "av_frame_free", f.frameFree) &&
                              Resolve(util, "av_mallocz", f.mallocz) &&
                              Resolve(util, "av_strerror", f.strerror) &&
                              Resolve(util, "av_log_set_level", f.logLevel);
        if (!resolved) {
            return {};
        }
        // The decoder's complaints are the answer here, not messages for the terminal. The
        // level is the process's; nothing else in it reads FFmpeg's log.
        f.logLevel(AV_LOG_QUIET);
        return f;
    }
};

Error Refused(const std::string& why) {
    return Error{ErrorCode::Mismatch,
                 "a key frame does not decode with its parameter sets: " + why};
}

}  // namespace

Expected<void> DecodeKeyFrame(const VideoCodec& codec, std::span<const std::uint8_t> frame) {
    const FFmpeg& ffmpeg = FFmpeg::Get();
    if (!ffmpeg.Loaded()) {
        return Error{ErrorCode::Unsupported,
                     "FFmpeg's decoder (libavcodec) is needed to check the reference"};
    }
    // FFmpeg's free functions take a pointer to the pointer, which they set to null, so each one
    // is wrapped to fit unique_ptr's deleter.
    const auto freeContext = [&ffmpeg](AVCodecContext* c) { ffmpeg.freeContext(&c); };
    const auto freePacket = [&ffmpeg](AVPacket* p) { ffmpeg.packetFree(&p); };
    const auto freeFrame = [&ffmpeg](AVFrame* f) { ffmpeg.frameFree(&f); };
    const auto reason = [&ffmpeg](int code) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        ffmpeg.strerror(code, text, sizeof text);
        return std::string(text);
    };

    // Any kind other than H264 is decoded as HEVC.
    const AVCodec* decoder = ffmpeg.findDecoder(
        codec.kind == VideoCodec::Kind::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC);
    std::unique_ptr<AVCodecContext, decltype(freeContext)> context(
        decoder ? ffmpeg.allocContext(decoder) : nullptr, freeContext);
    std::unique_ptr<AVPacket, decltype(freePacket)> packet(ffmpeg.packetAlloc(), freePacket);
    std::unique_ptr<AVFrame, decltype(freeFrame)> picture(ffmpeg.frameAlloc(), freeFrame);
    // The context is null when no decoder was found, so this single check covers both cases.
    if (!context || !packet || !picture) {
        return Error{ErrorCode::Unsupported, "no video decoder"};
    }
    // Extradata is allocated with av_mallocz and zeroed padding, as the decoder requires, and
    // avcodec_free_context frees it together with the context.
    const std::size_t extra = codec.configuration.size();
    context->extradata =
        static_cast<std::uint8_t*>(ffmpeg.mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    if (context->extradata == nullptr) {
        return Error{ErrorCode::Unsupported, "no memory for the decoder"};
    }
    std::memcpy(context->extradata, codec.configuration.data(), extra);
    context->extradata_size = static_cast<int>(extra);
    context->thread_count = 1;
    // The check is whether the coded data fits the parameter sets, which the entropy decoding
    // alone finds out: the picture itself is not needed.
    context->skip_loop_filter = AVDISCARD_ALL;
    context->skip_idct = AVDISCARD_ALL;
    context->flags2 |= AV_CODEC_FLAG2_FAST;
    // AV_EF_EXPLODE makes the decoder fail on the errors these flags detect instead of concealing
    // them.
    context->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_CAREFUL;
    if (const int opened = ffmpeg.open(context.get(), decoder, nullptr); opened < 0) {
        return Refused(reason(opened));
    }
    // av_new_packet allocates the frame's size plus zeroed padding.
    if (ffmpeg.newPacket(packet.get(), static_cast<int>(frame.size())) < 0) {
        return Error{ErrorCode::Unsupported, "no memory for the decoder"};
    }
    std::memcpy(packet->data, frame.data(), frame.size());
    packet->flags |= AV_PKT_FLAG_KEY;
    if (const int sent = ffmpeg.sendPacket(context.get(), packet.get()); sent < 0) {
        return Refused(reason(sent));
    }
    // After a null packet, receive_frame hands over the buffered picture instead of asking for
    // more input.
    ffmpeg.sendPacket(context.get(), nullptr);  // drain: the frame comes out now
    if (const int received = ffmpeg.receiveFrame(context.get(), picture.get()); received < 0) {
        return Refused(reason(received));
    }
    // Concealed errors can still yield a picture with a success code, so the picture's flags are
    // checked too.
    if (picture->decode_error_flags != 0 || (picture->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        return Refused("the decoder had to conceal errors");
    }
    return {};
}

void PrepareKeyFrameDecoder() {
    // Only the one-time load is wanted, so the result is discarded.
    FFmpeg::Get();
}
