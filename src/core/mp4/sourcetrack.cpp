/*
 * Reads one track of a recording, checks that it has the recorder's layout, and writes new tracks
 * built from sample ranges of one or more such tracks. Load keeps the children of trak, mdia and
 * minf in order as pieces: raw bytes, or typed slots for the boxes a cut rewrites. It also reads
 * the edit list, the two headers and the sample tables. The time helpers convert between sample
 * indices, media time and presentation time through the edit list, with at most one empty edit and
 * one media edit. JoinTables merges the segments' tables and edits, and BuildTrack writes the
 * first segment's pieces around the result through WritePiece.
 */
#include "core/mp4/sourcetrack.h"

#include "core/mp4/boxes/handler.h"
#include "core/mp4/nodebox.h"

#include <algorithm>

namespace {

// Load refuses any other media time scale, so media times here are milliseconds, like the
// presentation times they are compared with.
constexpr std::uint32_t kTimeScale = 1000;
// Beyond any recording (about 35 years in milliseconds); keeps edit arithmetic from overflowing.
constexpr std::uint64_t kMaxEditTime = std::uint64_t{1} << 40;

// Unsupported: the file is well formed but uses a layout the cut does not handle.
Error Refused(std::string detail) {
    return Error{ErrorCode::Unsupported, std::move(detail)};
}

Error Broken(std::string detail) {
    return Error{ErrorCode::Damaged, std::move(detail)};
}

// The child must start inside the parent's payload, past its header, and end no later than the
// parent does.
bool Inside(const FileNode& child, const FileNode& parent) {
    return child.offset >= parent.PayloadOffset() && child.End() <= parent.End();
}

// The first direct child of `parent` of type `type`, or null.
const FileNode* FirstChild(CFileParser& parser, const FileNode& parent, std::string_view type) {
    const NodeList found = parser.FindChildNodes(parent, type);
    return found.empty() ? nullptr : found.front();
}

// Reads `node` as a `Box` into `out`.
template <typename Box>
Expected<void> ReadInto(CFileParser& parser, const FileNode& node, Box& out) {
    // On failure the error is passed through and `out` is left unchanged.
    Expected<Box> box = ReadNodeBox<Box>(parser, node);
    if (!box) {
        return box.error();
    }
    out = std::move(*box);
    return {};
}

}  // namespace

Expected<void> SourceTrack::Load(CFileParser& parser, const FileNode& trak) {
    const FileNode* tkhd = FirstChild(parser, trak, "tkhd");
    const FileNode* mdia = FirstChild(parser, trak, "mdia");
    const FileNode* mdhd = mdia ? FirstChild(parser, *mdia, "mdhd") : nullptr;
    const FileNode* minf = mdia ? FirstChild(parser, *mdia, "minf") : nullptr;
    const FileNode* stbl = minf ? FirstChild(parser, *minf, "stbl") : nullptr;
    // mdhd is looked up only inside mdia, and stbl only inside minf, so this check also guarantees
    // that mdia and minf are non-null for the dereferences below.
    if (!tkhd || !mdhd || !stbl) {
        return Broken("no track header, media header or sample table");
    }
    if (!Inside(*tkhd, trak) || !Inside(*mdia, trak) || !Inside(*mdhd, *mdia) ||
        !Inside(*minf, *mdia) || !Inside(*stbl, *minf)) {
        return Broken("a box runs past the end of its parent");
    }
    // The new track ends with its sample table: anything after the source's would be lost.
    if (stbl->End() != trak.End() || tkhd->End() > stbl->offset || mdhd->End() > stbl->offset) {
        return Refused("boxes follow the sample table");
    }
    // The children of trak, mdia and minf in order; the cut rewrites the typed ones.
    const struct {
        const FileNode& parent;
        std::vector<Piece>& pieces;
    } levels[] = {{trak, trak_}, {*mdia, mdia_}, {*minf, minf_}};
    for (const auto& [parent, pieces] : levels) {
        for (const FileNode& child : parser.ChildrenOf(parent)) {
            if (!Inside(child, parent)) {
                return Broken("a box runs past the end of its parent");
            }
            Piece piece{Piece::Bytes, {}};
            // Sticky through ||: it stays true once any nmhd child of minf has been seen.
            dataTrack_ = dataTrack_ || (&parent == minf && child.type == "nmhd");
            // Matching is by node identity, not by type, so only the boxes found above become
            // typed pieces; a second tkhd, for example, would be kept as plain bytes.
            if (&child == tkhd) {
                piece.kind = Piece::TrackHeader;
            } else if (&child == mdia) {
                piece.kind = Piece::Media;
            } else if (&child == mdhd) {
                piece.kind = Piece::MediaHeader;
            } else if (&child == minf) {
                piece.kind = Piece::MediaInformation;
            } else if (&child == stbl) {
                piece.kind = Piece::SampleTable;
            } else if (child.type == "edts" && &parent == &trak) {
                piece.kind = Piece::Edits;
                if (Expected<void> read = ReadEditList(parser, child); !read) {
                    return read.error();
                }
            } else if (Expected<ByteBuffer> bytes = ReadNodeBytes(parser, child); bytes) {
                piece.bytes = std::move(*bytes);
                if (child.type == "hdlr" && &parent == mdia) {
                    const Expected<HandlerBox> handler = HandlerBox::Read(piece.bytes);
                    handlerType_ = handler ? handler->handlerType : "";
                } else if (child.type == "nmhd" && &parent == minf) {
                    metadataTrack_ = true;
                }
            } else {
                return bytes.error();
            }
            pieces.push_back(std::move(piece));
        }
    }
    // The headers are read only after every child has been checked to lie inside its parent.
    if (Expected<void> read = ReadInto(parser, *tkhd, trackHeader_); !read) {
        return read;
    }
    if (Expected<void> read = ReadInto(parser, *mdhd, mediaHeader_); !read) {
        return read;
    }
    if (mediaHeader_.timeScale != kTimeScale) {
        return Refused("time scale " + std::to_string(mediaHeader_.timeScale) +
                       " (the recorder writes 1000)");
    }
    // ReadTables fills the five tables and the optional sync table; only then can CheckTables
    // compare their sample counts.
    if (Expected<void> read = ReadTables(parser, *stbl); !read) {
        return read;
    }
    return CheckTables();
}

