#include "core/mp4/mediadatawalk.h"

#include "core/mp4/boxes/bigendian.h"
#include "core/mp4/metadatadecoder.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// No NAL unit of a recording comes near this; a larger prefix is no NAL unit's.
constexpr std::uint32_t kMaxNalBytes = 64u << 20;
// The head of a NAL unit read to classify it: its header and first slice header fields.
constexpr std::size_t kHeadBytes = 32;
// How often progress is reported.
constexpr std::int64_t kProgressStep = 4 << 20;

// One sample as read at an offset.
struct Read {
    enum Status { Whole, Cut, Invalid };
    Status status = Invalid;
    std::uint32_t size = 0;
    bool sync = false;
    bool reference = true;
    std::optional<std::uint32_t> frameNum;
    std::uint32_t frameNumBits = 0;
    std::string why;
};

Read Invalid(std::string why) {
    Read read;
    read.why = std::move(why);
    return read;
}

Read CutRead() {
    Read read;
    read.status = Read::Cut;
    return read;
}

// Up to kHeadBytes from `at`, as many as lie before `to`.
std::span<const std::uint8_t> Head(ByteSource& file, std::int64_t at, std::int64_t to,
                                   std::array<std::uint8_t, kHeadBytes>& buffer) {
    const auto count = static_cast<std::size_t>(
        std::clamp<std::int64_t>(to - at, 0, static_cast<std::int64_t>(kHeadBytes)));
    const std::span<std::uint8_t> head(buffer.data(), count);
    return count > 0 && file.ReadAt(at, head) ? head : std::span<std::uint8_t>();
}

// One access unit of length-prefixed NAL units from `at`. It ends before the first NAL unit
// that begins another access unit, or before bytes that are no NAL unit once it holds a slice.
Read ReadVideoSample(ByteSource& file, std::int64_t at, std::int64_t to, const VideoCodec& codec) {
    Read read;
    bool sliceSeen = false;
    std::int64_t position = at;
    std::array<std::uint8_t, kHeadBytes> buffer{};
    const auto lengthSize = static_cast<std::int64_t>(codec.lengthSize);
    while (true) {
        const auto whole = [&] {
            read.status = Read::Whole;
            read.size = static_cast<std::uint32_t>(position - at);
            return read;
        };
        if (position == to) {
            return sliceSeen ? whole() : CutRead();
        }
        const std::span<const std::uint8_t> head = Head(file, position, to, buffer);
        const std::int64_t headerSize = codec.kind == VideoCodec::Kind::H264 ? 1 : 2;
        if (static_cast<std::int64_t>(head.size()) < lengthSize + headerSize) {
            return sliceSeen ? whole() : CutRead();  // the next sample's, or this one's cut
        }
        std::uint32_t length = 0;
        for (std::int64_t i = 0; i < lengthSize; ++i) {
            length = length << 8 | head[static_cast<std::size_t>(i)];
        }
        const NalUnitHead nal =
            ReadNalUnitHead(codec, head.subspan(static_cast<std::size_t>(lengthSize)));
        const bool isNal = length > 0 && length <= kMaxNalBytes && nal.valid;
        // A slice whose first fields are cut off cannot tell; the next sample's is likelier.
        const bool undecided = nal.slice && !nal.headerReadable && head.size() < kHeadBytes;
        if (!isNal || (sliceSeen && (nal.startsUnit || undecided))) {
            if (sliceSeen) {
                return whole();
            }
            return Invalid(isNal ? "an access unit without a slice" : "bytes that are no NAL unit");
        }
        if (to - position - lengthSize < static_cast<std::int64_t>(length)) {
            return CutRead();
        }
        if (nal.slice) {
            if (!nal.headerReadable) {
                return Invalid("a slice header that does not fit the track's parameter sets");
            }
            if (!sliceSeen) {
                read.sync = nal.sync;
                read.reference = nal.reference;
                read.frameNum = nal.frameNum;
                read.frameNumBits = nal.frameNumBits;
            }
            sliceSeen = true;
        }
        position += lengthSize + length;
        if (position - at > std::numeric_limits<std::uint32_t>::max()) {
            return Invalid("a sample larger than a table can hold");
        }
    }
}

