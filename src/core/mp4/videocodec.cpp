/*
 * Reads what a walk through a video track's samples needs, from its sample entry and from the
 * first bytes of each NAL unit. ReadVideoCodec finds the avcC or hvcC child of the entry and
 * passes its payload on. ReadAvcConfiguration parses every H.264 sequence and picture parameter
 * set with BitReader, while ReadHevcConfiguration only collects the units. ReadNalUnitHead then
 * classifies a NAL unit; for H.264 slices it also reads the first header fields, using the
 * parameter sets held in the VideoCodec through SequenceOf. So a codec must be read before any NAL
 * head.
 */
#include "core/mp4/videocodec.h"

#include "core/mp4/boxes/bigendian.h"

#include <algorithm>
#include <string>

namespace {

// Every configuration failure is reported as Damaged under one prefix; an unknown codec is
// reported as Unsupported by ReadVideoCodec instead.
Error Broken(std::string detail) {
    return Error{ErrorCode::Damaged, "the video sample entry: " + std::move(detail)};
}

// Bits of an RBSP (emulation prevention bytes removed), read as the H.264 and H.265 syntax
// reads them. A read past the end yields zeros and marks the reader failed.
class BitReader {
public:
    // A 3 after two or more zero bytes is an emulation prevention byte: it is dropped and the zero
    // count restarts, so 00 00 03 01 reads as 00 00 01.
    explicit BitReader(std::span<const std::uint8_t> nal) {
        int zeros = 0;
        for (const std::uint8_t byte : nal) {
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            bytes_.push_back(byte);
        }
    }

