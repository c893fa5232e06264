/*
 * Rebuilds a recording whose movie box was never written, using another recording from the same
 * recorder as the reference. Repair learns a TrackFormat for each reference track (durations,
 * codec, metadata layout) and checks the reference's interleaving. It then opens the broken file
 * as cut-short media data and walks that data with the formats to find each sample's offset, size,
 * duration and sync flag. Build copies the broken file's head and walked media bytes behind a new
 * 8-byte media header and rebuilds every track from the reference's track, with the walked sample
 * tables in place of its own. Run decodes the first video samples in parallel with the write and
 * lets that result veto the file; Check only learns and walks the first kCheckedMediaBytes.
 */
#include "core/mp4/recordingrepair.h"

#include "core/base/utf8text.h"
#include "core/mp4/bytesource.h"
#include "core/mp4/keyframedecoder.h"
#include "core/mp4/mediadatawalk.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/newmoviefile.h"
#include "core/mp4/sourcemovie.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace {

// A reference's tracks are read at most this far to learn their formats and order.
constexpr std::uint32_t kMaxLearnedSamples = 1 << 20;
// The metadata records read to learn the untagged layout, at most.
constexpr std::uint32_t kMaxLearnedRecords = 64;
// Passed to ReadSample as the most bytes read for one learned metadata record.
constexpr std::uint32_t kMaxRecordBytes = 4096;
// Samples of the second the recorder writes first; a walk that stops following the reference
// within it has the wrong reference rather than a damaged end.
constexpr std::uint64_t kFirstSecondMs = 1000;
// The walk reads a few bytes at the start of every NAL unit; reading ahead this far serves
// dozens of samples with one read.
constexpr std::size_t kWalkReadAhead = 256 << 10;
// A reference is checked against this much of the broken file's media data: a wrong one stops
// fitting within the first samples, and the viewer checks a few before it asks the user.
constexpr std::int64_t kCheckedMediaBytes = 4 << 20;
// A key frame larger than this is not decoded to check the reference's parameters.
constexpr std::uint32_t kMaxCheckedFrameBytes = 64u << 20;

// Reads a ByteSource that another owner keeps open, for the box reader to check it.
class BorrowedBytes : public ByteSource {
public:
    // The parser owns its source through a unique_ptr; it owns this wrapper, while Repair keeps
    // broken_ open for the walk and the copy. `bytes` must outlive the parser.
    explicit BorrowedBytes(ByteSource& bytes) : bytes_(bytes) {}
    std::int64_t Size() const override { return bytes_.Size(); }
    bool ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        return bytes_.ReadAt(offset, out);
    }

private:
    ByteSource& bytes_;
};

// Expands the time-to-sample runs into one duration per sample, stopping at kMaxLearnedSamples in
// total: runs {3, 33} and {2, 34} give 33, 33, 33, 34, 34. Once the cap is reached, each further
// run adds no entries.
std::vector<std::uint32_t> Durations(const SourceTrack& track) {
    std::vector<std::uint32_t> durations;
    for (const TimeToSampleBox::Run& run : track.Times().runs) {
        const std::uint32_t count = std::min<std::uint32_t>(
            run.count, kMaxLearnedSamples - static_cast<std::uint32_t>(durations.size()));
        durations.insert(durations.end(), count, run.delta);
    }
    return durations;
}

// The untagged layout's G-sensor record size and what follows a GPS sentence's checksum.
Expected<void> LearnUntaggedLayout(SourceMovie& reference, const SourceTrack& track,
                                   TrackFormat& format) {
    // Only the first kMaxLearnedRecords samples are read; unreadable and empty ones are skipped,
    // and records are told apart by their first byte.
    bool sentenceSeen = false;
    for (std::uint32_t s = 0; s < std::min(track.SampleCount(), kMaxLearnedRecords); ++s) {
        const std::optional<ByteBuffer> record = reference.ReadSample(track, s, kMaxRecordBytes);
        if (!record || record->empty()) {
            continue;
        }
        // The first record starting with 'M' sets the record size; later ones do not change it.
        if ((*record)[0] == 'M' && format.recordSize == 0) {
            format.recordSize = static_cast<std::uint32_t>(record->size());
        }
        // With no '*', find returns end, the distance is 0 and the record is passed over. A
        // sentence ending in "*4A\r\n" gives sentenceEnd "\r\n", because the '*' and the two bytes
        // after it are skipped.
        const auto star = std::find(record->begin(), record->end(), '*');
        if ((*record)[0] == 'G' && !sentenceSeen && record->end() - star >= 3) {
            format.sentenceEnd.assign(star + 3, record->end());
            sentenceSeen = true;
        }
    }
    // Both values are required; if either is missing, the reference is refused as Unsupported.
    if (format.recordSize == 0 || !sentenceSeen) {
        return Error{ErrorCode::Unsupported,
                     "its metadata track holds no G-sensor or no GPS record to learn from"};
    }
    return {};
}

