#include "core/mp4/sourcemovie.h"

#include "core/mp4/metadatadecoder.h"
#include "core/mp4/nodebox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

namespace {

// How many times the start is moved back to line the video tracks' key frames up, at most.
constexpr int kMaxStartRounds = 8;
// Beyond any recording; keeps times far from overflowing.
constexpr std::int64_t kMaxTime = std::int64_t{1} << 50;

Error Broken(std::string detail) {
    return Error{ErrorCode::Damaged, std::move(detail)};
}

// Reads a file through a descriptor that the movie owns. One range (the movie box, where every
// box header and table a copy reads lies) can be held in memory, so that walking it costs one
// read instead of one per box.
class DescriptorByteSource : public ByteSource {
public:
    DescriptorByteSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}

    std::int64_t Size() const override { return size_; }
    bool ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        if (offset < 0 || offset > size_ || size_ - offset < std::int64_t(out.size())) {
            return false;
        }
        const std::int64_t cached = offset - heldFrom_;
        if (cached >= 0 && std::int64_t(held_.size()) - cached >= std::int64_t(out.size())) {
            std::copy_n(held_.begin() + cached, out.size(), out.begin());
            return true;
        }
        return ReadFully(offset, out);
    }

    // Holds the `size` bytes at `offset` in memory from now on.
    void Hold(std::int64_t offset, std::size_t size) {
        held_.resize(size);
        if (!ReadFully(offset, held_)) {
            held_.clear();
        }
        heldFrom_ = offset;
    }

private:
    bool ReadFully(std::int64_t offset, std::span<std::uint8_t> out) const {
        while (!out.empty()) {
            const ssize_t got = ::pread(fd_, out.data(), out.size(), offset);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            out = out.subspan(static_cast<std::size_t>(got));
            offset += got;
        }
        return true;
    }

    int fd_;
    std::int64_t size_;
    ByteBuffer held_;
    std::int64_t heldFrom_ = 0;
};

}  // namespace

SourceMovie::~SourceMovie() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Expected<void> SourceMovie::Open(const std::filesystem::path& path) {
    // The viewer's rule for recordings' names, checked before the file is touched.
    if (!path.native().ends_with("mp4")) {
        return Error{ErrorCode::Unsupported, "not an mp4 recording"};
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        return Error{errno == ENOENT ? ErrorCode::NotFound : ErrorCode::NotReadable,
                     std::strerror(errno)};
    }
    if (!S_ISREG(info.st_mode)) {
        return Error{ErrorCode::NotRegularFile, "not a regular file"};
    }
    auto bytes = std::make_unique<DescriptorByteSource>(fd_, info.st_size);
    DescriptorByteSource& held = *bytes;  // owned by the parser, which outlives its use here
    if (const Expected<void> opened = parser_.OpenSource(std::move(bytes)); !opened) {
        return parser_.CutShort() ? Broken("cut short: " + opened.error().detail)
                                  : Error{ErrorCode::Unsupported, opened.error().detail};
    }
    for (const FileNode& node : parser_.RootNodes()) {
        if (node.type == "moov" && node.End() <= parser_.FileSize() && node.size <= kMaxBoxBytes) {
            held.Hold(node.offset, static_cast<std::size_t>(node.size));
            break;
        }
    }
    return ReadMovie();
}

Expected<void> SourceMovie::ReadMovie() {
    for (const FileNode& node : parser_.RootNodes()) {
        if (node.End() > parser_.FileSize()) {
            return Broken("cut short: the \"" + node.type + "\" box runs past the end of the file");
        }
        if (node.type == "moov") {
            moov_ = moov_ ? moov_ : &node;
        } else if (node.type == "mdat") {
            mdat_ = mdat_ ? mdat_ : &node;
        } else {
            copiedBoxes_.push_back(&node);
            copiedBytes_ += node.size;
        }
    }
    if (!moov_ || !mdat_) {
        return Broken("no movie box or no media data box");
    }
    if (mdat_->End() - mdat_->PayloadOffset() < kLeadingBytes) {
        return Broken("the media data box is too short");
    }
    const std::vector<FileNode>& boxes = parser_.ChildrenOf(*moov_);
    for (const FileNode& child : boxes) {
        if (child.End() > moov_->End()) {
            return Broken("the \"" + child.type + "\" box runs past the end of the movie box");
        }
    }
    // Every track must be copied: a walk that stops early would lose the tracks after it.
    if (const std::int64_t walked = boxes.empty() ? moov_->PayloadOffset() : boxes.back().End();
        walked != moov_->End()) {
        return Broken("the movie box holds bytes that are no box at offset " +
                      std::to_string(walked) + "; a track there could not be kept");
    }
    const NodeList mvhdNodes = parser_.FindChildNodes(*moov_, "mvhd");
    const NodeList iodsNodes = parser_.FindChildNodes(*moov_, "iods");
    if (mvhdNodes.empty() || iodsNodes.empty()) {
        return Broken("no movie header or no object descriptor");
    }
    Expected<MovieHeaderBox> mvhd = ReadNodeBox<MovieHeaderBox>(parser_, *mvhdNodes.front());
    Expected<ByteBuffer> iods = ReadNodeBytes(parser_, *iodsNodes.front());
    if (!mvhd || !iods) {
        return !mvhd ? mvhd.error() : iods.error();
    }
    mvhd_ = std::move(*mvhd);
    iods_ = std::move(*iods);
    if (mvhd_.timeScale != 1000) {
        return Error{ErrorCode::Unsupported, "movie time scale " + std::to_string(mvhd_.timeScale) +
                                                 " (the recorder writes 1000)"};
    }
    const NodeList traks = parser_.FindChildNodes(*moov_, "trak");
    if (traks.empty()) {
        return Broken("no tracks");
    }
    tracks_.resize(traks.size());
    for (std::size_t t = 0; t < traks.size(); ++t) {
        if (Expected<void> loaded = tracks_[t].Load(parser_, *traks[t]); !loaded) {
            return Error{loaded.error().code,
                         "track " + std::to_string(t + 1) + ": " + loaded.error().detail};
        }
    }
    return {};
}

