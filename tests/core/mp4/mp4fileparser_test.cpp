/*
 * Checks how MP4FileParser turns a byte source into a tree of boxes: opening reads only the
 * top-level box headers and refuses the file when that level lacks the needed boxes or holds a
 * broken header, while deeper levels are walked only when a search asks for them. Fixtures are
 * byte vectors built with the mp4test box helpers and handed to OpenSource through an in-memory
 * source, or written to a temporary directory and opened by path. Each test opens a fresh parser
 * and then checks root nodes, children, search results, bounded reads and error codes or texts.
 * The depth and node budgets come from TreeLimits, and the file ceiling from kMaxFileSize.
 */
#include "core/mp4/mp4fileparser.h"

#include "boxbuilder.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace {

using namespace mp4test;

// Shared top-level boxes; a movie box plus a media data box is enough to open, with or without the
// file type box in front. The file type box is 12 bytes, which puts the box after it at offset 12
// in the cases below.
const Bytes kFtyp = Box("ftyp", Text("isom"));
const Bytes kMoov = Box("moov", {FullBox("mvhd", 0, Bytes(96))});
const Bytes kMdat = Box("mdat", Bytes(16));

// Gives the bytes to a source the parser takes ownership of.
std::unique_ptr<ByteSource> Memory(Bytes bytes) {
    return std::make_unique<MemoryByteSource>(std::move(bytes));
}

// Remembers the offset of every read, to show what a walk touched.
class CountingSource : public MemoryByteSource {
public:
    // The offsets go into the caller's vector by reference, so that vector must outlive the parser
    // that owns this source.
    CountingSource(Bytes bytes, std::vector<std::int64_t>& reads)
        : MemoryByteSource(std::move(bytes)), reads_(reads) {}
    // The offset is recorded before the read is tried, so reads that fail are counted too.
    bool ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        reads_.push_back(offset);
        return MemoryByteSource::ReadAt(offset, out);
    }

private:
    std::vector<std::int64_t>& reads_;
};

// Box types in tree order, for comparison with an expected list.
std::vector<std::string> Types(const std::vector<FileNode>& nodes) {
    std::vector<std::string> types;
    for (const FileNode& node : nodes) {
        types.push_back(node.type);
    }
    return types;
}

// Compares two searches by node offset, which is the same for both results when they find the same
// boxes.
std::vector<std::int32_t> Offsets(const NodeList& nodes) {
    std::vector<std::int32_t> offsets;
    for (const FileNode* node : nodes) {
        offsets.push_back(node->offset);
    }
    return offsets;
}

// Each call starts from an empty list.
NodeList Find(MP4FileParser& parser, std::string_view type) {
    NodeList nodes;
    parser.FindNodes(nodes, type);
    return nodes;
}

