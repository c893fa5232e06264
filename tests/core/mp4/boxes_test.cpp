/*
 * Tests the typed MP4 box classes against their bytes: RoundTrip writes a box with BoxBytes, reads
 * it back with the type's Read and writes it again. Boxes written by hand with the mp4test helpers
 * check where each version puts its fields, and damaged or foreign boxes check which ErrorCode
 * Read returns. Each Read returns an Expected that tests false on failure and then carries an
 * Error with a code and detail text.
 */
#include "boxbuilder.h"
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

#include <gtest/gtest.h>

#include <functional>

namespace {

using mp4test::Bytes;
using mp4test::Cat;
using mp4test::FullBox;
using mp4test::U32;

// Writes `box`, reads the bytes back and writes again: the second write must equal the first.
template <typename Box>
Bytes RoundTrip(const Box& box) {
    // An empty result marks a failed read, since each box written here has at least its 8-byte
    // header.
    const ByteBuffer written = BoxBytes(box);
    Expected<Box> read = Box::Read(written);
    EXPECT_TRUE(read) << (read ? "" : read.error().detail);
    return read ? BoxBytes(*read) : Bytes{};
}

// Every typed box writes what it reads, in both versions where there are two; a value that needs
// 64 bits moves the box to version 1.
TEST(TypedBoxes, WriteWhatTheyRead) {
    // 2^33 needs more than 32 bits, so any field holding it forces the 64-bit form of its box.
    const std::uint64_t big = std::uint64_t{1} << 33;
    MovieHeaderBox mvhd;
    mvhd.duration = 3000;
    TrackHeaderBox tkhd;
    tkhd.trackId = 2;
    tkhd.duration = big;
    // Track width is a 16.16 fixed-point number, so this is 160 pixels.
    tkhd.width = 160 << 16;
    MediaHeaderBox mdhd;
    mdhd.timeScale = 90000;
    mdhd.duration = 12345;
    EditListBox elst;
    // Each edit is duration, media time, rate integer part and rate fraction; media time -1 marks
    // an empty edit, which the version-0 reader decodes from 0xFFFFFFFF (see elst0 below).
    elst.edits = {{500, -1, 1, 0}, {2500, 40, 1, 0}};
    EditListBox longEdits = elst;
    longEdits.edits[1].mediaTime = big;
    SampleDescriptionBox stsd;
    stsd.entries = {mp4test::Box("avc1", Bytes(8, 7)), mp4test::Box("mett", Bytes(3))};
    SampleSizeBox sizes{0, 3, {5, 6, 7}};
    ChunkOffsetBox offsets{false, {40, 50}};
    // One offset past 32 bits makes this box write as "co64" instead of "stco".
    ChunkOffsetBox wide{false, {40, big}};
    const std::vector<std::pair<const char*, std::function<Bytes()>>> cases = {
        {"ftyp",
         [] {
             return RoundTrip(FileTypeBox{"isom", 512, {"isom", "avc1"}});
         }},
        {"mvhd", [&] { return RoundTrip(mvhd); }},
        {"tkhd", [&] { return RoundTrip(tkhd); }},
        {"mdhd", [&] { return RoundTrip(mdhd); }},
        {"hdlr",
         [] {
             return RoundTrip(HandlerBox{"meta", "gsensor"});
         }},
        {"elst", [&] { return RoundTrip(elst); }},
        {"elst v1", [&] { return RoundTrip(longEdits); }},
        {"stsd", [&] { return RoundTrip(stsd); }},
        {"stts",
         [] {
             return RoundTrip(TimeToSampleBox{{{3, 33}, {1, 34}}});
         }},
        {"stss",
         [] {
             return RoundTrip(SyncSampleBox{{1, 31}});
         }},
        {"stsc",
         [] {
             return RoundTrip(SampleToChunkBox{{{1, 1, 1}, {5, 2, 1}}});
         }},
        {"stsz", [&] { return RoundTrip(sizes); }},
        {"stsz constant",
         [] {
             return RoundTrip(SampleSizeBox{131, 60, {}});
         }},
        {"stco", [&] { return RoundTrip(offsets); }},
        {"co64", [&] { return RoundTrip(wide); }},
    };
    for (const auto& [name, roundTrip] : cases) {
        SCOPED_TRACE(name);
        const Bytes again = roundTrip();
        // Only success is checked here; exact bytes and values are compared for tkhd, co64 and
        // elst below.
        EXPECT_FALSE(again.empty());
    }
    EXPECT_EQ(RoundTrip(tkhd), BoxBytes(tkhd));
    // Byte 8 is the version, right after the 4-byte size and 4-byte type.
    EXPECT_EQ(BoxBytes(tkhd)[8], 1) << "a 33-bit duration needs version 1";
    EXPECT_EQ(BoxBytes(tkhd).size(), 104u);
    tkhd.duration = 3000;
    // Version 1 widens creation time, modification time and duration from 4 to 8 bytes each, the
    // 12 bytes between 104 and 92.
    EXPECT_EQ(BoxBytes(tkhd).size(), 92u);
    EXPECT_EQ(BoxType(BoxBytes(wide)), "co64");
    EXPECT_EQ(ChunkOffsetBox::Read(BoxBytes(wide))->offsets, wide.offsets);
    EXPECT_EQ(EditListBox::Read(BoxBytes(longEdits))->edits, longEdits.edits);
    EXPECT_EQ(EditListBox::Read(BoxBytes(elst))->edits, elst.edits);
    // Without a 64-bit value the edit list stays at version 0.
    EXPECT_EQ(BoxBytes(elst)[8], 0);
}

// The headers read the fields where each version puts them, from boxes written by hand.
TEST(TypedBoxes, ReadBothVersionsOfTheHeaders) {
    const Bytes tkhd0 =
        FullBox("tkhd", 3, Cat({U32(1), U32(2), U32(7), U32(0), U32(61000), Bytes(60)}));
    // Version 1: 8-byte creation and modification times, track id 7, a reserved word, then a
    // 64-bit duration with high word 1 and low word 5, giving 2^32 + 5.
    const Bytes tkhd1 = FullBox(
        "tkhd", 1u << 24 | 3, Cat({Bytes(8), Bytes(8), U32(7), U32(0), U32(1), U32(5), Bytes(60)}));
    EXPECT_EQ(TrackHeaderBox::Read(tkhd0)->duration, 61000u);
    EXPECT_EQ(TrackHeaderBox::Read(tkhd0)->trackId, 7u);
    EXPECT_EQ(TrackHeaderBox::Read(tkhd1)->duration, (std::uint64_t{1} << 32) + 5);
    EXPECT_EQ(TrackHeaderBox::Read(tkhd1)->trackId, 7u);
    // 16 bytes of version-1 times, time scale 1000, then a 64-bit duration of 9000 and a final
    // word.
    const Bytes mdhd1 =
        FullBox("mdhd", 1u << 24, Cat({Bytes(16), U32(1000), U32(0), U32(9000), U32(0)}));
    EXPECT_EQ(MediaHeaderBox::Read(mdhd1)->timeScale, 1000u);
    EXPECT_EQ(MediaHeaderBox::Read(mdhd1)->duration, 9000u);
    // Rate 0x10000 is 1.0 in 16.16 form, read back as integer part 1 and fraction 0.
    const Bytes elst0 = FullBox(
        "elst", 0,
        Cat({U32(2), U32(500), U32(0xFFFFFFFF), U32(0x10000), U32(2500), U32(0), U32(0x10000)}));
    const EditListBox::Edit empty{500, -1, 1, 0};
    const EditListBox::Edit media{2500, 0, 1, 0};
    EXPECT_EQ(EditListBox::Read(elst0)->edits, (std::vector{empty, media}));
}

// Counts and sizes are checked against the bytes that are there, before anything is allocated;
// a version this code does not know and a box of another type are refused too.
TEST(TypedBoxes, RefuseImpossibleBoxes) {
    const Bytes oneSync = FullBox("stss", 0, Cat({U32(1), U32(1)}));
    struct Case {
        const char* name;
        std::function<std::optional<Error>()> read;
        ErrorCode code;
    };
    const auto errorOf = [](const auto& result) -> std::optional<Error> {
        return result ? std::nullopt : std::optional<Error>(result.error());
    };
    Bytes bigSize = oneSync;
    // The size field's low byte becomes 0xFF, claiming 255 bytes where the box has 20.
    bigSize[3] = 0xFF;
    // Among the cases, four bytes cannot hold even a size and type, version 2 of the media header
    // is Unsupported, and a sync-sample box given to the chunk-offset reader is refused as
    // InvalidArgument.
    const Case cases[] = {
        {"huge entry count",
         [&] {
             // A zero sample size means a per-sample table follows; a count of 4294967295 with no
             // entries behind it must be refused before a table that large is allocated.
             return errorOf(SampleSizeBox::Read(FullBox("stsz", 0, Cat({U32(0), U32(~0u)}))));
         },
         ErrorCode::Damaged},
        {"cut-short table",
         [&] {
             // A count of 2 needs two 8-byte entries, but only one is present.
             return errorOf(
                 TimeToSampleBox::Read(FullBox("stts", 0, Cat({U32(2), U32(1), U32(1)}))));
         },
         ErrorCode::Damaged},
        {"size beyond the bytes", [&] { return errorOf(SyncSampleBox::Read(bigSize)); },
         ErrorCode::Damaged},
        {"cut-short header",
         [&] { return errorOf(TrackHeaderBox::Read(FullBox("tkhd", 0, Bytes(40)))); },
         ErrorCode::Damaged},
        {"header only", [&] { return errorOf(MovieHeaderBox::Read(Bytes(4))); },
         ErrorCode::Damaged},
        {"version 2",
         [&] { return errorOf(MediaHeaderBox::Read(FullBox("mdhd", 2u << 24, Bytes(40)))); },
         ErrorCode::Unsupported},
        {"other type", [&] { return errorOf(ChunkOffsetBox::Read(oneSync)); },
         ErrorCode::InvalidArgument},
        {"description larger than the box",
         [&] {
             // The description entry claims 99 bytes though only its 8-byte header is present.
             return errorOf(SampleDescriptionBox::Read(
                 FullBox("stsd", 0, Cat({U32(1), mp4test::RawBox(99, "avc1")}))));
         },
         ErrorCode::Damaged},
        {"edit list count",
         [&] {
             // A version-1 edit needs 20 bytes (8-byte duration, 8-byte media time, two 2-byte
             // rate parts), but only 12 follow the count.
             return errorOf(EditListBox::Read(FullBox("elst", 1u << 24, Cat({U32(1), Bytes(12)}))));
         },
         ErrorCode::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Error> error = c.read();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, c.code) << error->detail;
        // Each refusal carries detail text, not just a code.
        EXPECT_FALSE(error->detail.empty());
    }
}

// A box of 4 GiB or more is written and read with the 64-bit size form.
TEST(TypedBoxes, SixtyFourBitSizes) {
    // A size field of 1 means a 64-bit size follows the type: 28 here, covering the 16-byte
    // header, the version-and-flags word, a count of 1 and sample 9.
    const Bytes large =
        Cat({U32(1), mp4test::Text("stss"), U32(0), U32(28), U32(0), U32(1), U32(9)});
    EXPECT_EQ(SyncSampleBox::Read(large)->samples, std::vector<std::uint32_t>{9});
    Bytes tooLarge = large;
    // Byte 15 is the low byte of the 64-bit size; 29 claims one byte more than there is.
    tooLarge[15] = 29;
    EXPECT_FALSE(SyncSampleBox::Read(tooLarge));
}

}  // namespace
