#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <string>

// "hdlr": what kind of media a track holds ("vide", "meta", ...) and a name for it.
struct HandlerBox {
    std::string handlerType = "vide";
    std::string name;  // without its terminating NUL

    static Expected<HandlerBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
