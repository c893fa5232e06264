/*
 * Writes an MP4 file whose samples are interleaved by end time and stored one per chunk.
 * WriteRecording first orders every sample of every track by when it ends, then walks that order
 * once to give each sample its absolute file offset. Those offsets fill each track's chunk offset
 * table, so the movie box can only be built once the layout is known. The helpers each turn one
 * RecordingTrack into one box. The file is written as ftyp, the mdat header, leading data and the
 * samples in that same order, then moov.
 */
#include "recordingwriter.h"

#include "core/mp4/boxes/boxwriter.h"
#include "core/mp4/boxes/chunkoffsets.h"
#include "core/mp4/boxes/editlist.h"
#include "core/mp4/boxes/filetype.h"
#include "core/mp4/boxes/handler.h"
#include "core/mp4/boxes/mediaheader.h"
#include "core/mp4/boxes/movieheader.h"
#include "core/mp4/boxes/samplesizes.h"
#include "core/mp4/boxes/sampletochunk.h"
#include "core/mp4/boxes/syncsamples.h"
#include "core/mp4/boxes/timetosample.h"
#include "core/mp4/boxes/trackheader.h"

#include <algorithm>
#include <fstream>
#include <numeric>

namespace {

// Movie time and media time are both milliseconds, so edit durations and sample durations are in
// the same units.
constexpr std::uint32_t kTimeScale = 1000;
// MP4 times count seconds from 1904; adding this converts a time counted from 1970.
constexpr std::int64_t kSecondsFrom1904To1970 = 2082844800;

struct Placement {
    std::uint64_t end;  // when the sample ends, in milliseconds
    std::size_t track;
    std::size_t sample;
};

// Summed in 32 bits; the media header's duration is filled from it.
std::uint32_t TrackDuration(const RecordingTrack& track) {
    return std::accumulate(track.durations.begin(), track.durations.end(), std::uint32_t{0});
}

// The track's length on the movie's timeline: that of its edits when it has any.
std::uint64_t ShownDuration(const RecordingTrack& track) {
    std::uint64_t shown = 0;
    for (const EditListBox::Edit& edit : track.edits) {
        shown += edit.duration;
    }
    // An empty edit list means the media plays once, unedited.
    return track.edits.empty() ? TrackDuration(track) : shown;
}

TimeToSampleBox TimeToSample(const RecordingTrack& track) {
    TimeToSampleBox box;
    for (const std::uint32_t delta : track.durations) {
        // Run-length coding: durations 1000, 1000, 90 become the runs (2, 1000) and (1, 90).
        if (!box.runs.empty() && box.runs.back().delta == delta) {
            ++box.runs.back().count;
        } else {
            box.runs.push_back({1, delta});
        }
    }
    return box;
}

SyncSampleBox SyncSamples(const RecordingTrack& track) {
    SyncSampleBox box;
    // Sample numbers start at 1, so an interval of 30 over 65 samples marks 1, 31 and 61.
    for (std::uint32_t sample = 1; sample <= track.samples.size(); sample += track.syncInterval) {
        box.samples.push_back(sample);
    }
    return box;
}

SampleSizeBox SampleSizes(const RecordingTrack& track) {
    SampleSizeBox box{0, static_cast<std::uint32_t>(track.samples.size()), {}};
    // One shared size taken from the first sample and no table; an empty track takes the loop and
    // writes no entries.
    if (track.constantSize && !track.samples.empty()) {
        box.constantSize = static_cast<std::uint32_t>(track.samples.front().size());
        return box;
    }
    for (const auto& sample : track.samples) {
        box.sizes.push_back(static_cast<std::uint32_t>(sample.size()));
    }
    return box;
}

void WriteMetadataDescription(BoxWriter& out) {
    // One entry of type mett holds six reserved zero bytes, data reference index 1, an empty
    // content encoding and the MIME type.
    auto stsd = out.FullBox("stsd", 0, 0);
    out.U32(1);
    auto entry = out.Box("mett");
    out.Zeros(6);
    out.U16(1);  // data reference index
    out.CString("");
    out.CString("application/octet-stream");
}

void WriteSampleTable(BoxWriter& out, const RecordingTrack& track,
                      const std::vector<std::uint64_t>& chunkOffsets) {
    auto stbl = out.Box("stbl");
    if (track.kind == RecordingTrack::Kind::Video) {
        // The video description is copied as the complete stsd box handed in.
        out.Bytes(track.sampleDescription);
    } else {
        WriteMetadataDescription(out);
    }
    TimeToSample(track).Write(out);
    if (track.kind == RecordingTrack::Kind::Video) {
        SyncSamples(track).Write(out);
    }
    // From the first chunk on, one sample per chunk, described by the first entry.
    SampleToChunkBox{{{1, 1, 1}}}.Write(out);
    SampleSizes(track).Write(out);
    // One offset per sample, since each chunk holds a single sample.
    ChunkOffsetBox{false, chunkOffsets}.Write(out);
}

void WriteTrack(BoxWriter& out, const RecordingTrack& track, std::uint32_t trackId,
                std::uint32_t created, const std::vector<std::uint64_t>& chunkOffsets) {
    const bool video = track.kind == RecordingTrack::Kind::Video;
    auto trak = out.Box("trak");
    TrackHeaderBox header;
    // The time arrives already counted from 1904.
    header.creationTime = header.modificationTime = created;
    header.trackId = trackId;
    // The track header shows the edited length; the media header below holds the plain sum of
    // sample durations.
    header.duration = ShownDuration(track);
    // Width and height are 16.16 fixed point, so 1920 becomes 1920 << 16; metadata tracks get
    // zero.
    header.width = static_cast<std::uint32_t>(video ? track.width : 0) << 16;
    header.height = static_cast<std::uint32_t>(video ? track.height : 0) << 16;
    header.Write(out);
    if (!track.edits.empty()) {
        auto edts = out.Box("edts");
        EditListBox{0, track.edits}.Write(out);
    }
    auto mdia = out.Box("mdia");
    MediaHeaderBox media;
    media.creationTime = media.modificationTime = created;
    media.timeScale = kTimeScale;
    media.duration = TrackDuration(track);
    media.Write(out);
    HandlerBox{video ? "vide" : "meta", video ? "VideoHandler" : "MetadataHandler"}.Write(out);
    auto minf = out.Box("minf");
    if (video) {
        auto vmhd = out.FullBox("vmhd", 0, 1);
        out.Zeros(8);  // graphics mode and colour
    } else {
        auto nmhd = out.FullBox("nmhd", 0, 0);
    }
    {
        // The block closes dinf and its dref before the sample table is written, so stbl sits
        // beside dinf inside minf.
        auto dinf = out.Box("dinf");
        auto dref = out.FullBox("dref", 0, 0);
        out.U32(1);
        // Flag 1 marks the data as being in this file, so the entry carries no location.
        auto url = out.FullBox("url ", 0, 1);  // data in this file
    }
    WriteSampleTable(out, track, chunkOffsets);
}

std::vector<std::uint8_t> FileType() {
    return BoxBytes(FileTypeBox{"isom", 0x200, {"isom", "iso2", "avc1", "mp41"}});
}

// The 28 bytes of media data that precede the samples; readers see them as a free box.
std::vector<std::uint8_t> LeadingData() {
    BoxWriter out;
    {
        // The 8-byte header plus these 20 characters make the 28 bytes; the literal's terminating
        // null is not copied.
        auto free = out.Box("free");
        out.Bytes(std::span(reinterpret_cast<const std::uint8_t*>("KORVANE SAMPLE CARD "), 20));
    }
    return out.data();
}

}  // namespace

