#include "core/catalogue/catalogueschema.h"

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace catalogue {
namespace {

// The steps that bring the tables from each version to the next: kMigrations[v] goes from v to
// v + 1. A released step never changes; a new version appends one.
//
// Paths and names are blobs, kept byte for byte whatever they hold. Times are local seconds as
// the recorder keeps them (core/model/localtime.h). Virtual R*Tree tables index the places of
// fixes and events by bounding box (in single precision, rounded outwards) and carry what a
// near query needs besides (the exact place, a fix's recording), so that it reads no other
// table; triggers keep them in step with their rows.
constexpr std::array<const char*, kSchemaVersion> kMigrations = {
    R"(
CREATE TABLE recordings (
    id INTEGER PRIMARY KEY,
    path BLOB NOT NULL UNIQUE,
    name BLOB NOT NULL,
    size INTEGER NOT NULL,
    mtime_ns INTEGER NOT NULL,
    camera TEXT NOT NULL,
    type TEXT NOT NULL,
    start INTEGER NOT NULL,
    duration INTEGER NOT NULL,
    channels INTEGER NOT NULL,
    damaged INTEGER NOT NULL,
    cut_short INTEGER NOT NULL,
    problem TEXT
);
CREATE INDEX recordings_start ON recordings(start);
CREATE TABLE fixes (
    id INTEGER PRIMARY KEY,
    recording INTEGER NOT NULL REFERENCES recordings(id) ON DELETE CASCADE,
    offset REAL NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL,
    speed_kmh REAL
);
CREATE INDEX fixes_recording ON fixes(recording);
CREATE VIRTUAL TABLE fix_places USING rtree(id, min_lat, max_lat, min_lon, max_lon,
    +recording INTEGER, +latitude REAL, +longitude REAL);
CREATE TRIGGER fixes_place_gone AFTER DELETE ON fixes BEGIN
    DELETE FROM fix_places WHERE id = old.id;
END;
CREATE TABLE events (
    id INTEGER PRIMARY KEY,
    recording INTEGER NOT NULL REFERENCES recordings(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    offset REAL NOT NULL,
    time INTEGER NOT NULL,
    latitude REAL,
    longitude REAL,
    speed_kmh REAL,
    peak_g REAL,
    above_median_g REAL
);
CREATE INDEX events_recording ON events(recording);
CREATE INDEX events_time ON events(time);
CREATE VIRTUAL TABLE event_places USING rtree(id, min_lat, max_lat, min_lon, max_lon,
    +latitude REAL, +longitude REAL);
CREATE TRIGGER events_place_gone AFTER DELETE ON events BEGIN
    DELETE FROM event_places WHERE id = old.id;
END;
CREATE TABLE trips (
    id INTEGER PRIMARY KEY,
    camera TEXT NOT NULL,
    start INTEGER NOT NULL,
    end INTEGER NOT NULL,
    distance_m REAL NOT NULL,
    max_speed_kmh REAL NOT NULL
);
CREATE TABLE trip_members (
    trip INTEGER NOT NULL REFERENCES trips(id) ON DELETE CASCADE,
    recording INTEGER NOT NULL REFERENCES recordings(id) ON DELETE CASCADE,
    role TEXT NOT NULL,
    position INTEGER NOT NULL
);
CREATE INDEX trip_members_trip ON trip_members(trip);
)",
    // What a recording adds to its trip's distance and top speed, so that trips are measured
    // again without reading the files of recordings that did not change.
    R"(
ALTER TABLE recordings ADD COLUMN fix_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE recordings ADD COLUMN distance_m REAL NOT NULL DEFAULT 0;
ALTER TABLE recordings ADD COLUMN max_speed_kmh REAL NOT NULL DEFAULT 0;
ALTER TABLE recordings ADD COLUMN first_lat REAL;
ALTER TABLE recordings ADD COLUMN first_lon REAL;
ALTER TABLE recordings ADD COLUMN last_lat REAL;
ALTER TABLE recordings ADD COLUMN last_lon REAL;
)",
    // The gap the trips were grouped with, so that a run with another gap groups them again.
    R"(
CREATE TABLE trip_rules (gap INTEGER NOT NULL);
INSERT INTO trip_rules VALUES (5);
)",
};

