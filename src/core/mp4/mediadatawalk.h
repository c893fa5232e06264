#pragma once

#include "core/mp4/boxes/boxwriter.h"
#include "core/mp4/bytesource.h"
#include "core/mp4/videocodec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The walk of the media data of a recording cut short by a power loss, whose movie box (and so
// every table saying where its samples are) was never written. What the walk knows it learned
// from a healthy recording of the same camera: each track's sample format and a cycle of its
// sample durations. The recorder writes each sample when it ends, in the order of their ends,
// the earlier track first at equal times; the walk expects the tracks in that order and checks
// every sample against its track's format:
// - video: one access unit of length-prefixed NAL units, grouped by their slice headers; the
//   slice headers are read with the track's own parameter sets, its first sample must be a key
//   frame, and frame numbers must follow on, so that channels whose parameters differ are not
//   mixed up;
// - the metadata track's tagged layout: records of the reference's size carrying the tag;
// - its untagged layout: G-sensor records ("M" and readings) of the reference's size, and GPS
//   records ("G" and an NMEA sentence whose checksum holds).

struct TrackFormat {
    enum class Kind { Video, TaggedMetadata, UntaggedMetadata };

    Kind kind = Kind::Video;
    std::optional<VideoCodec> video;  // Video
    std::uint32_t recordSize = 0;     // tagged: every record; untagged: a G-sensor record
    ByteBuffer sentenceEnd;           // untagged: the bytes that follow a sentence's checksum
    // The durations (ms) of the track's samples, repeated from the first after the last. A
    // track without any has no samples.
    std::vector<std::uint32_t> durations;
};

struct WalkedSample {
    std::int64_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t duration = 0;
    bool sync = false;
};

struct MediaDataWalk {
    enum class Stop {
        EndOfData,  // the last sample ends where the data does
        CutSample,  // the data ends inside a sample, which is left out
        Zeros,      // the rest of the data is zeros (never written)
        Mismatch,   // the bytes stop following the tracks' formats or their order
        Cancelled,  // the progress handler asked to stop
    };

    std::vector<std::vector<WalkedSample>> tracks;  // one list per track, in file order
    std::int64_t end = 0;                           // where the last whole sample ends
    Stop stop = Stop::EndOfData;
    std::string why;  // Mismatch: what did not fit, and where
};

// Receives how far the walk has come (an offset); false stops it.
using WalkProgress = std::function<bool(std::int64_t at)>;

// Walks the bytes [from, to) of `file` as the samples of `tracks`. Never reads outside them.
MediaDataWalk WalkMediaData(ByteSource& file, std::int64_t from, std::int64_t to,
                            std::span<const TrackFormat> tracks, const WalkProgress& progress = {});
