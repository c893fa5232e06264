#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// Keeps the second channel's picture on the first channel's clock. Both channels play the same
// file in players of their own, which start, seek, pause and resume a little apart and then
// drift; the first channel is the reference (it carries the sound and drives every readout).
//
// The players report their playback time a few times a second, each report stamped with the
// moment the engine made it; between reports a playing channel's time runs on at its rate. On
// each report of the first channel, the sync compares where both channels are at that moment and
// says how to bring the second one back: nothing within the tolerance, a slightly faster or
// slower rate for a small offset (no visible jump; the offset is taken back within about
// kCatchUp), a jump to the first channel's time for a large one (the second channel starting
// late, a seek it missed). Pure logic without a clock of its own: the caller gives every time.
class ChannelSync {
public:
    using Clock = std::chrono::steady_clock;

    // Offsets within this are left alone: less than half a frame at 30 frames a second.
    static constexpr std::chrono::milliseconds kTolerance{12};
    // Offsets beyond this are jumped over instead of played back in.
    static constexpr std::chrono::milliseconds kJumpBeyond{500};
    // The time in which a rate correction takes back the offset it was made for.
    static constexpr std::chrono::milliseconds kCatchUp{500};
    // The furthest a correction moves the rate from the chosen one, as a fraction of it.
    static constexpr double kMaxRateChange = 0.2;
    // How far ahead of the first channel a jump aims, for the time the jump itself takes.
    static constexpr std::chrono::milliseconds kJumpLead{150};
    // After a restart or a jump, how long before another jump: a seek takes that long to show.
    static constexpr std::chrono::milliseconds kJumpSettle{1500};

    struct Correction {
        enum class Kind { Rate, Jump };
        Kind kind = Kind::Rate;
        float rate = 1.0f;        // Rate: the second channel's new rate
        std::int64_t timeMs = 0;  // Jump: the time the second channel moves to
    };

    // Forgets both channels' times: after new media, a seek, a pause or a rate chosen, at `now`.
    // Reports made before `now` are ignored from then on. `rate` is the rate both play at; the
    // correction puts the second channel back on it when a correction had moved it away.
    std::optional<Correction> Restart(float rate, Clock::time_point now);

    // A report of channel `channel` (1 or 2): its playback time `timeMs` at `at`. Returns what
    // to do with the second channel, if anything; its rate is assumed carried out.
    std::optional<Correction> OnTime(int channel, std::int64_t timeMs, Clock::time_point at);

    // The offset of the second channel at the last comparison, in milliseconds (ahead > 0).
    std::int64_t lastOffsetMs() const { return lastOffsetMs_; }

private:
    struct Sample {
        std::int64_t timeMs = 0;
        Clock::time_point at{};
        bool known = false;
    };
    // Where the second channel is at `at`, from its last sample and its rate since.
    double SecondTimeAt(Clock::time_point at) const;

    Sample second_;  // the second channel's last report
    Clock::time_point restartedAt_{};
    Clock::time_point jumpedAt_{};
    float rate_ = 1.0f;        // the rate both channels are meant to play at
    float secondRate_ = 1.0f;  // the rate the second channel plays at now
    std::int64_t lastOffsetMs_ = 0;
};
