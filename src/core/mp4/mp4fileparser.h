#pragma once

#include "core/mp4/fileparser.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Reader of the recorder's MP4 files. It knows no box semantics: every box, media data
// included, is searched for children the same way, so the length-prefixed units of the media
// data show up as pseudo-boxes. Callers that need a real child therefore search the direct
// children of a node they found by type.
//
// Open reads only the top-level headers; the children of a node are built the first time a
// search reaches it, so checking a file costs a few reads whatever its size. Results are those
// of a walk of the whole file.
class MP4FileParser : public CFileParser {
public:
    // Offsets are 32-bit signed: larger files are refused.
    static constexpr std::int64_t kMaxFileSize = 0x7FFFFFFF;

    using CFileParser::CFileParser;

    // Accepts names ending in lowercase "mp4" only, checked before the file is touched. A path
    // may be as long as the system takes.
    // Refusals: Unsupported for another name or a file that is no MP4 recording, NotReadable
    // when it cannot be opened, TooLarge, and Damaged when its top level is cut short (CutShort).
    Expected<void> Open(const std::filesystem::path& path) override;
    // Open over bytes that do not come from a named file (memory in tests and fuzzing).
    Expected<void> OpenSource(std::unique_ptr<ByteSource> source);

    void FindNodesIn(NodeList& out, const std::vector<FileNode>& nodes,
                     std::string_view type) override;
    bool ReadBytes(std::int64_t offset, std::span<std::uint8_t> buffer) override;
    std::optional<std::uint32_t> ReadInt32(std::int64_t offset) override;
    // At least two top-level boxes that are "moov" or "mdat", in any mix.
    bool IsValidStructure(const std::vector<FileNode>& nodes) override;
    // One level of the box walk. At the top level a size field of 1 announces a 64-bit size
    // after the type (a media data box written so); below it, and for every other size below
    // the header's length (size 0, "to the end of the file", included), a size not below the
    // file size, or a type starting with NUL, the level ends there. A box running past the end
    // of the file is kept but ends the level after it. Fails when the range starts at or runs
    // past the end of the file.
    bool ParseNodes(std::int64_t start, std::vector<FileNode>& nodes, std::int64_t end,
                    std::int32_t depth) override;

    // Whether the last Open met a top-level box that runs past the end of the file: a file cut
    // short, as a recording is when the recorder loses power before it writes its movie box.
    bool CutShort() const { return cutShort_; }

    // Where the media data of a recording cut short by a power loss lies: the file's top level
    // is whole boxes, a file type box first, then a media data box that runs to the end of the
    // file or past it (a size of 0 included), and no movie box. Such a file (refused by Open as
    // Damaged, with CutShort()) can be repaired from a healthy recording of the same camera.
    struct MediaDataCut {
        std::int64_t offset = 0;   // of the media data box's header
        std::int64_t payload = 0;  // where its contents start
    };
    // Set by the last Open for such a file, else nothing.
    std::optional<MediaDataCut> CutShortMedia() const { return cutShortMedia_; }

private:
    // What the top level says of a file without a movie box; see CutShortMedia.
    std::optional<MediaDataCut> FindCutShortMedia() const;

    // Why the walk of the top level ended before the end of the file; empty when it did not.
    std::string topLevelStop_;
    bool cutShort_ = false;
    // The box at which the top-level walk stopped, kept for FindCutShortMedia.
    std::optional<FileNode> topLevelStopBox_;
    std::optional<MediaDataCut> cutShortMedia_;
};
