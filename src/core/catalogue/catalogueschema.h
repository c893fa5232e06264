#pragma once

#include "core/base/expected.h"
#include "core/catalogue/sqlitedatabase.h"

#include <cstdint>
#include <filesystem>

// The catalogue file: an SQLite database that says it is one (its application id) and which
// version of the tables it holds (its user version). A program opens a catalogue of its own
// version or an older one, which it brings forward; a newer one, a file that is no SQLite
// database or an SQLite database of another program it refuses without changing a byte.
namespace catalogue {

// "KVC1" in the database header's application id field.
inline constexpr std::int32_t kApplicationId = 0x4B564331;
// The version of the tables this program reads and writes.
inline constexpr std::int64_t kSchemaVersion = 3;

// Opens the catalogue at `path` for reading: it must exist and be of this program's version.
// The connection reads in one read transaction, so that all its queries see the same commit
// whatever an index writes meanwhile.
Expected<sqlite::Connection> OpenForReading(const std::filesystem::path& path);

// Opens the catalogue at `path` for writing, creating it when it is missing. The connection
// holds the write lock in `transaction` (another writer makes this fail with ErrorCode::Busy)
// and the tables have been brought to kSchemaVersion within it; nothing is on the file until
// the caller commits.
struct WritableCatalogue {
    sqlite::Connection connection;
    sqlite::Transaction transaction;
};
Expected<void> OpenForWriting(const std::filesystem::path& path, WritableCatalogue& catalogue);

// The version of the tables in an open catalogue (0 for an empty database).
Expected<std::int64_t> SchemaVersion(const sqlite::Connection& connection);

}  // namespace catalogue
