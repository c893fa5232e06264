/*
 * Reads a box's bytes whole for the typed readers. A box over kMaxBoxBytes is refused as TooLarge
 * before anything is allocated, and one ending past the file's size or failing to read is refused
 * as Damaged.
 */
#include "core/mp4/nodebox.h"

Expected<ByteBuffer> ReadNodeBytes(CFileParser& parser, const FileNode& node) {
    if (node.size > kMaxBoxBytes) {
        return Error{ErrorCode::TooLarge, "the \"" + node.type + "\" box holds " +
                                              std::to_string(node.size) +
                                              " bytes, too many to read"};
    }
    ByteBuffer bytes(static_cast<std::size_t>(node.size));
    if (node.End() > parser.FileSize() || !parser.ReadBytes(node.offset, bytes)) {
        return Error{ErrorCode::Damaged,
                     "the \"" + node.type + "\" box runs past the end of the file"};
    }
    return bytes;
}
