#pragma once

#include "core/base/expected.h"
#include "core/catalogue/sqlitedatabase.h"

#include <cstddef>
#include <cstdint>

namespace catalogue {

// Groups the trips of every camera in the catalogue again from its recordings' rows, by the
// rules of GroupTrips with `gapSeconds` (recordings the reader refused as cut short take no
// part, as they take none in a playlist), and measures each one from its recordings' own
// measures (trips::CombineMeasures), exactly as from their samples. Replaces the trips table;
// notes the gap in trip_rules; returns how many trips there are. Runs within the caller's
// transaction.
Expected<std::size_t> RegroupTrips(const sqlite::Connection& db, std::int32_t gapSeconds);

}  // namespace catalogue
