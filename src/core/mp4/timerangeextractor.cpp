#include "core/mp4/timerangeextractor.h"

#include "core/base/utf8text.h"
#include "core/mp4/boxes/bigendian.h"
#include "core/mp4/boxes/movieheader.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/nodebox.h"
#include "core/mp4/samplecopier.h"
#include "core/mp4/sourcetrack.h"
#include "core/platform/newfilewriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The recorder's media data starts with 28 bytes of its own, kept in every cut.
constexpr std::int64_t kLeadingBytes = 28;
constexpr std::int64_t kMediaHeader = 8 + kLeadingBytes;
// Beyond any recording; keeps second counts far from overflowing when turned into time units.
constexpr std::int64_t kMaxSeconds = std::int64_t{1} << 40;

// Reads a file through a descriptor that the caller owns, so that the box tree and the sample
// copy see the same file even if its name is reused meanwhile. One range (the movie box, where
// every box header and table the cut reads lies) can be held in memory, so that walking it
// costs one read instead of one per box.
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

// Closes a descriptor when it goes away.
class ScopedDescriptor {
public:
    ScopedDescriptor() = default;
    ~ScopedDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;

    void Reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

// One track of the cut: its source, the samples it keeps and its new trak box.
struct TrackCut {
    SourceTrack source;
    SampleRange range;
    ByteBuffer trak;
    std::uint64_t duration = 0;  // on the movie timeline
};

// How many times the start is moved back to line the video tracks' key frames up, at most.
constexpr int kMaxStartRounds = 8;

// One extraction: everything is read, checked and built in memory (the tables, not the
// samples) before the destination is created, so a refused source leaves nothing behind.
class TimeRangeCut {
public:
    bool Run(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
             std::int64_t endSeconds, const DestinationChooser& chooseDestination,
             std::filesystem::path& destinationPath);
    const std::string& Error() const { return error_; }
    SavedRange Saved() const { return {start_, start_ + static_cast<std::int64_t>(duration_)}; }

private:
    bool OpenSource(const std::filesystem::path& path);
    bool ReadMovie();
    bool ChooseSamples(std::int64_t startSeconds, std::int64_t endSeconds);
    bool BuildTracks();
    bool BuildMovie();
    bool ChooseDestination(const DestinationChooser& choose, std::filesystem::path& path);
    bool WriteOutput(const std::filesystem::path& path);
    bool Fail(std::string error) {
        error_ = std::move(error);
        return false;
    }

