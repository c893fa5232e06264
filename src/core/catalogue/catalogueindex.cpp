/*
 * Brings a SQLite catalogue of recordings up to date with the files on disk. IndexPaths opens the
 * catalogue for writing and prepares a Writer, which loads every stored row into a map by path. It
 * then hands each given path to an IndexRun. The run walks the path, compares each file's size and
 * nanosecond modification time with the cached row, reads only new or changed files through
 * ReadRecording, and replaces their rows together with their fixes, events and place rows. Rows
 * under a walked folder whose files were not found are dropped; then trips are regrouped when
 * needed, the Writer is released, and the one transaction commits.
 */
#include "core/catalogue/catalogueindex.h"

#include "core/catalogue/catalogueschema.h"
#include "core/catalogue/recordingrow.h"
#include "core/catalogue/tripregroup.h"
#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"
#include "core/mp4/mp4fileparser.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace catalogue {
namespace {

namespace fs = std::filesystem;

// A file counts as unchanged only when both values equal those stored for its path.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
};

// Gives nothing when stat fails or the path is not a regular file, so IndexFile skips folders and
// files that vanished. The time joins seconds and nanoseconds: tv_sec 1000 and tv_nsec 5 give
// 1000000000005.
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
    // Prepares every statement, stopping at the first failure, then reads all existing recording
    // rows into rows_ so that lookups during the run need no query. db_ is kept only for
    // LastInsertId.
    static Expected<std::unique_ptr<Writer>> Prepare(const sqlite::Connection& db) {
        auto writer = std::make_unique<Writer>();
        // Each pair ties a member to its SQL so one loop fills them all. The place inserts repeat
        // ?2 and ?3 so that a point's minimum and maximum latitude, and its minimum and maximum
        // longitude, are equal.
        const std::pair<sqlite::Statement*, const char*> statements[] = {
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
            {&writer->insertFixPlace_,
             "INSERT INTO fix_places VALUES (?1, ?2, ?2, ?3, ?3, ?4, ?2, ?3)"},
            {&writer->insertEvent_,
             "INSERT INTO events (recording, kind, offset, time, latitude, longitude, speed_kmh, "
             "peak_g, above_median_g) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
            {&writer->insertEventPlace_,
             "INSERT INTO event_places VALUES (?1, ?2, ?2, ?3, ?3, ?2, ?3)"},
            {&writer->known_, "SELECT id, path, size, mtime_ns, camera FROM recordings"},
        };
        for (const auto& [statement, sql] : statements) {
            Expected<sqlite::Statement> prepared = db.Prepare(sql);
            if (!prepared) {
                return prepared.error();
            }
            *statement = std::move(*prepared);
        }
        writer->db_ = &db;
        const Expected<void> read = writer->known_.ForEachRow([&](const sqlite::Statement& row) {
            // Columns are id, path, size, mtime_ns, camera; the path in column 1 is the key.
            writer->rows_[row.Bytes(1)] = {row.Int(0), {row.Int(2), row.Int(3)}, row.Bytes(4)};
            return true;
        });
        if (!read) {
            return read.error();
        }
        return writer;
    }

    // The cached part of a stored row that decides whether a file is skipped, re-filed under a new
    // camera, or read again.
    struct Known {
        std::int64_t id = 0;
        FileStamp stamp;
        std::string camera;
    };

    // The row of `path`, if it has one; valid until the next change.
    const Known* Find(const std::string& path) const {
        const auto found = rows_.find(path);
        return found == rows_.end() ? nullptr : &found->second;
    }

    // A path with no row is not an error; it returns success without touching the database.
    // Otherwise the cache entry is erased after the DELETE runs, so Find no longer returns it.
    Expected<void> Remove(const std::string& path) {
        const auto found = rows_.find(path);
        if (found == rows_.end()) {
            return {};
        }
        const Expected<void> removed = remove_.Bind(1, found->second.id).Run();
        rows_.erase(found);
        return removed;
    }

    Expected<void> SetCamera(std::int64_t id, const std::string& camera) {
        return setCamera_.Bind(1, id).Bind(2, camera).Run();
    }

    // Inserts the recording, caches its new id, then inserts each fix and event under that id,
    // each with a place row when it has a position. Returns at the first failed statement. Columns
    // 16 to 19 become NULL when the recording has no fixes, rather than whatever m.first and
    // m.last hold.
    Expected<void> Insert(const RecordingRow& row) {
        const trips::RecordingMeasures& m = row.measures;
        const bool fixes = m.own.fixes > 0;
        insert_.BindBytes(1, row.path).BindBytes(2, row.name).Bind(3, row.size);
        insert_.Bind(4, row.mtimeNs).Bind(5, row.camera).Bind(6, TypeName(row.type));
        insert_.Bind(7, row.start).Bind(8, std::int64_t{row.durationSeconds});
        insert_.Bind(9, std::int64_t{row.channels}).Bind(10, std::int64_t{row.damaged});
        insert_.Bind(11, std::int64_t{row.cutShort});
        // An empty problem is stored as NULL.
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
        // Must be read right after the recording insert; the first fix insert replaces it.
        const std::int64_t id = db_->LastInsertId();
        rows_[row.path] = {id, {row.size, row.mtimeNs}, row.camera};
        for (const FixRow& fix : row.fixes) {
            insertFix_.Bind(1, id).Bind(2, fix.offset).Bind(3, fix.latitude);
            insertFix_.Bind(4, fix.longitude).Bind(5, fix.speedKmh);
            if (Expected<void> inserted = insertFix_.Run(); !inserted) {
                return inserted;
            }
            // LastInsertId is now the new fix's id, so the place row shares it. The recording id
            // goes into ?4 so that a near query can map a place back to its recording.
            insertFixPlace_.Bind(1, db_->LastInsertId());
            insertFixPlace_.Bind(2, fix.latitude).Bind(3, fix.longitude).Bind(4, id);
            if (Expected<void> inserted = insertFixPlace_.Run(); !inserted) {
                return inserted;
            }
        }
        for (const EventRow& event : row.events) {
            insertEvent_.Bind(1, id).Bind(2, event.kind).Bind(3, event.offset);
            // The event's absolute time is the start plus the offset truncated to whole seconds:
            // start 1000 and offset 12.7 give 1012.
            insertEvent_.Bind(4, row.start + static_cast<std::int64_t>(event.offset));
            insertEvent_.Bind(5, event.latitude).Bind(6, event.longitude);
            insertEvent_.Bind(7, event.speedKmh).Bind(8, event.peakG).Bind(9, event.aboveMedianG);
            if (Expected<void> inserted = insertEvent_.Run(); !inserted) {
                return inserted;
            }
            // An event lacking either coordinate gets no place row, so no near query can find it.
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

    // The paths of the rows that lie below `folder` (its own path ending in '/').
    std::vector<std::string> Below(const std::string& folder) const {
        // Matches by string prefix, which is why `folder` ends in '/': "/cards/a/" does not match
        // "/cards/ab/x.mp4". Scans every cached row.
        std::vector<std::string> paths;
        for (const auto& [path, known] : rows_) {
            if (path.starts_with(folder)) {
                paths.push_back(path);
            }
        }
        return paths;
    }

private:
    const sqlite::Connection* db_ = nullptr;
    sqlite::Statement remove_, setCamera_, insert_, insertFix_, insertFixPlace_;
    sqlite::Statement insertEvent_, insertEventPlace_, known_;
    std::unordered_map<std::string, Known> rows_;  // every recording's row, by path
};

// Whether the file starts with an MP4 file type box, as every recording does, however short.
bool StartsAsMp4(const std::string& path) {
    // In an MP4 file, bytes 4 to 7 hold the first box's type. A file shorter than 8 bytes fails
    // the read and gives false.
    char header[8] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(header, sizeof header) && std::string_view(header + 4, 4) == "ftyp";
}

// The row of the recording at `path`, read now; nothing for a file the reader refuses for
// anything but being cut short (it is no recording).
std::optional<RecordingRow> ReadRecording(const std::string& path, const FileStamp& stamp,
                                          const IndexOptions& options, const std::string& camera,
                                          const IndexProblemHandler& problems) {
    const std::string fileName = fs::path(path).filename().string();
    CRecordingInfo recording(recordingscan::ParseRecordingTime(path),
                             recordingscan::ClassifyRecording(fileName), path, fileName);
    const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(recording);
    // Only a file the reader refused is opened again, to tell a recording cut short (kept, as
    // damaged) from a file that is no recording (left out).
    bool cutShort = false;
    if (!read) {
        MP4FileParser check;
        const Expected<void> opened = check.Open(path);
        // A file is left out only when the parser also fails, and that failure is not a cut-short
        // file that begins with an ftyp box. If the parser opens the file while the loader failed,
        // the row is kept with cutShort false and the loader's problem text.
        if (!opened && !(check.CutShort() && StartsAsMp4(path))) {
            if (problems) {
                problems(
                    {opened.error().code, path + ": left out (" + opened.error().detail + ")"});
            }
            return std::nullopt;
        }
        cutShort = !opened;
    }
    std::optional<RecordingRow> row =
        MakeRecordingRow(recording, read.has_value(), options.eventThresholdG);
    // Size, time and camera come from the stamp taken before reading and from the run, not from
    // the file's contents.
    row->cutShort = cutShort;
    if (!read) {
        row->problem = read.error().detail;
    }
    row->size = stamp.size;
    row->mtimeNs = stamp.mtimeNs;
    row->camera = camera;
    return row;
}

// For a folder, its own name; for a file, its parent folder's name. "/cards/front" and
// "/cards/front/a.mp4" both give "front".
std::string DefaultCamera(const fs::path& path, bool folder) {
    const fs::path named = folder ? path : path.parent_path();
    return named.filename().string();
}

// Holds one run's state across all PATHs: the counts, and the files already handled.
class IndexRun {
public:
    IndexRun(Writer& writer, const IndexOptions& options, const IndexProblemHandler& problems)
        : writer_(writer), options_(options), problems_(problems) {}

    Expected<void> IndexPath(const std::string& given) {
        std::error_code error;
        // Relative paths become absolute and ".." is resolved lexically. A trailing separator
        // leaves an empty filename, which is stripped so that DropGone's prefix and the default
        // camera name come out right. For example, "/x/card/" becomes "/x/card". The root itself
        // is kept.
        fs::path path = fs::absolute(given, error).lexically_normal();
        if (path.has_filename() == false && path.has_parent_path() && path != path.root_path()) {
            path = path.parent_path();  // "card/" is "card"
        }
        // A missing PATH reports a problem and returns success without DropGone, so the rows of a
        // card that is not inserted stay.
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
            // The run goes on; files stays empty, so nothing is indexed or dropped for this PATH.
            Problem({ErrorCode::Unsupported, given + ": not an MP4 recording"});
        }
        std::unordered_set<std::string> seen;
        for (const std::string& file : files) {
            // Every scanned file goes into seen, including those skipped as already visited. This
            // stops this folder's DropGone from removing rows taken under an earlier PATH.
            seen.insert(file);
            // A recording below two PATHs of the run is taken once, with the first one's camera.
            if (!visited_.insert(file).second) {
                continue;
            }
            if (Expected<void> indexed = IndexFile(file, camera); !indexed) {
                return indexed;
            }
        }
        // Only a folder drops rows; a single file changes nothing but its own row.
        return folder ? DropGone(path.string() + "/", seen) : Expected<void>();
    }

    const IndexReport& Report() const { return report_; }

private:
    Expected<void> IndexFile(const std::string& file, const std::string& camera) {
        // Checked before each file. The returned error makes IndexPaths return before the commit.
        if (options_.cancelled && options_.cancelled()) {
            return Error{ErrorCode::Cancelled, "the index was stopped; nothing was changed"};
        }
        const std::optional<FileStamp> stamp = StampOf(file);
        if (!stamp) {
            return {};  // a folder named like a recording, or gone since the walk
        }
        const Writer::Known* known = writer_.Find(file);
        // A matching stamp counts as unchanged even when the camera is rewritten, so recameraed is
        // a subset of unchanged.
        if (known && known->stamp.size == stamp->size && known->stamp.mtimeNs == stamp->mtimeNs) {
            ++report_.unchanged;
            if (known->camera == camera) {
                return {};
            }
            ++report_.recameraed;
            return writer_.SetCamera(known->id, camera);
        }
        const std::optional<RecordingRow> row =
            ReadRecording(file, *stamp, options_, camera, problems_);
        // A changed file's old row is removed and a new one inserted with a new id. If the file
        // now reads as no recording, it counts as removed. A new file that is no recording counts
        // nowhere.
        if (known) {
            if (Expected<void> removed = writer_.Remove(file); !removed) {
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
        // Removes each cached row below the folder that this PATH's walk did not see.
        for (const std::string& path : writer_.Below(folder)) {
            if (seen.contains(path)) {
                continue;
            }
            if (Expected<void> removed = writer_.Remove(path); !removed) {
                return removed;
            }
            ++report_.removed;
        }
        return {};
    }

    // Problems are dropped when no handler was given.
    void Problem(Error problem) const {
        if (problems_) {
            problems_(problem);
        }
    }

    Writer& writer_;
    // Held by reference: IndexPaths passes its own arguments, which outlive the run.
    const IndexOptions& options_;
    const IndexProblemHandler& problems_;
    IndexReport report_;
    std::unordered_set<std::string> visited_;  // the files of this run so far
};

}  // namespace

// Any early return leaves the transaction uncommitted. The Writer holds prepared statements on the
// connection, which is why it is reset before Commit.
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
    // Trips change only with the rows they are grouped from (a new camera name or gap included).
    const Expected<std::int64_t> gap = catalogue.connection.QueryInt("SELECT gap FROM trip_rules");
    if (!gap) {
        return gap.error();
    }
    // Unchanged files alone do not count as a change.
    const bool changed = report.added + report.updated + report.removed + report.recameraed > 0;
    if (changed || *gap != options.tripGapSeconds) {
        const Expected<std::size_t> trips =
            RegroupTrips(catalogue.connection, options.tripGapSeconds);
        if (!trips) {
            return trips.error();
        }
        report.trips = *trips;
    } else {
        // Without regrouping, the existing trips are counted, so report.trips always covers the
        // whole catalogue.
        const Expected<std::int64_t> trips =
            catalogue.connection.QueryInt("SELECT count(*) FROM trips");
        if (!trips) {
            return trips.error();
        }
        report.trips = static_cast<std::size_t>(*trips);
    }
    writer->reset();  // statements end before the commit
    if (Expected<void> committed = catalogue.transaction.Commit(); !committed) {
        return committed.error();
    }
    return report;
}

}  // namespace catalogue
