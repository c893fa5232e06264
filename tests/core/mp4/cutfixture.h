#pragma once

#include "boxbuilder.h"
#include "core/mp4/boxes/chunkoffsets.h"
#include "core/mp4/boxes/editlist.h"
#include "core/mp4/boxes/handler.h"
#include "core/mp4/boxes/mediaheader.h"
#include "core/mp4/boxes/movieheader.h"
#include "core/mp4/boxes/sampledescriptions.h"
#include "core/mp4/boxes/samplesizes.h"
#include "core/mp4/boxes/sampletochunk.h"
#include "core/mp4/boxes/syncsamples.h"
#include "core/mp4/boxes/timetosample.h"
#include "core/mp4/boxes/trackheader.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

// A small recording in the recorder's layout for the time-range cut, with switches that break
// one of the layout's rules each.
namespace mp4test {

struct CutSourceOptions {
    std::uint32_t movieTimeScale = 1000;
    std::uint32_t trackTimeScale = 1000;
    std::uint8_t trackHeaderVersion = 0;
    std::uint8_t mediaHeaderVersion = 0;
    std::uint32_t samplesPerChunk = 1;
    bool co64 = false;
    // The video track's edit list; none when empty.
    std::vector<EditListBox::Edit> videoEdits;
    bool boxAfterSampleTable = false;  // a "udta" box at the end of the track
    bool objectDescriptor = true;
    std::uint32_t lastOffsetShift = 0;  // moves the video track's last sample
    // The video samples' durations; the sync samples start near 0, 1000 and 2000 units.
    std::array<std::uint32_t, 6> videoDurations = {500, 500, 500, 500, 500, 500};
    std::vector<std::uint32_t> videoSync = {1, 3, 5};
    bool videoSyncTable = true;  // false: no stss box at all
    // The payload of the video track's sample description entry ("avc1").
    Bytes videoDescription = Bytes(8);
    bool metadataTrack = true;  // false: the video track alone
};

// Three seconds: a video track of six samples (500 units each and sync samples 1, 3, 5 unless
// the options say otherwise, sizes 10 to 15) and a metadata track of three 16-byte samples (1000
// units each, one constant size). Every byte of sample k of track t holds 0x10 × (t + 1) + k. The
// media data starts with 28 leading bytes and interleaves the tracks as the recorder does: v0 v1 m0
// v2 v3 m1 v4 v5 m2.
struct CutSource {
    static constexpr std::uint32_t kVideoSamples = 6;
    static constexpr std::uint32_t kMetadataSamples = 3;
    static constexpr std::uint32_t kMetadataSize = 16;

    static Bytes Sample(std::uint32_t track, std::uint32_t k) {
        const std::size_t size = track == 0 ? 10 + k : kMetadataSize;
        return Bytes(size, static_cast<std::uint8_t>(0x10 * (track + 1) + k));
    }

    static Bytes Build(const CutSourceOptions& options = {}) {
        const Bytes ftyp = Box("ftyp", Text(std::string_view("isom\0\0\0\0isomavc1", 16)));
        Bytes media = Box("free", Bytes(20, 'K'));  // the 28 leading bytes
        std::vector<std::uint32_t> videoOffsets, metadataOffsets;
        const std::uint32_t base = static_cast<std::uint32_t>(ftyp.size()) + 8;
        for (std::uint32_t second = 0; second < 3; ++second) {
            for (const std::uint32_t k : {2 * second, 2 * second + 1}) {
                videoOffsets.push_back(base + static_cast<std::uint32_t>(media.size()));
                media = Cat({media, Sample(0, k)});
            }
            metadataOffsets.push_back(base + static_cast<std::uint32_t>(media.size()));
            media = Cat({media, Sample(1, second)});
        }
        videoOffsets.back() += options.lastOffsetShift;
        SampleSizeBox videoSizes{0, kVideoSamples, {}};
        for (std::uint32_t k = 0; k < kVideoSamples; ++k) {
            videoSizes.sizes.push_back(10 + k);
        }
        const Bytes video =
            Track(options, 1, true, TimeToSample(options.videoDurations),
                  options.videoSyncTable ? BoxBytes(SyncSampleBox{options.videoSync}) : Bytes{},
                  videoSizes, videoOffsets);
        const Bytes metadata =
            options.metadataTrack
                ? Track(options, 2, false, TimeToSampleBox{{{3, 1000}}}, {},
                        SampleSizeBox{kMetadataSize, kMetadataSamples, {}}, metadataOffsets)
                : Bytes{};
        MovieHeaderBox mvhd;
        mvhd.timeScale = options.movieTimeScale;
        mvhd.duration = 3000;
        const Bytes iods =
            options.objectDescriptor
                ? FullBox("iods", 0, {0x10, 0x07, 0x00, 0x4F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
                : Bytes{};
        return Cat(
            {ftyp, Box("mdat", media), Box("moov", {BoxBytes(mvhd), iods, video, metadata})});
    }

private:
    // One run per stretch of equal durations.
    static TimeToSampleBox TimeToSample(std::span<const std::uint32_t> durations) {
        TimeToSampleBox box;
        for (const std::uint32_t duration : durations) {
            if (box.runs.empty() || box.runs.back().delta != duration) {
                box.runs.push_back({0, duration});
            }
            ++box.runs.back().count;
        }
        return box;
    }

    static Bytes Track(const CutSourceOptions& options, std::uint32_t id, bool video,
                       const TimeToSampleBox& stts, const Bytes& stss, const SampleSizeBox& stsz,
                       const std::vector<std::uint32_t>& offsets) {
        const std::uint32_t perChunk = options.samplesPerChunk;
        ChunkOffsetBox chunks{options.co64, {}};
        for (std::size_t k = 0; k < offsets.size(); k += perChunk) {
            chunks.offsets.push_back(offsets[k]);
        }
        SampleDescriptionBox stsd{
            {Box(video ? "avc1" : "mett", video ? options.videoDescription : Bytes(8))}};
        const Bytes stbl = Box("stbl", {BoxBytes(stsd), BoxBytes(stts), stss,
                                        BoxBytes(SampleToChunkBox{{{1, perChunk, 1}}}),
                                        BoxBytes(stsz), BoxBytes(chunks)});
        const Bytes minf =
            Box("minf", {video ? FullBox("vmhd", 1, Bytes(8)) : FullBox("nmhd", 0, {}),
                         Box("dinf", FullBox("dref", 0, U32(0))), stbl});
        MediaHeaderBox mdhd;
        mdhd.version = options.mediaHeaderVersion;
        mdhd.timeScale = options.trackTimeScale;
        mdhd.duration = 3000;
        TrackHeaderBox tkhd;
        tkhd.version = options.trackHeaderVersion;
        tkhd.trackId = id;
        tkhd.duration = 3000;
        const bool edits = video && !options.videoEdits.empty();
        return Box(
            "trak",
            {BoxBytes(tkhd),
             edits ? Box("edts", BoxBytes(EditListBox{0, options.videoEdits})) : Bytes{},
             Box("mdia", {BoxBytes(mdhd), BoxBytes(HandlerBox{video ? "vide" : "meta", ""}), minf}),
             options.boxAfterSampleTable ? Box("udta", Bytes(4)) : Bytes{}});
    }
};

}  // namespace mp4test