    std::uint32_t Bit() {
        if (at_ >= bytes_.size() * 8) {
            failed_ = true;
            return 0;
        }
        // Bits are read most significant first: stream bit at_ is bit 7 - at_ % 8 of byte at_ / 8.
        const std::uint32_t bit = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u;
        ++at_;
        return bit;
    }
    std::uint32_t Bits(std::uint32_t count) {
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            value = value << 1 | Bit();
        }
        return value;
    }
    // Exp-Golomb, unsigned; more than 31 leading zeros is no value a stream holds.
    std::uint32_t Ue() {
        // Counts zero bits up to the first 1, which is consumed, then reads that many more bits.
        // Example: 00111 has 2 zeros, then 11 = 3, giving 2^2 - 1 + 3 = 6. Running out of bits
        // ends the loop through failed_.
        std::uint32_t zeros = 0;
        while (Bit() == 0 && !failed_) {
            if (++zeros > 31) {
                failed_ = true;
                return 0;
            }
        }
        return zeros == 0 ? 0 : (std::uint32_t{1} << zeros) - 1 + Bits(zeros);
    }
    std::int32_t Se() {
        // Odd codes map to positive values and even codes to negative ones: 1 gives 1, 2 gives -1,
        // 5 gives 3, 6 gives -3.
        const std::uint32_t value = Ue();
        return value % 2 == 1 ? static_cast<std::int32_t>((value + 1) / 2)
                              : -static_cast<std::int32_t>(value / 2);
    }
    void Skip(std::uint32_t count) { Bits(count); }
    bool Failed() const { return failed_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The listed profile_idc values are those whose sequence parameter sets carry the chroma format,
// bit depth and scaling matrix fields that ReadSequence must step over.
bool HighProfile(std::uint32_t profile) {
    constexpr std::uint32_t kProfiles[] = {100, 110, 122, 244, 44,  83, 86,
                                           118, 128, 138, 139, 134, 135};
    return std::find(std::begin(kProfiles), std::end(kProfiles), profile) != std::end(kProfiles);
}

// Only advances the reader. Each entry is a signed delta to the previous scale, and a scale of 0
// ends the list early: with last 8, a delta of -8 gives next 0 and stops the loop.
void SkipScalingList(BitReader& bits, int size) {
    std::int32_t last = 8, next = 8;
    for (int j = 0; j < size && next != 0; ++j) {
        next = (last + bits.Se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// An H.264 sequence parameter set, from its NAL header on.
std::optional<VideoCodec::Sequence> ReadSequence(std::span<const std::uint8_t> nal) {
    // subspan(1) skips the one-byte NAL header, so the first payload byte read is profile_idc.
    BitReader bits(nal.subspan(1));
    VideoCodec::Sequence sequence;
    const std::uint32_t profile = bits.Bits(8);
    bits.Skip(16);  // constraint flags, level
    sequence.id = bits.Ue();
    if (HighProfile(profile)) {
        const std::uint32_t chroma = bits.Ue();
        // Only chroma format 3 carries the separate colour planes flag, which adds two bits to
        // every slice header.
        if (chroma == 3) {
            sequence.separateColourPlanes = bits.Bit() != 0;
        }
        bits.Ue();     // luma bit depth
        bits.Ue();     // chroma bit depth
        bits.Skip(1);  // transform bypass
        if (bits.Bit() != 0) {
            // With a scaling matrix present, 8 lists (12 for chroma 3) each have a presence flag;
            // the first 6 hold 16 entries and the rest 64.
            for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i) {
                if (bits.Bit() != 0) {
                    SkipScalingList(bits, i < 6 ? 16 : 64);
                }
            }
        }
    }
    // The coded value is log2 minus 4. Values over 16 are refused below, so a frame_num read fits
    // in 32 bits.
    sequence.log2MaxFrameNum = bits.Ue() + 4;
    const std::uint32_t orderType = bits.Ue();
    if (orderType == 0) {
        bits.Ue();
    } else if (orderType == 1) {
        bits.Skip(1);
        bits.Se();
        bits.Se();
        const std::uint32_t cycle = bits.Ue();
        // The cycle count is capped at 256 reads, so a damaged count cannot run the loop on and
        // on.
        for (std::uint32_t i = 0; i < cycle && i < 256; ++i) {
            bits.Se();
        }
    }
    bits.Ue();  // reference frames
    sequence.frameNumGapsAllowed = bits.Bit() != 0;
    // Width and height come in macroblocks minus 1. They are widened to 64 bits so their product
    // cannot overflow.
    const std::uint64_t width = std::uint64_t{bits.Ue()} + 1;
    const std::uint64_t height = std::uint64_t{bits.Ue()} + 1;
    const bool framesOnly = bits.Bit() != 0;
    // Without frames-only coding the height counts field pairs, so a frame holds twice the
    // macroblocks: 120 by 68 gives 8160, or 16320. Sizes over 2^24 are refused.
    const std::uint64_t size = width * height * (framesOnly ? 1 : 2);
    if (bits.Failed() || sequence.log2MaxFrameNum > 16 || size > (1u << 24)) {
        return std::nullopt;
    }
    sequence.picSizeInMbs = static_cast<std::uint32_t>(size);
    return sequence;
}

std::optional<VideoCodec::Picture> ReadPicture(std::span<const std::uint8_t> nal) {
    BitReader bits(nal.subspan(1));
    // Braced initialisation reads in order: the picture set's own id first, then the id of its
    // sequence set.
    VideoCodec::Picture picture{bits.Ue(), bits.Ue()};
    return bits.Failed() ? std::nullopt : std::optional(picture);
}

// The NAL units of an "avcC" payload: sequence and picture parameter sets.
Expected<VideoCodec> ReadAvcConfiguration(std::span<const std::uint8_t> config) {
    VideoCodec codec;
    if (config.size() < 7 || config[0] != 1) {
        return Broken("an avcC box of an unknown version");
    }
    // The low two bits of the fifth byte hold the prefix length minus 1, so 3 means 4-byte
    // prefixes.
    codec.lengthSize = (config[4] & 3) + 1;
    std::size_t at = 5;
    for (int list = 0; list < 2; ++list) {
        if (at >= config.size()) {
            return Broken("the avcC box is cut short");
        }
        // The sequence set count is the low 5 bits of its byte; the picture set count takes the
        // whole next byte. Each set has a 16-bit big-endian length, so 00 1A is 26 bytes.
        const int count = list == 0 ? config[at] & 0x1F : config[at];
        ++at;
        for (int i = 0; i < count; ++i) {
            if (config.size() - at < 2) {
                return Broken("the avcC box is cut short");
            }
            const std::size_t size = std::size_t{config[at]} << 8 | config[at + 1];
            at += 2;
            // Every step of at is checked against the size, so at never exceeds it and the
            // subtractions cannot wrap.
            if (size == 0 || config.size() - at < size) {
                return Broken("the avcC box is cut short");
            }
            const std::span<const std::uint8_t> nal = config.subspan(at, size);
            codec.units.emplace_back(nal.begin(), nal.end());
            at += size;
            // Every set must parse, as a sequence set in the first list and a picture set in the
            // second; otherwise the whole entry is Damaged.
            const auto sequence = list == 0 ? ReadSequence(nal) : std::nullopt;
            const auto picture = list == 1 ? ReadPicture(nal) : std::nullopt;
            if (list == 0 && sequence) {
                codec.sequences.push_back(*sequence);
            } else if (list == 1 && picture) {
                codec.pictures.push_back(*picture);
            } else {
                return Broken("a parameter set that cannot be read");
            }
        }
    }
    if (codec.sequences.empty() || codec.pictures.empty()) {
        return Broken("no parameter sets");
    }
    return codec;
}

Expected<VideoCodec> ReadHevcConfiguration(std::span<const std::uint8_t> config) {
    VideoCodec codec;
    codec.kind = VideoCodec::Kind::H265;
    if (config.size() < 23 || config[0] != 1) {
        return Broken("an hvcC box of an unknown version");
    }
    // The low two bits of byte 21 give the prefix length minus 1, and byte 22 gives the number of
    // arrays; the units start at byte 23.
    codec.lengthSize = (config[21] & 3) + 1;
    std::size_t at = 23;
    for (int array = 0; array < config[22]; ++array) {
        if (config.size() - at < 3) {
            return Broken("the hvcC box is cut short");
        }
        // Each array starts with a type byte, which is skipped, then a 16-bit count. Units are
        // kept unparsed, so sequences and pictures stay empty for H.265.
        const std::size_t count = std::size_t{config[at + 1]} << 8 | config[at + 2];
        at += 3;
        for (std::size_t i = 0; i < count; ++i) {
            if (config.size() - at < 2) {
                return Broken("the hvcC box is cut short");
            }
            const std::size_t size = std::size_t{config[at]} << 8 | config[at + 1];
            at += 2;
            if (config.size() - at < size) {
                return Broken("the hvcC box is cut short");
            }
            codec.units.emplace_back(config.begin() + static_cast<std::ptrdiff_t>(at),
                                     config.begin() + static_cast<std::ptrdiff_t>(at + size));
            at += size;
        }
    }
    return codec;
}

NalUnitHead ReadH264Head(const VideoCodec& codec, std::span<const std::uint8_t> bytes) {
    NalUnitHead head;
    // In the header byte, the top bit is forbidden, the next two are nal_ref_idc and the low five
    // are the type. Types 1 and 5 are the slices read here, and 5 is the IDR one.
    const std::uint32_t type = bytes[0] & 0x1F;
    head.valid = (bytes[0] & 0x80) == 0 && type >= 1 && type <= 21 && type != 13;
    head.reference = (bytes[0] & 0x60) != 0;
    head.slice = type == 1 || type == 5;
    head.sync = type == 5;
    if (!head.valid) {
        return head;
    }
    if (!head.slice) {
        head.startsUnit =
            type == 6 || type == 7 || type == 8 || type == 9 || (type >= 14 && type <= 18);
        return head;
    }
    BitReader bits(bytes.subspan(1));
    const std::uint32_t firstMb = bits.Ue();
    // A slice whose first_mb_in_slice is 0 begins a new picture.
    head.startsUnit = firstMb == 0 && !bits.Failed();
    const std::uint32_t sliceType = bits.Ue();
    // The slice names a picture set. If no known set matches, no sequence is found, frame_num is
    // not read and the header is unreadable.
    const VideoCodec::Sequence* sequence = codec.SequenceOf(bits.Ue());
    if (sequence && sequence->separateColourPlanes) {
        bits.Skip(2);
    }
    const std::uint32_t frameNum = sequence ? bits.Bits(sequence->log2MaxFrameNum) : 0;
    // Readable only when every field is in range, and an IDR slice must have a frame_num of 0.
    head.headerReadable = !bits.Failed() && sequence && sliceType <= 9 &&
                          firstMb < sequence->picSizeInMbs && (!head.sync || frameNum == 0);
    // frameNum stays empty when the sequence allows gaps in frame_num.
    if (head.headerReadable && !sequence->frameNumGapsAllowed) {
        head.frameNum = frameNum;
        head.frameNumBits = sequence->log2MaxFrameNum;
    }
    return head;
}

NalUnitHead ReadH265Head(std::span<const std::uint8_t> bytes) {
    NalUnitHead head;
    // In the H.265 header, the top bit is forbidden and the next six bits are the type. The second
    // byte's low three bits hold the temporal id plus 1, which must not be 0.
    const std::uint32_t type = (bytes[0] >> 1) & 0x3F;
    head.valid = (bytes[0] & 0x80) == 0 && bytes.size() >= 2 && (bytes[1] & 7) != 0 &&
                 (type <= 9 || (type >= 16 && type <= 21) || (type >= 32 && type <= 40));
    // Types up to 21 are slices and 16 to 21 the sync ones. For a slice, the top bit of the third
    // byte is first_slice_segment_in_pic_flag.
    head.slice = type <= 21;
    head.sync = type >= 16 && type <= 21;
    if (head.valid && head.slice) {
        head.startsUnit = bytes.size() >= 3 && (bytes[2] & 0x80) != 0;
    } else {
        // Among other units, types 32 to 35 (VPS, SPS, PPS, delimiter) and 39 (prefix SEI) begin
        // an access unit.
        head.startsUnit = head.valid && ((type >= 32 && type <= 35) || type == 39);
    }
    return head;
}

}  // namespace

// Finds the first picture set with that id, then the first sequence set it names; returns nullptr
// when either is missing.
const VideoCodec::Sequence* VideoCodec::SequenceOf(std::uint32_t pictureId) const {
    for (const Picture& picture : pictures) {
        if (picture.id == pictureId) {
            for (const Sequence& sequence : sequences) {
                if (sequence.id == picture.sequence) {
                    return &sequence;
                }
            }
        }
    }
    return nullptr;
}

Expected<VideoCodec> ReadVideoCodec(std::span<const std::uint8_t> entry) {
    // A visual sample entry: its header, 78 bytes of fields, then boxes, the configuration
    // among them.
    constexpr std::size_t kFields = 8 + 78;
    // The entry needs its 8-byte box header plus 78 bytes of visual sample entry fields; its type
    // sits at bytes 4 to 8.
    if (entry.size() < kFields) {
        return Broken("shorter than its fields");
    }
    const std::string type(entry.begin() + 4, entry.begin() + 8);
    const bool avc = type == "avc1" || type == "avc3";
    if (!avc && type != "hvc1" && type != "hev1") {
        return Error{ErrorCode::Unsupported,
                     "video coded as \"" + type + "\" (not H.264 or H.265)"};
    }
    std::span<const std::uint8_t> rest = entry.subspan(kFields);
    // Children are walked by their 32-bit big-endian sizes. A size below 8 or past the entry's end
    // stops the walk and leaves the entry without a configuration.
    while (rest.size() >= 8) {
        const std::size_t size = ReadBigEndian32(rest.data());
        if (size < 8 || size > rest.size()) {
            break;
        }
        const std::string child(rest.begin() + 4, rest.begin() + 8);
        if (child == (avc ? "avcC" : "hvcC")) {
            const std::span<const std::uint8_t> payload = rest.subspan(8, size - 8);
            Expected<VideoCodec> codec =
                avc ? ReadAvcConfiguration(payload) : ReadHevcConfiguration(payload);
            if (codec) {
                // The raw payload is kept only on success.
                codec->configuration.assign(payload.begin(), payload.end());
            }
            return codec;
        }
        rest = rest.subspan(size);
    }
    return Broken("no codec configuration");
}

NalUnitHead ReadNalUnitHead(const VideoCodec& codec, std::span<const std::uint8_t> bytes) {
    // An empty unit gives a default head that is not valid, since both readers index the first
    // byte.
    if (bytes.empty()) {
        return {};
    }
    return codec.kind == VideoCodec::Kind::H264 ? ReadH264Head(codec, bytes) : ReadH265Head(bytes);
}
