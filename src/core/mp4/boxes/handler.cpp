/*
 * Reads and writes "hdlr": the handler type, and a name that runs to the end of the box and is
 * written with a terminating NUL.
 */
#include "core/mp4/boxes/handler.h"

#include <algorithm>

Expected<HandlerBox> HandlerBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::OpenFull(box, {"hdlr"}, 0);
    if (!in) {
        return in.error();
    }
    HandlerBox out;
    // The 4 bytes before the handler type and the 12 after it are skipped on read and written as
    // zeros.
    in->Skip(4);
    out.handlerType = in->FourCC();
    in->Skip(12);
    if (in->Failed()) {
        return in->CutShort();
    }
    const std::span<const std::uint8_t> name = in->Rest();
    // The name stops at the first NUL. If there is none, every remaining byte is taken.
    out.name.assign(name.begin(), std::find(name.begin(), name.end(), std::uint8_t{0}));
    return out;
}

void HandlerBox::Write(BoxWriter& out) const {
    auto box = out.FullBox("hdlr", 0, 0);
    out.U32(0);
    out.FourCC(handlerType);
    out.Zeros(12);
    out.CString(name);
}
