#include "core/mp4/timerangeextractor.h"

#include "cutcheck.h"
#include "cutfixture.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <numeric>
#include <set>
#include <span>

namespace {

using mp4test::CutSource;
using mp4test::CutSourceOptions;

void WriteFile(const std::filesystem::path& path, const mp4test::Bytes& bytes) {
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

using testsupport::ReadFile;

// Every name in `dir`, hidden ones included.
std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class CutFixtureTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(source_, CutSource::Build()); }

    // Cuts the fixture built with `options` into a fresh output; the saved range, with a test
    // failure when nothing was saved.
    SavedRange Cut(const CutSourceOptions& options, std::int64_t start, std::int64_t end) {
        WriteFile(source_, CutSource::Build(options));
        std::filesystem::remove(output_);
        std::string error;
        SavedRange saved;
        EXPECT_TRUE(ExtractTimeRange(source_, start, end, output_, error, &saved)) << error;
        return saved;
    }

    TempDir dir_;
    const std::filesystem::path source_ = dir_.path() / "source.mp4";
    const std::filesystem::path output_ = dir_.path() / "cut.mp4";
};

// Ranges over the three-second fixture with its sync samples starting on the second, 1 ms
// before it and 1 ms after it, and with sync samples 2 s apart. A video track starts at the sync
// sample at or before the sample showing at the start second; the metadata track (a sample a
// second, no sync table) at its sample of the second nearest the instant where the video starts
// (the second the copy's name tells), so that both stay in step. Both end with the last sample
// that starts before the end second + 1.
struct RangeCase {
    const char* name;
    std::array<std::uint32_t, 6> videoDurations;
    std::vector<std::uint32_t> sourceSync;
    std::int64_t start, end;
    std::int64_t actualStartMs;
    std::uint32_t videoFirst, videoCount;
    std::vector<std::uint32_t> videoSync;
    std::uint32_t metadataFirst, metadataCount;
};

TEST_F(CutFixtureTest, EveryTrackStartsWhereTheVideosKeyFrameDoes) {
    // Sample starts: 0, 500, 1000, ...; 0, 499, 999, 1499, 1999, 2499; 0, 501, 1001, ...
    const std::array<std::uint32_t, 6> onTime = {500, 500, 500, 500, 500, 500};
    const std::array<std::uint32_t, 6> early = {499, 500, 500, 500, 500, 501};
    const std::array<std::uint32_t, 6> late = {501, 500, 500, 500, 500, 499};
    const std::vector<std::uint32_t> everySecond = {1, 3, 5};
    const std::vector<std::uint32_t> everyTwo = {1, 5};
    const RangeCase cases[] = {
        {"first second", onTime, everySecond, 0, 0, 0, 0, 2, {1}, 0, 1},
        {"middle second", onTime, everySecond, 1, 1, 1000, 2, 2, {1}, 1, 1},
        {"whole recording", onTime, everySecond, 0, 2, 0, 0, 6, {1, 3, 5}, 0, 3},
        {"last two seconds", onTime, everySecond, 1, 2, 1000, 2, 4, {1, 3}, 1, 2},
        {"end past the recording", onTime, everySecond, 2, 100, 2000, 4, 2, {1}, 2, 1},
        // The sync sample showing at the start second began 1 ms before it: the metadata starts
        // with that second's sample all the same. The next second's sync sample, starting 1 ms
        // before the end, is kept too.
        {"early, first second", early, everySecond, 0, 0, 0, 0, 3, {1, 3}, 0, 1},
        {"early, middle second", early, everySecond, 1, 1, 999, 2, 3, {1, 3}, 1, 1},
        {"early, last second", early, everySecond, 2, 2, 1999, 4, 2, {1}, 2, 1},
        // The sample showing at the start second is not a sync sample: the cut starts at the one
        // before it, and the metadata with the second nearest to it.
        {"late, middle second", late, everySecond, 1, 1, 0, 0, 4, {1, 3}, 0, 2},
        {"late, last second", late, everySecond, 2, 100, 1001, 2, 4, {1, 3}, 1, 2},
        // Key frames 2 s apart, the start between two of them: a second more at the front.
        {"2 s key frames, start between", onTime, everyTwo, 1, 1, 0, 0, 4, {1}, 0, 2},
        {"2 s key frames, start on one", onTime, everyTwo, 2, 2, 2000, 4, 2, {1}, 2, 1},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CutSourceOptions options;
        options.videoDurations = c.videoDurations;
        options.videoSync = c.sourceSync;
        const SavedRange saved = Cut(options, c.start, c.end);
        EXPECT_EQ(saved.startMs, c.actualStartMs);
        const auto durations = std::span(c.videoDurations).subspan(c.videoFirst, c.videoCount);
        const std::uint32_t videoDuration = std::accumulate(durations.begin(), durations.end(), 0u);
        cutcheck::ExpectCut(source_, output_,
                            {{c.videoFirst, c.videoCount, videoDuration, c.videoSync},
                             {c.metadataFirst, c.metadataCount, 1000 * c.metadataCount, {}}});
        EXPECT_EQ(saved.endMs - saved.startMs, std::max(videoDuration, 1000 * c.metadataCount));
        EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"source.mp4", "cut.mp4"}));
    }
}

