/*
 * Decodes one video track with FFmpeg. Open sets up a demuxer limited to that track and a threaded
 * decoder. SeekTo moves the demuxer and pre-decodes frames into held_, and Next hands out those
 * held frames before decoding more. Decode is the single loop that feeds packets in, takes frames
 * out and switches to draining at end of file; each SeekTo resets draining_ and held_. Failed
 * turns FFmpeg codes into errors that name the file.
 */
#include "render/trackdecoder.h"

#include <cmath>

namespace render {

Error TrackDecoder::Failed(const std::string& what, int code) const {
    // AVERROR_INVALIDDATA means malformed bytes, so it becomes Damaged; every other code becomes
    // NotReadable.
    return Error{code == AVERROR_INVALIDDATA ? ErrorCode::Damaged : ErrorCode::NotReadable,
                 name_ + ": " + what + " (" + AvErrorText(code) + ")"};
}

Expected<void> TrackDecoder::Open(const std::filesystem::path& path, int track) {
    name_ = path.string();
    Expected<InputFormat> opened = OpenInput(path);
    if (!opened) {
        return opened.error();
    }
    format_ = std::move(*opened);
    stream_ = KeepOneStream(*format_, AVMEDIA_TYPE_VIDEO, track, videoTracks_);
    if (stream_ == nullptr) {
        return Error{ErrorCode::NotFound, name_ + " has " + std::to_string(videoTracks_) +
                                              " video track" + (videoTracks_ == 1 ? "" : "s") +
                                              ", not a track " + std::to_string(track + 1)};
    }
    const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (decoder == nullptr) {
        return Error{ErrorCode::Unsupported, name_ + ": no decoder for its video here"};
    }
    codec_.reset(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec_.get(), stream_->codecpar);
    codec_->thread_count = 0;  // as many as the machine has
    codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    codec_->pkt_timebase = stream_->time_base;
    if (const int code = avcodec_open2(codec_.get(), decoder, nullptr); code < 0) {
        return Failed("its video decoder cannot start", code);
    }
    return {};
}

AVRational TrackDecoder::FrameRate() const {
    const AVRational rate = stream_->avg_frame_rate;
    // A stream without a usable average rate is treated as 30 frames per second.
    return rate.num > 0 && rate.den > 0 ? rate : AVRational{30, 1};
}

double TrackDecoder::FrameSeconds(const AVFrame* frame) const {
    const std::int64_t stamp =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // A frame with neither timestamp counts as starting at 0 seconds.
    return stamp == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(stamp) * av_q2d(stream_->time_base);
}

Expected<void> TrackDecoder::SeekTo(double seconds) {
    // The target is converted to stream ticks, rounded down. For example, 2.5 s with a 1/90000
    // time base gives 225000.
    const auto stamp = static_cast<std::int64_t>(std::floor(seconds / av_q2d(stream_->time_base)));
    if (const int code = av_seek_frame(format_.get(), stream_->index, stamp, AVSEEK_FLAG_BACKWARD);
        code < 0 && stamp > 0) {
        return Failed("cannot seek to " + std::to_string(seconds) + " s", code);
    }
    // Without this, frames and drain state from before the seek would come out first.
    avcodec_flush_buffers(codec_.get());
    draining_ = false;
    held_.clear();
    // Decode up to the first frame that starts later than `seconds`; the one before it shows
    // `seconds`, and both are kept for Next.
    const double tolerance = 0.25 / av_q2d(FrameRate());
    while (true) {
        Frame frame = NewFrame();
        const Expected<bool> decoded = Decode(frame.get());
        if (!decoded) {
            return decoded.error();
        }
        // If the track ends while seeking, held_ keeps at most the last frame decoded, and Next
        // gives it.
        if (!*decoded) {
            return {};
        }
        const bool later = FrameSeconds(frame.get()) > seconds + tolerance;
        held_.push_back(std::move(frame));
        if (later) {
            return {};
        }
        // Only the latest frame at or before the target is kept, so held_ never holds more than
        // two frames.
        if (held_.size() > 1) {
            held_.pop_front();
        }
    }
}

Expected<bool> TrackDecoder::Next(AVFrame* frame) {
    av_frame_unref(frame);
    if (!held_.empty()) {
        av_frame_move_ref(frame, held_.front().get());
        held_.pop_front();
        return true;
    }
    return Decode(frame);
}

Expected<bool> TrackDecoder::Decode(AVFrame* frame) {
    while (true) {
        const int received = avcodec_receive_frame(codec_.get(), frame);
        if (received == 0) {
            return true;
        }
        if (received == AVERROR_EOF) {
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            return Failed("its video does not decode", received);
        }
        // Once the null packet has gone in, EAGAIN means nothing more will come out.
        if (draining_) {
            return false;
        }
        const int read = av_read_frame(format_.get(), packet_.get());
        if (read == AVERROR_EOF) {
            draining_ = true;
            // A null packet asks the decoder to give up the frames it still holds.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (read < 0) {
            return Failed("its video cannot be read", read);
        }
        // Packets of other streams never reach the decoder; they are only unreferenced below.
        if (packet_->stream_index == stream_->index) {
            const int sent = avcodec_send_packet(codec_.get(), packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                av_packet_unref(packet_.get());
                return Failed("its video does not decode", sent);
            }
        }
        av_packet_unref(packet_.get());
    }
}

}  // namespace render
