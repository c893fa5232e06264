/*
 * Renders one or more ranges of recordings into a single encoded video, or one preview picture.
 * Every source is first checked: the file opens, its camera tracks decode and its range fits
 * within its length, and the first source's sizes and frame rate fix the canvas, the encoder and
 * the overlay for the whole video. SourceFrames pairs each lead-camera frame with the other
 * camera's frame of that moment, PictureMaker composes the cameras and blends the overlay into the
 * encoder's picture, and each source's audio follows its frames, shifted to where the source lands
 * in the output. ProgressMeter reports at most four times a second, plus once at the end.
 */
#include "render/renderjob.h"

#include "core/mp4/sourcemovie.h"
#include "render/audiosource.h"
#include "render/framecomposer.h"
#include "render/trackdecoder.h"
#include "render/videoencoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace render {

namespace {

using Clock = std::chrono::steady_clock;

// A source opened and checked: what rendering it needs to know before it starts.
struct CheckedSource {
    const RenderSource* source = nullptr;
    double from = 0.0;
    // Holds the requested end until Check clips it to the recording's length; an infinite request
    // becomes the length.
    double to = 0.0;  // the range's end within the recording's length
    QSize front;
    QSize rear;
    // Overwritten by Check from the front track's own rate.
    AVRational frameRate{30, 1};
};

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", value);
    return text;
}

}  // namespace

// A file that cannot be read, or is cut short, is refused here with the reason; the rest of the
// recorder's layout is no condition for rendering what FFmpeg reads (its own errors follow).
Expected<void> CheckSourceFile(const std::string& path) {
    SourceMovie movie;
    const Expected<void> opened = movie.Open(path);
    if (opened) {
        return {};
    }
    const ErrorCode code = opened.error().code;
    const std::string& detail = opened.error().detail;
    const std::string cut = "cut short: ";
    // A "cut short" detail is reworded with the path. A not-found, unreadable or non-regular file
    // is refused with the path added. Any other error from SourceMovie lets the file through.
    if (detail.starts_with(cut)) {
        return Error{code, path + " is cut short (truncated): " + detail.substr(cut.size())};
    }
    if (code == ErrorCode::NotFound || code == ErrorCode::NotReadable ||
        code == ErrorCode::NotRegularFile) {
        return Error{code, path + ": " + detail};
    }
    return {};
}

