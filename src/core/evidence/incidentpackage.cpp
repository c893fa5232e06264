/*
 * Builds an incident package as a BagIt bag: it picks the recordings whose span overlaps the
 * padded range, copies them into a hidden work folder while hashing them, then writes the clip,
 * the optional report, the GPS tracks and finally the tag files, and renames the folder to the
 * destination. Payload collects each payload file's bag-relative path, digest and size in the
 * order written, and Summarize relies on the originals being its first entries. Every early return
 * in MakePackage drops the WorkFolder, whose destructor deletes the half-built bag. Only Publish,
 * the last step, keeps it.
 */
#include "core/evidence/incidentpackage.h"

#include "core/evidence/bagit.h"
#include "core/evidence/sha256.h"
#include "core/gpstrack/gpstrack.h"
#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"
#include "core/model/localtime.h"
#include "core/model/recordinginfo.h"
#include "core/mp4/recordingjoin.h"
#include "core/platform/filedescriptor.h"
#include "core/platform/newfilewriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

namespace evidence {

namespace {

// Recordings last minutes; one that starts this long before the range cannot reach into it, so
// its metadata is not read.
constexpr std::int64_t kLongestRecordingSeconds = 3600;

// Gives "YYYY-MM-DD HH:MM:SS" on the recorder's clock, for the range text used in errors, the
// track name and bag-info's description.
std::string FormatTime(std::int64_t localSeconds) {
    const DateTime time = FromLocalSeconds(localSeconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

// A recording of the card that may belong to the range, with its metadata once read.
struct Candidate {
    std::filesystem::path path;
    // The start parsed from the file's name, in local seconds. It is the key for sorting and the
    // offset the clip joiner is given.
    std::int64_t startSeconds = 0;
    std::shared_ptr<const CRecordingInfo> recording;  // null when its metadata cannot be read
};

// The recordings that belong to the padded range [from, to], in time order.
std::vector<Candidate> RecordingsOfRange(const std::vector<std::filesystem::path>& paths,
                                         std::int64_t from, std::int64_t to) {
    // Example with the padded range [10000, 10100]: a recording starting at 6300 is skipped unread
    // (6300 < 10000 - 3600); one at 9900 lasting 60 s ends at 9960 and is dropped; one lasting 120
    // s reaches 10020 and is kept.
    std::vector<Candidate> found;
    for (const std::filesystem::path& path : paths) {
        const DateTime start = recordingscan::ParseRecordingTime(path);
        const std::int64_t startSeconds = ToLocalSeconds(start);
        // This test only needs the name, so the costly metadata read below is done only for files
        // near the range.
        if (startSeconds > to || startSeconds < from - kLongestRecordingSeconds) {
            continue;
        }
        const std::string name = path.filename().string();
        auto recording = std::make_shared<CRecordingInfo>(
            start, recordingscan::ClassifyRecording(name), path.string(), name);
        const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(*recording);
        if (read) {
            // Overlap test: the start is at most `to`, from the check above, and the end reaches
            // `from`.
            if (startSeconds + recording->durationSeconds >= from) {
                found.push_back({path, startSeconds, std::move(recording)});
            }
        } else if (read.error().code != ErrorCode::NotFound && startSeconds >= from) {
            // Unreadable (cut short by a power loss, most often): an original all the same.
            found.push_back({path, startSeconds, nullptr});
        }
    }
    // The paths come in any order. A stable sort keeps their given order among equal starts, so
    // the originals, clip sources and summary all see one order.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.startSeconds < b.startSeconds;
    });
    return found;
}

// A hidden folder beside the destination where the bag is built; removed with everything in
// it unless published.
class WorkFolder {
public:
    // The folder sits in the destination's parent, so Publish's rename stays on one filesystem.
    // Its leading dot hides it, and mkdtemp replaces the six X's in `pattern` in place with a
    // unique suffix.
    static Expected<std::unique_ptr<WorkFolder>> Create(const std::filesystem::path& destination) {
        std::string pattern =
            (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int number = errno;
            // ENOSPC maps to NoSpace so the caller can tell a full medium from other write
            // failures.
            return Error{number == ENOSPC ? ErrorCode::NoSpace : ErrorCode::WriteFailed,
                         "Cannot create a folder beside " + destination.string() + ": " +
                             std::strerror(number)};
        }
        ::chmod(pattern.c_str(), 0755);  // a folder of the user's like any other, once named
        // Copying is deleted and ownership is unique, so the folder is removed exactly once, by
        // whoever holds it last.
        return std::unique_ptr<WorkFolder>(new WorkFolder(pattern));
    }
    // An empty path means Publish succeeded. Otherwise everything built so far is deleted, and
    // removal errors are ignored so the error that caused the early return is the one reported.
    ~WorkFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Gives the folder the destination's name, never in place of something there.
    Expected<void> Publish(const std::filesystem::path& destination) {
        // RENAME_NOREPLACE makes the rename fail with EEXIST if something took the destination's
        // name after MakePackage checked it, so an existing folder is never replaced or merged.
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) !=
            0) {
            const int number = errno;
            return Error{
                number == EEXIST ? ErrorCode::Exists : ErrorCode::WriteFailed,
                "Cannot name the package " + destination.string() + ": " + std::strerror(number)};
        }
        // Cleared before anything else can fail, so the destructor can no longer delete the
        // published bag.
        path_.clear();
        // Syncing the parent folder makes the new name durable. If the parent cannot be opened,
        // that is ignored, since the rename has already happened.
        const FileDescriptor parent(
            ::open(destination.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parent.valid()) {
            ::fsync(parent.get());
        }
        return {};
    }

private:
    explicit WorkFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// Creates the folder `path` and flushes its name in its parent.
Expected<void> MakeFolder(const std::filesystem::path& path) {
    // An existing folder fails with EEXIST and is reported as WriteFailed. The parent's fsync
    // makes the new entry survive a crash.
    if (::mkdir(path.c_str(), 0755) != 0) {
        const int number = errno;
        return Error{number == ENOSPC ? ErrorCode::NoSpace : ErrorCode::WriteFailed,
                     "Cannot create " + path.string() + ": " + std::strerror(number)};
    }
    const FileDescriptor parent(
        ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.valid()) {
        ::fsync(parent.get());
    }
    return {};
}

// What the package has copied so far, for the progress and the manifest.
struct Payload {
    // The bag's root; every payload path is stored relative to it.
    std::filesystem::path bag;
    // Kept in the order written: the originals, then the clip, the report and the tracks. This
    // order becomes manifest-sha256.txt's line order.
    std::vector<bagit::PayloadFile> files;
    std::uint64_t copied = 0;
    // Summed only from the originals by CopyOriginals, and Advance is called only while copying
    // them, so progress covers the copying of originals alone.
    std::uint64_t total = 0;
    // Points at MakePackage's argument. An empty function makes Advance always return true, so
    // nothing can cancel.
    const PackageProgress* progress = nullptr;

