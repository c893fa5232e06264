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

}  // namespace render
