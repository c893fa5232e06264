#pragma once

#include "core/engine/channelengine.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A channel engine that records what it is asked to do, as "load(path,volume)", "play",
// "seek(0.5)" and so on, and reports only when a test tells it to. It stands in for libvlc where
// the session's decisions are the subject, so that their tests run without a display.
class FakeChannelEngine : public ChannelEngine {
public:
    explicit FakeChannelEngine(ReportHandler report = {}) : report_(std::move(report)) {}

    void SetReportHandler(ReportHandler report) { report_ = std::move(report); }

    // Reports `event` of the media last loaded, as the engine would on its own thread.
    void Tell(Event event, float position = 0.0f) { TellOf(media(), event, position); }
    // Reports the playback time `timeMs` of the media last loaded, as made at `at`.
    void TellTime(std::int64_t timeMs, Clock::time_point at) {
        report_(ChannelEngine::Report{Event::TimeChanged, 0.0f, media(), timeMs, at});
    }
    // Reports `event` of the media of an earlier Load (a late report).
    void TellOf(std::uint64_t media, Event event, float position = 0.0f) {
        report_(ChannelEngine::Report{event, position, media});
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(lock_);
        return calls_;
    }
    // The calls since the last Take.
    std::vector<std::string> Take() {
        std::lock_guard lock(lock_);
        return std::exchange(calls_, {});
    }
    std::uint64_t media() const {
        std::lock_guard lock(lock_);
        return media_;
    }
    // Whether Snapshot writes its file (a one-byte one) or fails.
    void SetSnapshotsWork(bool work) {
        std::lock_guard lock(lock_);
        snapshotsWork_ = work;
    }

    std::uint64_t Load(const std::string& path, std::int32_t volume) override {
        Record("load(" + path + "," + std::to_string(volume) + ")");
        std::lock_guard lock(lock_);
        return ++media_;
    }
    void TogglePlayPause() override { Record("toggle"); }
    void PauseIfPlaying() override { Record("pause_if_playing"); }
    void Pause() override { Record("pause"); }
    void Play() override { Record("play"); }
    void Stop() override { Record("stop"); }
    void Seek(float position) override { Record("seek(" + Number(position) + ")"); }
    void SeekTime(std::int64_t timeMs) override {
        Record("seek_time(" + std::to_string(timeMs) + ")");
    }
    void SetRate(float rate) override { Record("rate(" + Number(rate) + ")"); }
    void SetBrightness(float brightness) override {
        Record("brightness(" + Number(brightness) + ")");
    }
    void SetVolume(std::int32_t volume) override {
        Record("volume(" + std::to_string(volume) + ")");
    }
    bool Snapshot(const std::string& path) override {
        Record("snapshot(" + path + ")");
        std::lock_guard lock(lock_);
        return snapshotsWork_;
    }
    void SelectVideoTrack(int ordinal) override {
        Record("track(" + std::to_string(ordinal) + ")");
    }

private:
    static std::string Number(float value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    void Record(std::string call) {
        std::lock_guard lock(lock_);
        calls_.push_back(std::move(call));
    }

    ReportHandler report_;
    mutable std::mutex lock_;  // guards everything below
    std::vector<std::string> calls_;
    std::uint64_t media_ = 0;
    bool snapshotsWork_ = true;
};

}  // namespace testsupport