    bool Advance(std::uint64_t bytes) {
        copied += bytes;
        return !*progress || (*progress)(copied, total);
    }
    // For example, bag/data/originals/Normal/A.mp4 becomes "data/originals/Normal/A.mp4", with "/"
    // as separator whatever the platform.
    void Add(const std::filesystem::path& file, std::string sha256, std::uint64_t size) {
        files.push_back(
            {std::filesystem::relative(file, bag).generic_string(), std::move(sha256), size});
    }
};

// Copies `source` to `target` byte for byte with its modification time, hashing as it reads;
// then hashes the flushed copy again.
Expected<void> CopyOriginal(const std::filesystem::path& source,
                            const std::filesystem::path& target, Payload& payload) {
    // Stat is taken first for the modification time that the copy receives.
    struct stat status {};
    if (::stat(source.c_str(), &status) != 0) {
        return Error{ErrorCode::NotReadable, source.string() + ": " + std::strerror(errno)};
    }
    NewFileWriter writer;
    if (!writer.Create(target)) {
        return writer.Failure();
    }
    std::int64_t offset = 0;
    bool written = true;
    bool cancelled = false;
    // HashFile hands each block to the callback, which writes it at the running offset. Returning
    // false stops the reading when a write fails or progress asks to cancel.
    const Expected<std::string> read = HashFile(source, [&](std::span<const std::uint8_t> block) {
        written = writer.WriteAt(offset, block);
        offset += static_cast<std::int64_t>(block.size());
        cancelled = written && !payload.Advance(block.size());
        return written && !cancelled;
    });
    // The write failure and the cancel are checked before the hash result, so the cause that
    // stopped the reading is the one reported.
    if (!written) {
        return writer.Failure();
    }
    if (cancelled) {
        return Error{ErrorCode::Cancelled, "The package was cancelled"};
    }
    if (!read) {
        return read.error();
    }
    // The time is set before Commit, so the copy carries the original's modification time once it
    // has its name.
    if (!writer.SetModificationTime(status.st_mtim) || !writer.Commit()) {
        return writer.Failure();
    }
    // The committed copy is read back from the medium. A read failure or a different digest both
    // fail with Damaged, which fails the whole package.
    const Expected<std::string> copied = HashFile(target);
    if (!copied || *copied != *read) {
        return Error{ErrorCode::Damaged,
                     "The copy of " + source.string() + " differs from the original"};
    }
    // The size is the count of bytes streamed, not the stat size, so it matches the bytes that
    // were hashed.
    payload.Add(target, *read, static_cast<std::uint64_t>(offset));
    return {};
}

// For files another component wrote into the bag (the clip, the report): they are hashed from the
// medium after writing.
Expected<void> AddWrittenFile(const std::filesystem::path& file, Payload& payload) {
    const Expected<std::string> digest = HashFile(file);
    if (!digest) {
        return digest.error();
    }
    std::error_code error;
    payload.Add(file, *digest, std::filesystem::file_size(file, error));
    return {};
}

// The digest and size come from the text in memory rather than from reading the file back.
Expected<void> AddTextFile(const std::filesystem::path& file, const std::string& text,
                           Payload& payload) {
    if (auto written = WriteNewFile(file, text); !written) {
        return written;
    }
    Sha256 hash;
    hash.Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    payload.Add(file, hash.HexDigest(), text.size());
    return {};
}

// Where an original goes in the bag: under the name of its card folder, so that recordings of
// the same name in different folders stay apart.
std::filesystem::path OriginalPlace(const std::filesystem::path& originals,
                                    const std::filesystem::path& source) {
    // For example, card/Normal/A.mp4 goes to originals/Normal/A.mp4, and a settings file in
    // card/setting goes to originals/setting. A source with no parent folder name lands directly
    // in originals.
    const std::string folder = source.parent_path().filename().string();
    return folder.empty() ? originals / source.filename() : originals / folder / source.filename();
}

Expected<void> CopyOriginals(const std::vector<Candidate>& recordings,
                             const std::optional<std::filesystem::path>& settingsFile,
                             Payload& payload) {
    // The data folder must already exist; MakePackage creates it first.
    const std::filesystem::path originals = payload.bag / "data" / "originals";
    if (auto made = MakeFolder(originals); !made) {
        return made;
    }
    // The recordings come first in time order and the settings file last. Summarize depends on
    // this order to match payload entries to recordings.
    std::vector<std::filesystem::path> sources;
    for (const Candidate& candidate : recordings) {
        sources.push_back(candidate.path);
    }
    if (settingsFile) {
        sources.push_back(*settingsFile);
    }
    // The total is summed before any copying so that progress has its denominator from the first
    // block.
    std::error_code error;
    for (const std::filesystem::path& source : sources) {
        payload.total += std::filesystem::file_size(source, error);
    }
    for (const std::filesystem::path& source : sources) {
        const std::filesystem::path target = OriginalPlace(originals, source);
        // Each card folder is created on its first file; later files of the same folder find it
        // already there.
        if (!std::filesystem::is_directory(target.parent_path(), error)) {
            if (auto made = MakeFolder(target.parent_path()); !made) {
                return made;
            }
        }
        // The first failure stops the copy. The remaining sources stay uncopied, and the caller's
        // return removes the work folder.
        if (auto copied = CopyOriginal(source, target, payload); !copied) {
            return copied;
        }
    }
    return {};
}

// The clip's recordings: the readable continuous ones, or the readable ones of any kind when
// there is no continuous one.
std::vector<const Candidate*> ClipSources(const std::vector<Candidate>& recordings) {
    // Example: [event A, continuous B, unreadable C, continuous D] gives B and D; with only A and
    // C it gives A. Unreadable recordings never enter the clip.
    std::vector<const Candidate*> continuous;
    std::vector<const Candidate*> readable;
    for (const Candidate& candidate : recordings) {
        if (candidate.recording != nullptr) {
            readable.push_back(&candidate);
            if (candidate.recording->type == RecordingType::Always) {
                continuous.push_back(&candidate);
            }
        }
    }
    return continuous.empty() ? readable : continuous;
}

// Writes data/clip.mp4 from `sources` over the local seconds [from, to]; the recordings it
// holds, in order. Recordings whose tracks differ cannot be joined: the clip then holds the one
// with the incident's start (`incident`) alone, and the package notes why.
Expected<std::vector<const Candidate*>> WriteClip(const std::vector<const Candidate*>& sources,
                                                  std::int64_t from, std::int64_t to,
                                                  std::int64_t incident, Payload& payload,
                                                  Package& package) {
    // Without a readable recording there is no clip and no error. MakePackage continues with an
    // empty list, so the tracks then hold no recordings.
    if (sources.empty()) {
        return std::vector<const Candidate*>{};
    }
    const std::filesystem::path clip = payload.bag / "data" / "clip.mp4";
    // Maps the joiner's `used` indexes back into `chosen`, records the clip's timing on the
    // package and adds the clip to the payload. All of this happens only when the join succeeds.
    const auto extract = [&](const std::vector<const Candidate*>& chosen)
        -> Expected<std::vector<const Candidate*>> {
        std::vector<TimedRecording> inputs;
        for (const Candidate* source : chosen) {
            inputs.push_back({source->path, source->startSeconds});
        }
        const Expected<JoinedRecordings> joined = ExtractRecordingsRange(inputs, from, to, clip);
        if (!joined) {
            return joined.error();
        }
        std::vector<const Candidate*> used;
        for (const std::size_t index : joined->used) {
            used.push_back(chosen[index]);
        }
        package.clipStartMs = joined->startMs;
        package.clipDurationMs = joined->durationMs;
        if (auto added = AddWrittenFile(clip, payload); !added) {
            return added.error();
        }
        return used;
    };
    auto all = extract(sources);
    // The single-recording fallback runs only for a track Mismatch among two or more sources. Any
    // other error, or a Mismatch with one source, is returned as it is.
    if (all || all.error().code != ErrorCode::Mismatch || sources.size() == 1) {
        return all;
    }
    // The sources are in time order, so this picks the last one starting at or before the
    // incident. Example: starts 100, 160, 220 with the incident at 170 picks 160. An incident
    // before all of them keeps the first.
    const Candidate* holder = sources.front();
    for (const Candidate* source : sources) {
        if (source->startSeconds <= incident) {
            holder = source;
        }
    }
    package.notes.push_back("The clip holds " + holder->path.filename().string() +
                            " alone, as its recordings cannot be joined: " + all.error().detail);
    // The note is already pushed, but if this second attempt fails, its error fails the package
    // anyway.
    return extract({holder});
}

// The track draws its route from the clip's recordings and its events from every readable event
// recording of the range, including those left out of the clip. It holds raw pointers, so
// `recordings` must outlive it.
Expected<void> WriteTracks(const std::vector<Candidate>& recordings,
                           const std::vector<const Candidate*>& clipped, const std::string& name,
                           Payload& payload) {
    GpsTrack track{name, "Incident", {}, {}};
    for (const Candidate* candidate : clipped) {
        track.recordings.push_back(candidate->recording.get());
    }
    for (const Candidate& candidate : recordings) {
        if (candidate.recording != nullptr && candidate.recording->type == RecordingType::Event) {
            track.events.push_back(candidate.recording.get());
        }
    }
    // Each format is written to data/track.<extension> and added to the payload with the digest of
    // its text. The first failure stops the loop.
    for (const GpsTrackFormat format :
         {GpsTrackFormat::Gpx, GpsTrackFormat::Kml, GpsTrackFormat::GeoJson, GpsTrackFormat::Csv}) {
        const std::filesystem::path file =
            payload.bag / "data" / ("track." + std::string(GpsTrackExtension(format)));
        if (auto written = AddTextFile(file, WriteGpsTrackDocument(format, {track}, ""), payload);
            !written) {
            return written;
        }
    }
    return {};
}

// Shared metadata of the readable candidates, in their time order, for the summary and the
// recorder description.
std::vector<std::shared_ptr<const CRecordingInfo>> Readable(
    const std::vector<Candidate>& recordings) {
    std::vector<std::shared_ptr<const CRecordingInfo>> readable;
    for (const Candidate& candidate : recordings) {
        if (candidate.recording != nullptr) {
            readable.push_back(candidate.recording);
        }
    }
    return readable;
}

// The summary of the range for the report, once the originals are in the bag: CopyOriginals
// put the recordings first, in their order, then the settings file.
IncidentSummary Summarize(const PackageRequest& request, const std::vector<Candidate>& recordings,
                          const Payload& payload) {
    const auto readable = Readable(recordings);
    IncidentSummary summary = SummarizeRange(readable, request.fromSeconds, request.toSeconds);
    summary.recorder = DescribeRecorder(readable, request.settingsFile.has_value());
    // The number of payload entries that are originals: the recordings plus the settings file when
    // one was given. Example: 3 recordings and a settings file give the first 4 entries. The min
    // keeps the loop inside `files`.
    const std::size_t originals =
        std::min(payload.files.size(), recordings.size() + (request.settingsFile ? 1 : 0));
    for (std::size_t i = 0; i < originals; ++i) {
        // Only recordings can be damaged; the settings file's entry, after them, never is.
        const bool damaged = i < recordings.size() && recordings[i].recording == nullptr;
        summary.originals.push_back({payload.files[i].path, payload.files[i].sha256, damaged});
    }
    return summary;
}

}  // namespace

std::optional<std::filesystem::path> FindCardSettingsFile(const std::filesystem::path& recording) {
    std::error_code error;
    std::filesystem::path folder = recording.parent_path();
    // Looks in the recording's folder and up to three folders above it, nearest first. At each
    // level the first of the two names wins, and the walk stops at the root, where a path is its
    // own parent.
    for (int level = 0; level < 4 && !folder.empty(); ++level) {
        for (const char* name : {"setting/velmar_setup.new", "setting/velmar_setup.old"}) {
            if (std::filesystem::is_regular_file(folder / name, error)) {
                return folder / name;
            }
        }
        if (folder == folder.parent_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return std::nullopt;
}

Expected<Package> MakePackage(const PackageRequest& request, const PackageProgress& progress) {
    // Checked before the destination is looked at or any file is read.
    if (request.toSeconds < request.fromSeconds || request.padSeconds < 0) {
        return Error{ErrorCode::InvalidArgument, "the range ends before it starts"};
    }
    // The padded range selects the recordings and bounds the clip. The unpadded ends name the
    // incident and bound the summary.
    const std::int64_t from = request.fromSeconds - request.padSeconds;
    const std::int64_t to = request.toSeconds + request.padSeconds;
    const std::string range =
        FormatTime(request.fromSeconds) + " to " + FormatTime(request.toSeconds);
    std::error_code error;
    // symlink_status also counts a dangling link as existing. This early check only spares the
    // work; Publish's no-replace rename is what guards the name at the end.
    if (std::filesystem::symlink_status(request.destination, error).type() !=
        std::filesystem::file_type::not_found) {
        return Error{ErrorCode::Exists, request.destination.string() + " exists already"};
    }
    // An empty range returns before any folder is created, so nothing is left behind.
    const std::vector<Candidate> recordings = RecordingsOfRange(request.recordings, from, to);
    if (recordings.empty()) {
        return Error{ErrorCode::NotFound, "no recording overlaps " + range};
    }
    // From here on, every error return deletes the work folder with everything in it.
    auto work = WorkFolder::Create(request.destination);
    if (!work) {
        return work.error();
    }
    Payload payload{(*work)->path(), {}, 0, 0, &progress};
    if (auto made = MakeFolder(payload.bag / "data"); !made) {
        return made.error();
    }
    if (auto copied = CopyOriginals(recordings, request.settingsFile, payload); !copied) {
        return copied.error();
    }

    // Lists every original in time order, whatever the clip later uses; the damaged ones are those
    // whose metadata could not be read.
    Package package;
    for (const Candidate& candidate : recordings) {
        package.originals.push_back(candidate.path);
        if (candidate.recording == nullptr) {
            package.damaged.push_back(candidate.path);
        }
    }
    // The incident is the unpadded start, used to pick the recording kept alone after a track
    // mismatch.
    const auto clipped =
        WriteClip(ClipSources(recordings), from, to, request.fromSeconds, payload, package);
    if (!clipped) {
        return clipped.error();
    }
    // The report comes after the clip, so its summary sees the originals' digests and the
    // package's notes so far. Its file follows the clip in the manifest.
    if (request.writeReport) {
        const IncidentSummary summary = Summarize(request, recordings, payload);
        const std::filesystem::path report = payload.bag / "data" / "report.pdf";
        if (auto written = request.writeReport(summary, report); !written) {
            return written.error();
        }
        if (auto added = AddWrittenFile(report, payload); !added) {
            return added.error();
        }
    }
    if (auto written = WriteTracks(recordings, *clipped, "Incident " + range, payload); !written) {
        return written.error();
    }

    // Example: with pad 10, three recordings and one damaged, this reads "Incident A to B on the
    // recorder's clock, the clip with 10 s either side; 3 original recordings, 1 of them cut short
    // and left out of the clip".
    std::string description = "Incident " + range + " on the recorder's clock, the clip with " +
                              std::to_string(request.padSeconds) + " s either side; " +
                              std::to_string(recordings.size()) + " original recording" +
                              (recordings.size() == 1 ? "" : "s");
    if (!package.damaged.empty()) {
        description += ", " + std::to_string(package.damaged.size()) +
                       " of them cut short and left out of the clip";
    }
    if (const std::string recorder =
            DescribeRecorder(Readable(recordings), request.settingsFile.has_value());
        !recorder.empty()) {
        description += "; recorded by a " + recorder;
    }
    bagit::BagInfo info = {
        {"Bagging-Date", request.baggingDate},
        {"Bag-Software-Agent", request.softwareAgent},
        {"External-Description", description},
    };
    // One line per damaged original, naming the file only, since its folder shows in the manifest
    // path.
    for (const std::filesystem::path& damaged : package.damaged) {
        info.push_back({"Damaged-Original", damaged.filename().string()});
    }
    for (const std::string& note : package.notes) {
        info.push_back({"Package-Note", note});
    }
    // The tag files are written after the last payload file, because they list and hash the whole
    // payload.
    if (auto tagged = bagit::WriteTagFiles(payload.bag, payload.files, info); !tagged) {
        return tagged.error();
    }
    for (const bagit::PayloadFile& file : payload.files) {
        package.payloadBytes += file.size;
    }
    package.payloadFiles = payload.files.size();
    // Publishing comes last; until then a failure leaves nothing at the destination.
    if (auto published = (*work)->Publish(request.destination); !published) {
        return published.error();
    }
    return package;
}

}  // namespace evidence
