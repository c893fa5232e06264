/*
 * Reads the top level of a recorder's MP4 file and decides whether it can be used. Open checks the
 * name and opens the file. OpenSource caps the size, runs ParseNodes over the whole file at depth
 * 0 and requires at least two movie or media data boxes. At depth 0, ParseNodes records in
 * topLevelStop_ and topLevelStopBox_ why and where the walk ended. It sets cutShort_ for a box
 * running past the end. When the structure is refused, FindCutShortMedia uses those results to
 * tell a power-loss recording from other refusals. ReadBytes is the bounds-checked read the other
 * methods use.
 */
#include "core/mp4/mp4fileparser.h"

#include "core/mp4/boxes/bigendian.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace {

// Why the top-level walk cannot go on at the box at `offset`, for a message.
std::string DescribeStop(const std::string& type, std::int64_t offset, std::int64_t size,
                         std::int64_t fileSize) {
    const std::string box = type[0] == 0
                                ? "the box at offset " + std::to_string(offset)
                                : "the \"" + type + "\" box at offset " + std::to_string(offset);
    // A missing type is reported first, whatever the size. Otherwise the size tells which rule
    // broke: it is 0, at least the file size, or below the header length.
    if (type[0] == 0) {
        return box + " has no type";
    }
    if (size == 0) {
        return box + " has size 0 (it runs to the end of the file), which is not supported";
    }
    if (size >= fileSize) {
        return box + " declares " + std::to_string(size) + " bytes, as many as the whole file (" +
               std::to_string(fileSize) + ") or more";
    }
    return box + " declares an impossible size of " + std::to_string(size) + " bytes";
}

}  // namespace

Expected<void> MP4FileParser::Open(const std::filesystem::path& path) {
    Close();
    // Cleared before the name check, so a refused name does not keep an earlier file's flag.
    cutShort_ = false;
    const std::string& name = path.native();
    // Compares the last three characters of the native path exactly, so a name ending in "MP4" is
    // refused.
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "mp4") != 0) {
        return Refusal(ErrorCode::Unsupported, "Not an mp4 file: " + name);
    }
    std::string error;
    std::unique_ptr<FileByteSource> source = FileByteSource::Open(path, error);
    if (!source) {
        return Refusal(ErrorCode::NotReadable, error);
    }
    return OpenSource(std::move(source));
}

Expected<void> MP4FileParser::OpenSource(std::unique_ptr<ByteSource> source) {
    Close();
    cutShort_ = false;
    if (!source) {
        return Refusal(ErrorCode::InvalidArgument, "No file");
    }
    // Keeps every offset and size within the 32-bit fields the nodes are built with, before the
    // cast below.
    if (source->Size() > kMaxFileSize) {
        return Refusal(ErrorCode::TooLarge, "Files of 2 GiB and more are not supported");
    }
    fileSize = static_cast<std::int32_t>(source->Size());
    file = std::move(source);
    // Reset so that only this walk's stop is reported.
    topLevelStop_.clear();
    topLevelStopBox_.reset();
    cutShortMedia_.reset();
    ParseNodes(0, rootNodes, fileSize, 0);
    if (!IsValidStructure(rootNodes)) {
        // Works from the nodes and stop box this walk just produced.
        cutShortMedia_ = FindCutShortMedia();
        Close();
        if (cutShortMedia_) {
            cutShort_ = true;
            return Refusal(ErrorCode::Damaged,
                           "cut short, can be repaired: the media data box runs to the end of "
                           "the file and no movie box follows");
        }
        // cutShort_ without a usable media data box still makes the refusal Damaged rather than
        // Unsupported.
        return Refusal(cutShort_ ? ErrorCode::Damaged : ErrorCode::Unsupported,
                       topLevelStop_.empty()
                           ? "Not an MP4 recording: no movie and media data boxes"
                           : "Not an MP4 recording that can be read: " + topLevelStop_);
    }
    return {};
}

void MP4FileParser::FindNodesIn(NodeList& out, const std::vector<FileNode>& nodes,
                                std::string_view type) {
    // A matching node's children are not searched, so a box nested inside another of the same type
    // is not found.
    for (const FileNode& node : nodes) {
        if (node.type == type) {
            out.push_back(&node);
        } else {
            FindNodesIn(out, ChildrenOf(node), type);
        }
    }
}

bool MP4FileParser::ReadBytes(std::int64_t offset, std::span<std::uint8_t> buffer) {
    // Succeeds only when the whole buffer lies inside the file; an empty buffer or a range
    // crossing the end fails without reading.
    if (!file || buffer.empty() || offset < 0 || offset >= fileSize ||
        fileSize - offset < static_cast<std::int64_t>(buffer.size())) {
        return false;
    }
    if (!file->ReadAt(offset, buffer)) {
        // A failed read leaves zeros, not partial bytes, for callers that go on without checking.
        std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
        return false;
    }
    return true;
}