TEST(MP4FileParser, TopLevelDecidesWhetherTheFileOpens) {
    // A size field of 1 means a 64-bit size follows: high word 0, low word 40, which is the 8-byte
    // header, 8 bytes of size and 24 of payload.
    const Bytes largeSize = RawBox(1, "mdat", Cat({U32(0), U32(40), Bytes(24)}));
    const Bytes tail = Cat({kMoov, kMdat});
    // Cases of refusal expect no root nodes and a piece of the error text; cases that open expect
    // an empty reason, which any text contains.
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        std::vector<std::string> top;
        const char* reason;  // part of the error text when the file is refused
    } cases[] = {
        {"movie and media data", Cat({kFtyp, kMoov, kMdat}), true, {"ftyp", "moov", "mdat"}, ""},
        {"media data only", Cat({kFtyp, kMdat}), false, {}, "cut short, can be repaired"},
        {"two media data boxes", Cat({kFtyp, kMdat, kMdat}), true, {"ftyp", "mdat", "mdat"}, ""},
        {"two movie boxes", Cat({kMoov, kMoov}), true, {"moov", "moov"}, ""},
        {"empty file", {}, false, {}, "no movie and media data boxes"},
        {"64-bit size", Cat({kFtyp, largeSize, tail}), true, {"ftyp", "mdat", "moov", "mdat"}, ""},
        {"64-bit size past the file",
         Cat({kFtyp, RawBox(1, "mdat", Cat({U32(1), U32(0)})), tail}),
         false,
         {},
         "cut short, can be repaired"},
        {"size 0 ends the level",
         Cat({kFtyp, RawBox(0, "free"), tail}),
         false,
         {},
         "\"free\" box at offset 12 has size 0 (it runs to the end of the file)"},
        {"size 7 ends the level",
         Cat({kFtyp, RawBox(7, "free"), tail}),
         false,
         {},
         "impossible size of 7 bytes"},
        {"negative size ends the level",
         Cat({kFtyp, RawBox(0xFFFFFFF0, "free"), tail}),
         false,
         {},
         "declares 4294967280 bytes"},
        {"type starting with NUL ends the level",
         Cat({kFtyp, RawBox(12, std::string_view("\0abc", 4), U32(0)), tail}),
         false,
         {},
         "the box at offset 12 has no type"},
        {"box spanning the whole file",
         RawBox(std::uint32_t(8 + tail.size()), "mdat", tail),
         false,
         {},
         "as many as the whole file"},
        {"header cut short",
         Cat({kMoov, kMdat, Bytes{0, 0, 0, 9, 'f'}}),
         true,
         {"moov", "mdat"},
         ""},
        {"box running past the end is kept",
         Cat({Box("free", Bytes(5000)), kMoov, RawBox(4000, "mdat", Bytes(8))}),
         true,
         {"free", "moov", "mdat"},
         ""},
    };
    // A fresh parser per case, so root nodes never carry over from an earlier case.
    for (const Case& c : cases) {
        MP4FileParser parser;
        const Expected<void> opened = parser.OpenSource(Memory(c.file));
        EXPECT_EQ(opened.has_value(), c.opens) << c.name;
        EXPECT_EQ(Types(parser.RootNodes()), c.top) << c.name;
        // Success gives an empty reason, and find of an empty string returns 0, so the check
        // passes.
        const std::string reason = opened ? "" : opened.error().detail;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

// A media data box with a 64-bit size has its payload after the 16-byte header; below the top
// level a size field of 1 still ends the level.
TEST(MP4FileParser, SixtyFourBitSizeMovesThePayload) {
    // Two boxes of 12 and 16 bytes: 28 bytes, so the media data box declares 16 + 28 = 44.
    const Bytes media = Cat({Box("abcd", Bytes(4)), Box("efgh", Bytes(8))});
    // Inside the movie box a size field of 1 is not read as a 64-bit size: the track box ends the
    // level, leaving only the movie header.
    const Bytes moov = Box("moov", {FullBox("mvhd", 0, Bytes(96)), RawBox(1, "trak", Bytes(24))});
    MP4FileParser parser;
    ASSERT_TRUE(parser.OpenSource(
        Memory(Cat({kFtyp, RawBox(1, "mdat", Cat({U32(0), U32(std::uint32_t(16 + media.size()))})),
                    media, moov}))));
    // Index 1: the media data box right after the file type box.
    const FileNode& mdat = parser.RootNodes()[1];
    EXPECT_EQ(mdat.size, 44);
    EXPECT_EQ(mdat.PayloadOffset(), mdat.offset + 16);
    EXPECT_EQ(Types(parser.ChildrenOf(mdat)), (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_EQ(Types(parser.ChildrenOf(parser.RootNodes()[2])), std::vector<std::string>{"mvhd"});
}

TEST(MP4FileParser, OpenChecksTheNameBeforeTheFile) {
    TempDir dir;
    const Bytes file = Cat({kFtyp, kMoov, kMdat});
    // Two path components of 200 characters each, so the full path runs well past 255 bytes.
    const std::filesystem::path longPath =
        dir.path() / std::string(200, 'a') / std::string(200, 'b');
    std::filesystem::create_directories(longPath);
    // Opening a FIFO for reading could block until a writer appears; the case expects a refusal
    // that does not wait.
    mkfifo((dir.path() / "fifo.mp4").c_str(), 0600);
    std::filesystem::create_directory(dir.path() / "folder.mp4");
    struct Case {
        std::filesystem::path path;
        bool opens;
    } cases[] = {
        {WriteBytes(dir.path() / "clip.mp4", file), true},
        {WriteBytes(dir.path() / "clip.MP4", file), false},
        {WriteBytes(dir.path() / "clipmp4", file), true},  // only the last three characters count
        {dir.path() / "missing.mp4", false},
        {dir.path() / "fifo.mp4", false},  // refused without waiting for a writer
        {dir.path() / "folder.mp4", false},
        {WriteBytes(longPath / "clip.mp4", file), true},  // paths are not held to 255 bytes
    };
    for (const Case& c : cases) {
        MP4FileParser parser;
        EXPECT_EQ(parser.Open(c.path).has_value(), c.opens) << c.path;
        // A refused open leaves the file size at 0.
        EXPECT_EQ(parser.FileSize(), c.opens ? std::int32_t(file.size()) : 0) << c.path;
    }
}

// The limit itself is accepted; one byte more is refused with TooLarge and leaves no root nodes.
TEST(MP4FileParser, FilesOf2GiBAreRefused) {
    TempDir dir;
    const Bytes head = Cat({kFtyp, kMoov, kMdat});
    for (const std::int64_t size : {MP4FileParser::kMaxFileSize, MP4FileParser::kMaxFileSize + 1}) {
        const auto path = WriteBytes(dir.path() / "big.mp4", head);
        // resize_file extends the file without writing the tail, so no gigabytes are written.
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));  // sparse
        MP4FileParser parser;
        const Expected<void> opened = parser.Open(path);
        EXPECT_EQ(opened.has_value(), size <= MP4FileParser::kMaxFileSize) << size;
        if (!opened) {
            EXPECT_EQ(opened.error().code, ErrorCode::TooLarge);
        }
        EXPECT_EQ(parser.RootNodes().size(), size <= MP4FileParser::kMaxFileSize ? 3u : 0u);
    }
}

TEST(MP4FileParser, BoxEndsBeyond32BitsDoNotWrap) {
    // In a (sparse) file just under 2 GiB, a box near the end whose offset plus size passes
    // 2^31 is kept and ends the level, as any box running past the end of the file.
    TempDir dir;
    // The last box starts 64 bytes before the end of the file.
    const std::int64_t last = MP4FileParser::kMaxFileSize - 64;
    // The media data box covers everything from the end of the movie box up to `last`, so the top
    // level reaches `last` without any bytes written in between.
    const Bytes head =
        Cat({kMoov, RawBox(static_cast<std::uint32_t>(last - kMoov.size()), "mdat")});
    const std::filesystem::path path = WriteBytes(dir.path() / "wide.mp4", head);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(last);
        // Offset plus size passes 2^31; End() is compared with the 64-bit sum, so a wrap to a
        // negative value would fail the test.
        const Bytes box = RawBox(0x7FFFFF00, "free", Box("deep"));
        file.write(reinterpret_cast<const char*>(box.data()), std::streamsize(box.size()));
    }
    std::filesystem::resize_file(path, MP4FileParser::kMaxFileSize);
    MP4FileParser parser;
    ASSERT_TRUE(parser.Open(path));
    EXPECT_EQ(Types(parser.RootNodes()), (std::vector<std::string>{"moov", "mdat", "free"}));
    EXPECT_EQ(parser.RootNodes().back().End(), last + 0x7FFFFF00);
    EXPECT_TRUE(Find(parser, "deep").empty());
    // The last four bytes, in the part resize_file added, read as zero.
    EXPECT_EQ(parser.ReadInt32(MP4FileParser::kMaxFileSize - 4), 0u);
}

