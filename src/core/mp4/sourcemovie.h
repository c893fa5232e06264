#pragma once

#include "core/base/expected.h"
#include "core/mp4/boxes/movieheader.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/samplecopier.h"
#include "core/mp4/sourcetrack.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// One recording opened to copy its samples into a new file (a time-range cut, a join): the file,
// read through a descriptor it holds so that the box tree and the sample copy see the same file
// even if its name is reused meanwhile; its box tree; and what a copy takes from it: the
// top-level boxes kept whole, the media data box with the recorder's leading bytes, the movie
// header, the object descriptor and the tracks (SourceTrack, which accepts only the recorder's
// layout). Open reads and checks everything a copy needs before anything is written. Used by one
// thread; neither copied nor moved (the tree's nodes point into it).
class SourceMovie {
public:
    // The recorder's media data starts with bytes of its own, which every copy keeps.
    static constexpr std::int64_t kLeadingBytes = 28;

    SourceMovie() = default;
    ~SourceMovie();
    SourceMovie(const SourceMovie&) = delete;
    SourceMovie& operator=(const SourceMovie&) = delete;

    // Opens and reads the recording at `path` (its name must end in "mp4"). Errors: Damaged for a
    // file cut short (its detail starts "cut short") or broken, Unsupported for a layout other
    // than the recorder's; the detail does not name the file.
    Expected<void> Open(const std::filesystem::path& path);

    int Descriptor() const { return fd_; }
    std::int64_t FileSize() const { return parser_.FileSize(); }
    const MovieHeaderBox& MovieHeader() const { return mvhd_; }
    const ByteBuffer& ObjectDescriptor() const { return iods_; }
    const std::vector<SourceTrack>& Tracks() const { return tracks_; }

    // Bytes a new file starts with: the top-level boxes kept whole, then the media data box's
    // header and the leading bytes. Samples follow from HeadBytes() on.
    std::int64_t HeadBytes() const { return copiedBytes_ + 8 + kLeadingBytes; }
    // The pieces that copy the kept boxes and the leading bytes to the start of a new file.
    void AddHeadPieces(std::vector<CopyPiece>& pieces) const;

    // Whether the sample lies wholly inside the file.
    bool SampleInFile(const SourceTrack& track, std::uint32_t sample) const;
    // For the recorder's metadata track (SourceTrack::IsMetadataTrack): whether its first sample
    // holds the tagged layout. Nothing for another track or one without samples.
    std::optional<bool> MetadataTagged(const SourceTrack& track);
    // The bytes of one sample (of at most `limit` bytes); nothing when it lies outside the file
    // or is larger.
    std::optional<ByteBuffer> ReadSample(const SourceTrack& track, std::uint32_t sample,
                                         std::uint32_t limit);

    // The presentation time (ms) at which a copy from `at` starts: the earliest key frame the
    // video tracks need to show `at`, moved back until the channels' key frames line up.
    std::int64_t CopyStartAt(std::int64_t at) const;
    // The samples of each track that a copy from `start` (as CopyStartAt gives it) to `end`
    // (exclusive, ms) keeps: from the covering sample, or the key frame before it, to the last
    // that starts before `end`.
    std::vector<SampleRange> RangesBetween(std::int64_t start, std::int64_t end) const;
    // The samples of each track that start before `end`, from the first on.
    std::vector<SampleRange> RangesBefore(std::int64_t end) const;
    // Every sample of each track.
    std::vector<SampleRange> AllSamples() const;

private:
    Expected<void> ReadMovie();

    int fd_ = -1;
    MP4FileParser parser_;
    std::vector<const FileNode*> copiedBoxes_;  // top-level boxes written unchanged
    std::int64_t copiedBytes_ = 0;
    const FileNode* mdat_ = nullptr;
    const FileNode* moov_ = nullptr;
    MovieHeaderBox mvhd_;
    ByteBuffer iods_;
    std::vector<SourceTrack> tracks_;
};