bool WriteRecording(const std::filesystem::path& path, std::span<const RecordingTrack> tracks,
                    std::int64_t created, std::string& error) {
    // Interleave: every sample goes where the recorder would have it finished.
    std::vector<Placement> order;
    // Each sample's end is the running sum of its track's durations, so durations needs an entry
    // for every sample.
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        std::uint64_t end = 0;
        for (std::size_t s = 0; s < tracks[t].samples.size(); ++s) {
            end += tracks[t].durations[s];
            order.push_back({end, t, s});
        }
    }
    // The stable sort keeps track order at equal end times. Ends only grow within a track, so each
    // track keeps its own order. A metadata sample ending at 1000 lands after a video sample
    // ending at 990 and before one ending at 1023.
    std::stable_sort(order.begin(), order.end(),
                     [](const Placement& a, const Placement& b) { return a.end < b.end; });

    const std::vector<std::uint8_t> fileType = FileType();
    const std::vector<std::uint8_t> leading = LeadingData();
    // The first sample starts after ftyp, the 8-byte mdat header and the leading data.
    std::uint64_t offset = fileType.size() + 8 + leading.size();
    std::vector<std::vector<std::uint64_t>> chunkOffsets(tracks.size());
    for (const Placement& placement : order) {
        chunkOffsets[placement.track].push_back(offset);
        offset += tracks[placement.track].samples[placement.sample].size();
    }
    // The mdat size counts its own header, the leading data and all samples: the end offset minus
    // ftyp.
    const std::uint64_t mediaSize = offset - fileType.size();
    // This check runs before the file is opened, so a failing call leaves any existing file as it
    // was.
    if (offset > 0x7FFFFFFF) {
        error = path.string() + ": a recording must stay below 2 GiB";
        return false;
    }

    // Narrowed to the 32-bit time fields of the version 0 headers.
    const auto created1904 = static_cast<std::uint32_t>(created + kSecondsFrom1904To1970);
    MovieHeaderBox header;
    header.creationTime = header.modificationTime = created1904;
    header.timeScale = kTimeScale;
    // Track IDs run from 1 to the track count, so the next free ID is one past it.
    header.nextTrackId = static_cast<std::uint32_t>(tracks.size() + 1);
    for (const RecordingTrack& track : tracks) {
        // The movie lasts as long as its longest track as shown after edits.
        header.duration = std::max(header.duration, ShownDuration(track));
    }
    BoxWriter movie;
    {
        auto moov = movie.Box("moov");
        header.Write(movie);
        {
            auto iods = movie.FullBox("iods", 0, 0);
            movie.U8(0x10);  // initial object descriptor
            // Descriptor length 7: the two id bytes plus the five profile bytes.
            movie.U8(7);
            movie.U16(0x004F);  // descriptor id 1, no URL, no inline profiles
            for (int profile = 0; profile < 5; ++profile) {
                movie.U8(0xFF);  // OD, scene, audio, visual, graphics: no profile required
            }
        }
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            // ID t + 1 and chunkOffsets[t] belong to the same track as tracks[t].
            WriteTrack(movie, tracks[t], static_cast<std::uint32_t>(t + 1), created1904,
                       chunkOffsets[t]);
        }
    }

    // Truncating replaces any previous file at the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto put = [&out](std::span<const std::uint8_t> bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    };
    put(fileType);
    BoxWriter mediaHeader;
    mediaHeader.U32(static_cast<std::uint32_t>(mediaSize));
    mediaHeader.FourCC("mdat");
    put(mediaHeader.data());
    put(leading);
    // This is the same order as the offset pass, so every chunk offset points at its own sample.
    for (const Placement& placement : order) {
        put(tracks[placement.track].samples[placement.sample]);
    }
    put(movie.data());
    out.close();
    // Closing flushes the stream; a failed write or flush leaves the stream failed and is reported
    // here.
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}
