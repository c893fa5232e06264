#pragma once

#include "core/base/expected.h"
#include "core/evidence/incidentsummary.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The incident package: what an insurer or the police need of an incident, in one BagIt bag
// that its receiver can check. The bag holds
// - data/originals/FOLDER/NAME: every recording of the range, byte for byte with its
//   modification time, under its card folder's name, and the card's settings file;
// - data/clip.mp4: the range with its padding as one file without re-encoding, joined and cut
//   across the continuous recordings (the event recordings when there are none);
// - data/track.gpx, .kml, .geojson, .csv: the GPS track of the clip's recordings, with the
//   event recordings as events;
// - data/report.pdf: the printed report with the summary of the range, which the caller's
//   ReportWriter draws (the core draws no pages);
// - the BagIt tag files with SHA-256 manifests.
// A recording belongs to the range when it overlaps the range with its padding (its start from
// its name, its length from its metadata). A recording whose metadata cannot be read (cut short
// by a power loss, most often) and that starts within the padded range is copied as an original,
// named as damaged, and left out of the clip. Recordings whose tracks differ cannot be joined into
// one clip: it then holds the recording of the range's start alone, and the package notes why.
//
// The originals are hashed as they are read, and the copies hashed again once flushed; a
// difference fails the package. The bag is built in a hidden folder beside the destination and
// renamed to it only when complete, so a failure or a cancel leaves nothing. The originals are
// only read. Runs on the caller's thread; one package at a time per destination.
namespace evidence {

struct PackageRequest {
    std::vector<std::filesystem::path> recordings;  // the candidates, any order (a card's)
    std::int64_t fromSeconds = 0;       // the range on the recorder's clock (ToLocalSeconds), both
    std::int64_t toSeconds = 0;         // ends included
    std::int64_t padSeconds = 10;       // of the clip, either side
    std::filesystem::path destination;  // the bag's folder, which must not exist
    std::optional<std::filesystem::path> settingsFile;  // the card's, copied when given
    // Writes data/report.pdf (the path given) from the summary of the range, once the originals
    // are copied and hashed; an error fails the package. No report when empty.
    std::function<Expected<void>(const IncidentSummary&, const std::filesystem::path&)> writeReport;
    std::string softwareAgent;  // Bag-Software-Agent: the program's name and version
    std::string baggingDate;    // Bagging-Date: "YYYY-MM-DD"
};

struct Package {
    std::vector<std::filesystem::path> originals;  // copied, in time order
    std::vector<std::filesystem::path> damaged;    // of those, the ones left out of the clip
    std::int64_t clipStartMs = 0;                  // the clip's start on the recorder's clock
    std::int64_t clipDurationMs = 0;
    std::uint64_t payloadBytes = 0;
    std::size_t payloadFiles = 0;
    std::vector<std::string> notes;  // what the package could not do as asked, and why
};

// The settings file of the card that holds `recording` (setting/velmar_setup.new, else .old, in
// the recording's folder or one of the three above it), if there is one.
std::optional<std::filesystem::path> FindCardSettingsFile(const std::filesystem::path& recording);

// Called with the bytes copied so far and the total to copy; false cancels the package.
using PackageProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Makes the package. Errors: InvalidArgument (a range that ends before it starts), NotFound
// ("no recording overlaps ..."), Exists (the destination is there: never merged), Mismatch
// (recordings of the clip whose tracks differ), WriteFailed / NoSpace (the destination's
// medium), NotReadable (an original that cannot be read or vanished), Damaged (a copy whose
// digest differs from its original's), Cancelled.
Expected<Package> MakePackage(const PackageRequest& request, const PackageProgress& progress = {});

}  // namespace evidence
