#pragma once

#include "core/base/expected.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Joins recordings one after another into one new MP4 file without re-encoding, whole or cut to a
// time range that spans several of them (the recordings of one trip).
//
// Every track of every recording is kept in order: the joined file's track k holds the samples of
// track k of each recording one after the other, byte for byte, with its sample tables rebuilt
// and its durations summed, so the recorder's GPS and G-sensor track of the joined file is the
// recordings' tracks in order. The recordings lie one after another on the joined file's
// timeline, each as long as its longest track; a track that ends before its recording does holds
// its last sample to the end, so the tracks stay in step, and an edit list a recording carries
// (a delayed start) is carried to its place. In the media data the samples of each recording
// keep the recorder's interleaving, so the file plays from one place at a time.
//
// The recordings must share their track layout: the same number of tracks, and for each track
// the same kind, sample description, sample-to-chunk layout, sync table presence and (for the
// metadata track) record layout; otherwise the join is refused with ErrorCode::Mismatch naming
// the first recording and track that differ. A recording cut short (truncated) is refused as
// Damaged with a detail naming it "... is cut short". Like a cut, only the recorder's layout is
// accepted (SourceTrack) and the result must stay below 2 GiB. Everything is read and checked
// before the destination is created; the destination appears complete and flushed, or not at
// all, and an existing file of that name is never touched. The recordings are only read.
// Details name recordings by their paths as given.

// What a join or cut holds.
struct JoinedRecordings {
    std::vector<std::size_t> used;  // the inputs it holds, as indices into those given, in order
    std::int64_t startMs = 0;       // its start: see each function
    std::int64_t durationMs = 0;    // its length (its longest track)
};

// Joins the whole of every recording of `inputs`, in the order given. `startMs` is 0.
Expected<JoinedRecordings> JoinRecordings(std::span<const std::filesystem::path> inputs,
                                          const std::filesystem::path& destination);

// A recording with its start on the local clock (ToLocalSeconds of the time in its name).
struct TimedRecording {
    std::filesystem::path path;
    std::int64_t startSeconds = 0;
};

// Saves the wall-clock seconds `fromSeconds` to `toSeconds` (both included, local clock) of
// recordings that follow each other, such as the recordings of one trip: the recordings are taken
// in the order of their starts, each spanning its start plus its length; the copy starts in the
// first recording that has not ended by `fromSeconds` (at the key frame at or before that second,
// by the rule of a cut, or at its start when `fromSeconds` lies before it) and ends with the last
// recording that starts before `toSeconds` + 1, at its last sample that starts before then.
// Recordings in between are kept whole. `startMs` is the copy's start on the local clock in ms.
// InvalidArgument when the range is empty or holds no sample of any recording.
Expected<JoinedRecordings> ExtractRecordingsRange(std::span<const TimedRecording> inputs,
                                                  std::int64_t fromSeconds, std::int64_t toSeconds,
                                                  const std::filesystem::path& destination);