namespace {

Expected<CheckedSource> Check(const RenderSource& source, Layout layout) {
    const CRecordingInfo& recording = *source.recording;
    const std::string& path = recording.path;
    if (Expected<void> file = CheckSourceFile(path); !file) {
        return file.error();
    }
    // Range, camera sizes and frame rate are filled here; the rear size stays empty for a layout
    // that uses no rear.
    CheckedSource checked{&source, source.fromSeconds, source.toSeconds};
    TrackDecoder front;
    if (Expected<void> opened = front.Open(path, 0); !opened) {
        return opened.error();
    }
    checked.front = {front.Width(), front.Height()};
    checked.frameRate = front.FrameRate();
    if (UsesRear(layout)) {
        // The rear layouts need a second video track, since the rear camera is opened as track 1.
        if (front.VideoTrackCount() < 2) {
            return Error{ErrorCode::Unsupported,
                         path + " has one camera only; the layout \"" +
                             std::string(LayoutName(layout)) +
                             "\" needs the rear camera too (the front layout renders it)"};
        }
        TrackDecoder rear;
        if (Expected<void> opened = rear.Open(path, 1); !opened) {
            return opened.error();
        }
        checked.rear = {rear.Width(), rear.Height()};
    }
    const double length = recording.durationSeconds;
    // A range running past the end is clipped: a 60 s recording asked for 10 s to infinity renders
    // 10 s to 60 s.
    checked.to = std::min(checked.to, length);
    if (checked.from < 0.0 || checked.from >= length) {
        return Error{ErrorCode::InvalidArgument, path + " is " + Seconds(length) +
                                                     " long; a range cannot start at " +
                                                     Seconds(checked.from)};
    }
    if (checked.to <= checked.from) {
        return Error{ErrorCode::InvalidArgument,
                     path + ": the range's end " + Seconds(source.toSeconds) +
                         " is not after its start " + Seconds(checked.from)};
    }
    return checked;
}

Expected<std::vector<CheckedSource>> CheckAll(const std::vector<RenderSource>& sources,
                                              Layout layout) {
    if (sources.empty()) {
        return Error{ErrorCode::InvalidArgument, "no recording to render"};
    }
    std::vector<CheckedSource> checked;
    // The first source that fails stops the whole check, so no rendering starts on a partly valid
    // list.
    for (const RenderSource& source : sources) {
        Expected<CheckedSource> one = Check(source, layout);
        if (!one) {
            return one.error();
        }
        checked.push_back(*one);
    }
    return checked;
}

// The route over every source's range: the fix of each second, read through the readouts.
RouteTrace RouteOf(const std::vector<CheckedSource>& sources) {
    std::vector<GpsSample> fixes;
    for (const CheckedSource& source : sources) {
        // Samples whole seconds from `from`, then once more at the range's end: from 10.5 to 13.2
        // reads 10.5, 11.5, 12.5 and 13.2, the last clamped from 13.5.
        for (double at = source.from; at < source.to + 1.0; at += 1.0) {
            const Readout readout = ReadoutAt(*source.source->recording, std::min(at, source.to));
            if (readout.fix) {
                fixes.push_back(*readout.fix);
            }
        }
    }
    return RouteTrace(fixes);
}

// What one picture of the video shows: the cameras' frames (null where the layout has none)
// and the time of the recording they belong to.
struct ShownFrame {
    const AVFrame* front = nullptr;
    const AVFrame* rear = nullptr;
    double seconds = 0.0;
};

// The frames of one source's range in the order they are shown: the lead camera's frames, each
// with the other camera's frame of that moment (the last that started by then).
class SourceFrames {
public:
    Expected<void> Open(const CheckedSource& source, Layout layout) {
        source_ = source;
        const std::string& path = source.source->recording->path;
        // Only the rear-only layout decodes the rear track alone; every layout that uses the rear
        // beside the front leads with the front and lets the rear follow.
        const bool rearLeads = layout == Layout::Rear;
        rearLeads_ = rearLeads;
        follows_ = UsesRear(layout) && !rearLeads;
        Expected<void> opened = lead_.Open(path, rearLeads ? 1 : 0);
        if (opened) {
            opened = lead_.SeekTo(source.from);
        }
        if (opened && follows_) {
            opened = other_.Open(path, 1);
            if (opened) {
                opened = other_.SeekTo(source.from);
            }
            if (opened) {
                // Primes two frames of the following camera: the first becomes the current one,
                // and the next is read ahead so Next can tell when to move on.
                const Expected<bool> first = other_.Next(current_.get());
                if (!first) {
                    return first.error();
                }
                hasCurrent_ = *first;
                opened = ReadAhead();
            }
        }
        return opened;
    }

    // The next picture's frames; false after the range's last.
    Expected<bool> Next(ShownFrame& shown) {
        const Expected<bool> decoded = lead_.Next(leadFrame_.get());
        if (!decoded || !*decoded) {
            return decoded;
        }
        shown.seconds = lead_.FrameSeconds(leadFrame_.get());
        // A frame that starts within a quarter frame of the end belongs to what follows it.
        const double tolerance = 0.25 / av_q2d(lead_.FrameRate());
        // The range ends before a frame that starts within the tolerance of `to`, so consecutive
        // ranges do not both show a frame at the boundary.
        if (shown.seconds >= source_.to - tolerance) {
            return false;
        }
        shown.front = rearLeads_ ? nullptr : leadFrame_.get();
        shown.rear = rearLeads_ ? leadFrame_.get() : nullptr;
        if (!follows_) {
            return true;
        }
        // Moves on while the following camera's next frame starts by the lead frame's time, within
        // the same tolerance. It may skip several frames, and it keeps the last that started, so a
        // slower or stalled track repeats its frame.
        while (hasAhead_ && other_.FrameSeconds(ahead_.get()) <= shown.seconds + tolerance) {
            std::swap(current_, ahead_);
            hasCurrent_ = true;
            if (Expected<void> read = ReadAhead(); !read) {
                return read.error();
            }
        }
        // If the following track gave no frame at all, the rear is left null for this picture.
        shown.rear = hasCurrent_ ? current_.get() : nullptr;
        return true;
    }

private:
    Expected<void> ReadAhead() {
        const Expected<bool> read = other_.Next(ahead_.get());
        if (!read) {
            return read.error();
        }
        hasAhead_ = *read;
        return {};
    }