    ScopedDescriptor source_;
    MP4FileParser parser_;
    std::vector<const FileNode*> copiedBoxes_;  // top-level boxes written unchanged
    std::int64_t copiedBytes_ = 0;
    std::int64_t mediaEnd_ = 0;  // where the media data box ends in the output
    const FileNode* mdat_ = nullptr;
    const FileNode* moov_ = nullptr;
    MovieHeaderBox mvhd_;
    ByteBuffer iods_;
    std::int64_t start_ = 0;      // the copy's time 0 on the source's timeline, in ms
    std::uint64_t duration_ = 0;  // the copy's length, in ms
    std::vector<TrackCut> tracks_;
    ByteBuffer movie_;
    std::vector<CopyPiece> pieces_;  // every kept sample, from the source to the output
    std::string error_;
};

bool TimeRangeCut::Run(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
                       std::int64_t endSeconds, const DestinationChooser& chooseDestination,
                       std::filesystem::path& destinationPath) {
    if (sourcePath.empty()) {
        return Fail("No source or destination file given");
    }
    if (startSeconds < 0 || endSeconds < startSeconds) {
        return Fail("The range from " + std::to_string(startSeconds) + " to " +
                    std::to_string(endSeconds) + " s is empty");
    }
    if (!OpenSource(sourcePath) || !ReadMovie() || !ChooseSamples(startSeconds, endSeconds) ||
        !BuildTracks() || !BuildMovie()) {
        error_ = sourcePath.filename().string() + ": " + error_;
        return false;
    }
    return ChooseDestination(chooseDestination, destinationPath) && WriteOutput(destinationPath);
}

bool TimeRangeCut::ChooseDestination(const DestinationChooser& choose,
                                     std::filesystem::path& path) {
    Expected<std::filesystem::path> chosen = choose(Saved());
    if (!chosen) {
        return Fail(chosen.error().detail);
    }
    path = std::move(*chosen);
    if (path.empty()) {
        return Fail("No source or destination file given");
    }
    std::error_code ignored;
    if (std::filesystem::symlink_status(path, ignored).type() !=
        std::filesystem::file_type::not_found) {
        return Fail(path.string() + " already exists");
    }
    return true;
}

bool TimeRangeCut::OpenSource(const std::filesystem::path& path) {
    // The viewer's rule for recordings' names, checked before the file is touched.
    if (!path.native().ends_with("mp4")) {
        return Fail("not an mp4 recording");
    }
    source_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (source_.Get() < 0 || ::fstat(source_.Get(), &info) != 0) {
        return Fail(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail("not a regular file");
    }
    auto bytes = std::make_unique<DescriptorByteSource>(source_.Get(), info.st_size);
    DescriptorByteSource& held = *bytes;  // owned by the parser, which outlives its use here
    if (!parser_.OpenSource(std::move(bytes))) {
        return Fail(parser_.LastError());
    }
    for (const FileNode& node : parser_.RootNodes()) {
        if (node.type == "moov" && node.End() <= parser_.FileSize() && node.size <= kMaxBoxBytes) {
            held.Hold(node.offset, static_cast<std::size_t>(node.size));
            break;
        }
    }
    return true;
}

bool TimeRangeCut::ReadMovie() {
    for (const FileNode& node : parser_.RootNodes()) {
        if (node.End() > parser_.FileSize()) {
            return Fail("the \"" + node.type + "\" box runs past the end of the file");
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
        return Fail("no movie box or no media data box");
    }
    if (mdat_->End() - mdat_->PayloadOffset() < kLeadingBytes) {
        return Fail("the media data box is too short");
    }
    const std::vector<FileNode>& boxes = parser_.ChildrenOf(*moov_);
    for (const FileNode& child : boxes) {
        if (child.End() > moov_->End()) {
            return Fail("the \"" + child.type + "\" box runs past the end of the movie box");
        }
    }
    // Every track must be copied: a walk that stops early would lose the tracks after it.
    if (const std::int64_t walked = boxes.empty() ? moov_->PayloadOffset() : boxes.back().End();
        walked != moov_->End()) {
        return Fail("the movie box holds bytes that are no box at offset " +
                    std::to_string(walked) + "; a track there could not be kept");
    }
    const NodeList mvhdNodes = parser_.FindChildNodes(*moov_, "mvhd");
    const NodeList iodsNodes = parser_.FindChildNodes(*moov_, "iods");
    if (mvhdNodes.empty() || iodsNodes.empty()) {
        return Fail("no movie header or no object descriptor");
    }
    Expected<MovieHeaderBox> mvhd = ReadNodeBox<MovieHeaderBox>(parser_, *mvhdNodes.front());
    Expected<ByteBuffer> iods = ReadNodeBytes(parser_, *iodsNodes.front());
    if (!mvhd || !iods) {
        return Fail(!mvhd ? mvhd.error().detail : iods.error().detail);
    }
    mvhd_ = std::move(*mvhd);
    iods_ = std::move(*iods);
    if (mvhd_.timeScale != 1000) {
        return Fail("movie time scale " + std::to_string(mvhd_.timeScale) +
                    " (the recorder writes 1000)");
    }
    const NodeList traks = parser_.FindChildNodes(*moov_, "trak");
    if (traks.empty()) {
        return Fail("no tracks");
    }
    tracks_.resize(traks.size());
    for (std::size_t t = 0; t < traks.size(); ++t) {
        if (Expected<void> loaded = tracks_[t].source.Load(parser_, *traks[t]); !loaded) {
            return Fail("track " + std::to_string(t + 1) + ": " + loaded.error().detail);
        }
    }
    return true;
}

bool TimeRangeCut::ChooseSamples(std::int64_t startSeconds, std::int64_t endSeconds) {
    // Every track starts at the same instant: that of the earliest key frame the video tracks
    // need to show the start second, so that the copy's tracks stay in step. Each video track
    // starts at its key frame at or before that instant, which may move it back again when the
    // channels' key frames do not line up.
    start_ = std::min(startSeconds, kMaxSeconds) * 1000;
    for (int round = 0; round < kMaxStartRounds; ++round) {
        std::int64_t earliest = start_;
        for (const TrackCut& track : tracks_) {
            const SourceTrack& source = track.source;
            const std::uint32_t first = source.CutStartAt(source.ToMedia(start_));
            if (source.HasSyncTable() && first < source.SampleCount()) {
                earliest = std::min(earliest, source.ToPresentation(source.SampleStart(first)));
            }
        }
        earliest = std::max<std::int64_t>(earliest, 0);
        if (earliest == start_) {
            break;
        }
        start_ = earliest;
    }
    const std::int64_t end = (std::min(endSeconds, kMaxSeconds) + 1) * 1000;
    // A data track's records are timed by their place: the first is the copy's named second.
    const std::int64_t namedStart = Saved().StartSecond() * 1000;
    std::uint64_t kept = 0;
    for (TrackCut& track : tracks_) {
        const SourceTrack& source = track.source;
        const bool records = source.IsDataTrack() && !source.HasSyncTable();
        const std::uint32_t first =
            source.CutStartAt(source.ToMedia(records ? namedStart : start_));
        const std::uint32_t last = source.SamplesBefore(source.ToMedia(end));
        track.range = {first, last > first ? last - first : 0};
        kept += track.range.count;
    }
    if (kept == 0) {
        return Fail("the range from " + std::to_string(startSeconds) + " to " +
                    std::to_string(endSeconds) + " s holds no samples");
    }
    return true;
}

bool TimeRangeCut::BuildTracks() {
    std::int64_t position = copiedBytes_ + kMediaHeader;  // of the next sample in the output
    std::vector<std::uint64_t> offsets;
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        TrackCut& track = tracks_[t];
        offsets.clear();
        for (std::uint32_t s = track.range.first; s < track.range.End(); ++s) {
            const std::int64_t size = track.source.SampleSize(s);
            const auto fileSize = static_cast<std::uint64_t>(parser_.FileSize());
            if (track.source.SampleOffset(s) > fileSize ||
                static_cast<std::uint64_t>(size) > fileSize - track.source.SampleOffset(s)) {
                return Fail("track " + std::to_string(t + 1) + ": sample " + std::to_string(s + 1) +
                            " lies outside the file");
            }
            offsets.push_back(static_cast<std::uint64_t>(position));
            pieces_.push_back(
                {static_cast<std::int64_t>(track.source.SampleOffset(s)), position, size});
            position += size;
            if (position > MP4FileParser::kMaxFileSize) {
                return Fail("the range would make a file of 2 GiB or more");
            }
        }
        Expected<ByteBuffer> trak =
            track.source.BuildTrack(track.range, offsets, start_, track.duration);
        if (!trak) {
            return Fail("track " + std::to_string(t + 1) + ": " + trak.error().detail);
        }
        track.trak = std::move(*trak);
    }
    mediaEnd_ = position;
    return true;
}

bool TimeRangeCut::BuildMovie() {
    duration_ = 0;
    for (const TrackCut& track : tracks_) {
        duration_ = std::max(duration_, track.duration);
    }
    mvhd_.duration = duration_;
    BoxWriter out;
    {
        auto moov = out.Box("moov");
        mvhd_.Write(out);
        out.Bytes(iods_);
        for (const TrackCut& track : tracks_) {
            out.Bytes(track.trak);
        }
    }
    movie_ = out.Take();
    if (mediaEnd_ + static_cast<std::int64_t>(movie_.size()) > MP4FileParser::kMaxFileSize) {
        return Fail("the range would make a file of 2 GiB or more");
    }
    return true;
}

bool TimeRangeCut::WriteOutput(const std::filesystem::path& path) {
    // The boxes kept whole and the media data's leading bytes are copied like the samples.
    std::int64_t position = 0;
    for (const FileNode* box : copiedBoxes_) {
        pieces_.push_back({box->offset, position, box->size});
        position += box->size;
    }
    pieces_.push_back({mdat_->PayloadOffset(), copiedBytes_ + 8, kLeadingBytes});
    ByteBuffer mediaHeader;
    mediaHeader.resize(4);
    WriteBigEndian32(mediaHeader.data(), static_cast<std::uint32_t>(mediaEnd_ - copiedBytes_));
    mediaHeader.insert(mediaHeader.end(), {'m', 'd', 'a', 't'});
    NewFileWriter out;
    std::string error;
    if (!out.Create(path) || !out.WriteAt(copiedBytes_, mediaHeader)) {
        return Fail(out.Error());
    }
    if (!SampleCopier().Copy(source_.Get(), std::move(pieces_), out, error)) {
        return Fail(error);
    }
    return (out.WriteAt(mediaEnd_, movie_) && out.Commit()) || Fail(out.Error());
}

}  // namespace

bool ExtractTimeRange(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
                      std::int64_t endSeconds, const std::filesystem::path& destinationPath,
                      std::string& error, SavedRange* saved) {
    std::filesystem::path chosen;
    return ExtractTimeRange(
        sourcePath, startSeconds, endSeconds,
        [&destinationPath](const SavedRange&) -> Expected<std::filesystem::path> {
            return destinationPath;
        },
        chosen, error, saved);
}

bool ExtractTimeRange(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
                      std::int64_t endSeconds, const DestinationChooser& chooseDestination,
                      std::filesystem::path& destinationPath, std::string& error,
                      SavedRange* saved) {
    TimeRangeCut cut;
    destinationPath.clear();
    if (!cut.Run(sourcePath, startSeconds, endSeconds, chooseDestination, destinationPath)) {
        error = utf8text::Printable(cut.Error());  // it may quote box types from the file
        return false;
    }
    error.clear();
    if (saved) {
        *saved = cut.Saved();
    }
    return true;
}