Expected<TrackFormat> LearnTrack(SourceMovie& reference, const SourceTrack& track) {
    // Every format gets the track's durations, and the rest depends on the handler. A video
    // track's codec comes from its first sample description. A tagged metadata track's record size
    // is the size of its sample 0. An untagged track is learned from its records, and any other
    // track refuses the reference.
    TrackFormat format;
    format.durations = Durations(track);
    if (track.HandlerType() == "vide") {
        if (track.Descriptions().entries.empty()) {
            return Error{ErrorCode::Unsupported, "a video track without a sample description"};
        }
        Expected<VideoCodec> codec = ReadVideoCodec(track.Descriptions().entries.front());
        if (!codec) {
            return codec.error();
        }
        format.video = std::move(*codec);
        return format;
    }
    if (!track.IsMetadataTrack()) {
        return Error{ErrorCode::Unsupported, "a track that is neither video nor the metadata"};
    }
    const std::optional<bool> tagged = reference.MetadataTagged(track);
    if (!tagged) {
        return Error{ErrorCode::Unsupported, "a metadata track without samples"};
    }
    if (*tagged) {
        format.kind = TrackFormat::Kind::TaggedMetadata;
        format.recordSize = track.SampleSize(0);
        return format;
    }
    format.kind = TrackFormat::Kind::UntaggedMetadata;
    if (Expected<void> learned = LearnUntaggedLayout(reference, track, format); !learned) {
        return learned.error();
    }
    return format;
}

// Whether the reference's samples lie in the order the walk expects: by when they end, the
// earlier track first at equal times.
Expected<void> CheckInterleaving(const std::vector<SourceTrack>& tracks) {
    // Replays the reference's samples in file order and checks that each one is the sample the
    // walk would expect next: the one from the track whose next sample ends earliest. The lower
    // track index wins ties, since only a strictly smaller end replaces the choice. With 33 ms
    // video frames and 1000 ms metadata samples, frame 30 ends at 990 and frame 31 at 1023, so the
    // first metadata sample must lie between them.
    struct Placed {
        std::uint64_t offset;
        std::size_t track;
    };
    std::vector<Placed> placed;
    std::vector<std::uint32_t> counts;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        // At most kMaxLearnedSamples per track take part.
        counts.push_back(std::min(tracks[t].SampleCount(), kMaxLearnedSamples));
        for (std::uint32_t s = 0; s < counts.back(); ++s) {
            placed.push_back({tracks[t].SampleOffset(s), t});
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
    std::vector<std::uint32_t> next(tracks.size(), 0);
    for (std::size_t k = 0; k < placed.size(); ++k) {
        std::optional<std::size_t> first;
        std::uint64_t firstEnd = 0;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            if (next[t] >= counts[t]) {
                continue;
            }
            // SampleStart of the following sample is when this one ends.
            const std::uint64_t end = tracks[t].SampleStart(next[t] + 1);
            if (!first || end < firstEnd) {
                first = t;
                firstEnd = end;
            }
        }
        // The first sample in file order that breaks the rule is named, counting from 1.
        if (!first || *first != placed[k].track) {
            return Error{ErrorCode::Unsupported,
                         "its samples are not interleaved by when they end (sample " +
                             std::to_string(k + 1) + " of the file)"};
        }
        ++next[*first];
    }
    return {};
}

