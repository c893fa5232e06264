#pragma once

#include "core/base/expected.h"
#include "core/catalogue/gsensorevents.h"
#include "core/trips/tripgrouping.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Filling a catalogue from cards: `korvane-tool index` and whatever else indexes.
namespace catalogue {

struct IndexOptions {
    // The camera the recordings are filed under; empty: the name of each PATH's folder (a
    // file's parent folder).
    std::string camera;
    double eventThresholdG = kDefaultEventThresholdG;
    std::int32_t tripGapSeconds = trips::kDefaultGapSeconds;
    // Asked before each recording: true stops the run, which then changes nothing and fails
    // with ErrorCode::Cancelled (the viewer closing during a long first index).
    std::function<bool()> cancelled;
};

struct IndexReport {
    std::size_t added = 0;       // recordings new to the catalogue
    std::size_t updated = 0;     // read again: their size or modification time had changed
    std::size_t unchanged = 0;   // skipped: same path, size and modification time
    std::size_t removed = 0;     // rows of files that are gone from an indexed folder
    std::size_t recameraed = 0;  // unchanged, but filed under another camera now
    std::size_t trips = 0;       // trips in the whole catalogue afterwards
};

// Receives what the index passes over (a PATH that is not there, a file that is no recording),
// as it happens.
using IndexProblemHandler = std::function<void(const Error& problem)>;

// Brings the catalogue at `database` (created when missing) up to date with the recordings
// found in `paths` (folders walked as the viewer walks a drop of them, files taken): a
// recording whose path, size and modification time are unchanged is skipped, the others are
// read (metadata only) and their rows replaced; rows of recordings under an indexed folder
// whose files are gone are dropped, but a PATH that is not there at all (a card taken out)
// keeps its rows. Then the trips of every camera are grouped again, when a row or the gap
// changed. All of it is one
// transaction: a run that fails or is killed leaves the catalogue as it was before.
// Errors: the catalogue's (not SQLite, newer schema, locked by another writer: ErrorCode::Busy)
// or a failed write; nothing is changed then.
Expected<IndexReport> IndexPaths(const std::filesystem::path& database,
                                 const std::vector<std::string>& paths, const IndexOptions& options,
                                 const IndexProblemHandler& problems);

}  // namespace catalogue
