#pragma once

#include "core/mp4/boxes/samplesizes.h"
#include "core/mp4/boxes/syncsamples.h"
#include "core/mp4/boxes/timetosample.h"

#include <cstdint>

// The sample tables of a time-range cut: each takes a source table (already checked by
// SourceTrack against the track's sample count) and the kept samples, and returns the table of
// the copy.

// Kept samples of one track: `count` samples from the 0-based sample `first` on.
struct SampleRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;

    std::uint32_t End() const { return first + count; }
};

// Sample sizes: a constant size stays one with the new count; a table keeps the range's entries.
SampleSizeBox CutSampleSizes(const SampleSizeBox& source, SampleRange range);

// Time to sample: the runs of the source cut down to the range (Duration() is the range's).
TimeToSampleBox CutTimeToSample(const TimeToSampleBox& source, SampleRange range);

// Sync samples: the source's sync samples that fall in the range, numbered from the range's
// first sample (1-based). The recorder marks every 30th sample from the first, so a cut that
// starts on a whole second lists 1, 31, 61, ...
SyncSampleBox CutSyncSamples(const SyncSampleBox& source, SampleRange range);
