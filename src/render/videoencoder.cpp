/*
 * Encodes pictures to H.264 and writes them, with optional copied audio, into an MP4 whose bytes
 * go through Output, a custom AVIO context that writes at explicit offsets into a NewFileWriter.
 * Open must come first: it creates the file, starts x264, adds the streams, writes the header and
 * prepares one reusable black picture. Callers then fill Picture and call Encode for each frame,
 * interleaving WriteAudio, and call Finish last to flush x264, write the trailer and commit.
 * Output::failure carries the writer's own message so that WriteError can report it in place of
 * FFmpeg's code.
 */
#include "render/videoencoder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace render {

// The muxer's byte stream, written at the offsets it asks for into a NewFileWriter.
class VideoFileEncoder::Output {
public:
    // The buffer is freed through pb, not the pointer handed to avio_alloc_context, because AVIO
    // may reallocate it. No output is closed here; the writer holds the file.
    ~Output() {
        if (format) {
            if (format->pb != nullptr) {
                av_freep(&format->pb->buffer);
                avio_context_free(&format->pb);
            }
            avformat_free_context(format);
        }
    }

    Expected<void> Open(const std::filesystem::path& target) {
        path = target;
        std::error_code ignored;
        // symlink_status also counts a dangling symbolic link as existing. If the check fails, the
        // path is treated as absent.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ignored))) {
            return Error{ErrorCode::Exists, target.string() + " exists already"};
        }
        if (!writer.Create(target)) {
            return Error{ErrorCode::WriteFailed, writer.Error()};
        }
        if (avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr) < 0) {
            return Error{ErrorCode::Unsupported, "this FFmpeg cannot write MP4 files"};
        }
        constexpr int kBufferSize = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        // The write flag 1 and `this` as the opaque pointer let Write and Seek reach this Output;
        // no read callback is given.
        format->pb = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &Write, &Seek);
        if (format->pb == nullptr) {
            av_free(buffer);
            return Error{ErrorCode::WriteFailed, "no memory for the output"};
        }
        // Marking the context seekable lets the muxer go back into bytes it has already written;
        // Seek supports this by moving `position` only.
        format->pb->seekable = AVIO_SEEKABLE_NORMAL;
        return {};
    }

    static int Write(void* opaque, std::uint8_t* bytes, int size) {
        auto* self = static_cast<Output*>(opaque);
        // Bytes go at `position`, not at the end, so writes after a backward seek overwrite
        // earlier data. `size` stays the furthest byte reached.
        if (!self->writer.WriteAt(self->position, std::span<const std::uint8_t>(
                                                      bytes, static_cast<std::size_t>(size)))) {
            self->failure = self->writer.Error();
            return AVERROR(EIO);
        }
        self->position += size;
        self->size = std::max(self->size, self->position);
        return size;
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<Output*>(opaque);
        // AVSEEK_SIZE returns the furthest byte written. For example, after 1000 bytes and a seek
        // back to 40 it still answers 1000.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return self->size;
            case SEEK_SET:
                self->position = offset;
                break;
            case SEEK_CUR:
                self->position += offset;
                break;
            case SEEK_END:
                self->position = self->size + offset;
                break;
            default:
                return AVERROR(EINVAL);
        }
        return self->position;
    }

    std::filesystem::path path;
    NewFileWriter writer;
    AVFormatContext* format = nullptr;
    std::int64_t position = 0;
    std::int64_t size = 0;
    std::string failure;  // what the writer last said went wrong
};

VideoFileEncoder::VideoFileEncoder() : output_(std::make_unique<Output>()) {}

VideoFileEncoder::~VideoFileEncoder() = default;

Error VideoFileEncoder::WriteError(const std::string& what, int code) const {
    const std::string& failure = output_->failure;
    if (!failure.empty()) {
        // A writer message containing the system's text for ENOSPC is reported as NoSpace.
        const bool full = failure.find(std::strerror(ENOSPC)) != std::string::npos;
        return Error{full ? ErrorCode::NoSpace : ErrorCode::WriteFailed, failure};
    }
    return Error{ErrorCode::WriteFailed,
                 output_->path.string() + ": " + what + " (" + AvErrorText(code) + ")"};
}

