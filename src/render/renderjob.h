#pragma once

#include "core/base/expected.h"
#include "core/model/recordinginfo.h"
#include "render/layout.h"
#include "render/overlay.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace render {

// One recording's part of a rendered video: the seconds from `fromSeconds` up to (not
// including) `toSeconds` of the recording, whose metadata has been read.
struct RenderSource {
    RecordingPtr recording;
    double fromSeconds = 0.0;
    double toSeconds = std::numeric_limits<double>::infinity();  // to the recording's end
};

struct RenderSettings {
    Layout layout = Layout::SideBySide;
    Corner corner = Corner::TopRight;  // of the inset, for Pip
    OverlayParts overlay;
    SpeedUnit unit = SpeedUnit::Kmh;
    int width = 0;  // 0: the front camera at its own size
    int crf = 23;
    std::string preset = "veryfast";
};

struct RenderProgress {
    std::int64_t frames = 0;       // encoded so far
    std::int64_t totalFrames = 0;  // expected in all
    double framesPerSecond = 0.0;
    double secondsLeft = 0.0;
};

struct RenderedVideo {
    std::int64_t frames = 0;
    QSize size;
    double seconds = 0.0;  // the video's length
    bool audio = false;
};

using ProgressHandler = std::function<void(const RenderProgress&)>;

// Renders `sources` one after another into the new MP4 file `output`: each frame of the lead
// camera (the front, or the rear alone) with the other camera's frame of that moment, composed
// by the layout, the overlay drawn in from the recording's metadata, encoded as H.264 and muxed
// with the recordings' audio where they have it. Every source is opened and checked before
// anything is written: a file cut short or unreadable, a range outside the recording and a layout
// that needs a rear camera the recording lacks are refused. Frames stream through one at a
// time, so memory does not grow with the range. `progress` is called now and then on the
// calling thread; once `stopRequested` says true (it is asked between frames) the work stops
// with ErrorCode::Cancelled. The file appears
// only once complete; nothing is left otherwise. Needs a QGuiApplication (for the fonts).
Expected<RenderedVideo> RenderVideo(const std::vector<RenderSource>& sources,
                                    const RenderSettings& settings,
                                    const std::filesystem::path& output,
                                    const ProgressHandler& progress,
                                    const std::function<bool()>& stopRequested);

// The check of a file that RenderVideo makes before it writes anything: NotFound, NotReadable or
// NotRegularFile for a file that cannot be read, Damaged for one cut short (said so in the
// detail, which names the file).
Expected<void> CheckSourceFile(const std::string& path);

// The frame at `seconds` of `source`'s recording as the rendered video would show it, for a
// preview. Same checks as RenderVideo.
Expected<QImage> RenderPreview(const RenderSource& source, const RenderSettings& settings,
                               double seconds);

}  // namespace render
