#pragma once

#include "core/mp4/boxes/chunkoffsets.h"
#include "core/mp4/boxes/editlist.h"
#include "core/mp4/boxes/mediaheader.h"
#include "core/mp4/boxes/movieheader.h"
#include "core/mp4/boxes/samplesizes.h"
#include "core/mp4/boxes/syncsamples.h"
#include "core/mp4/boxes/trackheader.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/nodebox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Reads back the sample tables of a cut and checks them against the source it came from.
namespace cutcheck {

struct TrackTables {
    std::uint64_t trackDuration = 0;  // tkhd
    std::uint64_t mediaDuration = 0;  // mdhd
    std::uint32_t sampleSizeBoxSize = 0;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint64_t> offsets;
    std::vector<EditListBox::Edit> edits;
    bool hasSync = false;
    std::vector<std::uint32_t> sync;
};

struct MovieTables {
    std::uint64_t movieDuration = 0;  // mvhd
    std::int64_t mediaOffset = 0;     // of the first mdat box
    std::int64_t mediaSize = 0;
    std::vector<TrackTables> tracks;
};

// The box at `node` read as a `Box`; fails the test and gives an empty one when it cannot.
template <typename Box>
Box Read(MP4FileParser& parser, const FileNode* node) {
    if (!node) {
        return {};
    }
    Expected<Box> box = ReadNodeBox<Box>(parser, *node);
    EXPECT_TRUE(box) << node->type << ": " << (box ? "" : box.error().detail);
    return box ? *box : Box{};
}

// The first box of `type` below `node`; fails the test when there is none.
inline const FileNode* Below(MP4FileParser& parser, const FileNode& node, std::string_view type) {
    const NodeList found = parser.FindNodesBelow(node, type);
    EXPECT_FALSE(found.empty()) << "no " << type;
    return found.empty() ? nullptr : found.front();
}

inline MovieTables ReadTables(MP4FileParser& parser) {
    MovieTables movie;
    NodeList moov, mdat;
    parser.FindNodesIn(moov, parser.RootNodes(), "moov");
    parser.FindNodesIn(mdat, parser.RootNodes(), "mdat");
    if (moov.empty() || mdat.empty()) {
        ADD_FAILURE() << "no moov or mdat";
        return movie;
    }
    movie.mediaOffset = mdat.front()->offset;
    movie.mediaSize = mdat.front()->size;
    movie.movieDuration =
        Read<MovieHeaderBox>(parser, Below(parser, *moov.front(), "mvhd")).duration;
    for (const FileNode* trak : parser.FindChildNodes(*moov.front(), "trak")) {
        TrackTables track;
        track.trackDuration = Read<TrackHeaderBox>(parser, Below(parser, *trak, "tkhd")).duration;
        track.mediaDuration = Read<MediaHeaderBox>(parser, Below(parser, *trak, "mdhd")).duration;
        const FileNode* stsz = Below(parser, *trak, "stsz");
        const SampleSizeBox sizes = Read<SampleSizeBox>(parser, stsz);
        track.sampleSizeBoxSize = stsz ? static_cast<std::uint32_t>(stsz->size) : 0;
        track.sizes = sizes.constantSize != 0
                          ? std::vector<std::uint32_t>(sizes.sampleCount, sizes.constantSize)
                          : sizes.sizes;
        const NodeList wide = parser.FindNodesBelow(*trak, "co64");
        track.offsets =
            Read<ChunkOffsetBox>(parser, wide.empty() ? Below(parser, *trak, "stco") : wide.front())
                .offsets;
        if (const NodeList elst = parser.FindNodesBelow(*trak, "elst"); !elst.empty()) {
            track.edits = Read<EditListBox>(parser, elst.front()).edits;
        }
        if (const NodeList stss = parser.FindNodesBelow(*trak, "stss"); !stss.empty()) {
            track.hasSync = true;
            track.sync = Read<SyncSampleBox>(parser, stss.front()).samples;
        }
        movie.tracks.push_back(track);
    }
    return movie;
}

inline std::vector<std::uint8_t> Bytes(MP4FileParser& parser, std::int64_t at, std::uint64_t size) {
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(size == 0 || parser.ReadBytes(at, bytes)) << "cannot read " << size << " at " << at;
    return bytes;
}

// What one track of a cut must hold: `count` samples from the source's 0-based sample `first`.
struct ExpectedTrack {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint64_t duration = 0;
    std::vector<std::uint32_t> sync;  // checked when the source track has a sync table
    // The track header's duration when an edit list makes it differ from `duration`.
    std::uint64_t shown = 0;
};

// Every track of `source` is in `cut` with the expected samples, byte for byte, laid out track
// after track right behind the media data's 36 leading bytes; the durations are the new ones.
inline void ExpectCut(const std::filesystem::path& source, const std::filesystem::path& cut,
                      const std::vector<ExpectedTrack>& expected) {
    MP4FileParser in, out;
    const Expected<void> inOpened = in.Open(source);
    ASSERT_TRUE(inOpened) << inOpened.error().detail;
    const Expected<void> outOpened = out.Open(cut);
    ASSERT_TRUE(outOpened) << outOpened.error().detail;
    const MovieTables from = ReadTables(in);
    const MovieTables to = ReadTables(out);
    ASSERT_EQ(to.tracks.size(), from.tracks.size());
    ASSERT_EQ(to.tracks.size(), expected.size());
    EXPECT_EQ(Bytes(out, to.mediaOffset + 8, 28), Bytes(in, from.mediaOffset + 8, 28));
    std::int64_t position = to.mediaOffset + 36;
    std::uint64_t longest = 0;
    for (std::size_t t = 0; t < expected.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t + 1));
        const ExpectedTrack& want = expected[t];
        const TrackTables& sourceTrack = from.tracks[t];
        const TrackTables& track = to.tracks[t];
        ASSERT_EQ(track.sizes.size(), want.count);
        ASSERT_EQ(track.offsets.size(), want.count);
        for (std::uint32_t i = 0; i < want.count; ++i) {
            ASSERT_EQ(track.offsets[i], position) << "sample " << i;
            const std::uint32_t s = want.first + i;
            ASSERT_EQ(track.sizes[i], sourceTrack.sizes[s]) << "sample " << i;
            ASSERT_EQ(Bytes(out, track.offsets[i], track.sizes[i]),
                      Bytes(in, sourceTrack.offsets[s], sourceTrack.sizes[s]))
                << "sample " << i;
            position += track.sizes[i];
        }
        const std::uint64_t shown = want.shown != 0 ? want.shown : want.duration;
        EXPECT_EQ(track.trackDuration, shown);
        EXPECT_EQ(track.mediaDuration, want.duration);
        EXPECT_EQ(track.hasSync, sourceTrack.hasSync);
        if (sourceTrack.hasSync) {
            EXPECT_EQ(track.sync, want.sync);
        }
        longest = std::max(longest, shown);
    }
    EXPECT_EQ(to.movieDuration, longest);
    EXPECT_EQ(to.mediaOffset + to.mediaSize, position) << "media data box size";
}

}  // namespace cutcheck