// Turns the walk's stop reason into the ending reported to the user; any other reason, a mismatch
// included, carries the walk's own explanation.
std::string StopText(const MediaDataWalk& walk) {
    switch (walk.stop) {
        case MediaDataWalk::Stop::EndOfData:
            return "the media data ends with a whole sample";
        case MediaDataWalk::Stop::CutSample:
            return "the last sample was cut off and is left out";
        case MediaDataWalk::Stop::Zeros:
            return "the rest of the media data was never written (zeros)";
        default:
            return "the rest does not follow the recorder's layout: " + walk.why;
    }
}

// Holds the state of one repair, and each public entry point uses a new Repair. The steps run as
// OpenBroken and Learn, then Walk, then Build and ReadKeyFrames, each reading what the earlier
// ones stored.
class Repair {
public:
    Expected<RepairedRecording> Run(const std::filesystem::path& broken,
                                    const std::filesystem::path& reference,
                                    const std::filesystem::path& destination,
                                    const RepairProgress& progress);
    // Learns `reference` and walks the start of the broken file's media data with it.
    Expected<void> Check(const std::filesystem::path& broken,
                         const std::filesystem::path& reference);

private:
    Expected<void> Learn(const std::filesystem::path& reference);
    Expected<void> OpenBroken(const std::filesystem::path& broken);
    // Walks the media data, or its first `limit` bytes.
    Expected<void> Walk(const RepairProgress& progress, std::int64_t limit = INT64_MAX);
    // Each channel's first key frame, to be decoded with the reference's parameter sets.
    Expected<std::vector<ByteBuffer>> ReadKeyFrames();
    // Whether they decode; any thread.
    static Expected<void> CheckKeyFrames(const std::vector<TrackFormat>& formats,
                                         const std::vector<ByteBuffer>& frames);
    Expected<NewMovieFile> Build();

    // Stays open after Learn, because Build takes its tracks, movie header and object descriptor.
    SourceMovie reference_;
    // One per reference track, with the same index as reference_.Tracks() and walk_.tracks.
    std::vector<TrackFormat> formats_;
    // Opened with kWalkReadAhead; its descriptor is the source of every copied byte.
    std::unique_ptr<FileByteSource> broken_;
    // Build uses its offset as the place for the new media header, and its payload as where the
    // copied bytes begin.
    MP4FileParser::MediaDataCut media_;
    // The walked samples of each track, and where and why the walk stopped.
    MediaDataWalk walk_;
    // Filled by Walk (ending and byte counts) and by Build (track summaries); Run returns it.
    RepairedRecording result_;
};

Expected<void> Repair::Learn(const std::filesystem::path& reference) {
    // Errors about the reference are prefixed with its file name, and Damaged becomes Mismatch, so
    // a broken reference is reported as not fitting rather than as damage to the broken file.
    const auto refused = [&reference](const Error& error) {
        return Error{error.code == ErrorCode::Damaged ? ErrorCode::Mismatch : error.code,
                     "the reference " + reference.filename().string() + ": " + error.detail};
    };
    if (Expected<void> opened = reference_.Open(reference); !opened) {
        return refused(opened.error());
    }
    for (const SourceTrack& track : reference_.Tracks()) {
        Expected<TrackFormat> format = LearnTrack(reference_, track);
        if (!format) {
            return refused(format.error());
        }
        formats_.push_back(std::move(*format));
    }
    if (Expected<void> ordered = CheckInterleaving(reference_.Tracks()); !ordered) {
        return refused(ordered.error());
    }
    return {};
}

Expected<void> Repair::OpenBroken(const std::filesystem::path& broken) {
    std::string error;
    // kWalkReadAhead lets one read serve many of the walk's small reads.
    broken_ = FileByteSource::Open(broken, error, kWalkReadAhead);
    if (!broken_) {
        return Error{ErrorCode::NotReadable, broken.string() + ": " + error};
    }
    MP4FileParser parser;
    // A parse that succeeds means the file is whole. A repairable file must fail, and fail in the
    // way the parser records as cut-short media data.
    const Expected<void> opened = parser.OpenSource(std::make_unique<BorrowedBytes>(*broken_));
    if (opened) {
        return Error{ErrorCode::Damaged,
                     broken.string() + " is not cut short: it has its movie box"};
    }
    if (!parser.CutShortMedia()) {
        // Any other parse failure keeps the parser's error code.
        return Error{opened.error().code, broken.string() +
                                              " is not a recording cut short that can be "
                                              "repaired: " +
                                              opened.error().detail};
    }
    media_ = *parser.CutShortMedia();
    return {};
}

