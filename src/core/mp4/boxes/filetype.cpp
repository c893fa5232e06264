/*
 * Reads and writes "ftyp": the major brand, the minor version, and then compatible brands that
 * fill the rest of the box.
 */
#include "core/mp4/boxes/filetype.h"

Expected<FileTypeBox> FileTypeBox::Read(std::span<const std::uint8_t> box) {
    Expected<BoxReader> in = BoxReader::Open(box, {"ftyp"});
    if (!in) {
        return in.error();
    }
    FileTypeBox out;
    out.majorBrand = in->FourCC();
    out.minorVersion = in->U32();
    // The brand list has no count and simply runs to the end of the box. A remainder that is not a
    // multiple of 4, such as 10 bytes, is therefore refused.
    if (in->Failed() || in->Remaining() % 4 != 0) {
        return in->CutShort();
    }
    while (in->Remaining() > 0) {
        out.compatibleBrands.push_back(in->FourCC());
    }
    return out;
}

void FileTypeBox::Write(BoxWriter& out) const {
    auto box = out.Box("ftyp");
    out.FourCC(majorBrand);
    out.U32(minorVersion);
    for (const std::string& brand : compatibleBrands) {
        out.FourCC(brand);
    }
}
