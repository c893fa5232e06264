/*
 * Cuts a recording down to a range of whole seconds and saves it as a new MP4 file without
 * re-encoding. Each ExtractTimeRange call runs one TimeRangeCut. Run opens the source, then
 * ChooseSamples picks one SampleRange per track, and BuildTracks plans the byte copies and builds
 * every trak and the movie box in memory. ChooseDestination then asks the caller for a path once
 * Saved() is known, and only after that is the file written. Run moves the built file out, so a
 * TimeRangeCut serves a single run.
 */
#include "core/mp4/timerangeextractor.h"

#include "core/base/utf8text.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/newmoviefile.h"
#include "core/mp4/sourcemovie.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Beyond any recording; keeps second counts far from overflowing when turned into time units.
constexpr std::int64_t kMaxSeconds = std::int64_t{1} << 40;

// One extraction: everything is read, checked and built in memory (the tables, not the
// samples) before the destination is created, so a refused source leaves nothing behind. The
// copy lays the kept samples out track after track.
class TimeRangeCut {
public:
    bool Run(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
             std::int64_t endSeconds, const DestinationChooser& chooseDestination,
             std::filesystem::path& destinationPath);
    const std::string& Error() const { return error_; }
    // Valid once BuildTracks has set duration_; ChooseDestination passes this to the caller, and
    // ExtractTimeRange reports it on success.
    SavedRange Saved() const { return {start_, start_ + static_cast<std::int64_t>(duration_)}; }

private:
    bool ChooseSamples(std::int64_t startSeconds, std::int64_t endSeconds);
    bool BuildTracks();
    bool ChooseDestination(const DestinationChooser& choose, std::filesystem::path& path);
    bool Fail(std::string error) {
        error_ = std::move(error);
        return false;
    }

    SourceMovie source_;
    std::int64_t start_ = 0;      // the copy's time 0 on the source's timeline, in ms
    std::uint64_t duration_ = 0;  // the copy's length, in ms
    // The kept samples of each track, at the same index as source_.Tracks(); BuildTracks walks
    // them in that order.
    std::vector<SampleRange> ranges_;
    // The planned output: the byte copies, where media starts and ends, and the movie box. It is
    // moved into WriteNewMovieFile.
    NewMovieFile file_;
    std::string error_;
};

bool TimeRangeCut::Run(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
                       std::int64_t endSeconds, const DestinationChooser& chooseDestination,
                       std::filesystem::path& destinationPath) {
    if (sourcePath.empty()) {
        return Fail("No source or destination file given");
    }
    // Start equal to end is allowed because both seconds are included, so 5 to 5 keeps one second.
    if (startSeconds < 0 || endSeconds < startSeconds) {
        return Fail("The range from " + std::to_string(startSeconds) + " to " +
                    std::to_string(endSeconds) + " s is empty");
    }
    // A failure here only records its text, so the check below skips the other steps and still
    // prefixes the file name.
    if (const Expected<void> opened = source_.Open(sourcePath); !opened) {
        error_ = opened.error().detail;
    }
    // Failures of reading and building are prefixed with the source's file name; destination and
    // write failures are not.
    if (!error_.empty() || !ChooseSamples(startSeconds, endSeconds) || !BuildTracks()) {
        error_ = sourcePath.filename().string() + ": " + error_;
        return false;
    }
    // The path is asked for only after the tables are built, so the chooser sees the copy's real
    // start and a refused source creates nothing.
    if (!ChooseDestination(chooseDestination, destinationPath)) {
        return false;
    }
    if (const Expected<void> written = WriteNewMovieFile(destinationPath, std::move(file_));
        !written) {
        return Fail(written.error().detail);
    }
    return true;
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
    // symlink_status does not follow a link, so even a dangling link at the path counts as taken.
    // With the error_code overload, a failed lookup gives a type other than not_found, so it
    // refuses the path instead of throwing.
    std::error_code ignored;
    if (std::filesystem::symlink_status(path, ignored).type() !=
        std::filesystem::file_type::not_found) {
        return Fail(path.string() + " already exists");
    }
    return true;
}