Expected<void> Repair::Walk(const RepairProgress& progress, std::int64_t limit) {
    // Samples begin SourceMovie::kLeadingBytes after the payload start.
    const std::int64_t from = media_.payload + SourceMovie::kLeadingBytes;
    const std::int64_t size = broken_->Size();
    // `limit` caps the walk: with Check's 4 MiB, a 100 MB file is walked only from `from` to
    // `from` + 4194304.
    const std::int64_t to = size - from > limit ? from + limit : size;
    if (from >= to) {
        // No sample byte lies between from and to, so there is nothing to walk.
        return Error{ErrorCode::Damaged,
                     "nothing to recover: the media data ends before its first sample"};
    }
    WalkProgress walked;
    if (progress) {
        // Progress is reported as bytes walked out of `to` - `from`; as in the final call below, a
        // false result means cancel.
        walked = [&](std::int64_t at) { return progress(at - from, to - from); };
    }
    walk_ = WalkMediaData(*broken_, from, to, formats_, walked);
    // A cancel during the walk ends the repair with no file.
    if (walk_.stop == MediaDataWalk::Stop::Cancelled) {
        return Error{ErrorCode::Cancelled, "the repair was cancelled"};
    }
    std::size_t samples = 0;
    // Stays true only when every track with learned durations walked at least kFirstSecondMs in
    // total.
    bool firstSecondWalked = true;
    for (std::size_t t = 0; t < formats_.size(); ++t) {
        samples += walk_.tracks[t].size();
        std::uint64_t length = 0;
        for (const WalkedSample& sample : walk_.tracks[t]) {
            length += sample.duration;
        }
        firstSecondWalked =
            firstSecondWalked && (formats_[t].durations.empty() || length >= kFirstSecondMs);
    }
    // A mismatch within the first second blames the reference. A later one is taken as the damaged
    // end of the recording, and what came before it is kept.
    if (walk_.stop == MediaDataWalk::Stop::Mismatch && !firstSecondWalked) {
        return Error{ErrorCode::Mismatch,
                     "the reference does not fit the media data (another camera or other "
                     "codec parameters?): " +
                         walk_.why};
    }
    // If nothing was walked, whatever the reason, there is nothing to write, and the reason is
    // reported.
    if (samples == 0) {
        return Error{ErrorCode::Damaged, "nothing to recover: " + StopText(walk_)};
    }
    // One final report at the full amount, which can still cancel.
    if (progress && !progress(to - from, to - from)) {
        return Error{ErrorCode::Cancelled, "the repair was cancelled"};
    }
    result_.ending = StopText(walk_);
    // mediaBytes counts from the payload start, lead bytes included, to the walk's end; lostBytes
    // is what lies past it up to `to`.
    result_.mediaBytes = walk_.end - media_.payload;
    result_.lostBytes = to - walk_.end;
    return {};
}

// Reads the first walked sample of each video track whole. Tracks without video, without samples
// or with a first sample over kMaxCheckedFrameBytes keep an empty frame, which CheckKeyFrames
// skips.
Expected<std::vector<ByteBuffer>> Repair::ReadKeyFrames() {
    std::vector<ByteBuffer> frames(formats_.size());
    for (std::size_t t = 0; t < formats_.size(); ++t) {
        const std::vector<WalkedSample>& samples = walk_.tracks[t];
        if (!formats_[t].video || samples.empty() || samples.front().size > kMaxCheckedFrameBytes) {
            continue;
        }
        frames[t].resize(samples.front().size);
        if (!broken_->ReadAt(samples.front().offset, frames[t])) {
            return Error{ErrorCode::NotReadable, "the broken file cannot be read"};
        }
    }
    return frames;
}

Expected<void> Repair::CheckKeyFrames(const std::vector<TrackFormat>& formats,
                                      const std::vector<ByteBuffer>& frames) {
    // Static and using only its arguments, so it can run on another thread while the file is
    // written.
    for (std::size_t t = 0; t < formats.size(); ++t) {
        if (!formats[t].video || frames[t].empty()) {
            continue;
        }
        // The first track whose frame fails to decode refuses the repair with the decoder's error
        // code.
        if (Expected<void> decoded = DecodeKeyFrame(*formats[t].video, frames[t]); !decoded) {
            return Error{decoded.error().code,
                         "the reference does not fit the media data (another camera or other "
                         "codec parameters?): track " +
                             std::to_string(t + 1) + ": " + decoded.error().detail};
        }
    }
    return {};
}

