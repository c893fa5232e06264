#pragma once

#include "core/base/expected.h"
#include "core/mp4/boxes/boxwriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the walk of a recording's media data needs to know of a video track's codec, read from
// its sample entry ("avc1"/"avc3" with "avcC", "hvc1"/"hev1" with "hvcC"): how NAL units are
// prefixed, and the parameter sets the slice headers are read with. Samples are access units of
// length-prefixed NAL units, as the MP4 file format stores H.264 and H.265.
struct VideoCodec {
    enum class Kind { H264, H265 };

    // H.264 sequence parameters that a slice header's first fields depend on.
    struct Sequence {
        std::uint32_t id = 0;
        std::uint32_t log2MaxFrameNum = 4;
        std::uint32_t picSizeInMbs = 0;  // macroblocks of a frame
        bool separateColourPlanes = false;
        bool frameNumGapsAllowed = false;
    };
    struct Picture {
        std::uint32_t id = 0;
        std::uint32_t sequence = 0;
    };

    Kind kind = Kind::H264;
    int lengthSize = 4;               // bytes of each NAL unit's length prefix, 1 to 4
    ByteBuffer configuration;         // the payload of "avcC" or "hvcC", as decoders take it
    std::vector<ByteBuffer> units;    // the parameter sets of the entry, as NAL units
    std::vector<Sequence> sequences;  // H.264 only
    std::vector<Picture> pictures;    // H.264 only

    const Sequence* SequenceOf(std::uint32_t pictureId) const;
};

// Reads the codec of the sample entry `entry` (the bytes of its box). Unsupported for another
// codec; Damaged when its configuration cannot be read.
Expected<VideoCodec> ReadVideoCodec(std::span<const std::uint8_t> entry);

// What the first bytes of one NAL unit (its header and the start of its payload, emulation
// prevention bytes still in) tell of it.
struct NalUnitHead {
    bool valid = false;       // the forbidden bit is clear and the type is one the codec defines
    bool slice = false;       // a coded slice of a picture
    bool startsUnit = false;  // it begins a new access unit after a slice: a parameter set,
                              // a delimiter, SEI, or the first slice of a picture
    bool sync = false;        // a slice of a picture that decodes on its own (IDR, IRAP)
    bool reference = true;    // H.264: nal_ref_idc is not 0
    // H.264 slices: the slice header's first fields, read with the codec's parameter sets;
    // nothing when they cannot be (an unknown picture parameter set, a field out of range).
    std::optional<std::uint32_t> frameNum;
    std::uint32_t frameNumBits = 0;  // frame numbers count modulo 2 to this
    bool headerReadable = true;
};

// Reads the head of a NAL unit from `bytes` (as many of its first bytes as there are, at most
// a few dozen are used).
NalUnitHead ReadNalUnitHead(const VideoCodec& codec, std::span<const std::uint8_t> bytes);
