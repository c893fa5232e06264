/*
 * Implements the render command. RunRenderCommand installs the stop-signal handlers and checks
 * FILE and OUT. It then builds RenderSettings with SettingsOf and the per-recording ranges with
 * SourcesOf, and calls render::RenderVideo inside an OffscreenApplication. That call gets a
 * progress callback only when standard error is a terminal, and a stop check that reads
 * stopRequested. stopRequested is shared between the signal handler and that stop check. Every
 * early return passes through the StopSignals destructor, which restores the previous handlers.
 */
#include "commands.h"
#include "core/library/recordingscan.h"
#include "core/model/localtime.h"
#include "offscreenapplication.h"
#include "recordingfile.h"
#include "render/renderjob.h"
#include "timearguments.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr const char* kUsage =
    R"(Usage: korvane-tool render FILE... --layout LAYOUT -o OUT [options]

Renders recordings as a new, shareable MP4 video OUT: the cameras composed in one picture, the
date and time on the recorder's clock, the speed, the place, the G-force and the route drawn in,
encoded as H.264 (libx264) that plays anywhere, with the recordings' audio where they have any.
Unlike "cut" and "join" this re-encodes the video.

Layouts:
  front          the front camera alone
  rear           the rear camera alone
  side-by-side   front left, rear right, at the front's height
  stacked        front above, rear below, at the front's width
  pip            the front, with the rear inset in a corner at a quarter of its width

Options:
  --layout L      one of the layouts above (default side-by-side)
  --corner C      the inset's corner for pip: top-left, top-right (default), bottom-left,
                  bottom-right
  --overlay LIST  the parts drawn in, comma-separated: time, speed, place, g, route; or all
                  (default) or none. Values a recording lacks are drawn as "-".
  --units kmh|mph  the speed's unit (default kmh)
  --from T        the range's first second (default: the start)
  --to T          the range's last second, included (default: the end)
  --width W       the video's width in pixels, the height following (default: the front
                  camera at its own size)
  --crf N         x264's quality, 0 (best) to 51 (default 23)
  --preset P      x264's speed preset, ultrafast to veryslow (default veryfast)
  -o, --output OUT  the new video; it must not exist yet

With one FILE, T is whole seconds from the recording's start, as a number (75) or HH:MM:SS.
With several FILEs (the recordings of a trip), T is a wall-clock time "YYYY-MM-DD HH:MM:SS";
each recording starts at the time in its name, they are taken in the order of their starts and
those outside the range are left out; without --from and --to every FILE is rendered whole, in
that order.

Every FILE is checked before anything is written: a file cut short or unreadable, a range
outside the recordings and a layout needing the rear camera of a one-camera recording are
refused. On a terminal a progress line shows the frames done, the pace and the time left. OUT
appears only once it is complete; stopped (Ctrl+C) or failed, nothing is left behind.

Exit status: 0 rendered, 1 not rendered (the reason is printed on standard error; also when
stopped), 2 wrong use.
)";

constexpr const char* kCommand = "render";

// Defaults match those in kUsage; width and preset are passed on to RenderSettings without any
// check here.
struct RenderOptions {
    std::vector<std::string> files;
    std::string output;
    std::string layout = "side-by-side";
    std::string corner = "top-right";
    std::string overlay = "all";
    std::string units = "kmh";
    std::string from;
    std::string to;
    int width = 0;
    int crf = 23;
    std::string preset = "veryfast";
};

// Written only by RequestStop and read by the stop callback given to RenderVideo; nothing shown
// resets it to false.
std::atomic<bool> stopRequested{false};

// Does nothing but set the flag; the int is the signal number and is ignored.
void RequestStop(int) {
    stopRequested.store(true);
}

// Ctrl+C and a termination stop the render between frames, so that the writer can remove
// its unfinished file; the handlers are the default ones again afterwards.
class StopSignals {
public:
    // The previous dispositions are saved into interrupt_ and terminate_ for the destructor.
    // sa_flags stays zero from the value-initialisation.
    StopSignals() {
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &interrupt_);
        sigaction(SIGTERM, &action, &terminate_);
    }
    // Restores in the same pairing as installed: SIGINT from interrupt_, SIGTERM from terminate_.
    ~StopSignals() {
        sigaction(SIGINT, &interrupt_, nullptr);
        sigaction(SIGTERM, &terminate_, nullptr);
    }
    // Copying is deleted because a copy's destructor would restore the saved handlers a second
    // time.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction interrupt_ {};
    struct sigaction terminate_ {};
};

