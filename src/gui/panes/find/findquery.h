#pragma once

#include "core/base/expected.h"
#include "core/catalogue/nearbox.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the Find box asks of the catalogue, and the rows it shows. Plain C++ that runs on the
// panel's background job: any thread, one catalogue connection per call.
namespace findquery {

struct FindRequest {
    enum class What {
        Events,      // the events (Event recordings, G-sensor jolts) that pass the filters
        Recordings,  // the recordings that pass near a place ("Recordings here")
    };
    What what = What::Events;
    std::optional<catalogue::NearQuery> near;
    std::optional<std::int64_t> from;  // local seconds
    std::optional<std::int64_t> to;
    std::optional<double> minG;  // events: how far the peak stands above the median
};

struct FindResult {
    std::string camera;  // the card it was indexed from
    std::string path;
    std::string name;
    std::int64_t time = 0;  // local seconds of the moment shown
    std::string type;       // events: their kind; recordings: the type's name
    std::optional<double> g;
    std::optional<double> distanceMeters;  // from the place asked about
    double offsetSeconds = 0.0;            // the moment, within its recording
};

// Answers `request` from the catalogue at `database`, in time order. A recording's moment is its
// fix nearest to the place (its start without a place). A catalogue that is not there yet
// answers nothing; one that cannot be read, its error.
Expected<std::vector<FindResult>> Find(const std::filesystem::path& database,
                                       const FindRequest& request);

// How many recordings the catalogue at `database` holds (0 when it is not there yet).
Expected<std::int64_t> CatalogueSize(const std::filesystem::path& database);

}  // namespace findquery
