// Joining recordings, and cutting a range that spans several, over the byte fixtures of the cut:
// the joined tables and bytes, the timeline that keeps the tracks in step, edit lists carried to
// their places, and the refusals that leave nothing behind.

#include "core/mp4/recordingjoin.h"

#include "cutcheck.h"
#include "cutfixture.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using cutcheck::MovieTables;
using mp4test::CutSource;
using mp4test::CutSourceOptions;
using testsupport::FileNames;

class RecordingJoinTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const CutSourceOptions& options = {}) {
        const fs::path path = dir_.path() / name;
        const mp4test::Bytes bytes = CutSource::Build(options);
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    MovieTables Tables(const fs::path& path) {
        MP4FileParser parser;
        const Expected<void> opened = parser.Open(path);
        EXPECT_TRUE(opened) << opened.error().detail;
        return cutcheck::ReadTables(parser);
    }

    // The bytes of every sample of track `t`, in order.
    std::vector<std::vector<std::uint8_t>> Samples(const fs::path& path, std::size_t t) {
        MP4FileParser parser;
        const Expected<void> opened = parser.Open(path);
        EXPECT_TRUE(opened) << opened.error().detail;
        const MovieTables movie = cutcheck::ReadTables(parser);
        std::vector<std::vector<std::uint8_t>> samples;
        for (std::size_t k = 0; k < movie.tracks.at(t).sizes.size(); ++k) {
            samples.push_back(cutcheck::Bytes(parser,
                                              static_cast<std::int64_t>(movie.tracks[t].offsets[k]),
                                              movie.tracks[t].sizes[k]));
        }
        return samples;
    }

    TempDir dir_;
    const fs::path joined_ = dir_.path() / "joined.mp4";
};

template <typename T>
std::vector<T> Twice(const std::vector<T>& items) {
    std::vector<T> out = items;
    out.insert(out.end(), items.begin(), items.end());
    return out;
}

