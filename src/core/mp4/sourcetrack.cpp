#include "core/mp4/sourcetrack.h"

#include "core/mp4/nodebox.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTimeScale = 1000;
// Beyond any recording (about 35 years in milliseconds); keeps edit arithmetic from overflowing.
constexpr std::uint64_t kMaxEditTime = std::uint64_t{1} << 40;

Error Refused(std::string detail) {
    return Error{ErrorCode::Unsupported, std::move(detail)};
}

Error Broken(std::string detail) {
    return Error{ErrorCode::Damaged, std::move(detail)};
}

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
            dataTrack_ = dataTrack_ || (&parent == minf && child.type == "nmhd");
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
            } else {
                return bytes.error();
            }
            pieces.push_back(std::move(piece));
        }
    }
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
    if (Expected<void> read = ReadTables(parser, *stbl); !read) {
        return read;
    }
    return CheckTables();
}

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
        if (edit.duration > kMaxEditTime || edit.mediaTime > std::int64_t{kMaxEditTime}) {
            return Broken("the track's edit list reaches beyond any recording");
        }
    }
    hasEdits_ = true;
    emptyEdit_ = emptyFirst ? edits[0].duration : 0;
    editMedia_ = static_cast<std::uint64_t>(edits.back().mediaTime);
    editDuration_ = edits.back().duration;
    return {};
}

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
                    read = ReadInto(parser, child, chunkOffsets_);
                    break;
            }
        }
        if (!read) {
            return read;
        }
    }
    if (!std::all_of(std::begin(seen), std::end(seen), [](bool s) { return s; })) {
        return Broken("the sample table lacks one of stsd, stts, stsc, stsz, stco");
    }
    return {};
}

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
    if (times_.SampleCount() != samples || chunkOffsets_.offsets.size() != samples) {
        return Broken("the sample tables disagree on the number of samples");
    }
    return {};
}

std::uint64_t SourceTrack::SampleStart(std::uint32_t sample) const {
    std::uint64_t start = 0;
    std::uint32_t before = 0;
    for (const TimeToSampleBox::Run& run : times_.runs) {
        if (sample - before < run.count) {
            return start + std::uint64_t{sample - before} * run.delta;
        }
        start += std::uint64_t{run.count} * run.delta;
        before += run.count;
    }
    return start;
}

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

std::uint64_t SourceTrack::ToMedia(std::int64_t at) const {
    if (!hasEdits_) {
        return static_cast<std::uint64_t>(std::max<std::int64_t>(at, 0));
    }
    const auto shown = static_cast<std::uint64_t>(std::max<std::int64_t>(at, 0));
    return shown < emptyEdit_ ? editMedia_ : shown - emptyEdit_ + editMedia_;
}

std::int64_t SourceTrack::ToPresentation(std::uint64_t at) const {
    // Sample times of a hostile table can come near 2^64; no recording comes near 2^62.
    const auto media =
        static_cast<std::int64_t>(std::min<std::uint64_t>(at, std::uint64_t{1} << 62));
    if (!hasEdits_) {
        return media;
    }
    return media + static_cast<std::int64_t>(emptyEdit_) - static_cast<std::int64_t>(editMedia_);
}

std::optional<EditListBox> SourceTrack::CutEdits(SampleRange range, std::int64_t start) const {
    // The copy's media starts at `first`, and its time 0 is presentation time `start`.
    const std::uint64_t first = SampleStart(range.first);
    const std::uint64_t end = SampleStart(range.End());
    const std::uint64_t shownFrom = std::max({editMedia_, ToMedia(start), first});
    const std::uint64_t shownTo =
        editDuration_ == 0 ? end : std::min(end, editMedia_ + editDuration_);
    if (shownTo <= shownFrom) {
        return std::nullopt;
    }
    EditListBox edits;
    const std::int64_t gap = static_cast<std::int64_t>(emptyEdit_) - start;
    if (gap > 0) {
        edits.edits.push_back({static_cast<std::uint64_t>(gap), -1, 1, 0});
    }
    edits.edits.push_back(
        {shownTo - shownFrom, static_cast<std::int64_t>(shownFrom - first), 1, 0});
    return edits;
}

Expected<ByteBuffer> SourceTrack::BuildTrack(SampleRange range,
                                             std::span<const std::uint64_t> chunkOffsets,
                                             std::int64_t start, std::uint64_t& duration) const {
    Cut cut{range, chunkOffsets, std::nullopt, SampleStart(range.End()) - SampleStart(range.first),
            0};
    cut.trackDuration = cut.mediaDuration;
    // A track the range keeps nothing of has nothing for an edit list to show.
    if (hasEdits_ && range.count > 0) {
        cut.edits = CutEdits(range, start);
        if (!cut.edits) {
            return Refused("the range shows nothing of the track's edit list");
        }
        cut.trackDuration = 0;
        for (const EditListBox::Edit& edit : cut.edits->edits) {
            cut.trackDuration += edit.duration;
        }
    }
    BoxWriter out;
    {
        auto trak = out.Box("trak");
        for (const Piece& piece : trak_) {
            WritePiece(out, piece, cut);
        }
    }
    duration = cut.trackDuration;
    return out.Take();
}

void SourceTrack::WritePiece(BoxWriter& out, const Piece& piece, const Cut& cut) const {
    switch (piece.kind) {
        case Piece::Bytes:
            out.Bytes(piece.bytes);
            break;
        case Piece::TrackHeader: {
            TrackHeaderBox header = trackHeader_;
            header.duration = cut.trackDuration;
            header.Write(out);
            break;
        }
        case Piece::Edits:
            if (cut.edits) {
                auto edts = out.Box("edts");
                cut.edits->Write(out);
            }
            break;
        case Piece::Media: {
            auto mdia = out.Box("mdia");
            for (const Piece& child : mdia_) {
                WritePiece(out, child, cut);
            }
            break;
        }
        case Piece::MediaHeader: {
            MediaHeaderBox header = mediaHeader_;
            header.duration = cut.mediaDuration;
            header.Write(out);
            break;
        }
        case Piece::MediaInformation: {
            auto minf = out.Box("minf");
            for (const Piece& child : minf_) {
                WritePiece(out, child, cut);
            }
            break;
        }
        case Piece::SampleTable: {
            auto stbl = out.Box("stbl");
            descriptions_.Write(out);
            CutSampleSizes(sampleSizes_, cut.range).Write(out);
            CutTimeToSample(times_, cut.range).Write(out);
            chunks_.Write(out);
            ChunkOffsetBox{false, {cut.chunkOffsets.begin(), cut.chunkOffsets.end()}}.Write(out);
            if (syncSamples_) {
                CutSyncSamples(*syncSamples_, cut.range).Write(out);
            }
            break;
        }
    }
}
