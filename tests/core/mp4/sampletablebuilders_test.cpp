/*
 * Checks how each sample table is cut down to a sample range, given as its first zero-based sample
 * and a count: time-to-sample runs are trimmed at both ends, sync samples are renumbered from the
 * range start, and sample sizes keep only the range's entries or the constant size.
 */
#include "core/mp4/sampletablebuilders.h"

#include <gtest/gtest.h>

namespace {

using Runs = std::vector<TimeToSampleBox::Run>;

// Runs of 3 × 10, 2 × 20 and 4 × 30 units: samples 0-2, 3-4 and 5-8.
TEST(CutTimeToSample, CutsTheRunsAtTheRangeEnds) {
    const TimeToSampleBox source{{{3, 10}, {2, 20}, {4, 30}}};
    struct Case {
        const char* name;
        SampleRange range;
        Runs runs;
        std::uint64_t duration;
    };
    // {1, 7} takes samples 1-7: two of the first run, the whole second run and three of the last,
    // so 20 + 40 + 90 = 150 units.
    const Case cases[] = {
        {"inside one run", {5, 2}, {{2, 30}}, 60},
        {"first and last cut, middle whole", {1, 7}, {{2, 10}, {2, 20}, {3, 30}}, 150},
        {"whole table", {0, 9}, {{3, 10}, {2, 20}, {4, 30}}, 190},
        {"run boundaries", {3, 2}, {{2, 20}}, 40},
        {"nothing", {4, 0}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeToSampleBox cut = CutTimeToSample(source, c.range);
        EXPECT_EQ(cut.runs, c.runs);
        EXPECT_EQ(cut.Duration(), c.duration);
    }
}

TEST(CutSyncSamples, RenumbersTheSyncSamplesInTheRange) {
    // Sync every 30th sample from the first, as the recorder writes them.
    const SyncSampleBox source{{1, 31, 61, 91}};
    // Sync numbers are 1-based. Samples 30-69 hold sync samples 31 and 61, which become 1 and 31
    // counted from the range start.
    EXPECT_EQ(CutSyncSamples(source, {30, 40}).samples, (std::vector<std::uint32_t>{1, 31}));
    // A range that starts between sync samples lists where they really are.
    EXPECT_EQ(CutSyncSamples(source, {29, 40}).samples, (std::vector<std::uint32_t>{2, 32}));
    // Samples 1-20 lie between the first two sync samples, so none is kept.
    EXPECT_TRUE(CutSyncSamples(source, {1, 20}).samples.empty());
}

TEST(CutSampleSizes, KeepsTheRangesEntriesOrTheConstantSize) {
    const SampleSizeBox cut = CutSampleSizes({0, 4, {5, 6, 7, 8}}, {1, 2});
    EXPECT_EQ(cut.sampleCount, 2u);
    EXPECT_EQ(cut.sizes, (std::vector<std::uint32_t>{6, 7}));
    // With a constant size of 131 there are no entries. The box is its 8-byte header, version and
    // flags, the size and the count: 20 bytes.
    const SampleSizeBox constant = CutSampleSizes({131, 60, {}}, {10, 10});
    EXPECT_EQ(constant.constantSize, 131u);
    EXPECT_EQ(constant.sampleCount, 10u);
    EXPECT_EQ(BoxBytes(constant).size(), 20u);
}

}  // namespace
