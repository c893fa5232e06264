#pragma once

#include "core/base/expected.h"
#include "render/avhandles.h"

#include <filesystem>

namespace render {

// The audio packets of a recording, read in order from a range's start for copying as they
// are into a rendered video. A recording without audio gives none. One thread.
class AudioSource {
public:
    // Opens the first audio track of `path`, if it has one, at `fromSeconds`.
    Expected<void> Open(const std::filesystem::path& path, double fromSeconds);

    bool HasAudio() const { return stream_ != nullptr; }
    const AVCodecParameters* Parameters() const { return stream_->codecpar; }
    AVRational TimeBase() const { return stream_->time_base; }

    // The next packet that starts before `untilSeconds` (recording time) into `packet`; false
    // when there is none yet or no more.
    bool Next(AVPacket* packet, double untilSeconds);
    // Seconds of the recording at which `packet` starts.
    double PacketSeconds(const AVPacket* packet) const;

private:
    InputFormat format_;
    AVStream* stream_ = nullptr;
    Packet ahead_ = NewPacket();  // read but not yet due
    bool holding_ = false;
    bool ended_ = false;
};

}  // namespace render
