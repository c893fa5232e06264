/*
 * Reads one audio stream's packets in order from a start time. Open keeps only the first audio
 * track, seeks near the start and drops the packets that start earlier. Next then hands out
 * packets up to a time limit, keeping a packet that is read but not yet due in ahead_ for a later
 * call.
 */
#include "render/audiosource.h"

#include <cmath>

namespace render {

Expected<void> AudioSource::Open(const std::filesystem::path& path, double fromSeconds) {
    Expected<InputFormat> opened = OpenInput(path);
    if (!opened) {
        return opened.error();
    }
    format_ = std::move(*opened);
    int audioTracks = 0;
    stream_ = KeepOneStream(*format_, AVMEDIA_TYPE_AUDIO, 0, audioTracks);
    if (stream_ == nullptr) {
        // A recording without audio is not an error: HasAudio is false and Next returns false.
        return {};
    }
    if (fromSeconds > 0.0) {
        const auto stamp =
            static_cast<std::int64_t>(std::floor(fromSeconds / av_q2d(stream_->time_base)));
        // A backward seek lands at or before the stamp, so the loop below drops the packets that
        // start earlier.
        av_seek_frame(format_.get(), stream_->index, stamp, AVSEEK_FLAG_BACKWARD);
    }
    // Packets before the range's start are dropped: audio starts with the first picture.
    const Packet early = NewPacket();
    while (Next(early.get(), fromSeconds)) {
    }
    return {};
}

double AudioSource::PacketSeconds(const AVPacket* packet) const {
    return packet->pts == AV_NOPTS_VALUE
               ? 0.0
               : static_cast<double>(packet->pts) * av_q2d(stream_->time_base);
}

bool AudioSource::Next(AVPacket* packet, double untilSeconds) {
    if (stream_ == nullptr) {
        return false;
    }
    while (!holding_ && !ended_) {
        if (av_read_frame(format_.get(), ahead_.get()) < 0) {
            ended_ = true;
        } else if (ahead_->stream_index == stream_->index) {
            holding_ = true;
        } else {
            av_packet_unref(ahead_.get());
        }
    }
    // A packet at or after untilSeconds stays held for a call with a later limit, and ended_ with
    // nothing held means no more.
    if (!holding_ || PacketSeconds(ahead_.get()) >= untilSeconds) {
        return false;
    }
    holding_ = false;
    av_packet_unref(packet);
    av_packet_move_ref(packet, ahead_.get());
    return true;
}

}  // namespace render
