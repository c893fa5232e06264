/*
 * Produces the frames that every generated recording reuses. Encode builds an ffmpeg lavfi command
 * for a test pattern, runs it into the work folder and passes the output to Load. Load keeps the
 * whole file in memory and walks the first track's sample tables, turning chunk offsets and sample
 * sizes into byte ranges within that buffer. It also checks that sync samples fall exactly every
 * key interval. Sample and SampleDescription return spans into the buffer, which stay valid until
 * the next Load or the object's end.
 */
#include "encodedvideo.h"

#include "childprocess.h"
#include "core/mp4/boxes/chunkoffsets.h"
#include "core/mp4/boxes/samplesizes.h"
#include "core/mp4/boxes/sampletochunk.h"
#include "core/mp4/boxes/syncsamples.h"
#include "core/mp4/boxes/trackheader.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/nodebox.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// A fixed path: where this file is absent, FilterGraph leaves the label out and the pattern is
// encoded bare.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The first box of `type` below `node` (the outermost, depth first), or null.
const FileNode* Below(MP4FileParser& parser, const FileNode& node, std::string_view type) {
    // Only the first match is used; any later box of the same type is ignored.
    const NodeList found = parser.FindNodesBelow(node, type);
    return found.empty() ? nullptr : found.front();
}

// The box at `node` read as a `Box` into `out`; false when there is none or it is refused.
template <typename Box>
bool ReadInto(MP4FileParser& parser, const FileNode* node, Box& out) {
    if (!node) {
        return false;
    }
    Expected<Box> box = ReadNodeBox<Box>(parser, *node);
    if (box) {
        // `out` changes only on success; on failure it keeps its previous value.
        out = std::move(*box);
    }
    return box.has_value();
}

std::string FilterGraph(const TestPattern& pattern) {
    // For testsrc2 at 1280x720 for 60 s this gives "testsrc2=size=1280x720:rate=30:duration=60".
    std::string graph = pattern.source + "=size=" + std::to_string(pattern.width) + "x" +
                        std::to_string(pattern.height) +
                        ":rate=" + std::to_string(EncodedVideo::kFramesPerSecond) +
                        ":duration=" + std::to_string(pattern.seconds);
    // Labels below this height would be unreadable smudges.
    if (pattern.height >= 120 && std::filesystem::exists(kFontFile)) {
        // A height of 720 gives a 36-pixel font placed 36 pixels from the top-left corner, with a
        // 9-pixel box border.
        const int fontSize = pattern.height / 20;
        // %{pts\:hms} draws the running timestamp; its colon is escaped so the filter parser does
        // not take it as an option separator.
        graph +=
            ",drawtext=fontfile=" + std::string(kFontFile) + ":text='" + pattern.label +
            "  %{pts\\:hms}':x=" + std::to_string(fontSize) + ":y=" + std::to_string(fontSize) +
            ":fontsize=" + std::to_string(fontSize) +
            ":fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=" + std::to_string(fontSize / 4);
    }
    return graph;
}

}  // namespace

bool EncodedVideo::Encode(const TestPattern& pattern, const std::filesystem::path& workFolder,
                          std::string& error) {
    const std::filesystem::path output = workFolder / (pattern.source + ".mp4");
    // The key interval in frames is 30 times keyFrameSeconds, e.g. 60 for 2 s.
    const std::string keyInterval = std::to_string(KeyInterval(pattern.keyFrameSeconds));
    // No B-frames (-bf 0), a fixed GOP of keyInterval frames and scene-cut detection off give a
    // sync sample exactly every interval, which Load checks. The output path must stay last,
    // because the rate options are inserted before it.
    std::vector<std::string> command = {
        "ffmpeg", "-nostdin",     "-hide_banner", "-v",        "error",
        "-y",     "-f",           "lavfi",        "-i",        FilterGraph(pattern),
        "-c:v",   "libx264",      "-preset",      "veryfast",  "-profile:v",
        "main",   "-pix_fmt",     "yuv420p",      "-bf",       "0",
        "-g",     keyInterval,    "-keyint_min",  keyInterval, "-sc_threshold",
        "0",      output.string()};
    // Without a bit rate, CRF 30 gives constant quality and small files.
    std::vector<std::string> rate = {"-crf", "30"};
    if (pattern.bitrateKbps > 0) {
        // Filler data keeps the rate constant even for patterns that compress to nothing, so
        // the file size follows from the rate (benchmarks ask for recordings of a given size).
        const std::string kbps = std::to_string(pattern.bitrateKbps) + "k";
        rate = {"-b:v",         kbps,
                "-minrate",     kbps,
                "-maxrate",     kbps,
                "-bufsize",     std::to_string(pattern.bitrateKbps * 2) + "k",
                "-x264-params", "nal-hrd=cbr:force-cfr=1"};
    }
    // "libx264" is a literal element of the command, so the find below always succeeds.
    if (pattern.h265) {
        // The same stream shape from x265: no B-frames, a closed key frame every interval.
        const auto codec = std::find(command.begin(), command.end(), "libx264");
        *codec = "libx265";
        // The x265 parameters reproduce the x264 stream shape: the same key interval, no scene
        // cuts, no B-frames and closed GOPs.
        const std::string shape = "keyint=" + keyInterval + ":min-keyint=" + keyInterval +
                                  ":scenecut=0:bframes=0:open-gop=0:log-level=error";
        // -tag:v hvc1 selects the hvc1 sample entry named in the header.
        rate.insert(rate.end(), {"-x265-params", shape, "-tag:v", "hvc1"});
        if (pattern.bitrateKbps > 0) {
            // With a bit rate the list is rebuilt so the x264-only options go. Only the target
            // rate remains, without minimum, maximum or buffer size.
            rate = {"-b:v",         std::to_string(pattern.bitrateKbps) + "k",
                    "-x265-params", shape,
                    "-tag:v",       "hvc1"};
        }
    }
    // end() - 1 places the rate options just before the output path.
    command.insert(command.end() - 1, rate.begin(), rate.end());
    if (!RunChildProcess(command, error)) {
        error = "encoding " + pattern.source + ": " + error;
        return false;
    }
    // The encode is checked against the same key-frame spacing it was asked for.
    return Load(output, pattern.keyFrameSeconds, error);
}