// Each option is checked in turn and the first bad one is returned. settings is filled only after
// every check has passed.
Expected<render::RenderSettings> SettingsOf(const RenderOptions& options) {
    render::RenderSettings settings;
    const auto layout = render::ParseLayout(options.layout);
    if (!layout) {
        return Error{ErrorCode::InvalidArgument,
                     "--layout is front, rear, side-by-side, stacked or pip, not \"" +
                         options.layout + "\""};
    }
    const auto corner = render::ParseCorner(options.corner);
    if (!corner) {
        return Error{ErrorCode::InvalidArgument,
                     "--corner is top-left, top-right, bottom-left or bottom-right, not \"" +
                         options.corner + "\""};
    }
    // The overlay parser's own error is passed through unchanged.
    const Expected<render::OverlayParts> overlay = render::ParseOverlayParts(options.overlay);
    if (!overlay) {
        return overlay.error();
    }
    if (options.units != "kmh" && options.units != "mph") {
        return Error{ErrorCode::InvalidArgument,
                     "--units is kmh or mph, not \"" + options.units + "\""};
    }
    // Only the range is checked; the value goes to x264 as given.
    if (options.crf < 0 || options.crf > 51) {
        return Error{ErrorCode::InvalidArgument, "--crf is from 0 to 51"};
    }
    settings.layout = *layout;
    settings.corner = *corner;
    settings.overlay = *overlay;
    // Any value other than "mph" means km/h; the check above has already limited units to these
    // two.
    settings.unit = options.units == "mph" ? render::SpeedUnit::Mph : render::SpeedUnit::Kmh;
    settings.width = options.width;
    settings.crf = options.crf;
    settings.preset = options.preset;
    return settings;
}

// The recordings with their ranges, read as the viewer reads them.
Expected<std::vector<render::RenderSource>> SourcesOf(const RenderOptions& options) {
    std::vector<render::RenderSource> sources;
    for (const std::string& path : options.files) {
        if (Expected<void> checked = render::CheckSourceFile(path); !checked) {
            return checked.error();
        }
        std::string error;
        std::unique_ptr<CRecordingInfo> recording = LoadRecording(path, error);
        if (!recording) {
            return Error{ErrorCode::NotReadable, error};
        }
        // The loaded recording is wrapped in a RecordingPtr; the source's range stays at its
        // defaults until set below.
        sources.push_back({RecordingPtr(std::move(recording))});
    }
    // True when at least one of --from and --to was given.
    const bool ranged = !options.from.empty() || !options.to.empty();
    if (sources.size() == 1) {
        // With one file, --from defaults to 0 and --to to -1, meaning up to the end. This
        // ParseTime takes seconds or HH:MM:SS.
        const auto from =
            options.from.empty() ? std::optional<std::int64_t>(0) : ParseTime(options.from);
        const auto to =
            options.to.empty() ? std::optional<std::int64_t>(-1) : ParseTime(options.to);
        if (!from || !to) {
            return Error{ErrorCode::InvalidArgument,
                         "with one FILE, --from and --to are seconds or HH:MM:SS, not \"" +
                             (from ? options.to : options.from) + "\""};
        }
        sources[0].fromSeconds = static_cast<double>(*from);
        if (*to >= 0) {
            // --to is the last second included, so the end is exclusive one second later: --to 75
            // renders up to 76.0 s.
            sources[0].toSeconds = static_cast<double>(*to + 1);
        }
        return sources;
    }
    if (!ranged) {
        // Without a range, several files stay in command-line order; only the ranged path below
        // sorts them.
        return sources;
    }
    // Both texts must parse, so giving only one of --from and --to is refused here.
    const auto from = ParseWallClock(options.from);
    const auto to = ParseWallClock(options.to);
    if (!from || !to) {
        return Error{ErrorCode::InvalidArgument,
                     "with several FILEs give both --from and --to as \"YYYY-MM-DD HH:MM:SS\""};
    }
    // stable_sort keeps command-line order among recordings with equal start times.
    std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) {
        return a.recording->createdTime < b.recording->createdTime;
    });
    std::vector<render::RenderSource> inRange;
    for (render::RenderSource& source : sources) {
        // end is exclusive: a recording starting at 12:00:00 and lasting 60 s ends at 12:01:00.
        const std::int64_t start = ToLocalSeconds(source.recording->createdTime);
        const std::int64_t end = start + source.recording->durationSeconds;
        // Recordings that end at or before --from, or start after --to, are left out.
        if (end <= *from || start > *to) {
            continue;
        }
        // With a start of 12:00:00, 60 s long, --from 12:00:45 and --to 12:01:30, the source gets
        // fromSeconds 45 and toSeconds min(12:01:31, 12:01:00) minus the start, which is 60.
        source.fromSeconds = static_cast<double>(std::max<std::int64_t>(*from - start, 0));
        source.toSeconds = static_cast<double>(std::min(*to + 1, end) - start);
        inRange.push_back(source);
    }
    // Reported as InvalidArgument, so the usage text is printed with it.
    if (inRange.empty()) {
        return Error{ErrorCode::InvalidArgument,
                     "no FILE has a second from " + options.from + " to " + options.to};
    }
    return inRange;
}