// Accepts either one plain edit, or an empty edit followed by one plain edit. For example, {500,
// empty} then {10000 long, media 200} gives emptyEdit_ 500, editMedia_ 200 and editDuration_
// 10000. Only the first elst inside edts is read.
Expected<void> SourceTrack::ReadEditList(CFileParser& parser, const FileNode& edts) {
    const NodeList lists = parser.FindChildNodes(edts, "elst");
    if (lists.empty()) {
        return {};  // nothing to carry
    }
    EditListBox list;
    if (Expected<void> read = ReadInto(parser, *lists.front(), list); !read) {
        return read;
    }
    const auto plain = [](const EditListBox::Edit& edit) {
        return edit.mediaTime >= 0 && edit.rateInteger == 1 && edit.rateFraction == 0;
    };
    const std::vector<EditListBox::Edit>& edits = list.edits;
    const bool oneEdit = edits.size() == 1 && plain(edits[0]);
    const bool emptyFirst = edits.size() == 2 && edits[0].Empty() && plain(edits[1]);
    if (!oneEdit && !emptyFirst) {
        return Refused(
            "the track's edit list cannot be carried into a cut: only one media "
            "edit at normal speed, after at most one empty edit, can be");
    }
    for (const EditListBox::Edit& edit : edits) {
        // With every value at most 2^40, later sums such as editMedia_ + editDuration_ stay far
        // from overflowing.
        if (edit.duration > kMaxEditTime || edit.mediaTime > std::int64_t{kMaxEditTime}) {
            return Broken("the track's edit list reaches beyond any recording");
        }
    }
    hasEdits_ = true;
    emptyEdit_ = emptyFirst ? edits[0].duration : 0;
    // `plain` has already required mediaTime >= 0, so this cast keeps the value.
    editMedia_ = static_cast<std::uint64_t>(edits.back().mediaTime);
    editDuration_ = edits.back().duration;
    return {};
}

