#pragma once

#include "core/base/expected.h"
#include "core/model/recordinginfo.h"

#include <cstddef>
#include <filesystem>
#include <vector>

// The choice of the healthy recording that repairs one cut short by a power loss
// (RepairRecording): a recording of the same card, so of the same camera, whose channel layout
// fits the broken file's media data, nearest in start time (the recorder's settings change
// seldom, and least between neighbours).

// At most this many of the nearest recordings are tried.
inline constexpr std::size_t kMaxTriedReferences = 8;

// The recordings of `listed` on the same card as `broken` (below the folder above the broken
// file's folder, as the recorder keeps each kind of recording in a folder of its own), nearest
// start time first; the broken file itself is left out. Start times come from the names.
std::vector<std::filesystem::path> RepairReferenceCandidates(const std::filesystem::path& broken,
                                                             const Recordings& listed);

// The nearest candidate that fits (CheckRepairReference), of the first kMaxTriedReferences.
// NotFound when there is no candidate; else the nearest candidate's refusal when none fits.
Expected<std::filesystem::path> FindRepairReference(const std::filesystem::path& broken,
                                                    const Recordings& listed);