TEST(MP4FileParser, SearchesFindOutermostMatchesInFileOrder) {
    MP4FileParser parser;
    // One video track and one metadata track, each with a single 8-byte sample.
    ASSERT_TRUE(parser.OpenSource(
        Memory(RecordingBuilder().VideoTrack({Bytes(8)}).MetadataTrack({Bytes(8)}).Build())));
    const NodeList traks = Find(parser, "trak");
    ASSERT_EQ(traks.size(), 2u);
    EXPECT_LT(traks[0]->offset, traks[1]->offset);
    const NodeList moov = Find(parser, "moov");
    ASSERT_EQ(moov.size(), 1u);
    // The movie box is the last root node in this builder's layout.
    EXPECT_EQ(moov[0], &parser.RootNodes().back());
    // Each track holds one track header, and both are found under separate track boxes.
    EXPECT_EQ(Find(parser, "tkhd").size(), 2u);
    EXPECT_TRUE(Find(parser, "none").empty());

    // The direct-child searches look one level down only.
    EXPECT_EQ(Offsets(parser.FindChildNodes(*moov[0], "trak")), Offsets(traks));
    EXPECT_TRUE(parser.FindChildNodes(*moov[0], "tkhd").empty());
    // FindNodesBelow looks through the whole subtree, unlike FindChildNodes.
    EXPECT_EQ(parser.FindNodesBelow(*moov[0], "tkhd").size(), 2u);
    const NodeList minfs = Find(parser, "minf");
    ASSERT_EQ(minfs.size(), 2u);
    EXPECT_TRUE(parser.HasChildNode(*minfs[0], "vmhd"));
    EXPECT_FALSE(parser.HasChildNode(*minfs[0], "nmhd"));
    EXPECT_TRUE(parser.HasChildNode(*minfs[1], "nmhd"));
    EXPECT_FALSE(parser.HasChildNode(*minfs[1], "stco"));  // a grandchild
}