    CheckedSource source_;
    bool rearLeads_ = false;
    bool follows_ = false;
    TrackDecoder lead_;
    TrackDecoder other_;
    Frame leadFrame_ = NewFrame();
    Frame current_ = NewFrame();  // the other camera's frame shown now
    Frame ahead_ = NewFrame();    // its next one
    bool hasCurrent_ = false;
    bool hasAhead_ = false;
};

// The progress of a render: frames so far against those expected, and the pace.
class ProgressMeter {
public:
    ProgressMeter(std::int64_t total, const ProgressHandler& handler)
        : total_(total), handler_(handler) {}

    void Frame(std::int64_t done) {
        const Clock::time_point now = Clock::now();
        // Reports are skipped when there is no handler or when the last was under 250 ms ago,
        // except once `done` reaches the expected total, so the final count is always sent.
        if (!handler_ || (now - reported_ < std::chrono::milliseconds(250) && done < total_)) {
            return;
        }
        reported_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        RenderProgress progress;
        progress.frames = done;
        // The total is raised to the count done, so the share done never passes the whole when the
        // estimate was short.
        progress.totalFrames = std::max(total_, done);
        progress.framesPerSecond = elapsed > 0.0 ? done / elapsed : 0.0;
        // Time left from the pace so far: 300 frames in 10 s is 30 fps, and with 900 expected, 600
        // remain, giving 20 s.
        progress.secondsLeft = progress.framesPerSecond > 0.0
                                   ? (progress.totalFrames - done) / progress.framesPerSecond
                                   : 0.0;
        handler_(progress);
    }

private:
    std::int64_t total_;
    // Held by reference, so the handler must outlive the meter; RenderVideo passes its own
    // parameter.
    const ProgressHandler& handler_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point reported_{};
};

// Draws the pictures of a video: the cameras composed, the overlay laid over them.
class PictureMaker {
public:
    PictureMaker(const Placement& placement, const RenderSettings& settings, RouteTrace route)
        : composer_(placement),
          overlay_(placement.canvas, settings.layout == Layout::Pip ? placement.rear : QRect(),
                   settings.overlay, settings.unit, std::move(route)) {}

    Expected<void> Draw(const ShownFrame& shown, const CRecordingInfo& recording,
                        AVFrame* picture) {
        if (!composer_.Compose(shown.front, shown.rear, picture)) {
            return Error{ErrorCode::Unsupported,
                         recording.path + ": its pictures cannot be scaled"};
        }
        // The readout comes from the frame's own time in its recording, not from its place in the
        // output.
        overlay_.Update(ReadoutAt(recording, shown.seconds));
        overlay_.BlendOnto(picture);
        return {};
    }

private:
    FrameComposer composer_;
    Overlay overlay_;
};

Expected<Placement> PlacementOf(const CheckedSource& first, const RenderSettings& settings) {
    // A layout without the rear has no rear size, so the front's size is passed in its place.
    return PlanLayout(settings.layout, first.front, first.rear.isEmpty() ? first.front : first.rear,
                      settings.corner, settings.width);
}

}  // namespace