// The headers' second version and 64-bit chunk offsets are read; the copy is written with what
// its values need.
TEST_F(CutFixtureTest, TakesVersionOneHeadersAnd64BitChunkOffsets) {
    CutSourceOptions options;
    options.trackHeaderVersion = 1;
    options.mediaHeaderVersion = 1;
    options.co64 = true;
    Cut(options, 1, 2);
    cutcheck::ExpectCut(source_, output_, {{2, 4, 2000, {1, 3}}, {1, 2, 2000, {}}});
}

// A plain edit list is carried into the copy, moved so that the copy starts where the video's
// first key frame shows.
TEST_F(CutFixtureTest, CarriesAPlainEditListMovedToTheStart) {
    using Edit = EditListBox::Edit;
    const Edit from250{2750, 250, 1, 0};
    const Edit empty500{500, -1, 1, 0};
    const Edit after500{2500, 0, 1, 0};
    struct Case {
        const char* name;
        std::vector<Edit> source;
        std::int64_t start, actualStartMs;  // the range ends with the start second
        cutcheck::ExpectedTrack video;
        std::vector<Edit> copy;
        cutcheck::ExpectedTrack metadata;
    };
    const Case cases[] = {
        {"one media edit",
         {{3000, 0, 1, 0}},
         1,
         1000,
         {2, 2, 1000, {1}},
         {{1000, 0, 1, 0}},
         {1, 1, 1000}},
        // Media time 250 shows at 0: the key frame at media 1000 shows at 750, nearest second 1.
        {"media edit from 250 ms",
         {from250},
         1,
         750,
         {2, 3, 1500, {1, 3}},
         {{1500, 0, 1, 0}},
         {1, 1, 1000}},
        // The video shows from 500 ms on: its first frame then; half a second rounds up.
        {"empty edit, start after it",
         {empty500, after500},
         1,
         500,
         {0, 3, 1500, {1, 3}},
         {{1500, 0, 1, 0}},
         {1, 1, 1000}},
        {"empty edit, start before it",
         {empty500, after500},
         0,
         0,
         {0, 1, 500, {1}, 1000},
         {empty500, {500, 0, 1, 0}},
         {0, 1, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutSourceOptions options;
        options.videoEdits = c.source;
        EXPECT_EQ(Cut(options, c.start, c.start).startMs, c.actualStartMs);
        cutcheck::ExpectCut(source_, output_, {c.video, c.metadata});
        MP4FileParser parser;
        ASSERT_TRUE(parser.Open(output_));
        const cutcheck::MovieTables copy = cutcheck::ReadTables(parser);
        EXPECT_EQ(copy.tracks.at(0).edits, c.copy);
        EXPECT_TRUE(copy.tracks.at(1).edits.empty());
    }
}

TEST_F(CutFixtureTest, ConstantSizeTableStaysTwentyBytes) {
    std::string error;
    ASSERT_TRUE(ExtractTimeRange(source_, 1, 2, output_, error)) << error;
    MP4FileParser parser;
    ASSERT_TRUE(parser.Open(output_));
    const cutcheck::MovieTables movie = cutcheck::ReadTables(parser);
    ASSERT_EQ(movie.tracks.size(), 2u);
    EXPECT_EQ(movie.tracks[1].sampleSizeBoxSize, 20u);
    EXPECT_EQ(movie.tracks[1].sizes, std::vector<std::uint32_t>(2, CutSource::kMetadataSize));
}

TEST_F(CutFixtureTest, RangesThatKeepNothingLeaveNoFile) {
    const std::pair<std::int64_t, std::int64_t> ranges[] = {
        {3, 5},    // starts where the recording ends
        {50, 60},  // far past it
        {2, 1},    // ends before it starts
        {-1, 1},   // starts before the recording
    };
    for (const auto& [start, end] : ranges) {
        SCOPED_TRACE(std::to_string(start) + " to " + std::to_string(end));
        std::string error;
        EXPECT_FALSE(ExtractTimeRange(source_, start, end, output_, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"source.mp4"});
    }
}

TEST_F(CutFixtureTest, ExistingDestinationIsLeftUntouched) {
    testsupport::WriteFile(output_, "the user's own file");
    const auto modified = std::filesystem::last_write_time(output_);
    std::string error;
    EXPECT_FALSE(ExtractTimeRange(source_, 0, 2, output_, error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(output_), "the user's own file");
    EXPECT_EQ(std::filesystem::last_write_time(output_), modified);
    // A dangling link is a name that exists too: nothing is created through it.
    const std::filesystem::path link = dir_.path() / "link.mp4";
    std::filesystem::create_symlink(dir_.path() / "elsewhere.mp4", link);
    EXPECT_FALSE(ExtractTimeRange(source_, 0, 2, link, error));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "elsewhere.mp4"));
}

TEST_F(CutFixtureTest, SourceIsNeverChanged) {
    const std::string before = ReadFile(source_);
    std::string error;
    ASSERT_TRUE(ExtractTimeRange(source_, 0, 1, output_, error)) << error;
    EXPECT_EQ(ReadFile(source_), before);
    EXPECT_FALSE(ExtractTimeRange(source_, 0, 1, source_, error));  // onto itself
    EXPECT_EQ(ReadFile(source_), before);
}

// Sources that break the recorder's layout are refused before anything is written.
struct RefusalCase {
    const char* name;
    CutSourceOptions options;
    const char* reason;  // part of the error text
};

TEST_F(CutFixtureTest, RefusesSourcesOutsideTheRecordersLayout) {
    const auto with = [](auto change) {
        CutSourceOptions options;
        change(options);
        return options;
    };
    const RefusalCase cases[] = {
        {"track time scale", with([](auto& o) { o.trackTimeScale = 600; }), "time scale 600"},
        {"movie time scale", with([](auto& o) { o.movieTimeScale = 90000; }), "time scale 90000"},
        {"two samples per chunk", with([](auto& o) { o.samplesPerChunk = 2; }),
         "several samples per chunk"},
        {"box after the sample table", with([](auto& o) { o.boxAfterSampleTable = true; }),
         "boxes follow the sample table"},
        {"two media edits", with([](auto& o) {
             o.videoEdits = {{1000, 0, 1, 0}, {1000, 2000, 1, 0}};
         }),
         "edit list cannot be carried into a cut"},
        {"edit at half speed", with([](auto& o) {
             o.videoEdits = {{3000, 0, 0, 0x4000}};
         }),
         "edit list cannot be carried into a cut"},
        {"empty edit list", with([](auto& o) {
             o.videoEdits = {{0, -1, 1, 0}};
         }),
         "cannot be carried"},
        {"edit beyond any recording", with([](auto& o) {
             o.videoEdits = {{std::uint64_t{1} << 41, 0, 1, 0}};
         }),
         "beyond any recording"},
        {"no object descriptor", with([](auto& o) { o.objectDescriptor = false; }),
         "object descriptor"},
        {"sample past the end", with([](auto& o) { o.lastOffsetShift = 5000; }),
         "outside the file"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(source_, CutSource::Build(c.options));
        std::string error;
        EXPECT_FALSE(ExtractTimeRange(source_, 0, 2, output_, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"source.mp4"});
    }
}

TEST_F(CutFixtureTest, RefusesFilesOfTwoGibibytes) {
    std::filesystem::resize_file(source_, std::uintmax_t{1} << 31);  // sparse
    std::string error;
    EXPECT_FALSE(ExtractTimeRange(source_, 0, 2, output_, error));
    EXPECT_NE(error.find("2 GiB"), std::string::npos) << error;
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"source.mp4"});
}

