#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// One channel's player, as the playback session drives it: the session decides, the engine
// carries out. The media engine (libvlc) implements it in VlcChannelEngine; the session's tests
// use a stand-in.
//
// Operations may be called from any one thread at a time (the session calls them on the bus
// dispatcher). Reports come on the engine's own threads and go to the ReportHandler, which must
// only hand them on (post them): no lock, no decision, no file access there.
class ChannelEngine {
public:
    enum class Event { Opening, Playing, Paused, PositionChanged, TimeChanged, EndReached };
    using Clock = std::chrono::steady_clock;
    struct Report {
        Event event;
        float position = 0.0f;    // PositionChanged: the new position, 0..1
        std::uint64_t media = 0;  // the Load() that the reported media came from
        std::int64_t timeMs = 0;  // TimeChanged: the new playback time in milliseconds
        Clock::time_point at{};   // TimeChanged: when the engine reported it
    };
    using ReportHandler = std::function<void(const Report& report)>;

    virtual ~ChannelEngine() = default;

    // Gives the player the recording at `path` (not started) and applies `volume`. Returns the
    // number that every later report of this media carries; reports of earlier media carry an
    // earlier number. A path the engine cannot take leaves the previous media in place.
    virtual std::uint64_t Load(const std::string& path, std::int32_t volume) = 0;
    virtual void TogglePlayPause() = 0;
    // Pauses only while playing.
    virtual void PauseIfPlaying() = 0;
    // Pauses unconditionally.
    virtual void Pause() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Seek(float position) = 0;
    // Moves playback to `timeMs` milliseconds into the media.
    virtual void SeekTime(std::int64_t timeMs) = 0;
    virtual void SetRate(float rate) = 0;
    virtual void SetBrightness(float brightness) = 0;
    virtual void SetVolume(std::int32_t volume) = 0;
    // Writes the current picture to `path` (PNG) at the video's own size; true once the whole
    // file is there under that name.
    virtual bool Snapshot(const std::string& path) = 0;
    // Switches the video off, then to the `ordinal`-th video track the engine lists (0 the
    // first; -1 leaves it off), off the caller's thread and within a bounded time: the engine may
    // not list every track yet when it reports playing.
    virtual void SelectVideoTrack(int ordinal) = 0;
};