Read ReadTaggedRecord(ByteSource& file, std::int64_t at, std::int64_t to, std::uint32_t size) {
    const std::int64_t tagEnd =
        metadata::kTagOffset + static_cast<std::int64_t>(metadata::kTag.size());
    if (to - at < std::min<std::int64_t>(tagEnd, size)) {
        return CutRead();
    }
    std::array<std::uint8_t, metadata::kTag.size()> tag{};
    if (tagEnd > size || !file.ReadAt(at + metadata::kTagOffset, tag) ||
        !std::equal(tag.begin(), tag.end(), metadata::kTag.begin(), metadata::kTag.end(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
        return Invalid("a metadata record without its tag");
    }
    if (to - at < size) {
        return CutRead();
    }
    Read read;
    read.status = Read::Whole;
    read.size = size;
    read.sync = true;
    return read;
}

int HexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "G$" + sentence + "*" + two hex digits + the reference's ending; the checksum must hold.
Read ReadSentenceRecord(std::span<const std::uint8_t> bytes, bool cut, const TrackFormat& format) {
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        if (bytes[i] != '*') {
            sum ^= bytes[i];
            continue;
        }
        const std::size_t size = i + 3 + format.sentenceEnd.size();
        if (bytes.size() < size) {
            return cut ? CutRead() : Invalid("a GPS record cut off");
        }
        const int high = HexDigit(bytes[i + 1]);
        const int low = HexDigit(bytes[i + 2]);
        if (high < 0 || low < 0 || (high << 4 | low) != sum ||
            !std::equal(format.sentenceEnd.begin(), format.sentenceEnd.end(),
                        bytes.begin() + static_cast<std::ptrdiff_t>(i + 3))) {
            return Invalid("a GPS record whose checksum does not hold");
        }
        Read read;
        read.status = Read::Whole;
        read.size = static_cast<std::uint32_t>(size);
        read.sync = true;
        return read;
    }
    return cut ? CutRead() : Invalid("a GPS record without its checksum");
}

Read ReadUntaggedRecord(ByteSource& file, std::int64_t at, std::int64_t to,
                        const TrackFormat& format) {
    std::array<std::uint8_t, metadata::kMaxSentenceBytes> buffer{};
    const std::int64_t available = std::min<std::int64_t>(to - at, metadata::kMaxSentenceBytes);
    const std::span<std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(available));
    if (bytes.empty() || !file.ReadAt(at, bytes)) {
        return CutRead();
    }
    const bool cut = available < metadata::kMaxSentenceBytes;  // the data ends within reach
    if (bytes[0] == 'M') {
        if (available < format.recordSize) {
            return CutRead();
        }
        Read read;
        read.status = format.recordSize > 0 ? Read::Whole : Read::Invalid;
        read.size = format.recordSize;
        read.sync = true;
        return read;
    }
    if (bytes[0] == 'G' && (bytes.size() < 2 || bytes[1] == '$')) {
        return ReadSentenceRecord(bytes, cut, format);
    }
    return Invalid("bytes that are no metadata record");
}

bool OnlyZeros(ByteSource& file, std::int64_t at, std::int64_t to) {
    std::vector<std::uint8_t> block(64 << 10);
    while (at < to) {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(to - at, static_cast<std::int64_t>(block.size())));
        const std::span<std::uint8_t> bytes(block.data(), count);
        if (!file.ReadAt(at, bytes) ||
            std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; })) {
            return false;
        }
        at += static_cast<std::int64_t>(count);
    }
    return true;
}

// Where the zeros that run up to `at` start (`at` when the byte before it is not 0), looking no
// further back than `from`.
std::int64_t ZerosFrom(ByteSource& file, std::int64_t from, std::int64_t at) {
    std::array<std::uint8_t, 4096> block{};
    while (at > from) {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(at - from, static_cast<std::int64_t>(block.size())));
        const std::span<std::uint8_t> bytes(block.data(), count);
        if (!file.ReadAt(at - static_cast<std::int64_t>(count), bytes)) {
            return at;
        }
        const auto nonZero =
            std::find_if(bytes.rbegin(), bytes.rend(), [](std::uint8_t b) { return b != 0; });
        if (nonZero != bytes.rend()) {
            return at - (nonZero - bytes.rbegin());
        }
        at -= static_cast<std::int64_t>(count);
    }
    return at;
}

// Leaves out the video samples that end after `trusted`: a metadata record is whole when its
// format holds (its tag, its checksum), a video sample may have been completed by whatever
// followed the cut. The walk then ends with the last sample kept, or at `from`.
void DropCutSamples(MediaDataWalk& walk, std::span<const TrackFormat> tracks, std::int64_t from,
                    std::int64_t trusted) {
    walk.end = from;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        std::vector<WalkedSample>& samples = walk.tracks[t];
        while (tracks[t].kind == TrackFormat::Kind::Video && !samples.empty() &&
               samples.back().offset + samples.back().size > trusted) {
            samples.pop_back();
        }
        if (!samples.empty()) {
            walk.end = std::max(walk.end, samples.back().offset + samples.back().size);
        }
    }
}