Expected<RenderedVideo> RenderVideo(const std::vector<RenderSource>& sources,
                                    const RenderSettings& settings,
                                    const std::filesystem::path& output,
                                    const ProgressHandler& progress,
                                    const std::function<bool()>& stopRequested) {
    const Expected<std::vector<CheckedSource>> checked = CheckAll(sources, settings.layout);
    if (!checked) {
        return checked.error();
    }
    const CheckedSource& first = checked->front();
    const Expected<Placement> placement = PlacementOf(first, settings);
    if (!placement) {
        return placement.error();
    }
    AudioSource firstAudio;
    // The first source's audio decides whether the output has an audio stream; the later sources'
    // audio is read only when it does.
    if (Expected<void> opened = firstAudio.Open(first.source->recording->path, first.from);
        !opened) {
        return opened.error();
    }
    VideoFileEncoder encoder;
    const EncoderSettings encoding{placement->canvas, first.frameRate, settings.crf,
                                   settings.preset};
    if (Expected<void> opened = encoder.Open(
            output, encoding, firstAudio.HasAudio() ? firstAudio.Parameters() : nullptr,
            firstAudio.HasAudio() ? firstAudio.TimeBase() : AVRational{1, 1});
        !opened) {
        return opened.error();
    }
    PictureMaker maker(*placement, settings, RouteOf(*checked));
    std::int64_t total = 0;
    for (const CheckedSource& source : *checked) {
        // The expected count is each range's length times its own frame rate: 60 s at 30 fps gives
        // 1800 frames.
        total += std::llround((source.to - source.from) * av_q2d(source.frameRate));
    }
    ProgressMeter meter(total, progress);
    // Every output frame lasts one frame of the first source's rate, which is the rate the encoder
    // was opened with.
    const double frameSeconds = 1.0 / av_q2d(first.frameRate);
    Packet audioPacket = NewPacket();
    for (const CheckedSource& source : *checked) {
        // Each source starts where the video so far ends; its audio moves with it.
        const double offset = static_cast<double>(encoder.FramesEncoded()) * frameSeconds;
        SourceFrames frames;
        if (Expected<void> opened = frames.Open(source, settings.layout); !opened) {
            return opened.error();
        }
        AudioSource audio;
        if (firstAudio.HasAudio()) {
            if (Expected<void> opened = audio.Open(source.source->recording->path, source.from);
                !opened) {
                return opened.error();
            }
        }
        while (true) {
            if (stopRequested && stopRequested()) {
                return Error{ErrorCode::Cancelled, "the render was stopped"};
            }
            ShownFrame shown;
            const Expected<bool> next = frames.Next(shown);
            if (!next) {
                return next.error();
            }
            if (!*next) {
                break;
            }
            Expected<void> made = maker.Draw(shown, *source.source->recording, encoder.Picture());
            if (made) {
                made = encoder.Encode();
            }
            if (!made) {
                return made.error();
            }
            // Audio is read up to the end of the frame just encoded, so the audio written keeps
            // pace with the video.
            while (audio.Next(audioPacket.get(), shown.seconds + frameSeconds)) {
                // Moves the source's `from` to `offset` in the output: a second source starting at
                // 5 s, after 1800 frames at 30 fps, has an offset of 60 s and a shift of 55 s, so
                // audio at 5 s lands at 60 s.
                const double shift = offset - source.from;
                if (Expected<void> written = encoder.WriteAudio(audioPacket.get(), shift);
                    !written) {
                    return written.error();
                }
            }
            meter.Frame(encoder.FramesEncoded());
        }
    }
    // Every range may end before its first frame, for example when the range is shorter than the
    // tolerance, so an empty output is refused rather than finished.
    if (encoder.FramesEncoded() == 0) {
        return Error{ErrorCode::Damaged, "the range holds no frame to render"};
    }
    if (Expected<void> finished = encoder.Finish(); !finished) {
        return finished.error();
    }
    return RenderedVideo{encoder.FramesEncoded(), placement->canvas,
                         static_cast<double>(encoder.FramesEncoded()) * frameSeconds,
                         firstAudio.HasAudio()};
}

Expected<QImage> RenderPreview(const RenderSource& source, const RenderSettings& settings,
                               double seconds) {
    RenderSource range = source;
    range.fromSeconds = seconds;
    // An open range to the end, so Check accepts any time inside the recording and SourceFrames
    // stops only at its end.
    range.toSeconds = std::numeric_limits<double>::infinity();
    const Expected<CheckedSource> checked = Check(range, settings.layout);
    if (!checked) {
        return checked.error();
    }
    const Expected<Placement> placement = PlacementOf(*checked, settings);
    if (!placement) {
        return placement.error();
    }
    SourceFrames frames;
    if (Expected<void> opened = frames.Open(*checked, settings.layout); !opened) {
        return opened.error();
    }
    ShownFrame shown;
    const Expected<bool> next = frames.Next(shown);
    if (!next) {
        return next.error();
    }
    if (!*next) {
        return Error{ErrorCode::NotFound, "no frame at " + Seconds(seconds)};
    }
    // A YUV 4:2:0 frame of the canvas's size, the same kind of picture the encoder is given, so
    // the preview goes through the same composer and blend.
    const Frame picture = NewFrame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = placement->canvas.width();
    picture->height = placement->canvas.height();
    if (av_frame_get_buffer(picture.get(), 0) < 0) {
        return Error{ErrorCode::WriteFailed, "no memory for a picture"};
    }
    // The route covers only this one source, from the chosen time to its end.
    PictureMaker maker(*placement, settings, RouteOf({*checked}));
    if (Expected<void> made = maker.Draw(shown, *source.recording, picture.get()); !made) {
        return made.error();
    }
    return FrameToImage(picture.get());
}

}  // namespace render