// seen[] is indexed by position in `types`. co64 shares the stco slot, so a file holding both is
// refused as a duplicate. free and skip are skipped here and are not written back, since the
// sample table is rebuilt.
Expected<void> SourceTrack::ReadTables(CFileParser& parser, const FileNode& stbl) {
    bool seen[5] = {};
    for (const FileNode& child : parser.ChildrenOf(stbl)) {
        if (!Inside(child, stbl)) {
            return Broken("a box runs past the end of the sample table");
        }
        if (child.type == "free" || child.type == "skip") {
            continue;
        }
        const std::string_view types[] = {"stsd", "stts", "stsc", "stsz", "stco"};
        const auto known = std::find(std::begin(types), std::end(types),
                                     child.type == "co64" ? "stco" : child.type);
        const bool sync = child.type == "stss";
        // A table the cut does not rebuild (composition offsets, sample groups, a second copy)
        // would be dropped or left wrong.
        if ((known == std::end(types) && !sync) || (sync && syncSamples_) ||
            (!sync && seen[known - std::begin(types)])) {
            return Refused("the sample table holds a \"" + child.type +
                           "\" box the cut cannot rebuild");
        }
        Expected<void> read;
        if (sync) {
            // The slot is set before reading; if the read fails, Load fails with it.
            syncSamples_.emplace();
            read = ReadInto(parser, child, *syncSamples_);
        } else {
            seen[known - std::begin(types)] = true;
            switch (known - std::begin(types)) {
                case 0:
                    read = ReadInto(parser, child, descriptions_);
                    break;
                case 1:
                    read = ReadInto(parser, child, times_);
                    break;
                case 2:
                    read = ReadInto(parser, child, chunks_);
                    break;
                case 3:
                    read = ReadInto(parser, child, sampleSizes_);
                    break;
                default:
                    // Index 4: an stco box or a co64 box.
                    read = ReadInto(parser, child, chunkOffsets_);
                    break;
            }
        }
        if (!read) {
            return read;
        }
    }
    // stss is optional, but each of the other five tables must appear exactly once.
    if (!std::all_of(std::begin(seen), std::end(seen), [](bool s) { return s; })) {
        return Broken("the sample table lacks one of stsd, stts, stsc, stsz, stco");
    }
    return {};
}

// Only one sample per chunk is accepted, so chunk offset k is the file position of sample k. The
// stsz count is the reference. An empty track may have no chunk runs at all.
Expected<void> SourceTrack::CheckTables() const {
    const std::uint32_t samples = sampleSizes_.sampleCount;
    // One sample per chunk: every run of chunks holds one sample, from the first chunk on.
    if (samples > 0 && (chunks_.runs.empty() || chunks_.runs.front().firstChunk != 1)) {
        return Refused("the sample-to-chunk table does not start at the first chunk");
    }
    for (const SampleToChunkBox::Run& run : chunks_.runs) {
        if (run.samplesPerChunk != 1) {
            return Refused("several samples per chunk");
        }
    }
    // A mismatch here would let sample indices run past the end of the time or offset tables.
    if (times_.SampleCount() != samples || chunkOffsets_.offsets.size() != samples) {
        return Broken("the sample tables disagree on the number of samples");
    }
    return {};
}

// Copies this track with new sample tables and rechecks them. The chunk table becomes a single
// run, starting at chunk 1 with one sample per chunk. It keeps the first run's description index,
// or 1 when there were no runs.
Expected<SourceTrack> SourceTrack::WithSamples(SampleSizeBox sizes, TimeToSampleBox times,
                                               std::optional<SyncSampleBox> sync,
                                               ChunkOffsetBox offsets) const {
    SourceTrack track = *this;
    track.sampleSizes_ = std::move(sizes);
    track.times_ = std::move(times);
    track.syncSamples_ = std::move(sync);
    track.chunkOffsets_ = std::move(offsets);
    track.chunks_ =
        SampleToChunkBox{{{1, 1, chunks_.runs.empty() ? 1 : chunks_.runs[0].descriptionIndex}}};
    // editDuration_ 0 makes ShownMedia run to the end of the samples, not to the source edit's
    // end.
    track.editDuration_ = 0;  // to the end of the new samples
    if (Expected<void> checked = track.CheckTables(); !checked) {
        return checked.error();
    }
    return track;
}

// Adds up whole runs until the one holding the sample. An index past the last sample gives the
// total duration, which serves as the end of a range. Example: with runs 3×40 and 2×20, sample 4
// starts at 120 + 20 = 140, and sample 5 at 160.
std::uint64_t SourceTrack::SampleStart(std::uint32_t sample) const {
    std::uint64_t start = 0;
    std::uint32_t before = 0;
    for (const TimeToSampleBox::Run& run : times_.runs) {
        // `before` never exceeds `sample` here, so the subtraction cannot wrap.
        if (sample - before < run.count) {
            return start + std::uint64_t{sample - before} * run.delta;
        }
        start += std::uint64_t{run.count} * run.delta;
        before += run.count;
    }
    return start;
}

