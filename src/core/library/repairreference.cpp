/*
 * Picks the healthy recording that a broken one is repaired against. RepairReferenceCandidates
 * makes every path absolute and normal, keeps the listed recordings below the broken file's
 * grandparent folder, and orders them by the absolute gap between their start time and the broken
 * file's. FindRepairReference then asks CheckRepairReference about the nearest few in turn and
 * returns the first that fits.
 */
#include "core/library/repairreference.h"

#include "core/library/recordingscan.h"
#include "core/model/localtime.h"
#include "core/mp4/recordingrepair.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Whether `path` lies below `folder` (both made absolute and plain first).
bool IsBelow(const fs::path& path, const fs::path& folder) {
    // lexically_relative gives an empty path when no relative path exists, and one starting with
    // ".." when `path` lies outside `folder`; both mean not below. A path equal to `folder` gives
    // "." and counts as below.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

fs::path Plain(const fs::path& path) {
    std::error_code ignored;
    return fs::absolute(path, ignored).lexically_normal();
}

}  // namespace

std::vector<fs::path> RepairReferenceCandidates(const fs::path& broken, const Recordings& listed) {
    const fs::path brokenPath = Plain(broken);
    // Two levels up from the file: /card/DCIM/EVT/x.mp4 gives /card/DCIM, so recordings of the
    // sibling kind folders are candidates too.
    const fs::path card = brokenPath.parent_path().parent_path();
    // The broken file's start comes from its name, else its last-write time; the listed ones use
    // their stored createdTime.
    const std::int64_t start = ToLocalSeconds(recordingscan::ParseRecordingTime(brokenPath));
    std::vector<std::pair<std::int64_t, fs::path>> near;
    for (const RecordingPtr& recording : listed) {
        const fs::path path = Plain(recording->path);
        if (path != brokenPath && IsBelow(path, card)) {
            const std::int64_t distance = ToLocalSeconds(recording->createdTime) - start;
            // The gap is taken absolute, so recordings 30 s before and 30 s after rank equally,
            // and stable_sort keeps them in listed order.
            near.emplace_back(distance < 0 ? -distance : distance, path);
        }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::path> candidates;
    candidates.reserve(near.size());
    for (auto& [distance, path] : near) {
        candidates.push_back(std::move(path));
    }
    return candidates;
}

Expected<fs::path> FindRepairReference(const fs::path& broken, const Recordings& listed) {
    const std::vector<fs::path> candidates = RepairReferenceCandidates(broken, listed);
    std::optional<Error> nearestRefusal;
    const std::size_t tried = std::min(candidates.size(), kMaxTriedReferences);
    for (std::size_t i = 0; i < tried; ++i) {
        const Expected<void> fits = CheckRepairReference(broken, candidates[i]);
        if (fits) {
            return candidates[i];
        }
        // Only the first refusal is kept; it belongs to the nearest candidate, and it is what is
        // reported when none fits.
        if (!nearestRefusal) {
            nearestRefusal = fits.error();
        }
    }
    if (nearestRefusal) {
        return *nearestRefusal;
    }
    return Error{ErrorCode::NotFound, "no healthy recording of the same card is listed"};
}
