// Fuzzes the catalogue's reader over a catalogue file of fuzzed bytes: the checks of the file
// (header, application id, version) and every query, with and without filters, and the walk
// of every fix. Besides crashes and sanitizer reports, it traps when reading changes the file:
// a reader never writes.

#include "core/catalogue/cataloguequery.h"
#include "core/catalogue/catalogueschema.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using fuzzsupport::Check;

const std::filesystem::path& Sandbox() {
    static const std::filesystem::path folder = fuzzsupport::MakeSandbox("korvane-catalogue-fuzz-");
    return folder;
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void QueryAll(const sqlite::Connection& db, const catalogue::QueryFilter& filter) {
    if (const auto recordings = catalogue::QueryRecordings(db, filter)) {
        for (const catalogue::RecordingResult& recording : *recordings) {
            (void)catalogue::FixesOf(db, recording.id);
        }
    }
    (void)catalogue::QueryTrips(db, filter);
    (void)catalogue::QueryEvents(db, filter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = Sandbox() / "catalogue.db";
    std::error_code error;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(file.string() + suffix, error);
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    {
        const Expected<sqlite::Connection> db = catalogue::OpenForReading(file);
        if (db) {
            QueryAll(*db, {});
            catalogue::QueryFilter filter;
            filter.from = 0;
            filter.to = 4'000'000'000;
            filter.camera = "alpha";
            filter.near = catalogue::NearQuery{{37.5663, 126.9779}, 5000.0};
            filter.minG = 0.1;
            filter.minSpeedKmh = 1.0;
            QueryAll(*db, filter);
            filter.type = "gsensor";
            filter.near = catalogue::NearQuery{{0.0, 179.9}, 50000.0};
            QueryAll(*db, filter);
            std::size_t fixes = 0;
            (void)catalogue::ForEachFix(
                *db, [&fixes](std::int64_t, const catalogue::FixRow&) { return ++fixes < 100000; });
        }
    }
    Check(Contents(file) == bytes);
    return 0;
}
