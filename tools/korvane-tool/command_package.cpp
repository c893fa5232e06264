/*
 * Builds an incident package (a BagIt bag of the recordings around a time range) through
 * evidence::MakePackage. RunPackageCommand checks and parses the options, expands dropped folders
 * into their recordings and fills a PackageRequest. MakePackage calls back into WriteReport for
 * the PDF, which needs the OffscreenApplication created before it. MakePackage also calls a
 * progress callback, which prints percentages on a terminal and returns false once SIGINT or
 * SIGTERM has set the interrupted flag. After success it prints a summary, the package's notes,
 * the report's notes, and optionally archives the folder as a zip.
 */
#include "commands.h"
#include "core/base/version.h"
#include "core/evidence/incidentpackage.h"
#include "core/evidence/ziparchive.h"
#include "core/library/recordingscan.h"
#include "offscreenapplication.h"
#include "report/reportattime.h"
#include "report/reportpdf.h"
#include "timearguments.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool package --from TIME --to TIME [--pad SECONDS] PATH... -o DIR [--zip]

Makes an incident package: everything an insurer or the police need of the time range --from to
--to ("YYYY-MM-DD HH:MM:SS" on the recorder's clock, both included), as a BagIt 1.0 bag (RFC
8493) in the new folder DIR that its receiver can check ("korvane-tool verify DIR"). PATH: the
card, folders or recordings to take the recordings from. The bag holds
  data/originals/   every recording that overlaps the range with its padding, byte for byte
                    with its modification time, under the name of its card folder, and the
                    settings file of the card that holds them (setting/velmar_setup.new);
  data/clip.mp4     the range with SECONDS (default 10) either side as one file without
                    re-encoding, across the continuous recordings (the event recordings when
                    there are none);
  data/report.pdf   the printed report at --from (both cameras' pictures, the position and
                    the G-sensor value) and a summary: the range on the recorder's clock and in
                    UTC from GPS, the clock's offset from GPS time, the positions at the start
                    and the end, the top speed, the peak G-sensor value and every original with
                    its SHA-256;
  data/track.gpx, track.kml, track.geojson, track.csv
                    the GPS track of the clip's recordings, the event recordings as events;
  manifest-sha256.txt, bag-info.txt, tagmanifest-sha256.txt, bagit.txt.
The originals are hashed as they are read and their copies hashed again once on the device; a
difference fails the package. A recording that is cut short (a power loss) is copied as an
original, named in bag-info.txt, and left out of the clip. The bag is built in a hidden folder
beside DIR and named DIR only when complete: a failure, a full disk or Ctrl+C leaves nothing.
DIR must not exist; it is never merged into. --zip also writes DIR.zip (stored, not compressed).
The originals are only read.

Exit status: 0 made, 1 not made (the reason is printed on standard error), 2 wrong use or no
recording in the range.
)";

constexpr const char* kCommand = "package";

struct PackageOptions {
    std::vector<std::string> paths;
    std::string from;
    std::string to;
    // Seconds of padding either side of the range; the runner accepts 0 to 3600.
    std::int64_t pad = 10;
    std::string output;
    bool zip = false;
};

// Set by OnInterrupt and read by the progress callback. It is atomic because a signal handler
// writes it while MakePackage runs.
std::atomic<bool> interrupted{false};

// Only records the signal; the progress callback turns it into a cancel.
void OnInterrupt(int) {
    interrupted.store(true);
}

// Ctrl+C and a termination cancel the package (which then removes what it built) instead of
// ending the program at once.
class InterruptCancels {
public:
    // Keeps the previous actions for SIGINT and SIGTERM so the destructor can put them back.
    InterruptCancels() {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInterrupt_);
        sigaction(SIGTERM, &action, &previousTerminate_);
    }
    // Restores the saved actions, so a signal after this object goes away acts as it did before.
    // Copying is deleted because two copies would each restore.
    ~InterruptCancels() {
        sigaction(SIGINT, &previousInterrupt_, nullptr);
        sigaction(SIGTERM, &previousTerminate_, nullptr);
    }
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

// Draws data/report.pdf as the viewer does, from the recordings alone; what it goes without is
// added to `notes`.
Expected<void> WriteReport(const evidence::IncidentSummary& summary,
                           const std::filesystem::path& path, std::vector<std::string>& notes) {
    ReportData report;
    // startRecording is null when no readable recording holds --from. The PDF is still drawn, but
    // without pictures.
    if (summary.startRecording != nullptr) {
        std::vector<std::string> problems;
        // Each picture the report could not draw is reported in problems and becomes a note, not a
        // failure.
        report = ReportAtTime(*summary.startRecording, summary.startRecordingSeconds, problems);
        for (const std::string& problem : problems) {
            notes.push_back("the report goes without the picture of " + problem);
        }
    } else {
        notes.push_back("the report has no pictures: no readable recording holds --from");
    }
    // The summary is copied into the report so the PDF can print it beside the pictures.
    report.summary = std::make_shared<const evidence::IncidentSummary>(summary);
    QString error;
    if (!SaveReportAsPdf(report, QString::fromStdString(path.string()), error)) {
        return Error{ErrorCode::WriteFailed, "the report: " + error.toStdString()};
    }
    return {};
}

// Local date as "YYYY-MM-DD": 10 characters and the terminator, well inside the 16-byte buffer. It
// is used as the bag's bagging date.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

