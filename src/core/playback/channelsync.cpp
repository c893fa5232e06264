#include "core/playback/channelsync.h"

#include <algorithm>
#include <cmath>

std::optional<ChannelSync::Correction> ChannelSync::Restart(float rate, Clock::time_point now) {
    const bool corrected = secondRate_ != rate;
    second_ = {};
    rate_ = rate;
    secondRate_ = rate;
    restartedAt_ = now;
    jumpedAt_ = now;
    lastOffsetMs_ = 0;
    if (!corrected) {
        return std::nullopt;
    }
    return Correction{Correction::Kind::Rate, rate, 0};
}

double ChannelSync::SecondTimeAt(Clock::time_point at) const {
    const std::chrono::duration<double, std::milli> since = at - second_.at;
    return static_cast<double>(second_.timeMs) + since.count() * secondRate_;
}

std::optional<ChannelSync::Correction> ChannelSync::OnTime(int channel, std::int64_t timeMs,
                                                           Clock::time_point at) {
    if (at < restartedAt_) {
        return std::nullopt;  // made before the restart: of the old media, place or rate
    }
    if (channel != 1) {
        second_ = {timeMs, at, true};
        return std::nullopt;
    }
    if (!second_.known) {
        return std::nullopt;
    }
    const double offset = SecondTimeAt(at) - static_cast<double>(timeMs);
    lastOffsetMs_ = std::llround(offset);
    if (std::abs(offset) > static_cast<double>(kJumpBeyond.count())) {
        if (at - jumpedAt_ < kJumpSettle) {
            return std::nullopt;  // the last jump or seek may not show yet
        }
        jumpedAt_ = at;
        second_ = {};
        secondRate_ = rate_;
        const auto target = timeMs + static_cast<std::int64_t>(kJumpLead.count() * rate_);
        return Correction{Correction::Kind::Jump, rate_, target};
    }
    float rate = rate_;
    if (std::abs(offset) > static_cast<double>(kTolerance.count())) {
        // In steps of a hundredth, so that a steady offset does not change the rate at every
        // report.
        const double change = std::clamp(offset / static_cast<double>(kCatchUp.count()),
                                         -kMaxRateChange, kMaxRateChange);
        rate = static_cast<float>(rate_ * (1.0 - std::round(change * 100.0) / 100.0));
    }
    if (rate == secondRate_) {
        return std::nullopt;
    }
    // The second channel's time runs at the new rate from here on.
    second_ = {std::llround(SecondTimeAt(at)), at, true};
    secondRate_ = rate;
    return Correction{Correction::Kind::Rate, rate, 0};
}