bool TimeRangeCut::ChooseSamples(std::int64_t startSeconds, std::int64_t endSeconds) {
    // CopyStartAt moves the start back to where the copy can begin, so start_ may lie before
    // startSeconds. The end is exclusive and one second past endSeconds, since that second is
    // included: 10 to 12 s gives an end of 13000 ms.
    start_ = source_.CopyStartAt(std::min(startSeconds, kMaxSeconds) * 1000);
    const std::int64_t end = (std::min(endSeconds, kMaxSeconds) + 1) * 1000;
    ranges_ = source_.RangesBetween(start_, end);
    // A data track's records are timed by their place: the first is the copy's named second.
    const std::int64_t namedStart = SavedRange{start_, start_}.StartSecond() * 1000;
    const std::vector<SourceTrack>& tracks = source_.Tracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const SourceTrack& track = tracks[t];
        // Only data tracks without a sync table are re-chosen here; every other track keeps what
        // RangesBetween gave it, which ranges_[t] needs to hold one entry per track.
        if (track.IsDataTrack() && !track.HasSyncTable()) {
            const std::uint32_t first = track.CutStartAt(track.ToMedia(namedStart));
            const std::uint32_t last = track.SamplesBefore(track.ToMedia(end));
            // When the track has ended, last can be at or below first, so the count is clamped to
            // 0 rather than wrapping.
            ranges_[t] = {first, last > first ? last - first : 0};
        }
    }
    // Counts are summed in 64 bits so that many 32-bit counts cannot wrap. A cut keeping no sample
    // of any track is refused.
    std::uint64_t kept = 0;
    for (const SampleRange& range : ranges_) {
        kept += range.count;
    }
    if (kept == 0) {
        return Fail("the range from " + std::to_string(startSeconds) + " to " +
                    std::to_string(endSeconds) + " s holds no samples");
    }
    return true;
}

bool TimeRangeCut::BuildTracks() {
    NewMovieFile::Copy copy{source_.Descriptor(), {}};
    source_.AddHeadPieces(copy.pieces);
    file_.mediaAt = source_.HeadBytes() - 8 - SourceMovie::kLeadingBytes;
    // Samples follow the head directly in the output. With a head of H bytes and samples of 1000
    // and 500 bytes, they land at H and H + 1000, and position ends at H + 1500.
    std::int64_t position = source_.HeadBytes();  // of the next sample in the output
    const std::vector<SourceTrack>& tracks = source_.Tracks();
    std::vector<ByteBuffer> traks;
    std::vector<std::uint64_t> offsets;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const SourceTrack& track = tracks[t];
        const SampleRange range = ranges_[t];
        // offsets is reused for each track. The segment's span points into it, so BuildTrack must
        // be done with it before the next track clears it.
        offsets.clear();
        for (std::uint32_t s = range.first; s < range.End(); ++s) {
            if (!source_.SampleInFile(track, s)) {
                return Fail("track " + std::to_string(t + 1) + ": sample " + std::to_string(s + 1) +
                            " lies outside the file");
            }
            const std::int64_t size = track.SampleSize(s);
            offsets.push_back(static_cast<std::uint64_t>(position));
            copy.pieces.push_back(
                {static_cast<std::int64_t>(track.SampleOffset(s)), position, size});
            position += size;
            // Checked after each sample, so an oversized range fails while planning, before any
            // file exists.
            if (position > MP4FileParser::kMaxFileSize) {
                return Fail("the range would make a file of 2 GiB or more");
            }
        }
        // The source instant start_ becomes output time 0 for every track, which keeps the tracks
        // in step.
        const TrackSegment segment{&track, range, start_, 0, offsets};
        std::uint64_t duration = 0;
        Expected<ByteBuffer> trak = SourceTrack::BuildTrack({&segment, 1}, duration);
        if (!trak) {
            return Fail("track " + std::to_string(t + 1) + ": " + trak.error().detail);
        }
        traks.push_back(std::move(*trak));
        // The movie lasts as long as its longest track.
        duration_ = std::max(duration_, duration);
    }
    file_.mediaEnd = position;
    file_.movie = MovieBox(source_.MovieHeader(), duration_, source_.ObjectDescriptor(), traks);
    file_.copies.push_back(std::move(copy));
    // The whole file, media plus movie box, must stay below the size limit too.
    if (position + static_cast<std::int64_t>(file_.movie.size()) > MP4FileParser::kMaxFileSize) {
        return Fail("the range would make a file of 2 GiB or more");
    }
    return true;
}

}  // namespace

bool ExtractTimeRange(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
                      std::int64_t endSeconds, const std::filesystem::path& destinationPath,
                      std::string& error, SavedRange* saved) {
    std::filesystem::path chosen;
    // The fixed path ignores what the copy holds. The chosen path is dropped, since the caller
    // already has it.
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
    // Cleared first, so it stays empty when the cut fails before a path is chosen.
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
