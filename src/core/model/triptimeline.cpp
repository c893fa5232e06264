/*
 * Lays a trip's recordings end to end on one millisecond clock and converts between trip
 * fractions, parts and moments. The constructor gives each part the running total as its start, so
 * the parts are contiguous and PlaceAt can search them from the last.
 */
#include "core/model/triptimeline.h"

#include <algorithm>

TripTimeline::TripTimeline(const std::vector<std::uint32_t>& indices,
                           const std::vector<std::int64_t>& durationsMs,
                           std::vector<std::int64_t> eventsMs) {
    parts_.reserve(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::int64_t duration =
            i < durationsMs.size() ? std::max<std::int64_t>(durationsMs[i], 0) : 0;
        parts_.push_back({indices[i], totalMs_, duration});
        totalMs_ += duration;
    }
    for (std::int64_t& event : eventsMs) {
        // Clamping comes after the total is known, so an event past the end lands on the end.
        event = std::clamp<std::int64_t>(event, 0, totalMs_);
    }
    std::sort(eventsMs.begin(), eventsMs.end());
    eventsMs_ = std::move(eventsMs);
}

TripTimeline::Place TripTimeline::PlaceAt(float position) const {
    const auto ms = static_cast<std::int64_t>(
        static_cast<double>(std::clamp(position, 0.0f, 1.0f)) * static_cast<double>(totalMs_));
    // Searching from the last part gives a boundary moment to the later part: parts of 1000 and
    // 2000 ms and position 1/3 give part 1 at 0. The very end goes to the last part with a length,
    // at 1.
    for (std::size_t part = parts_.size(); part-- > 0;) {
        const Part& p = parts_[part];
        if (p.durationMs > 0 && p.startMs <= ms) {
            const double within =
                static_cast<double>(ms - p.startMs) / static_cast<double>(p.durationMs);
            return {part, static_cast<float>(std::min(within, 1.0))};
        }
    }
    return {};
}

std::int64_t TripTimeline::MsAt(std::size_t part, float position) const {
    if (part >= parts_.size()) {
        // A part number past the end answers the end of the trip.
        return totalMs_;
    }
    const Part& p = parts_[part];
    return p.startMs +
           static_cast<std::int64_t>(static_cast<double>(std::clamp(position, 0.0f, 1.0f)) *
                                     static_cast<double>(p.durationMs));
}

float TripTimeline::PositionOf(std::int64_t ms) const {
    if (totalMs_ <= 0) {
        return 0.0f;
    }
    return static_cast<float>(
        std::clamp(static_cast<double>(ms) / static_cast<double>(totalMs_), 0.0, 1.0));
}
