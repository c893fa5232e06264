/*
 * Implements the FFmpeg helpers. Allocation aborts instead of returning null. Opening an input
 * probes its tracks only when the header leaves one undescribed. Choosing a stream makes the
 * demuxer discard all the others.
 */
#include "render/avhandles.h"

#include <cstdlib>

namespace render {

Frame NewFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) {
        std::abort();
    }
    return frame;
}

Packet NewPacket() {
    Packet packet(av_packet_alloc());
    if (!packet) {
        std::abort();
    }
    return packet;
}

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

namespace {

// Whether the header gave every video and audio track what a decoder needs to start.
bool HeaderDescribesTracks(const AVFormatContext& format) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters& track = *format.streams[i]->codecpar;
        // A video track needs a positive size, and an audio track needs a positive sample rate and
        // channel count, or the tracks must be probed.
        if ((track.codec_type == AVMEDIA_TYPE_VIDEO && (track.width <= 0 || track.height <= 0)) ||
            (track.codec_type == AVMEDIA_TYPE_AUDIO &&
             (track.sample_rate <= 0 || track.ch_layout.nb_channels <= 0))) {
            return false;
        }
    }
    // A file with no tracks also counts as undescribed, so it gets probed.
    return format.nb_streams > 0;
}

}  // namespace

Expected<InputFormat> OpenInput(const std::filesystem::path& path) {
    AVFormatContext* opened = nullptr;
    if (const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); code < 0) {
        // Only a missing file maps to NotFound; every other open failure is NotReadable.
        return Error{code == AVERROR(ENOENT) ? ErrorCode::NotFound : ErrorCode::NotReadable,
                     path.string() + ": cannot be opened as a video (" + AvErrorText(code) + ")"};
    }
    InputFormat format(opened);
    // Probing decodes the first frames, so it runs only when the header falls short.
    if (!HeaderDescribesTracks(*format)) {
        if (const int code = avformat_find_stream_info(format.get(), nullptr); code < 0) {
            return Error{ErrorCode::Damaged,
                         path.string() + ": its tracks cannot be read (" + AvErrorText(code) + ")"};
        }
    }
    return format;
}

AVStream* KeepOneStream(AVFormatContext& format, AVMediaType type, int ordinal, int& count) {
    AVStream* kept = nullptr;
    count = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        AVStream* stream = format.streams[i];
        stream->discard = AVDISCARD_ALL;
        // count rises for each stream of the type, so ordinal 1 keeps the second match, and count
        // ends as the total of that type.
        if (stream->codecpar->codec_type == type && count++ == ordinal) {
            kept = stream;
        }
    }
    if (kept != nullptr) {
        kept->discard = AVDISCARD_DEFAULT;
    }
    return kept;
}

}  // namespace render