Expected<NewMovieFile> Repair::Build() {
    NewMovieFile file;
    // The new 8-byte media header takes the old header's place, at its offset.
    file.mediaAt = media_.offset;
    // Payload bytes move by `shift`. With the box at 1000 and its payload at 1016, shift is 1000 +
    // 8 - 1016 = -8 and the payload lands at 1008; with the payload at 1008 nothing moves.
    const std::int64_t shift = file.mediaAt + 8 - media_.payload;  // the new header's 8 bytes
    file.mediaEnd = walk_.end + shift;
    NewMovieFile::Copy copy{broken_->Descriptor(), {}};
    // Two pieces: the bytes before the media box, unchanged, then the walked payload up to
    // walk_.end, moved by `shift`; the header between them comes from WriteNewMovieFile.
    copy.pieces.push_back({0, 0, media_.offset});
    copy.pieces.push_back({media_.payload, media_.payload + shift, walk_.end - media_.payload});
    file.copies.push_back(std::move(copy));

    const std::vector<SourceTrack>& tracks = reference_.Tracks();
    std::vector<SourceTrack> repaired;
    repaired.reserve(tracks.size());
    std::vector<ByteBuffer> traks;
    std::uint64_t duration = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const std::vector<WalkedSample>& samples = walk_.tracks[t];
        const auto count = static_cast<std::uint32_t>(samples.size());
        // A constant size is kept only when the reference uses one and every walked sample has it;
        // otherwise each size is listed.
        const std::uint32_t constant = tracks[t].Sizes().constantSize;
        const bool sameSizes = constant != 0 && std::all_of(samples.begin(), samples.end(),
                                                            [constant](const WalkedSample& s) {
                                                                return s.size == constant;
                                                            });
        SampleSizeBox sizes{sameSizes ? constant : 0, count, {}};
        TimeToSampleBox times;
        std::optional<SyncSampleBox> sync;
        // A sync table is written only when the reference track has one, and its sample numbers
        // count from 1.
        if (tracks[t].HasSyncTable()) {
            sync.emplace();
        }
        ChunkOffsetBox offsets;
        for (std::uint32_t s = 0; s < count; ++s) {
            const WalkedSample& sample = samples[s];
            if (!sameSizes) {
                sizes.sizes.push_back(sample.size);
            }
            // Equal durations in a row share a run: 33, 33, 34 gives runs {2, 33} and {1, 34}.
            if (!times.runs.empty() && times.runs.back().delta == sample.duration) {
                ++times.runs.back().count;
            } else {
                times.runs.push_back({1, sample.duration});
            }
            if (sync && sample.sync) {
                sync->samples.push_back(s + 1);
            }
            // One chunk offset per sample, moved by the same shift as the bytes.
            offsets.offsets.push_back(static_cast<std::uint64_t>(sample.offset + shift));
        }
        RepairedTrack& summary = result_.tracks.emplace_back();
        summary.handler = tracks[t].HandlerType();
        summary.samples = count;
        summary.milliseconds = times.Duration();
        // The reference's track with its sample tables replaced by the walked ones; a refusal is
        // reported with the track's number.
        Expected<SourceTrack> track = tracks[t].WithSamples(std::move(sizes), std::move(times),
                                                            std::move(sync), std::move(offsets));
        if (!track) {
            return Error{track.error().code,
                         "track " + std::to_string(t + 1) + ": " + track.error().detail};
        }
        repaired.push_back(std::move(*track));
        // A single segment that covers all the walked samples from time 0, at the offsets just
        // set.
        const TrackSegment segment{&repaired.back(), {0, count}, 0, 0, repaired.back().Offsets()};
        std::uint64_t length = 0;
        Expected<ByteBuffer> trak = SourceTrack::BuildTrack({&segment, 1}, length);
        if (!trak) {
            return Error{trak.error().code,
                         "track " + std::to_string(t + 1) + ": " + trak.error().detail};
        }
        traks.push_back(std::move(*trak));
        // The movie lasts as long as its longest track.
        duration = std::max(duration, length);
    }
    file.movie = MovieBox(reference_.MovieHeader(), duration, reference_.ObjectDescriptor(), traks);
    // The movie box is written after the media data, so both count against the limit.
    if (file.mediaEnd + static_cast<std::int64_t>(file.movie.size()) >
        MP4FileParser::kMaxFileSize) {
        return Error{ErrorCode::TooLarge, "the repaired recording would be 2 GiB or more"};
    }
    return file;
}