TEST_F(CutFixtureTest, RefusesNamesTheViewerWouldNotOpen) {
    const std::filesystem::path upper = dir_.path() / "source.MP4";
    std::filesystem::rename(source_, upper);
    std::string error;
    EXPECT_FALSE(ExtractTimeRange(upper, 0, 2, output_, error));
    EXPECT_FALSE(ExtractTimeRange(dir_.path() / "missing.mp4", 0, 2, output_, error));
    EXPECT_FALSE(ExtractTimeRange(upper, 0, 2, dir_.path() / "no-folder" / "cut.mp4", error));
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"source.MP4"});
}

// A write that fails half-way (here: the file size limit) leaves no file under any name.
TEST_F(CutFixtureTest, FailedWriteLeavesNothing) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool saved = ExtractTimeRange(source_, 0, 2, output_, error);
        _exit(!saved && error.find("Cannot") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"source.mp4"});
}

// A track the walk of the movie box cannot reach (here the metadata track, behind a broken box
// header) would be missing from the cut: the source is refused rather than cut without it.
TEST_F(CutFixtureTest, RefusesAMovieBoxWhoseTracksCannotAllBeRead) {
    const mp4test::Bytes whole = CutSource::Build();
    const std::string text(whole.begin(), whole.end());
    const std::size_t metadataTrack = text.find("trak", text.find("trak") + 4) - 4;
    const struct {
        const char* name;
        std::size_t at;
        mp4test::Bytes header;
    } cases[] = {
        {"size 0", metadataTrack, mp4test::U32(0)},
        {"size 7", metadataTrack, mp4test::U32(7)},
        {"no type", metadataTrack + 4, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mp4test::Bytes broken = whole;
        std::copy(c.header.begin(), c.header.end(), broken.begin() + static_cast<long>(c.at));
        WriteFile(source_, broken);
        std::string error;
        EXPECT_FALSE(ExtractTimeRange(source_, 0, 2, output_, error));
        EXPECT_NE(error.find("a track there could not be kept"), std::string::npos) << error;
        EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"source.mp4"});
    }
}

}  // namespace