Expected<void> VideoFileEncoder::Open(const std::filesystem::path& path,
                                      const EncoderSettings& settings,
                                      const AVCodecParameters* audio, AVRational audioTimeBase) {
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (x264 == nullptr) {
        return Error{ErrorCode::Unsupported, "this FFmpeg has no H.264 encoder (libx264)"};
    }
    if (Expected<void> opened = output_->Open(path); !opened) {
        return opened;
    }
    codec_.reset(avcodec_alloc_context3(x264));
    codec_->width = settings.size.width();
    codec_->height = settings.size.height();
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    // This gives one tick per frame: at 30/1 the time base is 1/30, and Encode gives frame n the
    // pts n.
    codec_->time_base = av_inv_q(settings.frameRate);
    codec_->framerate = settings.frameRate;
    codec_->thread_count = 0;
    // When the container keeps codec headers globally, x264 is asked to put them in extradata.
    if (output_->format->oformat->flags & AVFMT_GLOBALHEADER) {
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (av_opt_set(codec_->priv_data, "preset", settings.preset.c_str(), 0) < 0 ||
        av_opt_set_double(codec_->priv_data, "crf", settings.crf, 0) < 0) {
        return Error{ErrorCode::InvalidArgument, "x264 does not take these settings"};
    }
    if (const int code = avcodec_open2(codec_.get(), x264, nullptr); code < 0) {
        return Error{ErrorCode::InvalidArgument,
                     "x264 does not start with the preset \"" + settings.preset + "\" at " +
                         std::to_string(codec_->width) + "x" + std::to_string(codec_->height) +
                         " (" + AvErrorText(code) + ")"};
    }
    // The stream parameters are copied from the opened encoder, so they carry the extradata it
    // produced.
    video_ = avformat_new_stream(output_->format, nullptr);
    avcodec_parameters_from_context(video_->codecpar, codec_.get());
    video_->time_base = codec_->time_base;
    video_->avg_frame_rate = settings.frameRate;
    if (audio != nullptr) {
        audio_ = avformat_new_stream(output_->format, nullptr);
        avcodec_parameters_copy(audio_->codecpar, audio);
        // A zero tag lets the MP4 muxer choose its own tag for the copied audio codec.
        audio_->codecpar->codec_tag = 0;
        audio_->time_base = audioTimeBase;
        audioTimeBase_ = audioTimeBase;
    }
    // Writing the header may change the streams' time bases, which is why Drain and WriteAudio
    // rescale packets into them.
    if (const int code = avformat_write_header(output_->format, nullptr); code < 0) {
        return WriteError("the file cannot be started", code);
    }
    headerWritten_ = true;
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = codec_->width;
    picture_->height = codec_->height;
    if (av_frame_get_buffer(picture_.get(), 0) < 0) {
        return Error{ErrorCode::WriteFailed, "no memory for a picture"};
    }
    // Black where no camera is drawn.
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes have half the rows, rounded up; for example, 1081 rows give 541. Y is
        // filled with 16 and U and V with 128, which is video-range black.
        const int rows = plane == 0 ? picture_->height : (picture_->height + 1) / 2;
        std::memset(picture_->data[plane], plane == 0 ? 16 : 128,
                    static_cast<std::size_t>(picture_->linesize[plane]) * rows);
    }
    return {};
}

AVFrame* VideoFileEncoder::Picture() {
    // The encoder may still hold the previous picture; then this one becomes a copy of it.
    av_frame_make_writable(picture_.get());
    return picture_.get();
}

Expected<void> VideoFileEncoder::Encode() {
    picture_->pts = frames_++;
    if (const int code = avcodec_send_frame(codec_.get(), picture_.get()); code < 0) {
        return Error{ErrorCode::WriteFailed, "x264 refused a frame (" + AvErrorText(code) + ")"};
    }
    return Drain(false);
}

Expected<void> VideoFileEncoder::Drain(bool flushing) {
    while (true) {
        const int code = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means x264 wants more input. EOF is only an expected end while flushing;
        // otherwise it falls through to the error below.
        if (code == AVERROR(EAGAIN) || (flushing && code == AVERROR_EOF)) {
            return {};
        }
        if (code < 0) {
            return Error{ErrorCode::WriteFailed, "x264 failed (" + AvErrorText(code) + ")"};
        }
        av_packet_rescale_ts(packet_.get(), codec_->time_base, video_->time_base);
        packet_->stream_index = video_->index;
        // The write takes the packet's data, leaving packet_ empty for the next receive.
        if (const int written = av_interleaved_write_frame(output_->format, packet_.get());
            written < 0) {
            return WriteError("a frame cannot be written", written);
        }
    }
}

Expected<void> VideoFileEncoder::WriteAudio(AVPacket* packet, double offsetSeconds) {
    if (audio_ == nullptr) {
        return {};
    }
    // The offset goes through microseconds into the audio time base. For example, 12.5 s at
    // 1/48000 adds 600000 to pts and dts.
    const std::int64_t shift = av_rescale_q(static_cast<std::int64_t>(offsetSeconds * 1e6),
                                            AVRational{1, 1000000}, audioTimeBase_);
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts += shift;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts += shift;
    }
    av_packet_rescale_ts(packet, audioTimeBase_, audio_->time_base);
    packet->stream_index = audio_->index;
    // The source file's byte position means nothing in the new file.
    packet->pos = -1;
    if (const int written = av_interleaved_write_frame(output_->format, packet); written < 0) {
        return WriteError("the audio cannot be written", written);
    }
    return {};
}

Expected<void> VideoFileEncoder::Finish() {
    // A null frame starts the flush; Drain(true) then collects x264's delayed packets until EOF.
    avcodec_send_frame(codec_.get(), nullptr);
    if (Expected<void> drained = Drain(true); !drained) {
        return drained;
    }
    if (const int code = av_write_trailer(output_->format); code < 0) {
        return WriteError("the file cannot be completed", code);
    }
    // This pushes out the AVIO buffer, so a failure in the last bytes is recorded in `failure`
    // before Commit.
    avio_flush(output_->format->pb);
    if (!output_->failure.empty()) {
        return WriteError("the file cannot be completed", AVERROR(EIO));
    }
    if (!output_->writer.Commit()) {
        // If Commit fails and a file now stands at the name, the error is reported as Exists.
        const bool taken = std::filesystem::exists(output_->path);
        return Error{taken ? ErrorCode::Exists : ErrorCode::WriteFailed, output_->writer.Error()};
    }
    return {};
}

}  // namespace render