Error Named(const std::filesystem::path& path, Error error) {
    error.detail = "catalogue " + path.string() + ": " + error.detail;
    return error;
}

// A file that is there and not empty must start with SQLite's header before SQLite sees it.
Expected<void> CheckHeader(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size == 0) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return Error{ErrorCode::Unsupported, "not an SQLite database"};
    }
    return {};
}

// Refuses what this program cannot read: a newer version, another program's database.
Expected<std::int64_t> CheckVersion(const sqlite::Connection& connection) {
    const Expected<std::int64_t> version = SchemaVersion(connection);
    if (!version) {
        return version;
    }
    const Expected<std::int64_t> application = connection.QueryInt("PRAGMA application_id");
    const Expected<std::int64_t> tables = connection.QueryInt("SELECT count(*) FROM sqlite_schema");
    if (!application || !tables) {
        return !application ? application.error() : tables.error();
    }
    if (*application != kApplicationId && (*tables > 0 || *version != 0)) {
        return Error{ErrorCode::Unsupported, "an SQLite database of another program"};
    }
    if (*version > kSchemaVersion) {
        return Error{ErrorCode::Unsupported, "schema version " + std::to_string(*version) +
                                                 ", newer than this program's " +
                                                 std::to_string(kSchemaVersion)};
    }
    return version;
}

Expected<void> Migrate(const sqlite::Connection& connection, std::int64_t from) {
    for (std::int64_t version = from; version < kSchemaVersion; ++version) {
        if (Expected<void> step = connection.Execute(kMigrations[version]); !step) {
            return step;
        }
    }
    if (from == kSchemaVersion) {
        return {};
    }
    return connection.Execute("PRAGMA application_id = " + std::to_string(kApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

}  // namespace

Expected<std::int64_t> SchemaVersion(const sqlite::Connection& connection) {
    return connection.QueryInt("PRAGMA user_version");
}

Expected<sqlite::Connection> OpenForReading(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return Named(path, {ErrorCode::NotFound, "no such file"});
    }
    if (Expected<void> header = CheckHeader(path); !header) {
        return Named(path, header.error());
    }
    Expected<sqlite::Connection> connection =
        sqlite::Connection::Open(path, sqlite::Access::ReadOnly, 2000);
    if (!connection) {
        return Named(path, connection.error());
    }
    // The version read next and every later query: one snapshot, kept until the connection
    // closes.
    if (Expected<void> begun = connection->Execute("BEGIN"); !begun) {
        return Named(path, begun.error());
    }
    const Expected<std::int64_t> version = CheckVersion(*connection);
    if (!version) {
        return Named(path, version.error());
    }
    if (*version < kSchemaVersion) {
        return Named(path, {ErrorCode::Unsupported,
                            "schema version " + std::to_string(*version) +
                                ", older than this program's; \"korvane-tool index\" updates it"});
    }
    return connection;
}

Expected<void> OpenForWriting(const std::filesystem::path& path, WritableCatalogue& catalogue) {
    if (Expected<void> header = CheckHeader(path); !header) {
        return Named(path, header.error());
    }
    Expected<sqlite::Connection> connection =
        sqlite::Connection::Open(path, sqlite::Access::ReadWrite, 1000);
    if (!connection) {
        return Named(path, connection.error());
    }
    if (Expected<std::int64_t> version = CheckVersion(*connection); !version) {
        return Named(path, version.error());
    }
    // The write-ahead log lets queries read while an index writes; with full syncs a commit
    // survives a power cut, and a process killed at any point leaves the last commit.
    if (Expected<void> mode = connection->Execute(
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
        !mode) {
        return Named(path, mode.error());
    }
    catalogue.connection = std::move(*connection);
    Expected<sqlite::Transaction> transaction = sqlite::Transaction::Begin(catalogue.connection);
    if (!transaction) {
        return Named(path, transaction.error());
    }
    catalogue.transaction = std::move(*transaction);
    // Read again under the lock: another writer may have migrated meanwhile.
    const Expected<std::int64_t> version = CheckVersion(catalogue.connection);
    if (!version) {
        return Named(path, version.error());
    }
    if (Expected<void> migrated = Migrate(catalogue.connection, *version); !migrated) {
        return Named(path, migrated.error());
    }
    return {};
}

}  // namespace catalogue
