#pragma once

#include "core/base/expected.h"
#include "core/mp4/boxes/chunkoffsets.h"
#include "core/mp4/boxes/editlist.h"
#include "core/mp4/boxes/mediaheader.h"
#include "core/mp4/boxes/sampledescriptions.h"
#include "core/mp4/boxes/sampletochunk.h"
#include "core/mp4/boxes/trackheader.h"
#include "core/mp4/fileparser.h"
#include "core/mp4/sampletablebuilders.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class SourceTrack;

// Where one stretch of a source track's samples goes in a new file: the samples `range` of
// `track`, lying at `chunkOffsets` in the output (one per sample), shown so that presentation
// time `origin` of the source (ms, on its movie's timeline) comes at time `at` of the output.
// A cut is one segment per track; a join is one per recording.
struct TrackSegment {
    const SourceTrack* track = nullptr;
    SampleRange range;
    std::int64_t origin = 0;
    std::int64_t at = 0;
    std::span<const std::uint64_t> chunkOffsets;
};

// One track of a recording read for copying its samples into a new file (a time-range cut, a
// join), as typed boxes: its headers, its edit list and its sample tables; the other boxes of the
// track are kept as bytes. Load accepts only tracks in the recorder's layout, which the copies
// rely on: a time scale of 1000 units a second, one sample per chunk, the sample table as the
// last box of the track, and at most a plain edit list (one media edit, after at most one empty
// edit, at normal speed). Tables are checked against each other, so the accessors below never
// read outside a table.
//
// Times are in milliseconds: media times on the track's own timeline, presentation times on the
// movie's (where the edit list puts the media).
class SourceTrack {
public:
    Expected<void> Load(CFileParser& parser, const FileNode& trak);

    std::uint32_t SampleCount() const { return sampleSizes_.sampleCount; }
    std::uint32_t SampleSize(std::uint32_t sample) const { return sampleSizes_.Size(sample); }
    // File offset of the sample (its chunk, one sample per chunk).
    std::uint64_t SampleOffset(std::uint32_t sample) const { return chunkOffsets_.offsets[sample]; }
    // Whether some samples do not decode on their own (a video track).
    bool HasSyncTable() const { return syncSamples_.has_value(); }
    // Whether it is a data track (its media information has a null media header, "nmhd"), as
    // the recorder's metadata track of GPS and G-sensor records is.
    bool IsDataTrack() const { return dataTrack_; }

    // When the sample starts on the media timeline; SampleCount() gives the track's end.
    std::uint64_t SampleStart(std::uint32_t sample) const;
    // The sample that covers media time `at`; SampleCount() when the track has ended by then.
    std::uint32_t SampleAt(std::uint64_t at) const;
    // The number of samples that start before media time `at`.
    std::uint32_t SamplesBefore(std::uint64_t at) const;
    // The first sample a cut from media time `at` keeps so that its first frame decodes on its
    // own: the sync sample at or before the covering sample, or the covering sample itself on a
    // track without a sync table. SampleCount() when the track has ended by then.
    std::uint32_t CutStartAt(std::uint64_t at) const;

    // The media time shown at presentation time `at` (before the track's first edit: the first
    // media time it shows), and back.
    std::uint64_t ToMedia(std::int64_t at) const;
    std::int64_t ToPresentation(std::uint64_t at) const;

    // What the track is, for telling whether tracks of two recordings can be joined.
    const std::string& HandlerType() const { return handlerType_; }
    // Whether its media information has a null media header (nmhd): the recorder's metadata.
    bool IsMetadataTrack() const { return metadataTrack_; }
    const SampleDescriptionBox& Descriptions() const { return descriptions_; }
    const SampleToChunkBox& Chunks() const { return chunks_; }
    const TimeToSampleBox& Times() const { return times_; }
    const SampleSizeBox& Sizes() const { return sampleSizes_; }
    const std::vector<std::uint64_t>& Offsets() const { return chunkOffsets_.offsets; }
    bool HasEditList() const { return hasEdits_; }

    // A track like this one (its headers, sample description and edit list's delay) that holds
    // other samples of the same format, one per chunk: those of a recording whose own tables
    // were never written, found in its media data. Its edit list shows all of them.
    Expected<SourceTrack> WithSamples(SampleSizeBox sizes, TimeToSampleBox times,
                                      std::optional<SyncSampleBox> sync,
                                      ChunkOffsetBox offsets) const;

    // How long the segment of `range` lasts in a new file when presentation time `origin` comes
    // at its start: what its edit list shows from there, or, without one, its samples' duration.
    std::uint64_t SegmentLength(SampleRange range, std::int64_t origin) const;

    // The new `trak` box of `segments` (at least one; the first one's track gives the headers
    // and the sample description, which the others must share): the sample tables of the
    // segments one after the other, the durations set, and an edit list where one is needed.
    // Where a segment starts after the one before it ends (its own edit list delays it, or the
    // track ended before its recording did), the last sample before the gap is lengthened to
    // fill it, so that the tracks of a join stay in step; only a gap before the first sample
    // shown becomes an empty edit, at the start, where players take one. `duration` receives
    // the track's length on the movie timeline.
    static Expected<ByteBuffer> BuildTrack(std::span<const TrackSegment> segments,
                                           std::uint64_t& duration);

private:
    // A child of trak, mdia or minf: kept as bytes, or one the cut rewrites.
    struct Piece {
        enum Kind { Bytes, TrackHeader, Edits, Media, MediaHeader, MediaInformation, SampleTable };
        Kind kind;
        ByteBuffer bytes;  // Bytes only
    };

    Expected<void> ReadTables(CFileParser& parser, const FileNode& stbl);
    Expected<void> ReadEditList(CFileParser& parser, const FileNode& edts);
    Expected<void> CheckTables() const;
    // The media times [from, to) of `range` that the track's edit list shows when presentation
    // time `origin` comes at the start; empty (to <= from) when it shows nothing.
    std::pair<std::uint64_t, std::uint64_t> ShownMedia(SampleRange range,
                                                       std::int64_t origin) const;
    // What BuildTrack writes.
    struct Tables {
        SampleSizeBox sizes;
        TimeToSampleBox times;
        std::optional<SyncSampleBox> sync;
        ChunkOffsetBox chunkOffsets;
        std::optional<EditListBox> edits;
        std::uint64_t mediaDuration = 0;
        std::uint64_t trackDuration = 0;
    };
    static Expected<Tables> JoinTables(std::span<const TrackSegment> segments);
    void WritePiece(BoxWriter& out, const Piece& piece, const Tables& tables) const;

    std::vector<Piece> trak_, mdia_, minf_;
    bool dataTrack_ = false;
    TrackHeaderBox trackHeader_;
    MediaHeaderBox mediaHeader_;
    // The plain edit list: `emptyEdit_` ms of nothing, then from media time `editMedia_` on for
    // `editDuration_` ms (0: to the end).
    bool hasEdits_ = false;
    std::uint64_t emptyEdit_ = 0;
    std::uint64_t editMedia_ = 0;
    std::uint64_t editDuration_ = 0;
    SampleDescriptionBox descriptions_;
    TimeToSampleBox times_;
    SampleToChunkBox chunks_;
    SampleSizeBox sampleSizes_;
    ChunkOffsetBox chunkOffsets_;
    std::optional<SyncSampleBox> syncSamples_;
    std::string handlerType_;
    bool metadataTrack_ = false;
};