// Gives the index of the sample whose span holds media time `at`, or SampleCount() past the end. A
// run whose delta is 0 has span 0 and is never entered, so the division never sees zero. Example:
// with runs 3×40 and 2×20, at 130 skips the first run (span 120), then gives 3 + 10 / 20 = 3.
std::uint32_t SourceTrack::SampleAt(std::uint64_t at) const {
    std::uint64_t start = 0;  // when the current run's first sample starts; never past `at`
    std::uint32_t before = 0;
    for (const TimeToSampleBox::Run& run : times_.runs) {
        const std::uint64_t span = std::uint64_t{run.count} * run.delta;  // cannot overflow
        if (at - start < span) {
            return before + static_cast<std::uint32_t>((at - start) / run.delta);
        }
        start += span;
        before += run.count;
    }
    return SampleCount();
}

// Counts the samples that start strictly before `at`. Example: with runs 3×40, at 80 gives (80 +
// 39) / 40 = 2, namely samples 0 and 1; sample 2 starts exactly at 80. A zero-delta run counts in
// full, since all its samples start at `start`, which is before `at`.
std::uint32_t SourceTrack::SamplesBefore(std::uint64_t at) const {
    std::uint64_t start = 0;  // when the current run's first sample starts
    std::uint32_t before = 0;
    for (const TimeToSampleBox::Run& run : times_.runs) {
        if (start >= at) {
            break;
        }
        if (run.delta != 0) {
            // Samples of this run that start before the target (rounding up).
            const std::uint64_t starting = (at - start + run.delta - 1) / run.delta;
            if (starting < run.count) {
                return before + static_cast<std::uint32_t>(starting);
            }
            start += std::uint64_t{run.count} * run.delta;
        }
        before += run.count;
    }
    return before;
}

// The covering sample, moved back to the nearest sync sample at or before it. Without an stss
// table every sample is a key frame. If no entry lies at or before the covering sample, the result
// is 0.
std::uint32_t SourceTrack::CutStartAt(std::uint64_t at) const {
    const std::uint32_t covering = SampleAt(at);
    if (covering >= SampleCount() || !syncSamples_) {
        return covering;
    }
    // Entries are 1-based and should ascend; the nearest one is searched for all the same.
    std::uint32_t nearest = 0;
    for (const std::uint32_t entry : syncSamples_->samples) {
        if (entry != 0 && entry - 1 <= covering && entry - 1 > nearest) {
            nearest = entry - 1;
        }
    }
    return nearest;
}

// Presentation ms to media time; negative times count as 0. Times inside the empty edit map to the
// first media shown. Example: with emptyEdit_ 500 and editMedia_ 200, 300 gives 200 and 800 gives
// 500.
std::uint64_t SourceTrack::ToMedia(std::int64_t at) const {
    if (!hasEdits_) {
        return static_cast<std::uint64_t>(std::max<std::int64_t>(at, 0));
    }
    const auto shown = static_cast<std::uint64_t>(std::max<std::int64_t>(at, 0));
    return shown < emptyEdit_ ? editMedia_ : shown - emptyEdit_ + editMedia_;
}

// The inverse of ToMedia; media before editMedia_ maps to earlier times, which may be negative.
// Example: media 500 gives 500 + 500 − 200 = 800. The 2^62 cap, with edit values at most 2^40,
// keeps the sum inside int64.
std::int64_t SourceTrack::ToPresentation(std::uint64_t at) const {
    // Sample times of a hostile table can come near 2^64; no recording comes near 2^62.
    const auto media =
        static_cast<std::int64_t>(std::min<std::uint64_t>(at, std::uint64_t{1} << 62));
    if (!hasEdits_) {
        return media;
    }
    return media + static_cast<std::int64_t>(emptyEdit_) - static_cast<std::int64_t>(editMedia_);
}