void SourceMovie::AddHeadPieces(std::vector<CopyPiece>& pieces) const {
    std::int64_t position = 0;
    for (const FileNode* box : copiedBoxes_) {
        pieces.push_back({box->offset, position, box->size});
        position += box->size;
    }
    pieces.push_back({mdat_->PayloadOffset(), copiedBytes_ + 8, kLeadingBytes});
}

bool SourceMovie::SampleInFile(const SourceTrack& track, std::uint32_t sample) const {
    const auto fileSize = static_cast<std::uint64_t>(parser_.FileSize());
    const std::uint64_t offset = track.SampleOffset(sample);
    return offset <= fileSize && track.SampleSize(sample) <= fileSize - offset;
}

std::optional<bool> SourceMovie::MetadataTagged(const SourceTrack& track) {
    if (!track.IsMetadataTrack() || track.SampleCount() == 0) {
        return std::nullopt;
    }
    // As the metadata decoder tells the layouts apart: by the tag in the first sample.
    std::array<std::uint8_t, metadata::kTag.size()> tag{};
    const auto at = static_cast<std::int64_t>(
        std::min<std::uint64_t>(track.SampleOffset(0), std::uint64_t{1} << 40));
    return parser_.ReadBytes(at + metadata::kTagOffset, tag) &&
           std::equal(tag.begin(), tag.end(), metadata::kTag.begin(), metadata::kTag.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

std::optional<ByteBuffer> SourceMovie::ReadSample(const SourceTrack& track, std::uint32_t sample,
                                                  std::uint32_t limit) {
    if (sample >= track.SampleCount() || track.SampleSize(sample) > limit ||
        !SampleInFile(track, sample)) {
        return std::nullopt;
    }
    ByteBuffer bytes(track.SampleSize(sample));
    if (!bytes.empty() &&
        !parser_.ReadBytes(static_cast<std::int64_t>(track.SampleOffset(sample)), bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::int64_t SourceMovie::CopyStartAt(std::int64_t at) const {
    // Every track starts at the same instant: that of the earliest key frame the video tracks
    // need to show `at`, so that the copy's tracks stay in step. Each video track starts at its
    // key frame at or before that instant, which may move it back again when the channels' key
    // frames do not line up.
    std::int64_t start = std::clamp<std::int64_t>(at, 0, kMaxTime);
    for (int round = 0; round < kMaxStartRounds; ++round) {
        std::int64_t earliest = start;
        for (const SourceTrack& track : tracks_) {
            const std::uint32_t first = track.CutStartAt(track.ToMedia(start));
            if (track.HasSyncTable() && first < track.SampleCount()) {
                earliest = std::min(earliest, track.ToPresentation(track.SampleStart(first)));
            }
        }
        earliest = std::max<std::int64_t>(earliest, 0);
        if (earliest == start) {
            break;
        }
        start = earliest;
    }
    return start;
}

std::vector<SampleRange> SourceMovie::RangesBetween(std::int64_t start, std::int64_t end) const {
    std::vector<SampleRange> ranges;
    for (const SourceTrack& track : tracks_) {
        const std::uint32_t first = track.CutStartAt(track.ToMedia(start));
        const std::uint32_t last =
            track.SamplesBefore(track.ToMedia(std::clamp<std::int64_t>(end, 0, kMaxTime)));
        ranges.push_back({first, last > first ? last - first : 0});
    }
    return ranges;
}

std::vector<SampleRange> SourceMovie::RangesBefore(std::int64_t end) const {
    std::vector<SampleRange> ranges;
    for (const SourceTrack& track : tracks_) {
        ranges.push_back(
            {0, track.SamplesBefore(track.ToMedia(std::clamp<std::int64_t>(end, 0, kMaxTime)))});
    }
    return ranges;
}

std::vector<SampleRange> SourceMovie::AllSamples() const {
    std::vector<SampleRange> ranges;
    for (const SourceTrack& track : tracks_) {
        ranges.push_back({0, track.SampleCount()});
    }
    return ranges;
}
