/*
 * Builds the playback timeline of one trip. Each continuous recording becomes one part, its length
 * in milliseconds. Each event gets the millisecond offset of its start on that joined clock, found
 * by walking the parts in order.
 */
#include "core/trips/tripplayback.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace trips {

TripTimeline TimelineOf(const Recordings& recordings, const Trip& trip) {
    std::vector<std::uint32_t> indices;
    std::vector<std::int64_t> durations;
    std::vector<RecordingSpan> spans;
    for (const std::size_t index : trip.recordings) {
        const CRecordingInfo* recording =
            index < recordings.size() ? recordings[index].get() : nullptr;
        indices.push_back(static_cast<std::uint32_t>(index));
        spans.push_back(recording != nullptr ? SpanOf(*recording) : RecordingSpan{});
        // A null or out-of-range entry gets a default span of duration 0, so its part takes 0 ms.
        durations.push_back(std::int64_t{spans.back().durationSeconds} * 1000);
    }
    std::vector<std::int64_t> events;
    for (const std::size_t index : trip.events) {
        if (index >= recordings.size() || recordings[index] == nullptr) {
            continue;
        }
        const std::int64_t start = SpanOf(*recordings[index]).start;
        // The first part that has not ended by the event's start: within it, or at its start.
        std::int64_t at = -1;
        std::int64_t partStartMs = 0;
        for (std::size_t part = 0; part < spans.size() && at < 0; ++part) {
            // Parts of duration 0 never hold an event. With parts of 60 s starting at 100 and 165,
            // an event at 162 misses the first part, which ends at 160. It lands on the second
            // part at 60000 + max(162 − 165, 0) × 1000 = 60000, the later part's start.
            if (spans[part].durationSeconds > 0 && start < spans[part].End()) {
                at = partStartMs + std::max<std::int64_t>(start - spans[part].start, 0) * 1000;
            }
            partStartMs += durations[part];
        }
        // An event starting after every part has ended is placed at the trip's total length.
        events.push_back(at < 0 ? partStartMs : at);
    }
    return TripTimeline(indices, durations, std::move(events));
}

}  // namespace trips