TEST_F(RecordingJoinTest, EveryTrackHoldsTheRecordingsSamplesOneAfterTheOther) {
    const fs::path first = Write("a.mp4");
    const fs::path second = Write("b.mp4");
    const fs::path inputs[] = {first, second};
    const Expected<JoinedRecordings> joined = JoinRecordings(inputs, joined_);
    ASSERT_TRUE(joined) << joined.error().detail;
    EXPECT_EQ(joined->used, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(joined->durationMs, 6000);

    const MovieTables source = Tables(first);
    const MovieTables out = Tables(joined_);
    ASSERT_EQ(out.tracks.size(), 2u);
    EXPECT_EQ(out.movieDuration, 6000u);
    for (std::size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE("track " + std::to_string(t + 1));
        EXPECT_EQ(out.tracks[t].sizes, Twice(source.tracks[t].sizes));
        EXPECT_EQ(out.tracks[t].trackDuration, 6000u);
        EXPECT_EQ(out.tracks[t].mediaDuration, 6000u);
        EXPECT_TRUE(out.tracks[t].edits.empty());
        EXPECT_EQ(Samples(joined_, t), Twice(Samples(first, t)));
    }
    EXPECT_EQ(out.tracks[0].sync, (std::vector<std::uint32_t>{1, 3, 5, 7, 9, 11}));
    EXPECT_FALSE(out.tracks[1].hasSync);
    // The constant size of the metadata samples stays one.
    EXPECT_EQ(out.tracks[1].sampleSizeBoxSize, 20u);

    // The media data: the first recording's leading bytes, then each recording's samples in the
    // recorder's interleaving (v0 v1 m0 v2 v3 m1 ...), with nothing between them.
    std::int64_t position = out.mediaOffset + 36;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> pieces;  // offset, size in file order
    for (const auto& track : out.tracks) {
        for (std::size_t k = 0; k < track.offsets.size(); ++k) {
            pieces.emplace_back(track.offsets[k], track.sizes[k]);
        }
    }
    std::sort(pieces.begin(), pieces.end());
    for (const auto& [offset, size] : pieces) {
        EXPECT_EQ(offset, static_cast<std::uint64_t>(position));
        position += size;
    }
    EXPECT_EQ(out.mediaOffset + out.mediaSize, position);
    EXPECT_EQ(out.tracks[1].offsets[0], out.tracks[0].offsets[1] + out.tracks[0].sizes[1]);
    EXPECT_EQ(FileNames(dir_.path()), (std::set<std::string>{"a.mp4", "b.mp4", "joined.mp4"}));
}

// A video track that ends 100 ms before its recording holds its last frame until the next
// recording starts, so both tracks of the second recording start together at 3 s.
TEST_F(RecordingJoinTest, ATrackThatEndsEarlyHoldsItsLastSampleToTheRecordingsEnd) {
    CutSourceOptions shorter;
    shorter.videoDurations = {500, 500, 500, 500, 500, 400};
    const fs::path first = Write("a.mp4", shorter);
    const fs::path inputs[] = {first, first, first};
    const Expected<JoinedRecordings> joined = JoinRecordings(inputs, joined_);
    ASSERT_TRUE(joined) << joined.error().detail;
    const MovieTables out = Tables(joined_);
    EXPECT_EQ(out.tracks[0].mediaDuration, 3000u + 3000u + 2900u);
    EXPECT_EQ(out.tracks[1].mediaDuration, 9000u);
    EXPECT_EQ(out.movieDuration, 9000u);
    EXPECT_EQ(joined->durationMs, 9000);
    MP4FileParser parser;
    ASSERT_TRUE(parser.Open(joined_));
    NodeList stts;
    parser.FindNodes(stts, "stts");
    const TimeToSampleBox times = cutcheck::Read<TimeToSampleBox>(parser, stts.front());
    EXPECT_EQ(times.runs, (std::vector<TimeToSampleBox::Run>{{17, 500}, {1, 400}}));
}

// Recordings whose video starts late (an empty edit) keep their delays at their places: the first
// as an empty edit at the start, the later ones as a longer last frame before them (an empty
// edit in the middle of a track makes players show frames twice); the metadata track, which has
// no edit list, holds its last sample meanwhile.
TEST_F(RecordingJoinTest, EditListsAreCarriedToTheirPlaces) {
    CutSourceOptions delayed;
    delayed.videoEdits = {{500, -1, 1, 0}, {3000, 0, 1, 0}};
    const fs::path first = Write("a.mp4", delayed);
    const fs::path plain = Write("b.mp4");
    const fs::path inputs[] = {first, first, plain};
    const Expected<JoinedRecordings> joined = JoinRecordings(inputs, joined_);
    ASSERT_TRUE(joined) << joined.error().detail;
    const MovieTables out = Tables(joined_);
    const std::vector<EditListBox::Edit> edits = {{500, -1, 1, 0}, {9500, 0, 1, 0}};
    EXPECT_EQ(out.tracks[0].edits, edits);
    EXPECT_EQ(out.tracks[0].trackDuration, 10000u);
    EXPECT_EQ(out.tracks[0].mediaDuration, 9500u);
    EXPECT_TRUE(out.tracks[1].edits.empty());
    EXPECT_EQ(out.tracks[1].mediaDuration, 3500u + 3500u + 3000u);
    EXPECT_EQ(out.movieDuration, 10000u);
    MP4FileParser parser;
    ASSERT_TRUE(parser.Open(joined_));
    NodeList stts;
    parser.FindNodes(stts, "stts");
    EXPECT_EQ(cutcheck::Read<TimeToSampleBox>(parser, stts.front()).runs,
              (std::vector<TimeToSampleBox::Run>{{5, 500}, {1, 1000}, {12, 500}}));
}

// A media edit that starts after the track's first sample carries into every recording: the
// media before it is jumped over with a new media edit, never with an empty one. Each recording
// lasts as long as its longest track (3 s, the metadata's): the video, shown for 2.75 s, holds
// its last frame for the rest.
TEST_F(RecordingJoinTest, AMediaEditFromLaterOnIsCarriedIntoEveryRecording) {
    CutSourceOptions later;
    later.videoEdits = {{2750, 250, 1, 0}};
    const fs::path first = Write("a.mp4", later);
    const fs::path inputs[] = {first, first};
    const Expected<JoinedRecordings> joined = JoinRecordings(inputs, joined_);
    ASSERT_TRUE(joined) << joined.error().detail;
    const MovieTables out = Tables(joined_);
    EXPECT_EQ(out.tracks[0].edits,
              (std::vector<EditListBox::Edit>{{3000, 250, 1, 0}, {2750, 3500, 1, 0}}));
    EXPECT_EQ(out.tracks[0].trackDuration, 5750u);
    EXPECT_EQ(out.tracks[0].mediaDuration, 6250u);
    EXPECT_EQ(out.tracks[1].mediaDuration, 6000u);
    EXPECT_EQ(out.movieDuration, 6000u);
}

TEST_F(RecordingJoinTest, RecordingsWhoseTracksDifferAreRefusedNamingTheFirstFileAndTrack) {
    CutSourceOptions otherCodec;
    otherCodec.videoDescription = mp4test::Bytes(8, 1);
    CutSourceOptions noKeyFrameTable;
    noKeyFrameTable.videoSyncTable = false;
    CutSourceOptions videoOnly;
    videoOnly.metadataTrack = false;
    const struct {
        const char* name;
        CutSourceOptions options;
        const char* message;
    } cases[] = {
        {"codec.mp4", otherCodec, ": track 1 differs: its sample description differs"},
        {"sync.mp4", noKeyFrameTable, ": track 1 differs: it has no table of key frames"},
        {"one.mp4", videoOnly, ": track 2 differs: it is missing (it has 1 tracks"},
    };
    const fs::path good = Write("good.mp4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = Write(c.name, c.options);
        const fs::path inputs[] = {good, good, bad, Write("other.mp4", c.options)};
        const Expected<JoinedRecordings> joined = JoinRecordings(inputs, joined_);
        ASSERT_FALSE(joined);
        EXPECT_EQ(joined.error().code, ErrorCode::Mismatch);
        EXPECT_EQ(joined.error().detail.find(bad.string() + c.message), 0u)
            << joined.error().detail;
        EXPECT_FALSE(fs::exists(joined_));
        fs::remove(bad);
        fs::remove(dir_.path() / "other.mp4");
    }
    EXPECT_EQ(FileNames(dir_.path()), std::set<std::string>{"good.mp4"});
}

TEST_F(RecordingJoinTest, ARecordingCutShortIsRefusedAndNamed) {
    const fs::path good = Write("good.mp4");
    const fs::path cut = Write("cut.mp4");
    fs::resize_file(cut, fs::file_size(cut) * 3 / 5);
    const fs::path inputs[] = {good, cut};
    const Expected<JoinedRecordings> joined = JoinRecordings(inputs, joined_);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error().code, ErrorCode::Damaged);
    EXPECT_EQ(joined.error().detail.find(cut.string() + " is cut short (truncated): "), 0u)
        << joined.error().detail;
    EXPECT_EQ(FileNames(dir_.path()), (std::set<std::string>{"good.mp4", "cut.mp4"}));
}

