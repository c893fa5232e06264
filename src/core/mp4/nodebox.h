#pragma once

#include "core/base/expected.h"
#include "core/mp4/boxes/boxwriter.h"
#include "core/mp4/fileparser.h"

#include <cstdint>

// Typed reads of the boxes that the tree walk found: the box at a node is read whole (never more
// than kMaxBoxBytes, never past the end of the file) and handed to the box's own reader.

inline constexpr std::int64_t kMaxBoxBytes = 64 << 20;

// The bytes of the box at `node`.
Expected<ByteBuffer> ReadNodeBytes(CFileParser& parser, const FileNode& node);

template <typename Box>
Expected<Box> ReadNodeBox(CFileParser& parser, const FileNode& node) {
    Expected<ByteBuffer> bytes = ReadNodeBytes(parser, node);
    if (!bytes) {
        return bytes.error();
    }
    return Box::Read(*bytes);
}

// The first direct child of `parent` of type `type` read as a `Box`; NotFound when there is none.
template <typename Box>
Expected<Box> ReadChildBox(CFileParser& parser, const FileNode& parent, std::string_view type) {
    const NodeList found = parser.FindChildNodes(parent, type);
    if (found.empty()) {
        return Error{ErrorCode::NotFound, "no \"" + std::string(type) + "\" box"};
    }
    return ReadNodeBox<Box>(parser, *found.front());
}
