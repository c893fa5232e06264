/*
 * Exports a catalogue database as four JSON Lines files, one per table. RunExport opens the
 * catalogue for reading and prepares the folder. It then pairs each file name with a fill lambda
 * that queries its table and hands every row to an add callback as a JSON object. WriteTable runs
 * each fill against a LinesFile, which buffers lines and writes them at increasing offsets through
 * a NewFileWriter, committing only after the last row. Tables are written in a fixed order, and
 * the first failure ends the run. Files committed before that failure stay where they are.
 */
#include "catalogueobjects.h"
#include "commands.h"
#include "core/catalogue/catalogueschema.h"
#include "core/platform/newfilewriter.h"
#include "core/platform/writablefolder.h"

#include <cstdio>
#include <memory>

namespace {

// Returned as the command's help, and passed with the complaint when --db or --jsonl is missing.
constexpr const char* kUsage = R"(Usage: korvane-tool export --db FILE --jsonl DIR

Writes the catalogue FILE as JSON Lines, one file per table, into DIR (created when missing):
recordings.jsonl, trips.jsonl, events.jsonl and fixes.jsonl, with the columns and types that
docs/catalogue.md lists, for engines that load such files with their JSON readers (DuckDB's
read_json, Spark's spark.read.json). Ids join the files of one catalogue: a recording's "id" is
the "recordingId" of its fixes and events. Each file appears only when complete, and none
replaces a file that is there.

Exit status: 0 done, 1 failed (no catalogue, not one, a file that is there already, a write
that failed), 2 wrong use.
)";

// Prefix of every message this command passes to ReportFailure.
constexpr const char* kCommand = "export";

// One JSON Lines file, written aside and named when complete.
class LinesFile {
public:
    bool Create(const std::filesystem::path& path) { return writer_.Create(path); }
    // Lines collect in memory and are written only once the buffer reaches 1 MiB (1 << 20 =
    // 1048576 bytes). While it is smaller, the short-circuit returns true without touching the
    // file.
    bool Add(const JsonDocument& object) {
        buffer_ += FormatJsonLine(object);
        return buffer_.size() < (1 << 20) || Flush();
    }
    // The last lines, under 1 MiB, are still only in the buffer, so they must be flushed before
    // the commit. A failed flush skips the commit.
    bool Commit() { return Flush() && writer_.Commit(); }
    const std::string& Error() const { return writer_.Error(); }

private:
    // Writes the whole buffer at offset_. On failure the buffer and offset are left as they were;
    // on success the offset moves past the bytes written.
    bool Flush() {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
        if (!writer_.WriteAt(offset_, {bytes, buffer_.size()})) {
            return false;
        }
        offset_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
        return true;
    }

    NewFileWriter writer_;
    std::string buffer_;
    // Bytes already handed to the writer, and so the position of the next write.
    std::int64_t offset_ = 0;
};

// Writes `name` in `folder` with the objects `fill` adds; a message on failure.
template <typename Fill>
std::optional<std::string> WriteTable(const std::filesystem::path& folder, const char* name,
                                      Fill fill) {
    LinesFile file;
    const std::filesystem::path path = folder / name;
    if (!file.Create(path)) {
        return path.string() + ": " + file.Error();
    }
    // Latches false at the first failed Add. After that the short-circuit skips file.Add, and
    // every later call reports false to the fill.
    bool written = true;
    const Expected<void> filled =
        fill([&](const JsonDocument& object) { return written = written && file.Add(object); });
    // A query error returns its own detail without the path. The file is not committed.
    if (!filled) {
        return filled.error().detail;
    }
    // A failed Add or a failed Commit both take their message from the writer.
    if (!written || !file.Commit()) {
        return path.string() + ": " + file.Error();
    }
    return std::nullopt;
}

int RunExport(const std::string& database, const std::string& folder) {
    const Expected<sqlite::Connection> db = catalogue::OpenForReading(database);
    if (!db) {
        return ReportFailure(kCommand, db.error().detail);
    }
    if (Expected<void> prepared = PrepareWritableFolder(folder); !prepared) {
        return ReportFailure(kCommand, folder + ": " + prepared.error().detail);
    }
    using Add = std::function<bool(const JsonDocument&)>;
    // One default-constructed filter, shared by the three query lambdas.
    const catalogue::QueryFilter all;
    const auto recordings = [&](const Add& add) -> Expected<void> {
        const auto found = catalogue::QueryRecordings(*db, all);
        if (!found) {
            return found.error();
        }
        for (const catalogue::RecordingResult& recording : *found) {
            // The id is set here, alongside the fields from RecordingObject, because other files
            // refer to it: it is the recordingId of fixes and events.
            JsonDocument object{{"id", recording.id}};
            object.update(catalogueobjects::RecordingObject(recording));
            add(object);
        }
        return {};
    };
    const auto trips = [&](const Add& add) -> Expected<void> {
        const auto found = catalogue::QueryTrips(*db, all);
        if (!found) {
            return found.error();
        }
        for (const catalogue::TripResult& trip : *found) {
            JsonDocument object{{"id", trip.id}, {"camera", trip.camera}};
            object.update(catalogueobjects::TripObjectOf(trip));
            // Both lists hold recording ids, so trips join to recordings.jsonl through them.
            object["recordingIds"] = trip.drives;
            object["eventRecordingIds"] = trip.events;
            add(object);
        }
        return {};
    };
    const auto events = [&](const Add& add) -> Expected<void> {
        const auto found = catalogue::QueryEvents(*db, all);
        if (!found) {
            return found.error();
        }
        for (const catalogue::EventResult& event : *found) {
            JsonDocument object{{"id", event.id}, {"recordingId", event.recording}};
            object.update(catalogueobjects::EventObject(event));
            add(object);
        }
        return {};
    };
    // ForEachFix passes each fix with the id of its recording. Here add's result is returned to
    // ForEachFix, unlike in the other three lambdas, which ignore it.
    const auto fixes = [&](const Add& add) {
        return catalogue::ForEachFix(*db,
                                     [&](std::int64_t recording, const catalogue::FixRow& fix) {
                                         return add({{"recordingId", recording},
                                                     {"offsetSeconds", fix.offset},
                                                     {"latitude", fix.latitude},
                                                     {"longitude", fix.longitude},
                                                     {"speedKmh", fix.speedKmh}});
                                     });
    };
    // Written in this order; the first table that fails stops the loop, so the tables after it get
    // no file.
    const std::pair<const char*, std::function<Expected<void>(const Add&)>> tables[] = {
        {"recordings.jsonl", recordings},
        {"trips.jsonl", trips},
        {"events.jsonl", events},
        {"fixes.jsonl", fixes},
    };
    for (const auto& [name, fill] : tables) {
        if (const std::optional<std::string> failed = WriteTable(folder, name, fill)) {
            return ReportFailure(kCommand, *failed);
        }
    }
    return 0;
}

}  // namespace

// The strings are shared with the returned closure, so CLI11's parse writes values that the
// closure reads later, after this function has returned.
CommandDefinition DefineExportCommand(CLI::App& command) {
    auto database = std::make_shared<std::string>();
    auto folder = std::make_shared<std::string>();
    command.add_option("--db", *database);
    command.add_option("--jsonl", *folder);
    return {kUsage, [database, folder] {
                // Both options are required; an empty value counts as not given.
                if (database->empty() || folder->empty()) {
                    return ReportFailure(kCommand, "give --db FILE and --jsonl DIR", kUsage);
                }
                return RunExport(*database, *folder);
            }};
}