int RunPackageCommand(const PackageOptions& options) {
    // All four are required; an empty value counts as not given.
    if (options.paths.empty() || options.output.empty() || options.from.empty() ||
        options.to.empty()) {
        return ReportFailure(kCommand, "give --from, --to, PATH... and -o DIR", kUsage);
    }
    const auto from = ParseWallClock(options.from);
    const auto to = ParseWallClock(options.to);
    if (!from || !to) {
        // Names the value that failed to parse: when --from parsed, --to must be the bad one. When
        // both fail, --from is named.
        return ReportFailure(kCommand,
                             "--from and --to are \"YYYY-MM-DD HH:MM:SS\", not \"" +
                                 (from ? options.to : options.from) + "\"",
                             kUsage);
    }
    // --to equal to --from is accepted, because both ends are included.
    if (*to < *from || options.pad < 0 || options.pad > 3600) {
        return ReportFailure(
            kCommand,
            *to < *from ? "--to is before --from" : "--pad is whole seconds from 0 to 3600",
            kUsage);
    }
    evidence::PackageRequest request;
    // Every file named like a recording, also those the reader refuses: a recording cut short is
    // evidence too.
    for (const std::string& path : options.paths) {
        // A dropped folder is expanded into the recordings found in it; any other path is taken as
        // a recording as it is, whether or not the reader accepts it.
        if (recordingscan::IsDroppedFolder(path)) {
            for (const std::string& found : recordingscan::ScanFolder(path)) {
                request.recordings.push_back(found);
            }
        } else {
            request.recordings.push_back(path);
        }
    }
    request.fromSeconds = *from;
    request.toSeconds = *to;
    request.padSeconds = options.pad;
    // A trailing slash leaves an empty file name: "out/" becomes "/home/u/out/", and parent_path
    // turns that into "/home/u/out". This lets ".zip" be appended to the folder's own name.
    request.destination = std::filesystem::absolute(options.output).lexically_normal();
    if (request.destination.filename().empty()) {
        request.destination = request.destination.parent_path();
    }
    if (!request.recordings.empty()) {
        // The settings file is looked up from the first recording only.
        request.settingsFile = evidence::FindCardSettingsFile(request.recordings.front());
    }
    request.softwareAgent = std::string("Korvane Viewer ") + ProgramVersion();
    request.baggingDate = Today();
    const std::filesystem::path zipPath = request.destination.string() + ".zip";
    std::error_code error;
    // Checked before anything is built, so an existing zip stops the run before any copying.
    if (options.zip && std::filesystem::exists(zipPath, error)) {
        return ReportFailure(kCommand, zipPath.string() + " exists already");
    }

    // The report's fonts need a Qt Gui application; no display is used.
    const OffscreenApplication application(kCommand);
    // Filled by WriteReport during MakePackage and printed after the package's own notes.
    std::vector<std::string> reportNotes;
    request.writeReport = [&reportNotes](const evidence::IncidentSummary& summary,
                                         const std::filesystem::path& path) {
        return WriteReport(summary, path, reportNotes);
    };
    // Installed just before MakePackage; the previous actions come back only when the function
    // returns, so the zip step runs with these handlers too.
    const InterruptCancels interrupts;
    // Progress is drawn only when standard error is a terminal, so redirected output gets no
    // carriage-return lines.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    int shownPercent = -1;
    const Expected<evidence::Package> made =
        evidence::MakePackage(request, [&](std::uint64_t done, std::uint64_t total) {
            // Whole percent of bytes done, for example 512 of 2048 gives 25. A total of 0 counts
            // as 100. A line is printed only when the percentage changes.
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
            if (terminal && percent != shownPercent) {
                shownPercent = percent;
                std::fprintf(stderr, "\rCopying the originals: %d%%", percent);
            }
            // Returning false asks MakePackage to cancel, once a signal has arrived.
            return !interrupted.load();
        });
    // Ends the carriage-return progress line so the next message starts on a line of its own.
    if (terminal && shownPercent >= 0) {
        std::fputs("\n", stderr);
    }
    if (!made) {
        const int status = ReportFailure(kCommand, made.error().detail);
        // NotFound stands for no recording in the range, which the usage text gives status 2.
        // Every other error keeps ReportFailure's status.
        return made.error().code == ErrorCode::NotFound ? 2 : status;
    }
    std::printf("Packaged %s to %s: %zu original%s", options.from.c_str(), options.to.c_str(),
                made->originals.size(), made->originals.size() == 1 ? "" : "s");
    if (!made->damaged.empty()) {
        std::printf(" (%zu cut short, left out of the clip)", made->damaged.size());
    }
    // Milliseconds are split into seconds and a three-digit fraction, so 12500 prints as "12.500
    // s".
    std::printf(", a clip of %lld.%03lld s, %zu files and %llu bytes in all, in %s\n",
                static_cast<long long>(made->clipDurationMs / 1000),
                static_cast<long long>(made->clipDurationMs % 1000), made->payloadFiles,
                static_cast<unsigned long long>(made->payloadBytes), request.destination.c_str());
    for (const std::string& note : made->notes) {
        std::printf("Note: %s\n", note.c_str());
    }
    for (const std::string& note : reportNotes) {
        std::printf("Note: %s\n", note.c_str());
    }
    if (options.zip) {
        // Runs only after the bag folder is complete. A failed zip returns failure, but the folder
        // DIR is already made.
        if (const Expected<void> zipped = ZipFolder(request.destination, zipPath); !zipped) {
            return ReportFailure(kCommand, zipped.error().detail);
        }
        std::printf("Archived as %s\n", zipPath.c_str());
    }
    return 0;
}

}  // namespace

// Options live in a shared struct so the closure sees what CLI11 filled in during parsing.
CommandDefinition DefinePackageCommand(CLI::App& command) {
    auto options = std::make_shared<PackageOptions>();
    command.add_option("--from", options->from);
    command.add_option("--to", options->to);
    command.add_option("--pad", options->pad);
    command.add_option("--output,-o", options->output);
    command.add_flag("--zip", options->zip);
    command.add_option("PATH", options->paths);
    return {kUsage, [options] { return RunPackageCommand(*options); }};
}