TEST(MP4FileParser, EveryPayloadIsSearchedForBoxes) {
    // A full box with version and flags 0 has no children; a leaf whose payload looks like a
    // box has one; the length-prefixed units of the media data become a chain of pseudo-boxes.
    const Bytes units = Cat({Box("unit", Bytes(4)), Box("unit", Box("vmhd")), Box("unit")});
    // The stco payload is version and flags 0 followed by a count of 1.
    const Bytes file = Cat({kFtyp, kMoov, Box("free", Box("fake")), Box("stco", {U32(0), U32(1)}),
                            Box("mdat", units)});
    MP4FileParser parser;
    ASSERT_TRUE(parser.OpenSource(Memory(file)));
    EXPECT_TRUE(parser.ChildrenOf(*Find(parser, "stco").at(0)).empty());
    EXPECT_EQ(Types(parser.ChildrenOf(*Find(parser, "free").at(0))),
              std::vector<std::string>{"fake"});
    EXPECT_EQ(Types(parser.ChildrenOf(*Find(parser, "mdat").at(0))),
              (std::vector<std::string>{"unit", "unit", "unit"}));
    // The movie fixture has no video media header, so the single match is the one inside the
    // second unit.
    EXPECT_EQ(Find(parser, "vmhd").size(), 1u);
}

TEST(MP4FileParser, BoxRunningPastTheEndHasNoChildrenAndEndsItsLevel) {
    // The user data box declares 200 bytes, though the movie box is the last box in the file and
    // holds far fewer.
    const Bytes file =
        Cat({kFtyp, Box("mdat", Bytes(400)),
             Box("moov", {Box("trak", Bytes(8)), RawBox(200, "udta", Box("meta"))})});
    MP4FileParser parser;
    ASSERT_TRUE(parser.OpenSource(Memory(file)));
    const FileNode& moov = *Find(parser, "moov").at(0);
    EXPECT_EQ(Types(parser.ChildrenOf(moov)), (std::vector<std::string>{"trak", "udta"}));
    // A box running past the end is kept but never searched, so its meta box is not found.
    EXPECT_TRUE(parser.ChildrenOf(parser.ChildrenOf(moov)[1]).empty());
    EXPECT_TRUE(Find(parser, "meta").empty());
}

TEST(MP4FileParser, ReadsStayInsideTheFile) {
    MP4FileParser parser;
    // The last 8 bytes are 0x0000012C (300) and 0xFFFFFFFF, which give the two read checks their
    // known values.
    ASSERT_TRUE(parser.OpenSource(
        Memory(Cat({kMoov, kMdat, Bytes{0, 0, 1, 0x2C, 0xFF, 0xFF, 0xFF, 0xFF}}))));
    const std::int64_t size = parser.FileSize();
    EXPECT_EQ(parser.ReadInt32(size - 8), 300u);
    EXPECT_EQ(parser.ReadInt32(size - 4), 0xFFFFFFFFu);
    // Four bytes from size - 3 would pass the end by one byte.
    EXPECT_EQ(parser.ReadInt32(size - 3), std::nullopt);
    EXPECT_EQ(parser.ReadInt32(-1), std::nullopt);

    struct Case {
        std::int64_t offset;
        std::size_t count;
        bool ok;
    } cases[] = {{0, 0, false},    {size - 4, 4, true}, {size - 4, 5, false},
                 {size, 1, false}, {-4, 8, false},      {INT64_MAX - 2, 4, false}};
    for (const Case& c : cases) {
        // 0xAB fills the buffer so that any write by a refused read would show.
        Bytes buffer(c.count, 0xAB);
        EXPECT_EQ(parser.ReadBytes(c.offset, buffer), c.ok) << c.offset << " " << c.count;
        if (!c.ok) {
            EXPECT_EQ(buffer, Bytes(c.count, 0xAB)) << "a refused read leaves the buffer alone";
        }
    }
}

