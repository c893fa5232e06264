#pragma once

#include "core/catalogue/cataloguequery.h"

#include <string>

// How "query" prints what it found.
enum class OutputForm { Table, Json, JsonLines, GeoJson };

// Prints the answers of `what` (recordings, trips, events) to `filter` from the catalogue `db`
// on standard output in `form`; an Error when the catalogue could not be read.
Expected<void> PrintQuery(const sqlite::Connection& db, const std::string& what,
                          const catalogue::QueryFilter& filter, OutputForm form);