// The part of the range's media time that is actually shown. It starts at the latest of: the
// edit's start, the media time at `origin`, and the range's first sample. It ends at the range's
// end, or earlier at the edit's end. Example: editMedia_ 200, editDuration_ 10000, origin 0,
// samples 0–12000 give 200–10200.
std::pair<std::uint64_t, std::uint64_t> SourceTrack::ShownMedia(SampleRange range,
                                                                std::int64_t origin) const {
    const std::uint64_t first = SampleStart(range.first);
    const std::uint64_t end = SampleStart(range.End());
    if (!hasEdits_) {
        return {first, end};
    }
    const std::uint64_t from = std::max({editMedia_, ToMedia(origin), first});
    const std::uint64_t to = editDuration_ == 0 ? end : std::min(end, editMedia_ + editDuration_);
    return {from, to};
}

// The segment's length on the presentation timeline, counted from `origin`. Continuing the example
// above: ToPresentation(10200) = 10500, which includes the 500 ms empty edit.
std::uint64_t SourceTrack::SegmentLength(SampleRange range, std::int64_t origin) const {
    if (range.count == 0) {
        return 0;
    }
    const auto [from, to] = ShownMedia(range, origin);
    if (!hasEdits_) {
        return to - from;
    }
    if (to <= from) {
        return 0;
    }
    const std::int64_t end = ToPresentation(to) - origin;
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

namespace {

// Appends `runs` to `times`, merging a run into the last one when their durations agree.
void AppendRuns(TimeToSampleBox& times, const std::vector<TimeToSampleBox::Run>& runs) {
    // Merging at the join points keeps the stts table compact when segments share a sample
    // duration.
    for (const TimeToSampleBox::Run& run : runs) {
        if (!times.runs.empty() && times.runs.back().delta == run.delta) {
            times.runs.back().count += run.count;
        } else {
            times.runs.push_back(run);
        }
    }
}

// Lengthens the last sample of `times` by `extra`; false when its duration cannot hold it.
bool LengthenLastSample(TimeToSampleBox& times, std::uint64_t extra) {
    // Needs at least one run. Example: runs 5×40 with 10 extra become 4×40 and 1×50; runs 3×40 and
    // 1×30 with 10 extra become 4×40.
    TimeToSampleBox::Run& last = times.runs.back();
    if (std::uint64_t{last.delta} + extra > UINT32_MAX) {
        return false;
    }
    const auto longer = static_cast<std::uint32_t>(last.delta + extra);
    if (last.count > 1) {
        --last.count;
        times.runs.push_back({1, longer});
        return true;
    }
    last.delta = longer;
    // Lengthened to the duration of the run before it, it joins that run.
    if (const std::size_t runs = times.runs.size();
        runs >= 2 && times.runs[runs - 2].delta == longer) {
        ++times.runs[runs - 2].count;
        times.runs.pop_back();
    }
    return true;
}

// Appends an edit, merging it into the last one when it shows the media that follows it.
void AppendEdit(std::vector<EditListBox::Edit>& edits, EditListBox::Edit edit) {
    // Merges two empty edits, or two media edits where the new one starts where the last one ends.
    // Example: {1000, media 0} then {500, media 1000} become {1500, media 0}.
    if (!edits.empty()) {
        EditListBox::Edit& last = edits.back();
        const bool bothEmpty = last.Empty() && edit.Empty();
        const bool continues =
            !last.Empty() && !edit.Empty() &&
            last.mediaTime + static_cast<std::int64_t>(last.duration) == edit.mediaTime;
        if (bothEmpty || continues) {
            last.duration += edit.duration;
            return;
        }
    }
    edits.push_back(edit);
}

}  // namespace

// Needs at least one segment; the first one's track decides whether a sync table is written. A
// first pass sizes the result; the second appends each non-empty segment's samples. It places each
// segment at segment.at on the new timeline: through edits when any source carries them, otherwise
// by stretching the last sample.
Expected<SourceTrack::Tables> SourceTrack::JoinTables(std::span<const TrackSegment> segments) {
    const SourceTrack& head = *segments.front().track;
    Tables tables;
    // An edit list is written when a source segment carries one; a constant sample size stays
    // one when every segment has the same.
    bool edited = false;
    bool constant = true;
    std::optional<std::uint32_t> constantSize;
    std::uint64_t total = 0;
    for (const TrackSegment& segment : segments) {
        if (segment.range.count == 0) {
            continue;
        }
        edited = edited || segment.track->hasEdits_;
        const std::uint32_t size = segment.track->sampleSizes_.constantSize;
        // Each non-empty segment must have the same non-zero constant size. For example, sizes 4
        // and 4 stay constant at 4; 4 and 0 do not.
        constant = constant && size != 0 && (!constantSize || *constantSize == size);
        constantSize = size;
        total += segment.range.count;
    }
    // Summed in 64 bits, so a total beyond the 32-bit sample count is caught here instead of
    // wrapping.
    if (total > UINT32_MAX) {
        return Error{ErrorCode::TooLarge, "more samples than a track can hold"};
    }
    tables.sizes.constantSize = constant && constantSize ? *constantSize : 0;
    tables.sizes.sampleCount = static_cast<std::uint32_t>(total);
    // When the first track has an sync table, the joined track has one. A later segment without an
    // stss contributes all of its samples as sync samples.
    if (head.syncSamples_) {
        tables.sync.emplace();
    }
    std::vector<EditListBox::Edit> edits;
    std::uint64_t media = 0;  // the end of the samples so far, on the new media timeline
    std::uint64_t shown = 0;  // the end of the edits so far, on the new movie timeline
    std::uint64_t lead = 0;   // without edit lists: how late the first sample is shown
    std::uint32_t samples = 0;
    for (const TrackSegment& segment : segments) {
        const SourceTrack& track = *segment.track;
        const SampleRange range = segment.range;
        if (range.count == 0) {
            continue;
        }
        const std::uint64_t at = static_cast<std::uint64_t>(std::max<std::int64_t>(segment.at, 0));
        const std::uint64_t first = track.SampleStart(range.first);
        const auto [from, to] = track.ShownMedia(range, segment.origin);
        if (edited) {
            if (track.hasEdits_ && to <= from) {
                return Refused("the range shows nothing of the track's edit list");
            }
            // Where the segment's first shown media lands on the new timeline. Example: at 3000,
            // origin 0, from 200, with emptyEdit_ 500 and editMedia_ 200: ToPresentation(200) =
            // 500, so placed is 3500.
            const std::int64_t placed =
                track.hasEdits_ ? track.ToPresentation(from) - segment.origin + segment.at
                                : segment.at;
            if (placed > static_cast<std::int64_t>(shown)) {
                const std::uint64_t gap = static_cast<std::uint64_t>(placed) - shown;
                // Only a delay before everything is an empty edit: players take one at the start
                // well, one in the middle badly. Later gaps lengthen the last sample shown, when
                // the edits show the media up to its end.
                EditListBox::Edit* last = edits.empty() ? nullptr : &edits.back();
                // The last edit shows media up to the current end, so stretching the last sample
                // also stretches what that edit shows, and no empty edit lands in the middle.
                const bool reachesEnd =
                    last && !last->Empty() &&
                    last->mediaTime + static_cast<std::int64_t>(last->duration) ==
                        static_cast<std::int64_t>(media);
                if (reachesEnd && LengthenLastSample(tables.times, gap)) {
                    last->duration += gap;
                    media += gap;
                } else {
                    AppendEdit(edits, {gap, -1, 1, 0});
                }
                shown = static_cast<std::uint64_t>(placed);
            }
            // The source's `from` is moved onto the new media timeline. Example: with 1000 ms of
            // media so far, first 0 and from 200, the edit starts at media 1200.
            AppendEdit(edits, {to - from, static_cast<std::int64_t>(media + (from - first)), 1, 0});
            shown += to - from;
        } else if (samples == 0) {
            // Without edit lists, the first segment's placement becomes one empty edit at the end;
            // later gaps are measured from lead + media.
            lead = at;  // nothing is shown before the track's first sample
        } else if (at > lead + media) {
            // A track that ends before its recording does holds its last sample to the end.
            if (!LengthenLastSample(tables.times, at - lead - media)) {
                return Error{ErrorCode::TooLarge, "a gap longer than a sample can last"};
            }
            media = at - lead;
        }
        const SampleSizeBox sizes = CutSampleSizes(track.sampleSizes_, range);
        // Per-sample sizes are written only when the joined sizes are not constant.
        if (tables.sizes.constantSize == 0) {
            for (std::uint32_t k = 0; k < range.count; ++k) {
                tables.sizes.sizes.push_back(sizes.Size(k));
            }
        }
        AppendRuns(tables.times, CutTimeToSample(track.times_, range).runs);
        if (tables.sync) {
            if (track.syncSamples_) {
                for (const std::uint32_t sample :
                     CutSyncSamples(*track.syncSamples_, range).samples) {
                    // Sync numbers are 1-based; each segment's numbers are shifted by the samples
                    // written before it.
                    tables.sync->samples.push_back(samples + sample);
                }
            } else {
                for (std::uint32_t k = 1; k <= range.count; ++k) {
                    tables.sync->samples.push_back(samples + k);
                }
            }
        }
        // The segment supplies its new file offsets, one per sample, since each chunk holds one
        // sample.
        tables.chunkOffsets.offsets.insert(tables.chunkOffsets.offsets.end(),
                                           segment.chunkOffsets.begin(),
                                           segment.chunkOffsets.end());
        // The next segment's media time then continues exactly where this range's samples end.
        media += track.SampleStart(range.End()) - first;
        samples += range.count;
    }
    // A late first segment gets an empty edit of `lead`, then one edit showing all media from time
    // 0.
    if (!edited && lead > 0) {
        edits = {{lead, -1, 1, 0}, {media, 0, 1, 0}};
    }
    tables.mediaDuration = media;
    // The track's duration is the media duration, or the sum of the edits when there are edits.
    tables.trackDuration = media;
    if (!edits.empty()) {
        tables.trackDuration = 0;
        for (const EditListBox::Edit& edit : edits) {
            tables.trackDuration += edit.duration;
        }
        tables.edits = EditListBox{0, std::move(edits)};
    }
    return tables;
}

// Joins the segments' tables and writes the first segment's trak pieces around them. It reports
// the track's duration through `duration`. The inner block ends before Take, so the object
// returned by Box goes out of scope first.
Expected<ByteBuffer> SourceTrack::BuildTrack(std::span<const TrackSegment> segments,
                                             std::uint64_t& duration) {
    Expected<Tables> tables = JoinTables(segments);
    if (!tables) {
        return tables.error();
    }
    const SourceTrack& head = *segments.front().track;
    BoxWriter out;
    {
        auto trak = out.Box("trak");
        const bool editsPiece =
            std::any_of(head.trak_.begin(), head.trak_.end(),
                        [](const Piece& piece) { return piece.kind == Piece::Edits; });
        for (const Piece& piece : head.trak_) {
            head.WritePiece(out, piece, *tables);
            // A track given an edit list by the join gets one right after its header.
            if (piece.kind == Piece::TrackHeader && !editsPiece && tables->edits) {
                auto edts = out.Box("edts");
                tables->edits->Write(out);
            }
        }
    }
    duration = tables->trackDuration;
    return out.Take();
}

// Recurses through mdia and minf. The rebuilt sample table keeps this track's descriptions and
// single-run chunk table; the sizes, times, offsets and sync samples come from the join. A source
// edts with no joined edit list is left out.
void SourceTrack::WritePiece(BoxWriter& out, const Piece& piece, const Tables& tables) const {
    switch (piece.kind) {
        case Piece::Bytes:
            out.Bytes(piece.bytes);
            break;
        case Piece::TrackHeader: {
            TrackHeaderBox header = trackHeader_;
            // The header takes the joined duration, which counts the edits when there are any.
            header.duration = tables.trackDuration;
            header.Write(out);
            break;
        }
        case Piece::Edits:
            if (tables.edits) {
                auto edts = out.Box("edts");
                tables.edits->Write(out);
            }
            break;
        case Piece::Media: {
            auto mdia = out.Box("mdia");
            for (const Piece& child : mdia_) {
                WritePiece(out, child, tables);
            }
            break;
        }
        case Piece::MediaHeader: {
            MediaHeaderBox header = mediaHeader_;
            // The media duration is the sum of the sample durations, including any stretched last
            // samples.
            header.duration = tables.mediaDuration;
            header.Write(out);
            break;
        }
        case Piece::MediaInformation: {
            auto minf = out.Box("minf");
            for (const Piece& child : minf_) {
                WritePiece(out, child, tables);
            }
            break;
        }
        case Piece::SampleTable: {
            auto stbl = out.Box("stbl");
            descriptions_.Write(out);
            tables.sizes.Write(out);
            tables.times.Write(out);
            chunks_.Write(out);
            tables.chunkOffsets.Write(out);
            if (tables.sync) {
                tables.sync->Write(out);
            }
            break;
        }
    }
}
