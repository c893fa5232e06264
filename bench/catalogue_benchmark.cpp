// The catalogue: the first index of a card of 10,000 recordings (metadata only) against the scan
// floor of the same card (walk, three box headers a file), the re-index of the unchanged card,
// and a near query over 1,000,000 fixes. The first index runs once, the re-index five times and
// the near query ROUNDS times; the best of each is told.
// Usage: catalogue_benchmark CARD_FOLDER WORK_FOLDER [ROUNDS]
//
// The near query's catalogue is the indexed card with fixes added straight into its tables
// until it holds a million: cars driving through Seoul, one fix a second, spread over the
// recordings. The query is a 300 m circle around a place on those drives, through the core's
// own QueryRecordings (R*Tree, then the great-circle distance); the best of ROUNDS runs.

#include "core/catalogue/catalogueindex.h"
#include "core/catalogue/cataloguequery.h"
#include "core/catalogue/catalogueschema.h"
#include "scanfloor.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kFixes = 1'000'000;

template <typename Work>
double Seconds(Work work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Adds fixes until the catalogue holds kFixes: drives of a few minutes at 30 to 60 km/h from
// random places around Seoul, each given to one recording in turn.
bool FillFixes(const fs::path& database) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
        return false;
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM fixes), (SELECT max(id) FROM recordings)",
                       -1, &count, nullptr);
    sqlite3_step(count);
    std::int64_t fixes = sqlite3_column_int64(count, 0);
    const std::int64_t recordings = sqlite3_column_int64(count, 1);
    sqlite3_finalize(count);
    sqlite3_stmt* fix = nullptr;
    sqlite3_stmt* place = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO fixes (recording, offset, latitude, longitude, speed_kmh) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)",
                       -1, &fix, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO fix_places VALUES (?1, ?2, ?2, ?3, ?3)", -1, &place,
                       nullptr);
    std::mt19937 random(23);
    std::uniform_real_distribution<double> around(-0.15, 0.15);
    std::uniform_real_distribution<double> turn(-0.3, 0.3);
    std::int64_t recording = 1;
    while (fixes < kFixes) {
        double latitude = 37.55 + around(random);
        double longitude = 126.99 + around(random) * 1.3;
        double heading = turn(random) * 10;
        const double speed = 30 + (random() % 31);
        for (int second = 0; second < 300 && fixes < kFixes; ++second, ++fixes) {
            heading += turn(random) * 0.1;
            const double metres = speed / 3.6;
            latitude += metres * std::cos(heading) / 111195.0;
            longitude += metres * std::sin(heading) / (111195.0 * std::cos(latitude * M_PI / 180));
            sqlite3_bind_int64(fix, 1, recording);
            sqlite3_bind_double(fix, 2, second % 60);
            sqlite3_bind_double(fix, 3, latitude);
            sqlite3_bind_double(fix, 4, longitude);
            sqlite3_bind_double(fix, 5, speed);
            sqlite3_step(fix);
            sqlite3_reset(fix);
            sqlite3_bind_int64(place, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_double(place, 2, latitude);
            sqlite3_bind_double(place, 3, longitude);
            sqlite3_step(place);
            sqlite3_reset(place);
        }
        recording = recording % recordings + 1;
    }
    sqlite3_finalize(fix);
    sqlite3_finalize(place);
    const bool committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return committed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: catalogue_benchmark CARD_FOLDER WORK_FOLDER [ROUNDS]\n");
        return 2;
    }
    const fs::path card = argv[1];
    const fs::path work = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path database = work / "catalogue.db";

    std::size_t seen = ScanFloor(card);  // warm the cache, as for every later pass
    const double floor = Seconds([&] { seen = ScanFloor(card); });
    catalogue::IndexReport first, again;
    bool failed = false;
    const auto index = [&](catalogue::IndexReport& report) {
        const auto result = catalogue::IndexPaths(database, {card.string()}, {}, {});
        failed = failed || !result;
        if (result) {
            report = *result;
        }
    };
    const double indexSeconds = Seconds([&] { index(first); });
    double reindexSeconds = 1e300;  // an unchanged card re-indexes alike each time: the best of 5
    for (int round = 0; round < 5; ++round) {
        reindexSeconds = std::min(reindexSeconds, Seconds([&] { index(again); }));
    }
    if (failed || first.added != seen || again.unchanged != seen) {
        std::fprintf(stderr, "indexed %zu and then %zu unchanged of %zu recordings\n", first.added,
                     again.unchanged, seen);
        return 1;
    }

    if (!FillFixes(database)) {
        std::fprintf(stderr, "could not add the fixes\n");
        return 1;
    }
    const Expected<sqlite::Connection> db = catalogue::OpenForReading(database);
    const auto fixes = db ? db->QueryInt("SELECT count(*) FROM fixes") : Expected<std::int64_t>(0);
    catalogue::QueryFilter near;
    near.near = catalogue::NearQuery{{37.5663, 126.9779}, 300.0};
    double best = 1e300;
    std::size_t found = 0;
    for (int round = 0; round < rounds && db; ++round) {
        best = std::min(best, Seconds([&] {
                            const auto answer = catalogue::QueryRecordings(*db, near);
                            found = answer ? answer->size() : 0;
                        }));
    }
    if (!db || !fixes || *fixes < kFixes) {
        std::fprintf(stderr, "the near query's catalogue is not there\n");
        return 1;
    }
    std::printf("catalogue: floor_s=%.3f index_to_floor=%.1f reindex_pct=%.2f near_found=%zu\n",
                floor, indexSeconds / floor, 100.0 * reindexSeconds / indexSeconds, found);
    std::printf("catalogue: recordings=%zu index_s=%.2f reindex_ms=%.1f near_ms=%.2f fixes=%lld\n",
                seen, indexSeconds, reindexSeconds * 1000.0, best * 1000.0,
                static_cast<long long>(*fixes));
    return 0;
}