std::optional<std::uint32_t> MP4FileParser::ReadInt32(std::int64_t offset) {
    std::array<std::uint8_t, 4> bytes{};
    if (!ReadBytes(offset, bytes)) {
        return std::nullopt;
    }
    return ReadBigEndian32(bytes.data());
}

std::optional<MP4FileParser::MediaDataCut> MP4FileParser::FindCutShortMedia() const {
    if (rootNodes.empty() || rootNodes.front().type != "ftyp") {
        return std::nullopt;  // cut inside the file type box, or not a recording
    }
    for (const FileNode& node : rootNodes) {
        if (node.type == "moov") {
            return std::nullopt;
        }
    }
    // The media data box is the last box kept, or the one the walk stopped at for its size.
    const FileNode& last = rootNodes.back();
    // First case: the media data box was kept and runs to the end or past it. In a 1000-byte file,
    // an mdat at 32 declaring 990 bytes ends at 1022.
    if (last.type == "mdat" && last.End() >= fileSize) {
        return MediaDataCut{last.offset, last.PayloadOffset()};
    }
    // Second case: the walk stopped at a media data box declaring 0 or at least the file size,
    // lying right after the last kept box, so no unread bytes lie between them.
    if (topLevelStopBox_ && topLevelStopBox_->type == "mdat" && last.End() <= fileSize &&
        topLevelStopBox_->offset == last.End()) {
        const FileNode& stop = *topLevelStopBox_;
        const bool runsOn = stop.size == 0 || stop.End() > fileSize;
        // Its header must be in the file. A 32-byte ftyp followed by an mdat of size 0 in a
        // 1000-byte file gives a cut at offset 32.
        if (runsOn && stop.PayloadOffset() <= fileSize) {
            return MediaDataCut{stop.offset, stop.PayloadOffset()};
        }
    }
    return std::nullopt;
}

bool MP4FileParser::IsValidStructure(const std::vector<FileNode>& nodes) {
    const auto count = std::count_if(nodes.begin(), nodes.end(), [](const FileNode& node) {
        return node.type == "moov" || node.type == "mdat";
    });
    return count >= 2;
}

bool MP4FileParser::ParseNodes(std::int64_t start, std::vector<FileNode>& nodes, std::int64_t end,
                               std::int32_t depth) {
    // A range starting at or past the end, or ending past it, fails before any read; an empty file
    // fails here too.
    if (start >= fileSize || end > fileSize) {
        return false;
    }
    while (start < end) {
        // One read for size and type: the common case at every node.
        std::array<std::uint8_t, 8> header{};
        if (!ReadBytes(start, header)) {
            break;  // fewer than 8 bytes left: no complete header
        }
        const std::string type(reinterpret_cast<const char*>(header.data() + 4), 4);
        std::int64_t size = ReadBigEndian32(header.data());
        std::int32_t headerSize = 8;
        // Only the top level takes a 64-bit size. Elsewhere, or when its 8 extra bytes cannot be
        // read, a size of 1 stays below the header length and ends the level.
        if (size == 1 && depth == 0) {
            std::array<std::uint8_t, 8> large{};
            if (ReadBytes(start + 8, large)) {
                const std::uint64_t value = std::uint64_t{ReadBigEndian32(large.data())} << 32 |
                                            ReadBigEndian32(large.data() + 4);
                // Clamped so that a value above INT64_MAX cannot turn negative.
                size = static_cast<std::int64_t>(std::min<std::uint64_t>(value, INT64_MAX));
                headerSize = 16;
            }
        }
        // In a 1000-byte file, a box at 900 declaring 200 bytes sets cutShort_ since 200 > 100. It
        // is kept because 200 < 1000, and start becomes 1100, which ends the loop.
        if (depth == 0 && size >= headerSize && header[4] != 0 && size > fileSize - start) {
            cutShort_ = true;  // kept below when its size is plausible, else the walk ends
        }
        if (size < headerSize || size >= fileSize || header[4] == 0) {
            if (depth == 0) {
                topLevelStop_ = DescribeStop(type, start, size, fileSize);
                // Sizes beyond the 32-bit node are kept as 0: "runs to the end or past it".
                const auto kept =
                    static_cast<std::int32_t>(size >= 0 && size <= INT32_MAX ? size : 0);
                topLevelStopBox_.emplace(type, static_cast<std::int32_t>(start), kept, depth,
                                         headerSize);
            }
            break;
        }
        if (!TakeNodeBudget()) {
            if (depth == 0) {
                topLevelStop_ = "the file holds more boxes than the reader takes";
            }
            break;
        }
        // Both casts fit: start and size are below fileSize, which OpenSource keeps within int32.
        nodes.emplace_back(type, static_cast<std::int32_t>(start), static_cast<std::int32_t>(size),
                           depth, headerSize);
        start += size;
    }
    // True even when the level stopped early; only depth 0 tells why, through topLevelStop_.
    return true;
}