TEST(MP4FileParser, OpenReadsOnlyTheTopLevel) {
    Bytes units;
    // 1000 units of 16 bytes each inside the media data.
    for (int i = 0; i < 1000; ++i) {
        units = Cat({units, Box("unit", Bytes(8))});
    }
    const Bytes file = Cat({kFtyp, kMoov, Box("mdat", units)});
    std::vector<std::int64_t> reads;
    MP4FileParser parser;
    ASSERT_TRUE(parser.OpenSource(std::make_unique<CountingSource>(file, reads)));
    // Exactly one read per top-level header: at 0, after the 12-byte file type box, and after the
    // movie box.
    EXPECT_EQ(reads, (std::vector<std::int64_t>{0, std::int64_t(kFtyp.size()),
                                                std::int64_t(kFtyp.size() + kMoov.size())}));
    EXPECT_EQ(Find(parser, "unit").size(), 1000u);  // a search walks the media data
}

TEST(MP4FileParser, NestingAndNodeCountAreBounded) {
    // 2000 boxes nested one inside the next, deeper than the default depth limit lets the walk go.
    Bytes nested = Box("core");
    for (int i = 0; i < 2000; ++i) {
        nested = Box("nest", nested);
    }
    Bytes flat;
    // 5000 empty boxes side by side at the top level.
    for (int i = 0; i < 5000; ++i) {
        flat = Cat({flat, Box("tiny")});
    }
    const Bytes file = Cat({kMoov, kMdat, nested, flat});

    MP4FileParser bounded;
    ASSERT_TRUE(bounded.OpenSource(Memory(file)));
    EXPECT_TRUE(Find(bounded, "core").empty());
    // Searches stop at the outermost match, so only the outer nest box is returned.
    EXPECT_EQ(Find(bounded, "nest").size(), 1u);

    MP4FileParser small(TreeLimits{.maxDepth = 4, .maxNodes = 100});
    ASSERT_TRUE(small.OpenSource(Memory(file)));
    // The node budget is spent at the top level: movie, media data, the outer nest box and 97 tiny
    // boxes.
    EXPECT_EQ(small.RootNodes().size(), 100u);
    EXPECT_EQ(small.ChildrenOf(small.RootNodes()[2]).size(), 0u) << "the budget is spent";

    // With maxDepth 3, three levels below the root are walked; the node at depth 3 gets no
    // children.
    MP4FileParser shallow(TreeLimits{.maxDepth = 3});
    ASSERT_TRUE(shallow.OpenSource(Memory(Cat({kMoov, kMdat, nested}))));
    const FileNode* node = &shallow.RootNodes()[2];
    for (int depth = 0; depth < 3; ++depth) {
        ASSERT_EQ(shallow.ChildrenOf(*node).size(), 1u) << depth;
        node = &shallow.ChildrenOf(*node)[0];
    }
    EXPECT_EQ(node->Depth(), 3);
    EXPECT_TRUE(shallow.ChildrenOf(*node).empty());
}

TEST(MP4FileParser, FailedOpenLeavesNothingToSearch) {
    MP4FileParser parser;
    ASSERT_TRUE(parser.OpenSource(Memory(Cat({kFtyp, kMoov, kMdat}))));
    EXPECT_EQ(Find(parser, "mvhd").size(), 1u);
    // The failed open must drop the old tree, size and source, not keep the previous file.
    EXPECT_FALSE(parser.OpenSource(Memory(Cat({kFtyp, kMdat}))));
    EXPECT_TRUE(Find(parser, "mvhd").empty());
    EXPECT_TRUE(Find(parser, "ftyp").empty());
    EXPECT_EQ(parser.FileSize(), 0);
    EXPECT_FALSE(parser.ReadInt32(0).has_value());
    // A second open starts from an empty tree.
    ASSERT_TRUE(parser.OpenSource(Memory(Cat({kMoov, kMdat}))));
    EXPECT_EQ(Types(parser.RootNodes()), (std::vector<std::string>{"moov", "mdat"}));
}

}  // namespace