Expected<RepairedRecording> Repair::Run(const std::filesystem::path& broken,
                                        const std::filesystem::path& reference,
                                        const std::filesystem::path& destination,
                                        const RepairProgress& progress) {
    std::error_code ignored;
    // An empty destination, or anything already there (even a dangling link), is refused as Exists
    // before the broken file is touched.
    if (destination.empty() || std::filesystem::symlink_status(destination, ignored).type() !=
                                   std::filesystem::file_type::not_found) {
        return Error{ErrorCode::Exists, destination.string() + " already exists"};
    }
    // The decoder's libraries load meanwhile.
    const std::future<void> decoderLoaded = std::async(std::launch::async, PrepareKeyFrameDecoder);
    if (Expected<void> opened = OpenBroken(broken); !opened) {
        return opened.error();
    }
    if (Expected<void> learned = Learn(reference); !learned) {
        return learned.error();
    }
    if (Expected<void> walked = Walk(progress); !walked) {
        return walked.error();
    }
    // Both run before either error is reported, and a Build error takes precedence.
    Expected<NewMovieFile> file = Build();
    Expected<std::vector<ByteBuffer>> frames = ReadKeyFrames();
    if (!file || !frames) {
        return !file ? file.error() : frames.error();
    }
    // The key frames are checked while the samples are copied; a refusal names nothing.
    std::future<Expected<void>> checked = std::async(
        std::launch::async, [this, &frames] { return CheckKeyFrames(formats_, *frames); });
    // The confirm callback waits for the decode check once every byte is written, and its Error
    // leaves no file. If the write fails first, the check's future still waits in its destructor;
    // `frames`, declared earlier, outlives it.
    if (Expected<void> written =
            WriteNewMovieFile(destination, std::move(*file), [&checked] { return checked.get(); });
        !written) {
        return written.error();
    }
    // result_ is moved out; this Repair is not used again.
    return std::move(result_);
}

Expected<void> Repair::Check(const std::filesystem::path& broken,
                             const std::filesystem::path& reference) {
    if (Expected<void> opened = OpenBroken(broken); !opened) {
        return opened;
    }
    if (Expected<void> learned = Learn(reference); !learned) {
        return learned;
    }
    // A dry run over the first kCheckedMediaBytes, without progress, key frame decoding or a
    // destination file.
    return Walk({}, kCheckedMediaBytes);
}

}  // namespace

// Uses a new Repair for each call, and makes the detail printable because it may quote bytes from
// either file.
Expected<void> CheckRepairReference(const std::filesystem::path& broken,
                                    const std::filesystem::path& reference) {
    Repair repair;
    const Expected<void> checked = repair.Check(broken, reference);
    if (!checked) {
        return Error{checked.error().code, utf8text::Printable(checked.error().detail)};
    }
    return {};
}

Expected<RepairedRecording> RepairRecording(const std::filesystem::path& broken,
                                            const std::filesystem::path& reference,
                                            const std::filesystem::path& destination,
                                            const RepairProgress& progress) {
    Repair repair;
    Expected<RepairedRecording> repaired = repair.Run(broken, reference, destination, progress);
    if (!repaired) {
        // The details may quote box types and bytes from the files.
        return Error{repaired.error().code, utf8text::Printable(repaired.error().detail)};
    }
    return repaired;
}

// Places the result beside the broken file: /rec/A.MP4 gives /rec/A-repaired.mp4, since only the
// last extension is dropped.
std::filesystem::path RepairedPath(const std::filesystem::path& broken) {
    std::filesystem::path name = broken.stem();
    name += "-repaired.mp4";
    return broken.parent_path() / name;
}