// "frames 120/600  45.2 fps  0:10 left", rewritten in place on a terminal.
void ShowProgress(const render::RenderProgress& progress) {
    // Rounds to the nearest second: 69.6 s left becomes 70 and is shown as 1:10.
    const auto left = static_cast<long long>(progress.secondsLeft + 0.5);
    // \r returns to the line's start, and the trailing spaces cover what was left of a longer
    // earlier line.
    std::fprintf(stderr, "\rframes %lld/%lld  %.1f fps  %lld:%02lld left   ",
                 static_cast<long long>(progress.frames),
                 static_cast<long long>(progress.totalFrames), progress.framesPerSecond, left / 60,
                 left % 60);
    std::fflush(stderr);
}

int RunRenderCommand(const RenderOptions& options) {
    // Constructed first, so the handlers are in place for the whole run and restored on every
    // return path.
    const StopSignals stopSignals;
    if (options.files.empty()) {
        return ReportFailure(kCommand, "give at least one FILE", kUsage);
    }
    if (options.output.empty()) {
        return ReportFailure(kCommand, "give the new video with -o OUT", kUsage);
    }
    const Expected<render::RenderSettings> settings = SettingsOf(options);
    if (!settings) {
        return ReportFailure(kCommand, settings.error().detail, kUsage);
    }
    const Expected<std::vector<render::RenderSource>> sources = SourcesOf(options);
    if (!sources) {
        // The usage text goes only with argument errors, not with a file that cannot be read.
        return ReportFailure(kCommand, sources.error().detail,
                             sources.error().code == ErrorCode::InvalidArgument ? kUsage : nullptr);
    }
    // The overlay's fonts need a Qt Gui application; no display is used.
    const OffscreenApplication application(kCommand);
    // Progress is drawn only on a terminal; the newline below then ends the progress line.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const Expected<render::RenderedVideo> rendered = render::RenderVideo(
        *sources, *settings, options.output,
        terminal ? render::ProgressHandler(ShowProgress) : render::ProgressHandler(),
        [] { return stopRequested.load(); });
    if (terminal) {
        std::fputs("\n", stderr);
    }
    if (!rendered) {
        // Cancelled means the stop check returned true, that is, a SIGINT or SIGTERM arrived
        // during the render.
        if (rendered.error().code == ErrorCode::Cancelled) {
            return ReportFailure(kCommand, "stopped; nothing was written");
        }
        return ReportFailure(kCommand, rendered.error().detail);
    }
    // The summary goes to standard output, while progress and failures go to standard error.
    std::printf("Rendered %lld frames (%.3f s, %dx%d, %s%s) as %s\n",
                static_cast<long long>(rendered->frames), rendered->seconds, rendered->size.width(),
                rendered->size.height(), std::string(render::LayoutName(settings->layout)).c_str(),
                rendered->audio ? ", with audio" : "", options.output.c_str());
    return 0;
}

}  // namespace

CommandDefinition DefineRenderCommand(CLI::App& command) {
    auto options = std::make_shared<RenderOptions>();
    command.add_option("--output,-o", options->output);
    command.add_option("--layout", options->layout);
    command.add_option("--corner", options->corner);
    command.add_option("--overlay", options->overlay);
    command.add_option("--units", options->units);
    command.add_option("--from", options->from);
    command.add_option("--to", options->to);
    command.add_option("--width", options->width);
    command.add_option("--crf", options->crf);
    command.add_option("--preset", options->preset);
    // The positional collects every FILE in command-line order, which SourcesOf keeps unless a
    // range makes it sort them.
    command.add_option("FILE", options->files);
    return {kUsage, [options] { return RunRenderCommand(*options); }};
}