TEST_F(RecordingJoinTest, AnExistingDestinationIsNeverTouched) {
    const fs::path good = Write("good.mp4");
    testsupport::WriteFile(joined_, "mine");
    const fs::path inputs[] = {good, good};
    const Expected<JoinedRecordings> joined = JoinRecordings(inputs, joined_);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error().code, ErrorCode::Exists);
    EXPECT_EQ(testsupport::ReadFile(joined_), "mine");
}

// Two recordings of one trip, given last first: the first starts at 10:00:00, the second 3 s
// later. From 10:00:01 to 10:00:04 the copy starts at the first's key frame of second 1 and
// ends with the second's samples that start before its second 2.
TEST_F(RecordingJoinTest, ARangeOverSeveralRecordingsIsCutAndJoinedInOnePass) {
    const std::int64_t ten = 36000;
    const fs::path first = Write("a.mp4");
    const fs::path second = Write("b.mp4");
    const TimedRecording inputs[] = {{second, ten + 3}, {first, ten}};
    const Expected<JoinedRecordings> saved =
        ExtractRecordingsRange(inputs, ten + 1, ten + 4, joined_);
    ASSERT_TRUE(saved) << saved.error().detail;
    EXPECT_EQ(saved->used, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(saved->startMs, (ten + 1) * 1000);
    EXPECT_EQ(saved->durationMs, 4000);
    const auto video = Samples(first, 0);
    const auto metadata = Samples(first, 1);
    EXPECT_EQ(Samples(joined_, 0),
              (std::vector<std::vector<std::uint8_t>>{video[2], video[3], video[4], video[5],
                                                      video[0], video[1], video[2], video[3]}));
    EXPECT_EQ(Samples(joined_, 1), (std::vector<std::vector<std::uint8_t>>{
                                       metadata[1], metadata[2], metadata[0], metadata[1]}));
    const MovieTables out = Tables(joined_);
    EXPECT_EQ(out.tracks[0].sync, (std::vector<std::uint32_t>{1, 3, 5, 7}));
    EXPECT_EQ(out.movieDuration, 4000u);

    // One recording alone: the cut's key-frame rule at the start (second 2.2 starts at the key
    // frame of second 2).
    fs::remove(joined_);
    const Expected<JoinedRecordings> inside =
        ExtractRecordingsRange(inputs, ten + 2, ten + 2, joined_);
    ASSERT_TRUE(inside) << inside.error().detail;
    EXPECT_EQ(inside->used, std::vector<std::size_t>{1});
    EXPECT_EQ(inside->startMs, (ten + 2) * 1000);
    EXPECT_EQ(inside->durationMs, 1000);
}

TEST_F(RecordingJoinTest, ARangeThatHoldsNoRecordingWritesNothing) {
    const std::int64_t ten = 36000;
    const fs::path first = Write("a.mp4");
    const TimedRecording inputs[] = {{first, ten}, {first, ten + 10}};
    for (const auto& [from, to] : {std::pair{ten - 10, ten - 1}, std::pair{ten + 3, ten + 9},
                                   std::pair{ten + 13, ten + 20}, std::pair{ten + 2, ten + 1}}) {
        SCOPED_TRACE(std::to_string(from - ten) + " to " + std::to_string(to - ten));
        const Expected<JoinedRecordings> saved = ExtractRecordingsRange(inputs, from, to, joined_);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().code, ErrorCode::InvalidArgument);
    }
    EXPECT_EQ(FileNames(dir_.path()), std::set<std::string>{"a.mp4"});
    // A range that starts before the first recording starts with it; one that ends after the
    // last ends with it.
    const Expected<JoinedRecordings> all =
        ExtractRecordingsRange(inputs, ten - 5, ten + 50, joined_);
    ASSERT_TRUE(all) << all.error().detail;
    EXPECT_EQ(all->startMs, ten * 1000);
    EXPECT_EQ(all->durationMs, 6000);
}

}  // namespace
