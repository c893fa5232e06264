#pragma once

#include "core/base/expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The repair of a recording cut short by a power loss (MP4FileParser::CutShortMedia): its
// media data ends where the power went and it has no movie box. The repair learns from a
// healthy recording of the same camera (the reference) what the recorder writes: each track's
// sample description with its codec parameters, time scale and sample durations, the order in
// which it interleaves the tracks, and the metadata track's layout. It then walks the broken
// file's media data (WalkMediaData) and writes a new file in the recorder's layout: the broken
// file's leading boxes and media data up to the end of its last whole sample, and a movie box
// built from the reference's tracks (SourceTrack::WithSamples, BuildTrack) that describes the
// samples found. A half-written last sample is left out.
//
// Errors: Damaged when the broken file is no recording cut short or holds nothing to recover;
// Mismatch when the reference is not of the same camera (its codec parameters, tracks or
// interleaving do not fit the media data); Unsupported for a reference the repair cannot learn
// from; Exists for a destination that is there already; Cancelled; WriteFailed. The broken file
// and the reference are only read; the destination appears complete or not at all.

struct RepairedTrack {
    std::string handler;  // "vide", "meta"
    std::uint32_t samples = 0;
    std::uint64_t milliseconds = 0;
};

struct RepairedRecording {
    std::vector<RepairedTrack> tracks;  // in the reference's order
    std::int64_t mediaBytes = 0;        // of the broken file's media data kept
    std::int64_t lostBytes = 0;         // after the last whole sample
    std::string ending;  // why the rest is left out: "the last sample was cut off"...
};

// Receives how much of the broken file's media data has been walked (bytes done, of all);
// false cancels the repair before anything is written.
using RepairProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

Expected<RepairedRecording> RepairRecording(const std::filesystem::path& broken,
                                            const std::filesystem::path& reference,
                                            const std::filesystem::path& destination,
                                            const RepairProgress& progress = {});

// Whether `reference` can repair `broken`, told without writing anything: the reference is
// learned and the first few megabytes of the broken file's media data are walked with it. Refuses
// as RepairRecording does (Damaged, Mismatch, Unsupported, NotReadable); a success does not
// promise that the whole repair succeeds, only that the reference is of the same camera.
Expected<void> CheckRepairReference(const std::filesystem::path& broken,
                                    const std::filesystem::path& reference);

// Where a repair is written unless told otherwise: "NAME-repaired.mp4" beside NAME.mp4.
std::filesystem::path RepairedPath(const std::filesystem::path& broken);
