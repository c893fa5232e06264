/*
 * Each function walks its source table once and renumbers the kept part from the range's first
 * sample.
 */
#include "core/mp4/sampletablebuilders.h"

#include <algorithm>

SampleSizeBox CutSampleSizes(const SampleSizeBox& source, SampleRange range) {
    // With a constant size the size table stays empty and only the count changes.
    SampleSizeBox out{source.constantSize, range.count, {}};
    if (source.constantSize == 0) {
        // The range is taken to lie within the table, as SourceTrack checked beforehand.
        out.sizes.assign(source.sizes.begin() + range.first, source.sizes.begin() + range.End());
    }
    return out;
}

TimeToSampleBox CutTimeToSample(const TimeToSampleBox& source, SampleRange range) {
    // Every source run that overlaps the range contributes its overlap: the first and last
    // runs are cut, those between are kept whole.
    TimeToSampleBox out;
    std::uint64_t runStart = 0;
    for (const TimeToSampleBox::Run& run : source.runs) {
        // Runs are consecutive, so no later run can overlap the range. With runs 10×1000 and 5×500
        // and range first 8, count 4, the result is 2×1000 and 2×500.
        if (runStart >= range.End()) {
            break;
        }
        const std::uint64_t runEnd = runStart + run.count;
        const std::uint64_t from = std::max<std::uint64_t>(runStart, range.first);
        const std::uint64_t to = std::min<std::uint64_t>(runEnd, range.End());
        if (from < to) {
            out.runs.push_back({static_cast<std::uint32_t>(to - from), run.delta});
        }
        runStart = runEnd;
    }
    return out;
}

SyncSampleBox CutSyncSamples(const SyncSampleBox& source, SampleRange range) {
    SyncSampleBox out;
    for (const std::uint32_t sample : source.samples) {  // 1-based
        // A 1-based number s is the 0-based sample s−1, which lies in the range when first < s <=
        // End. With first 30, sample 31 becomes 1.
        if (sample > range.first && sample <= range.End()) {
            out.samples.push_back(sample - range.first);
        }
    }
    return out;
}
