#pragma once

#include "core/mp4/boxes/boxreader.h"
#include "core/mp4/boxes/boxwriter.h"

#include <string>
#include <vector>

// "ftyp": the brands a file claims to follow.
struct FileTypeBox {
    std::string majorBrand = "isom";
    std::uint32_t minorVersion = 0;
    std::vector<std::string> compatibleBrands;

    static Expected<FileTypeBox> Read(std::span<const std::uint8_t> box);
    void Write(BoxWriter& out) const;
};
