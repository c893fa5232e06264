/*
 * Joins recordings by opening each one in join order, checking that every one shares the first
 * one's track layout, then turning each into a Part with per-track sample ranges and a place on
 * the timeline. JoinWriter lays the kept samples of all parts out one after another behind the
 * first recording's head bytes and records each sample's new offset in its Part. It then builds
 * every track's box from all parts' segments with those offsets and hands the result to
 * WriteNewMovieFile. LayOut must run before BuildMovie, because the track tables are built from
 * the offsets LayOut fills in. Errors leaving the public functions pass through Printable.
 */
#include "core/mp4/recordingjoin.h"

#include "core/base/utf8text.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/newmoviefile.h"
#include "core/mp4/sourcemovie.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

namespace {

// Beyond any recording: a range end that keeps every sample.
constexpr std::int64_t kWholeTrack = std::int64_t{1} << 50;

// One recording opened for the join, with the name its messages give it.
struct Input {
    // The path as given; every error detail about this recording starts with it.
    std::string name;
    std::size_t index = 0;  // among those given
    // Opened by OpenInputs; the writer reads its tracks, head bytes and descriptor through
    // Part::input.
    SourceMovie movie;
};

// What the join takes of one recording and where it goes.
struct Part {
    // Points at an Input held by a unique_ptr in the caller's vector, so it stays valid while that
    // vector lives, even as it grows.
    Input* input = nullptr;
    // Indexed like the recording's tracks: AllSamples for a whole recording, narrowed for the
    // first and last recording of a cut.
    std::vector<SampleRange> ranges;  // per track
    // Nonzero only for the first part of a cut, where it is the CopyStartAt time at which the
    // part's ranges begin.
    std::int64_t origin = 0;          // the presentation time of the recording at `at`
    std::int64_t at = 0;              // on the joined timeline, ms
    // Filled by LayOut: offsets[t][k] is the joined-file position of the k-th sample of ranges[t],
    // and BuildMovie reads it.
    std::vector<std::vector<std::uint64_t>> offsets;  // per track, where its samples go
};

// Prefixes a detail with the recording's name and rewords one starting with "cut short: ", so "cut
// short: no movie box" from a.mp4 becomes "a.mp4 is cut short (truncated): no movie box".
Error Named(const Input& input, const Error& error) {
    const std::string& detail = error.detail;
    const std::string_view cut = "cut short: ";
    if (detail.starts_with(cut)) {
        return {error.code, input.name + " is cut short (truncated): " + detail.substr(cut.size())};
    }
    return {error.code, input.name + ": " + detail};
}

// Opens the recordings in `order`, which holds indices into `paths`. On the first failure it sets
// `error` to that recording's named error and returns an empty vector, which closes those already
// opened. Each Input is heap-held so that the Input* kept in a Part keeps pointing at it.
std::vector<std::unique_ptr<Input>> OpenInputs(std::span<const std::filesystem::path> paths,
                                               std::span<const std::size_t> order,
                                               std::optional<Error>& error) {
    std::vector<std::unique_ptr<Input>> inputs;
    for (const std::size_t index : order) {
        auto input = std::make_unique<Input>();
        input->name = paths[index].string();
        input->index = index;
        if (const Expected<void> opened = input->movie.Open(paths[index]); !opened) {
            error = Named(*input, opened.error());
            return {};
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// How track `t` of `other` differs from the same track of `first`, or nothing.
std::optional<std::string> TrackDifference(Input& first, Input& other, std::size_t t) {
    // The checks run in a fixed order and only the first difference found is reported; the caller
    // asks only about tracks that both recordings have.
    const SourceTrack& a = first.movie.Tracks()[t];
    const SourceTrack& b = other.movie.Tracks()[t];
    if (a.HandlerType() != b.HandlerType()) {
        return "it holds \"" + b.HandlerType() + "\" media where " + first.name + " holds \"" +
               a.HandlerType() + "\"";
    }
    if (a.IsMetadataTrack() != b.IsMetadataTrack()) {
        return std::string(b.IsMetadataTrack() ? "it is" : "it is not") +
               " the GPS and G-sensor track where " + first.name + "'s " +
               (a.IsMetadataTrack() ? "is" : "is not");
    }
    if (a.Descriptions().entries != b.Descriptions().entries) {
        return "its sample description differs from " + first.name +
               "'s (another codec, frame size or encoder setting)";
    }
    if (a.Chunks().runs != b.Chunks().runs) {
        return "its samples are described by other entries than " + first.name + "'s";
    }
    if (a.HasSyncTable() != b.HasSyncTable()) {
        return std::string(b.HasSyncTable() ? "it has" : "it has no") +
               " table of key frames where " + first.name +
               (a.HasSyncTable() ? " has" : " has none");
    }
    // The layout check applies only when both recordings give an answer; an empty result on either
    // side skips it.
    const std::optional<bool> tagged = other.movie.MetadataTagged(b);
    const std::optional<bool> firstTagged = first.movie.MetadataTagged(a);
    if (tagged && firstTagged && *tagged != *firstTagged) {
        return std::string("its GPS and G-sensor records are in the ") +
               (*tagged ? "tagged" : "untagged") + " layout, " + first.name + "'s in the " +
               (*firstTagged ? "tagged" : "untagged") + " one";
    }
    return std::nullopt;
}

// Refuses recordings whose tracks cannot be joined to those of the first, naming the first
// recording and track that differ.
std::optional<Error> CheckLayouts(std::vector<std::unique_ptr<Input>>& inputs) {
    // Each recording is compared with the first, never with its neighbour. The list is never empty
    // here, because both callers refuse an empty list and OpenInputs returns either every
    // recording or an error.
    Input& first = *inputs.front();
    const std::size_t tracks = first.movie.Tracks().size();
    for (std::size_t i = 1; i < inputs.size(); ++i) {
        Input& other = *inputs[i];
        const std::size_t count = other.movie.Tracks().size();
        // Appended to whichever message is returned, so a track difference also reports the track
        // counts when they differ.
        const std::string counts = count == tracks
                                       ? ""
                                       : " (it has " + std::to_string(count) + " tracks, " +
                                             first.name + " has " + std::to_string(tracks) + ")";
        const std::size_t common = std::min(tracks, count);
        for (std::size_t t = 0; t < common; ++t) {
            if (const std::optional<std::string> difference = TrackDifference(first, other, t)) {
                return Error{ErrorCode::Mismatch, other.name + ": track " + std::to_string(t + 1) +
                                                      " differs: " + *difference + counts};
            }
        }
        // Reached only when every shared track matched, and names the first extra or missing
        // track: with 3 tracks in the first and 2 here it reads "track 3 differs: it is missing
        // (it has 2 tracks, ... has 3)".
        if (count != tracks) {
            return Error{ErrorCode::Mismatch,
                         other.name + ": track " + std::to_string(common + 1) + " differs: " +
                             (count < tracks ? "it is missing" : "it is not in " + first.name) +
                             counts};
        }
    }
    return std::nullopt;
}

// How long a part lasts on the joined timeline: its longest track.
std::int64_t PartLength(const Part& part) {
    // Takes the maximum of each track's SegmentLength over its range, measured from `origin`, and
    // caps it at kWholeTrack so that it fits a signed value and a sum over many parts stays far
    // from overflow.
    std::uint64_t length = 0;
    const std::vector<SourceTrack>& tracks = part.input->movie.Tracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        length = std::max(length, tracks[t].SegmentLength(part.ranges[t], part.origin));
    }
    return static_cast<std::int64_t>(std::min<std::uint64_t>(length, kWholeTrack));
}

// A kept sample on its way from a recording to the joined file.
struct Placement {
    // The sample's offset in its recording; this is the sort key.
    std::uint64_t from;
    std::uint32_t size;
    // Indices into Part::offsets, so that each sample's new position can still be stored after
    // sorting.
    std::uint32_t track;
    std::uint32_t sample;  // within the part's range
};

// Builds the joined file from `parts` (in order, each placed on the timeline) and writes it.
class JoinWriter {
public:
    Expected<std::int64_t> Write(std::vector<Part>& parts, const std::filesystem::path& path);

private:
    std::optional<Error> LayOut(std::vector<Part>& parts);
    std::optional<Error> BuildMovie(std::vector<Part>& parts);

    // Filled step by step: LayOut sets mediaAt, mediaEnd and copies, BuildMovie sets movie, and
    // Write moves it out.
    NewMovieFile file_;
    // The longest track duration that BuildTrack reports across all tracks; Write returns it.
    std::uint64_t duration_ = 0;
};

// Samples are placed contiguously from head.HeadBytes(), the first recording's head size. The
// 8-byte media data box header goes 8 plus SourceMovie::kLeadingBytes before that point.
std::optional<Error> JoinWriter::LayOut(std::vector<Part>& parts) {
    const SourceMovie& head = parts.front().input->movie;
    file_.mediaAt = head.HeadBytes() - 8 - SourceMovie::kLeadingBytes;
    std::int64_t position = head.HeadBytes();
    for (Part& part : parts) {
        // One Copy per part, reading from that recording's descriptor. Only the first part also
        // copies head pieces, so the joined file's leading boxes come from the first recording.
        NewMovieFile::Copy copy{part.input->movie.Descriptor(), {}};
        if (&part == &parts.front()) {
            head.AddHeadPieces(copy.pieces);
        }
        // The part's samples in the order the recording holds them, so the joined file keeps
        // its interleaving and its bytes are read and written front to back.
        std::vector<Placement> placements;
        const std::vector<SourceTrack>& tracks = part.input->movie.Tracks();
        // Sized before filling, so every kept sample has a slot however the sort reorders samples
        // across tracks.
        part.offsets.resize(tracks.size());
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const SampleRange range = part.ranges[t];
            part.offsets[t].resize(range.count);
            for (std::uint32_t k = 0; k < range.count; ++k) {
                const std::uint32_t sample = range.first + k;
                // A sample whose bytes the recording does not hold refuses the join before
                // anything is written.
                if (!part.input->movie.SampleInFile(tracks[t], sample)) {
                    return Error{ErrorCode::Damaged, part.input->name + ": track " +
                                                         std::to_string(t + 1) + ": sample " +
                                                         std::to_string(sample + 1) +
                                                         " lies outside the file"};
                }
                // `k` is stored rather than `sample`, because offsets are indexed within the
                // range.
                placements.push_back({tracks[t].SampleOffset(sample), tracks[t].SampleSize(sample),
                                      static_cast<std::uint32_t>(t), k});
            }
        }
        // stable_sort keeps track order among samples at the same offset.
        std::stable_sort(placements.begin(), placements.end(),
                         [](const Placement& a, const Placement& b) { return a.from < b.from; });
        for (const Placement& placement : placements) {
            part.offsets[placement.track][placement.sample] = static_cast<std::uint64_t>(position);
            const auto from = static_cast<std::int64_t>(placement.from);
            CopyPiece* last = copy.pieces.empty() ? nullptr : &copy.pieces.back();
            // A sample joins the last piece when it continues that piece both in the source and in
            // the joined file. For example, a piece of 200 bytes from 1000 to 5000, followed by a
            // sample of 300 bytes at 1200, becomes one piece of 500 bytes.
            if (last && last->from + last->size == from && last->to + last->size == position) {
                last->size += placement.size;  // one piece for bytes that follow each other
            } else {
                copy.pieces.push_back({from, position, placement.size});
            }
            position += placement.size;
            // The size is checked after each sample, so an oversized join stops early; BuildMovie
            // checks again once the movie box is added.
            if (position > MP4FileParser::kMaxFileSize) {
                return Error{ErrorCode::TooLarge, "the joined file would be 2 GiB or more"};
            }
        }
        file_.copies.push_back(std::move(copy));
    }
    // Where the last sample ends; the movie box is written from here on.
    file_.mediaEnd = position;
    return std::nullopt;
}

// Track t is built from one segment per part, in part order. Each segment pairs that recording's
// track with its range, origin, timeline position and the offsets LayOut chose. The movie header
// and object descriptor come from the first recording only.
std::optional<Error> JoinWriter::BuildMovie(std::vector<Part>& parts) {
    const SourceMovie& head = parts.front().input->movie;
    std::vector<ByteBuffer> traks;
    std::vector<TrackSegment> segments;
    for (std::size_t t = 0; t < head.Tracks().size(); ++t) {
        segments.clear();
        for (const Part& part : parts) {
            segments.push_back({&part.input->movie.Tracks()[t], part.ranges[t], part.origin,
                                part.at, part.offsets[t]});
        }
        std::uint64_t duration = 0;
        // BuildTrack reports the track's duration through `duration`; a failure is reported with
        // the track's number, counting from 1.
        Expected<ByteBuffer> trak = SourceTrack::BuildTrack(segments, duration);
        if (!trak) {
            return Error{trak.error().code,
                         "track " + std::to_string(t + 1) + ": " + trak.error().detail};
        }
        traks.push_back(std::move(*trak));
        // The movie lasts as long as its longest track.
        duration_ = std::max(duration_, duration);
    }
    file_.movie = MovieBox(head.MovieHeader(), duration_, head.ObjectDescriptor(), traks);
    // The whole file is mediaEnd plus the movie box, which comes last.
    if (file_.mediaEnd + static_cast<std::int64_t>(file_.movie.size()) >
        MP4FileParser::kMaxFileSize) {
        return Error{ErrorCode::TooLarge, "the joined file would be 2 GiB or more"};
    }
    return std::nullopt;
}

Expected<std::int64_t> JoinWriter::Write(std::vector<Part>& parts,
                                         const std::filesystem::path& path) {
    // Kept samples are counted across all parts and tracks; zero means the ranges chose nothing,
    // and no file is made.
    std::uint64_t kept = 0;
    for (const Part& part : parts) {
        for (const SampleRange& range : part.ranges) {
            kept += range.count;
        }
    }
    if (kept == 0) {
        return Error{ErrorCode::InvalidArgument, "the range holds no samples"};
    }
    // Parts follow each other back to back: parts lasting 60000 and 30000 ms are placed at 0 and
    // 60000.
    std::int64_t at = 0;
    for (Part& part : parts) {
        part.at = at;
        at += PartLength(part);
    }
    if (std::optional<Error> error = LayOut(parts)) {
        return *error;
    }
    if (std::optional<Error> error = BuildMovie(parts)) {
        return *error;
    }
    // Nothing reaches `path` unless every step above succeeded.
    if (Expected<void> written = WriteNewMovieFile(path, std::move(file_)); !written) {
        return written.error();
    }
    return static_cast<std::int64_t>(duration_);
}

// Anything at the path, including a dangling symbolic link (symlink_status does not follow links),
// is refused as Exists. A status error other than not-found also reports a type other than
// not_found, so it is refused the same way.
std::optional<Error> CheckDestination(const std::filesystem::path& destination) {
    if (destination.empty()) {
        return Error{ErrorCode::InvalidArgument, "No destination file given"};
    }
    std::error_code ignored;
    if (std::filesystem::symlink_status(destination, ignored).type() !=
        std::filesystem::file_type::not_found) {
        return Error{ErrorCode::Exists, destination.string() + " already exists"};
    }
    return std::nullopt;
}

// Messages quote box types and names from files: nothing in them may steer a terminal.
Error Printable(Error error) {
    error.detail = utf8text::Printable(error.detail);
    return error;
}

}  // namespace

Expected<JoinedRecordings> JoinRecordings(std::span<const std::filesystem::path> inputs,
                                          const std::filesystem::path& destination) {
    // The cheap checks run first: an empty list and an occupied destination are refused before any
    // recording is opened.
    if (inputs.empty()) {
        return Error{ErrorCode::InvalidArgument, "No recording given"};
    }
    if (std::optional<Error> error = CheckDestination(destination)) {
        return Printable(*error);
    }
    // The order is the identity, so recordings are joined as given and `used` reports exactly that
    // order.
    std::vector<std::size_t> order(inputs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::optional<Error> error;
    std::vector<std::unique_ptr<Input>> opened = OpenInputs(inputs, order, error);
    // CheckLayouts runs only when every recording opened, so it always sees the full list.
    if (error || (error = CheckLayouts(opened))) {
        return Printable(*error);
    }
    std::vector<Part> parts;
    for (const std::unique_ptr<Input>& input : opened) {
        // Whole recordings: every sample of every track from origin 0; Write fills in `at`.
        parts.push_back({input.get(), input->movie.AllSamples(), 0, 0, {}});
    }
    const Expected<std::int64_t> duration = JoinWriter().Write(parts, destination);
    if (!duration) {
        return Printable(duration.error());
    }
    // startMs stays 0 for a plain join.
    return JoinedRecordings{order, 0, *duration};
}

Expected<JoinedRecordings> ExtractRecordingsRange(std::span<const TimedRecording> inputs,
                                                  std::int64_t fromSeconds, std::int64_t toSeconds,
                                                  const std::filesystem::path& destination) {
    // Bounding both ends keeps the multiplication by 1000 within int64: 2^40 s is about 1.1e15 ms.
    constexpr std::int64_t kMaxSeconds = std::int64_t{1} << 40;
    if (inputs.empty()) {
        return Error{ErrorCode::InvalidArgument, "No recording given"};
    }
    // A reversed range, or one beyond the bounds, is reported as empty.
    if (toSeconds < fromSeconds || std::abs(fromSeconds) > kMaxSeconds ||
        std::abs(toSeconds) > kMaxSeconds) {
        return Error{ErrorCode::InvalidArgument, "The range is empty"};
    }
    if (std::optional<Error> error = CheckDestination(destination)) {
        return Printable(*error);
    }
    std::vector<std::size_t> order(inputs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Recordings are taken by start time, and stable_sort keeps the given order for equal starts.
    // The lambda holds a copy of the span, not of the recordings.
    std::stable_sort(order.begin(), order.end(), [inputs](std::size_t a, std::size_t b) {
        return inputs[a].startSeconds < inputs[b].startSeconds;
    });
    std::vector<std::filesystem::path> paths;
    for (const TimedRecording& input : inputs) {
        paths.push_back(input.path);
    }
    std::optional<Error> error;
    std::vector<std::unique_ptr<Input>> opened = OpenInputs(paths, order, error);
    if (error || (error = CheckLayouts(opened))) {
        return Printable(*error);
    }
    // Each recording spans its start plus its length.
    const std::int64_t from = fromSeconds * 1000;
    // toSeconds is included, so the range ends at the start of the following second: 10 to 20
    // gives 10000 to 21000 ms.
    const std::int64_t to = (toSeconds + 1) * 1000;
    std::vector<std::int64_t> starts, ends;
    for (const std::unique_ptr<Input>& input : opened) {
        // Starts are clamped to the same bound before scaling. Each end adds the recording's whole
        // length, its longest track measured from the first sample.
        const std::int64_t start =
            std::clamp(inputs[input->index].startSeconds, -kMaxSeconds, kMaxSeconds) * 1000;
        starts.push_back(start);
        ends.push_back(start + PartLength({input.get(), input->movie.AllSamples(), 0, 0, {}}));
    }
    std::size_t first = 0;
    // Skips recordings that end at or before the range starts. For example, three 60000 ms
    // recordings starting at 0, 60000 and 120000, with the range 70000 to 130000, give first = 1.
    while (first < opened.size() && ends[first] <= from) {
        ++first;
    }
    std::size_t last = opened.size();
    // Drops recordings that start at or after the range ends. In the example, 120000 < 130000
    // keeps the third recording, so last = 3 and recordings 1 and 2 are used.
    while (last > 0 && starts[last - 1] >= to) {
        --last;
    }
    // Either every recording ended before the range or started after it, or the range falls in a
    // gap between two recordings.
    if (first >= last) {
        return Error{ErrorCode::InvalidArgument, "The range holds no part of the recordings given"};
    }
    std::vector<Part> parts;
    JoinedRecordings joined;
    for (std::size_t k = first; k < last; ++k) {
        Input* input = opened[k].get();
        Part part{input, input->movie.AllSamples(), 0, 0, {}};
        // The last part is cut at `to`, measured from its own start; earlier parts get
        // kWholeTrack, which keeps them to their end. In the example the third recording ends at
        // 130000 - 120000 = 10000.
        const std::int64_t end = k + 1 == last ? to - starts[k] : kWholeTrack;
        if (k == first) {
            // The first part begins at CopyStartAt of the offset into it, which is 0 when `from`
            // lies before it (CopyStartAt(10000) in the example). When one recording holds the
            // whole range, this branch also applies its end.
            part.origin = input->movie.CopyStartAt(std::max<std::int64_t>(from - starts[k], 0));
            part.ranges = input->movie.RangesBetween(part.origin, end);
            // startMs is the wall-clock time of the copy's first kept moment: the recording's
            // start plus the origin.
            joined.startMs = starts[k] + part.origin;
        } else if (k + 1 == last) {
            // The last part, when it is not also the first, keeps its samples that start before
            // `end`; middle parts keep AllSamples.
            part.ranges = input->movie.RangesBefore(end);
        }
        parts.push_back(std::move(part));
        // `used` lists the original input indices in time order.
        joined.used.push_back(input->index);
    }
    const Expected<std::int64_t> duration = JoinWriter().Write(parts, destination);
    if (!duration) {
        return Printable(duration.error());
    }
    joined.durationMs = *duration;
    return joined;
}