// Each track's place in the recorder's order: when its next sample ends.
struct TrackClock {
    std::uint64_t elapsed = 0;
    std::size_t next = 0;  // samples taken
    std::optional<std::uint32_t> lastReferenceFrame;

    std::uint32_t NextDuration(const TrackFormat& format) const {
        return format.durations[next % format.durations.size()];
    }
};

// Whether a video sample's frame number follows on from the track's samples before it: a
// track starts with a key frame, and after a reference picture the next picture's number is one
// more (modulo its sequence's range).
bool FollowsOn(const TrackClock& clock, const Read& read) {
    if (clock.next == 0) {
        return read.sync;
    }
    if (read.sync || !read.frameNum || !clock.lastReferenceFrame) {
        return true;
    }
    const std::uint32_t modulus = std::uint32_t{1} << read.frameNumBits;
    return *read.frameNum == (*clock.lastReferenceFrame + 1) % modulus;
}

}  // namespace

MediaDataWalk WalkMediaData(ByteSource& file, std::int64_t from, std::int64_t to,
                            std::span<const TrackFormat> tracks, const WalkProgress& progress) {
    MediaDataWalk walk;
    walk.tracks.resize(tracks.size());
    walk.end = from;
    to = std::min(to, file.Size());
    std::vector<TrackClock> clocks(tracks.size());
    std::int64_t reported = from;
    std::int64_t at = from;
    while (true) {
        if (at >= to) {
            walk.stop = MediaDataWalk::Stop::EndOfData;
            return walk;
        }
        if (progress && at - reported >= kProgressStep) {
            reported = at;
            if (!progress(at)) {
                walk.stop = MediaDataWalk::Stop::Cancelled;
                return walk;
            }
        }
        // The track whose next sample ends first; the earlier track at equal times.
        std::optional<std::size_t> track;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            if (tracks[t].durations.empty()) {
                continue;
            }
            const std::uint64_t end = clocks[t].elapsed + clocks[t].NextDuration(tracks[t]);
            if (!track ||
                end < clocks[*track].elapsed + clocks[*track].NextDuration(tracks[*track])) {
                track = t;
            }
        }
        if (!track) {
            walk.stop = MediaDataWalk::Stop::Mismatch;
            walk.why = "no track has samples";
            return walk;
        }
        const TrackFormat& format = tracks[*track];
        TrackClock& clock = clocks[*track];
        Read read;
        switch (format.kind) {
            case TrackFormat::Kind::Video:
                read = format.video ? ReadVideoSample(file, at, to, *format.video)
                                    : Invalid("a video track without its codec");
                if (read.status == Read::Whole && !FollowsOn(clock, read)) {
                    read = Invalid(clock.next == 0
                                       ? "a video track that does not start with a key frame"
                                       : "a frame number that does not follow on");
                }
                break;
            case TrackFormat::Kind::TaggedMetadata:
                read = ReadTaggedRecord(file, at, to, format.recordSize);
                break;
            case TrackFormat::Kind::UntaggedMetadata:
                read = ReadUntaggedRecord(file, at, to, format);
                break;
        }
        if (read.status == Read::Cut) {
            walk.stop = MediaDataWalk::Stop::CutSample;
            return walk;
        }
        if (read.status == Read::Invalid) {
            const bool zeros = OnlyZeros(file, at, to);
            walk.stop = zeros ? MediaDataWalk::Stop::Zeros : MediaDataWalk::Stop::Mismatch;
            walk.why = "track " + std::to_string(*track + 1) + ", sample " +
                       std::to_string(clock.next + 1) + " at offset " + std::to_string(at) + ": " +
                       read.why;
            // The sample the power cut through may have read as whole, the bytes after the cut
            // completing it: leave out what runs into the zeros, or the last sample before
            // bytes that follow no format.
            DropCutSamples(walk, tracks, from, zeros ? ZerosFrom(file, from, at) : at - 1);
            return walk;
        }
        const std::uint32_t duration = clock.NextDuration(format);
        walk.tracks[*track].push_back({at, read.size, duration, read.sync});
        if (read.reference && read.frameNum) {
            clock.lastReferenceFrame = read.frameNum;
        }
        clock.elapsed += duration;
        ++clock.next;
        at += read.size;
        walk.end = at;
    }
}
