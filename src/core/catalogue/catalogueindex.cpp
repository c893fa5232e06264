#include "core/catalogue/catalogueindex.h"

#include "core/catalogue/catalogueschema.h"
#include "core/catalogue/recordingrow.h"
#include "core/catalogue/tripregroup.h"
#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"
#include "core/mp4/mp4fileparser.h"

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <unordered_set>

namespace catalogue {
namespace {

namespace fs = std::filesystem;

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
};

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{status.st_size,
                     status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

// The statements of one run, prepared once.
class Writer {
public:
    static Expected<std::unique_ptr<Writer>> Prepare(const sqlite::Connection& db) {
        auto writer = std::make_unique<Writer>();
        const std::pair<sqlite::Statement*, const char*> statements[] = {
            {&writer->find_, "SELECT id, size, mtime_ns, camera FROM recordings WHERE path = ?1"},
            {&writer->remove_, "DELETE FROM recordings WHERE id = ?1"},
            {&writer->setCamera_, "UPDATE recordings SET camera = ?2 WHERE id = ?1"},
            {&writer->insert_,
             "INSERT INTO recordings (path, name, size, mtime_ns, camera, type, start, duration, "
             "channels, damaged, cut_short, problem, fix_count, distance_m, max_speed_kmh, "
             "first_lat, first_lon, last_lat, last_lon) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
             "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)"},
            {&writer->insertFix_,
             "INSERT INTO fixes (recording, offset, latitude, longitude, speed_kmh) "
             "VALUES (?1, ?2, ?3, ?4, ?5)"},
            {&writer->insertFixPlace_, "INSERT INTO fix_places VALUES (?1, ?2, ?2, ?3, ?3)"},
            {&writer->insertEvent_,
             "INSERT INTO events (recording, kind, offset, time, latitude, longitude, speed_kmh, "
             "peak_g, above_median_g) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
            {&writer->insertEventPlace_, "INSERT INTO event_places VALUES (?1, ?2, ?2, ?3, ?3)"},
            {&writer->paths_, "SELECT id, path FROM recordings"},
        };
        for (const auto& [statement, sql] : statements) {
            Expected<sqlite::Statement> prepared = db.Prepare(sql);
            if (!prepared) {
                return prepared.error();
            }
            *statement = std::move(*prepared);
        }
        writer->db_ = &db;
        return writer;
    }

    struct Known {
        std::int64_t id = 0;
        FileStamp stamp;
        std::string camera;
    };

    Expected<std::optional<Known>> Find(const std::string& path) {
        find_.BindBytes(1, path);
        const Expected<bool> row = find_.Step();
        if (!row) {
            return row.error();
        }
        std::optional<Known> known;
        if (*row) {
            known = Known{find_.Int(0), {find_.Int(1), find_.Int(2)}, find_.Bytes(3)};
        }
        find_.Reset();
        return known;
    }

    Expected<void> Remove(std::int64_t id) { return remove_.Bind(1, id).Run(); }

    Expected<void> SetCamera(std::int64_t id, const std::string& camera) {
        return setCamera_.Bind(1, id).Bind(2, camera).Run();
    }

    Expected<void> Insert(const RecordingRow& row) {
        const trips::RecordingMeasures& m = row.measures;
        const bool fixes = m.own.fixes > 0;
        insert_.BindBytes(1, row.path).BindBytes(2, row.name).Bind(3, row.size);
        insert_.Bind(4, row.mtimeNs).Bind(5, row.camera).Bind(6, TypeName(row.type));
        insert_.Bind(7, row.start).Bind(8, std::int64_t{row.durationSeconds});
        insert_.Bind(9, std::int64_t{row.channels}).Bind(10, std::int64_t{row.damaged});
        insert_.Bind(11, std::int64_t{row.cutShort});
        row.problem.empty() ? insert_.BindNull(12) : insert_.Bind(12, row.problem);
        insert_.Bind(13, static_cast<std::int64_t>(m.own.fixes)).Bind(14, m.own.distanceMeters);
        insert_.Bind(15, m.own.maxSpeedKmh);
        const auto optional = [fixes](double value) {
            return fixes ? std::optional<double>(value) : std::nullopt;
        };
        insert_.Bind(16, optional(m.first.latitude)).Bind(17, optional(m.first.longitude));
        insert_.Bind(18, optional(m.last.latitude)).Bind(19, optional(m.last.longitude));
        if (Expected<void> inserted = insert_.Run(); !inserted) {
            return inserted;
        }
        const std::int64_t id = db_->LastInsertId();
        for (const FixRow& fix : row.fixes) {
            insertFix_.Bind(1, id).Bind(2, fix.offset).Bind(3, fix.latitude);
            insertFix_.Bind(4, fix.longitude).Bind(5, fix.speedKmh);
            if (Expected<void> inserted = insertFix_.Run(); !inserted) {
                return inserted;
            }
            insertFixPlace_.Bind(1, db_->LastInsertId());
            insertFixPlace_.Bind(2, fix.latitude).Bind(3, fix.longitude);
            if (Expected<void> inserted = insertFixPlace_.Run(); !inserted) {
                return inserted;
            }
        }
        for (const EventRow& event : row.events) {
            insertEvent_.Bind(1, id).Bind(2, event.kind).Bind(3, event.offset);
            insertEvent_.Bind(4, row.start + static_cast<std::int64_t>(event.offset));
            insertEvent_.Bind(5, event.latitude).Bind(6, event.longitude);
            insertEvent_.Bind(7, event.speedKmh).Bind(8, event.peakG).Bind(9, event.aboveMedianG);
            if (Expected<void> inserted = insertEvent_.Run(); !inserted) {
                return inserted;
            }
            if (event.latitude && event.longitude) {
                insertEventPlace_.Bind(1, db_->LastInsertId());
                insertEventPlace_.Bind(2, *event.latitude).Bind(3, *event.longitude);
                if (Expected<void> inserted = insertEventPlace_.Run(); !inserted) {
                    return inserted;
                }
            }
        }
        return {};
    }

    // The rows whose paths lie below `folder` (its own path ending in '/').
    Expected<std::vector<std::pair<std::int64_t, std::string>>> Below(const std::string& folder) {
        std::vector<std::pair<std::int64_t, std::string>> rows;
        const Expected<void> read = paths_.ForEachRow([&](const sqlite::Statement& row) {
            std::string path = row.Bytes(1);
            if (path.starts_with(folder)) {
                rows.emplace_back(row.Int(0), std::move(path));
            }
            return true;
        });
        if (!read) {
            return read.error();
        }
        return rows;
    }

private:
    const sqlite::Connection* db_ = nullptr;
    sqlite::Statement find_, remove_, setCamera_, insert_, insertFix_, insertFixPlace_;
    sqlite::Statement insertEvent_, insertEventPlace_, paths_;
};

// The row of the recording at `path`, read now; nothing for a file the reader refuses for
// anything but being cut short (it is no recording).
std::optional<RecordingRow> ReadRecording(const std::string& path, const FileStamp& stamp,
                                          const IndexOptions& options, const std::string& camera,
                                          const IndexProblemHandler& problems) {
    const std::string fileName = fs::path(path).filename().string();
    CRecordingInfo recording(recordingscan::ParseRecordingTime(path),
                             recordingscan::ClassifyRecording(fileName), path, fileName);
    MP4FileParser check;
    const Expected<void> opened = check.Open(path);
    std::optional<RecordingRow> row;
    if (!opened && !check.CutShort()) {
        if (problems) {
            problems({opened.error().code, path + ": left out (" + opened.error().detail + ")"});
        }
        return row;
    }
    const Expected<void> read = opened ? MP4FileLoader().GetMetadataFromMP4File(recording) : opened;
    row = MakeRecordingRow(recording, read.has_value(), options.eventThresholdG);
    row->cutShort = !opened;
    if (!read) {
        row->problem = read.error().detail;
    }
    row->size = stamp.size;
    row->mtimeNs = stamp.mtimeNs;
    row->camera = camera;
    return row;
}

std::string DefaultCamera(const fs::path& path, bool folder) {
    const fs::path named = folder ? path : path.parent_path();
    return named.filename().string();
}

class IndexRun {
public:
    IndexRun(Writer& writer, const IndexOptions& options, const IndexProblemHandler& problems)
        : writer_(writer), options_(options), problems_(problems) {}

    Expected<void> IndexPath(const std::string& given) {
        std::error_code error;
        fs::path path = fs::absolute(given, error).lexically_normal();
        if (path.has_filename() == false && path.has_parent_path() && path != path.root_path()) {
            path = path.parent_path();  // "card/" is "card"
        }
        if (error || !fs::exists(path, error)) {
            Problem({ErrorCode::NotFound, given + ": not there; its recordings stay listed"});
            return {};
        }
        const bool folder = fs::is_directory(path, error);
        const std::string camera =
            options_.camera.empty() ? DefaultCamera(path, folder) : options_.camera;
        std::vector<std::string> files;
        if (folder) {
            files = recordingscan::ScanFolder(path);
        } else if (recordingscan::HasRecordingExtension(path.string())) {
            files.push_back(path.string());
        } else {
            Problem({ErrorCode::Unsupported, given + ": not an MP4 recording"});
        }
        std::unordered_set<std::string> seen;
        for (const std::string& file : files) {
            seen.insert(file);
            if (Expected<void> indexed = IndexFile(file, camera); !indexed) {
                return indexed;
            }
        }
        return folder ? DropGone(path.string() + "/", seen) : Expected<void>();
    }

    const IndexReport& Report() const { return report_; }

private:
    Expected<void> IndexFile(const std::string& file, const std::string& camera) {
        const std::optional<FileStamp> stamp = StampOf(file);
        if (!stamp) {
            return {};  // a folder named like a recording, or gone since the walk
        }
        const Expected<std::optional<Writer::Known>> known = writer_.Find(file);
        if (!known) {
            return known.error();
        }
        if (*known && (*known)->stamp.size == stamp->size &&
            (*known)->stamp.mtimeNs == stamp->mtimeNs) {
            ++report_.unchanged;
            return (*known)->camera == camera ? Expected<void>()
                                              : writer_.SetCamera((*known)->id, camera);
        }
        const std::optional<RecordingRow> row =
            ReadRecording(file, *stamp, options_, camera, problems_);
        if (*known) {
            if (Expected<void> removed = writer_.Remove((*known)->id); !removed) {
                return removed;
            }
            ++(row ? report_.updated : report_.removed);
        } else if (row) {
            ++report_.added;
        }
        return row ? writer_.Insert(*row) : Expected<void>();
    }

    Expected<void> DropGone(const std::string& folder,
                            const std::unordered_set<std::string>& seen) {
        const auto rows = writer_.Below(folder);
        if (!rows) {
            return rows.error();
        }
        for (const auto& [id, path] : *rows) {
            if (seen.contains(path)) {
                continue;
            }
            if (Expected<void> removed = writer_.Remove(id); !removed) {
                return removed;
            }
            ++report_.removed;
        }
        return {};
    }

    void Problem(Error problem) const {
        if (problems_) {
            problems_(problem);
        }
    }

    Writer& writer_;
    const IndexOptions& options_;
    const IndexProblemHandler& problems_;
    IndexReport report_;
};

}  // namespace

Expected<IndexReport> IndexPaths(const std::filesystem::path& database,
                                 const std::vector<std::string>& paths, const IndexOptions& options,
                                 const IndexProblemHandler& problems) {
    WritableCatalogue catalogue;
    if (Expected<void> opened = OpenForWriting(database, catalogue); !opened) {
        return opened.error();
    }
    Expected<std::unique_ptr<Writer>> writer = Writer::Prepare(catalogue.connection);
    if (!writer) {
        return writer.error();
    }
    IndexRun run(**writer, options, problems);
    for (const std::string& path : paths) {
        if (Expected<void> indexed = run.IndexPath(path); !indexed) {
            return indexed.error();
        }
    }
    IndexReport report = run.Report();
    const Expected<std::size_t> trips = RegroupTrips(catalogue.connection, options.tripGapSeconds);
    if (!trips) {
        return trips.error();
    }
    report.trips = *trips;
    writer->reset();  // statements end before the commit
    if (Expected<void> committed = catalogue.transaction.Commit(); !committed) {
        return committed.error();
    }
    return report;
}

}  // namespace catalogue