bool EncodedVideo::Load(const std::filesystem::path& path, int keyFrameSeconds,
                        std::string& error) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read so that samples can later be handed out as spans without copying.
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the stream failed without end of file, which is reported
    // here.
    if (!in.good() && !in.eof()) {
        error = "cannot read " + path.string();
        return false;
    }
    // The generic message is set up front so that each early false below reports it. Later checks
    // overwrite it with a specific message, and success clears it.
    error = path.string() + ": not an MP4 file with one video track";
    MP4FileParser parser;
    NodeList tracks;
    // Only the first trak is examined.
    if (parser.Open(path).has_value()) {
        parser.FindNodes(tracks, "trak");
    }
    if (tracks.empty()) {
        return false;
    }
    const FileNode& track = *tracks.front();
    const FileNode* stbl = Below(parser, track, "stbl");
    TrackHeaderBox header;
    SampleSizeBox sizes;
    SampleToChunkBox runs;
    ChunkOffsetBox chunks;
    SyncSampleBox syncs;
    // All five tables are required. Requiring a run in stsc is what lets the chunk loop index
    // runs.runs[run].
    if (!stbl || !ReadInto(parser, Below(parser, track, "tkhd"), header) ||
        !ReadInto(parser, Below(parser, *stbl, "stsz"), sizes) ||
        !ReadInto(parser, Below(parser, *stbl, "stsc"), runs) ||
        !ReadInto(parser, Below(parser, *stbl, "stco"), chunks) ||
        !ReadInto(parser, Below(parser, *stbl, "stss"), syncs) || runs.runs.empty()) {
        return false;
    }
    const FileNode* stsd = Below(parser, *stbl, "stsd");
    // The sample description is served as a slice of file_, so its box must lie wholly inside the
    // buffer.
    if (!stsd || stsd->End() > std::int64_t(file_.size())) {
        return false;
    }
    // tkhd width and height are 16.16 fixed point; the shift keeps the integer part, e.g.
    // 0x05000000 gives 1280.
    width_ = static_cast<int>(header.width >> 16);
    height_ = static_cast<int>(header.height >> 16);
    // Kept as 32-bit values, like every offset and size in samples_.
    sampleDescription_ = {static_cast<std::uint32_t>(stsd->offset),
                          static_cast<std::uint32_t>(stsd->size)};

    samples_.clear();
    std::size_t run = 0;
    for (std::size_t chunk = 0; chunk < chunks.offsets.size(); ++chunk) {
        // stsc runs start at 1-based chunk numbers, and this advances to the last run whose
        // firstChunk is at most chunk + 1. With runs starting at chunks 1 and 3, chunks 1 and 2
        // take the first run's count and chunk 3 onwards the second's.
        while (run + 1 < runs.runs.size() && runs.runs[run + 1].firstChunk <= chunk + 1) {
            ++run;
        }
        std::uint64_t offset = chunks.offsets[chunk];
        // A chunk's samples lie back to back, so each starts where the previous ended. The
        // sampleCount cap keeps surplus chunk entries from adding samples.
        for (std::uint32_t k = 0;
             k < runs.runs[run].samplesPerChunk && samples_.size() < sizes.sampleCount; ++k) {
            const std::uint32_t size = sizes.Size(static_cast<std::uint32_t>(samples_.size()));
            // Comparing size first and then offset against the room left means offset + size is
            // never computed and cannot wrap.
            if (size > file_.size() || offset > file_.size() - size) {
                return false;
            }
            samples_.push_back({static_cast<std::uint32_t>(offset), size});
            offset += size;
        }
    }
    // Fewer samples than stsz lists means the chunk tables did not cover them all.
    if (samples_.size() != sizes.sampleCount) {
        return false;
    }
    // The recorder's layout needs a sync sample exactly every keyInterval samples.
    const std::size_t keyInterval = KeyInterval(keyFrameSeconds);
    for (std::size_t i = 0; i < syncs.samples.size(); ++i) {
        // stss numbers are 1-based, so with an interval of 30 the entries must read 1, 31, 61 and
        // so on.
        if (syncs.samples[i] != i * keyInterval + 1) {
            error = path.string() + ": sync samples are not every " + std::to_string(keyInterval) +
                    " frames";
            return false;
        }
    }
    // The count must equal a ceiling division, e.g. 95 samples at 30 per interval need exactly 4
    // sync samples (1, 31, 61, 91).
    if (syncs.samples.size() != (samples_.size() + keyInterval - 1) / keyInterval) {
        error = path.string() + ": too few sync samples";
        return false;
    }
    error.clear();
    return true;
}

std::span<const std::uint8_t> EncodedVideo::Sample(std::size_t index) const {
    // at() throws std::out_of_range for an index at or past SampleCount instead of reading outside
    // the buffer.
    const SampleRef& ref = samples_.at(index);
    return {file_.data() + ref.offset, ref.size};
}

std::span<const std::uint8_t> EncodedVideo::SampleDescription() const {
    return {file_.data() + sampleDescription_.offset, sampleDescription_.size};
}
