// Fuzzes the MP4 box reader (open, searches, reads), the typed boxes and the metadata track
// decoding over bytes held in memory. Besides crashes and sanitizer reports, it traps when the
// tree breaks its own rules (siblings follow each other from the start of their parent's
// payload, and every header lies inside the file) and when a typed box that was read does not
// write back to bytes that read as the same box.

#include "core/library/mp4fileloader.h"
#include "core/mp4/boxes/chunkoffsets.h"
#include "core/mp4/boxes/editlist.h"
#include "core/mp4/boxes/filetype.h"
#include "core/mp4/boxes/handler.h"
#include "core/mp4/boxes/mediaheader.h"
#include "core/mp4/boxes/movieheader.h"
#include "core/mp4/boxes/sampledescriptions.h"
#include "core/mp4/boxes/samplesizes.h"
#include "core/mp4/boxes/sampletochunk.h"
#include "core/mp4/boxes/syncsamples.h"
#include "core/mp4/boxes/timetosample.h"
#include "core/mp4/boxes/trackheader.h"
#include "core/mp4/metadatadecoder.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/nodebox.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kTypes[] = {
    "moov", "trak", "tkhd", "mdia", "minf", "nmhd", "vmhd", "stbl", "stco", "stsz", "mdat",
    "free", "ftyp", "mvhd", "mdhd", "hdlr", "elst", "stsd", "stts", "stss", "stsc", "co64"};

using fuzzsupport::Check;

void CheckLevel(MP4FileParser& parser, const std::vector<FileNode>& nodes, std::int64_t start,
                std::int64_t end) {
    for (const FileNode& node : nodes) {
        Check(node.size >= 8 && node.offset == start && node.offset < end);
        Check(node.PayloadOffset() <= parser.FileSize());
        start = node.End();
        CheckLevel(parser, parser.ChildrenOf(node), node.PayloadOffset(), node.End());
    }
}

// A box read from `bytes` writes bytes that read back and write the same again.
template <typename Box>
void CheckRoundTrip(const Expected<Box>& read) {
    if (!read) {
        Check(!read.error().detail.empty());
        return;
    }
    const ByteBuffer written = BoxBytes(*read);
    const Expected<Box> again = Box::Read(written);
    Check(again.has_value() && BoxBytes(*again) == written);
}

template <typename Box>
void RoundTripNode(MP4FileParser& parser, const FileNode& node) {
    CheckRoundTrip(ReadNodeBox<Box>(parser, node));
}

template <typename Box>
void RoundTripBytes(std::span<const std::uint8_t> bytes) {
    CheckRoundTrip(Box::Read(bytes));
}

// Every typed box, by the type of the boxes it reads.
struct TypedBox {
    std::string_view type;
    void (*fromNode)(MP4FileParser&, const FileNode&);
    void (*fromBytes)(std::span<const std::uint8_t>);
};

template <typename Box>
constexpr TypedBox Typed(std::string_view type) {
    return {type, &RoundTripNode<Box>, &RoundTripBytes<Box>};
}

constexpr TypedBox kTypedBoxes[] = {
    Typed<FileTypeBox>("ftyp"),          Typed<MovieHeaderBox>("mvhd"),
    Typed<TrackHeaderBox>("tkhd"),       Typed<MediaHeaderBox>("mdhd"),
    Typed<HandlerBox>("hdlr"),           Typed<EditListBox>("elst"),
    Typed<SampleDescriptionBox>("stsd"), Typed<TimeToSampleBox>("stts"),
    Typed<SyncSampleBox>("stss"),        Typed<SampleToChunkBox>("stsc"),
    Typed<SampleSizeBox>("stsz"),        Typed<ChunkOffsetBox>("stco"),
    Typed<ChunkOffsetBox>("co64"),
};

void ExerciseReader(const std::vector<std::uint8_t>& bytes) {
    MP4FileParser parser;
    if (!parser.OpenSource(std::make_unique<MemoryByteSource>(bytes))) {
        Check(parser.RootNodes().empty());
        return;
    }
    CheckLevel(parser, parser.RootNodes(), 0, parser.FileSize());
    for (const std::string_view type : kTypes) {
        NodeList found;
        parser.FindNodes(found, type);
        for (const FileNode* node : found) {
            Check(node->type == type);
            parser.FindChildNodes(*node, "stco");
            parser.HasChildNode(*node, "nmhd");
            parser.FindNodesBelow(*node, "vmhd");
            parser.ReadInt32(node->offset + 12);
            for (const TypedBox& typed : kTypedBoxes) {
                if (typed.type == type) {
                    typed.fromNode(parser, *node);
                }
            }
        }
    }
}

void ExerciseMetadata(const std::vector<std::uint8_t>& bytes) {
    CRecordingInfo recording({2024, 5, 2, 8, 10, 0}, RecordingType::Always, "fuzz.mp4", "fuzz.mp4");
    MP4FileLoader loader;
    static_cast<void>(
        loader.GetMetadataFromSource(std::make_unique<MemoryByteSource>(bytes), recording));
    Check(recording.gSensorTimes.size() == recording.gSensorSamples.size() ||
          !recording.metadataLoaded);
    for (const double seconds : {0.0, 0.5, 59.9, 1e9}) {
        recording.GetGpsSampleAt(seconds);
        recording.GetGSensorSampleAt(seconds);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    ExerciseReader(bytes);
    // The input itself as each typed box, whatever its type field says.
    for (const TypedBox& typed : kTypedBoxes) {
        typed.fromBytes(bytes);
    }
    ExerciseMetadata(bytes);
    metadata::DecodeGpsRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
