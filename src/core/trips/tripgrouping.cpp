#include "core/trips/tripgrouping.h"

#include "core/model/localtime.h"

#include <algorithm>
#include <numeric>

namespace trips {

namespace {

// The indices of `spans` ordered by start, equal starts in their given order.
std::vector<std::size_t> ByStart(std::span<const RecordingSpan> spans) {
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [spans](std::size_t a, std::size_t b) {
        return spans[a].start < spans[b].start;
    });
    return order;
}

// Whether the recording `next` continues `trip`, whose last recording is `previous`.
bool Continues(const Trip& trip, const RecordingSpan& previous, const RecordingSpan& next,
               std::int64_t gap) {
    return next.start <= trip.end + gap && next.start >= previous.End() - kClockJumpSeconds;
}

// Adds the Event recording `index` to every trip it overlaps. `latestEnd[k]` is the latest end
// of trips 0 to k, so the walk back from the last trip that starts before the event ends stops
// at the first trip that cannot reach the event.
void AddEvent(std::vector<Trip>& trips, const std::vector<std::int64_t>& latestEnd,
              const RecordingSpan& event, std::size_t index, std::vector<std::size_t>& alone) {
    const std::int64_t from = event.start;
    const std::int64_t to = std::max(event.End(), event.start + 1);
    // The trips that start before the event ends: [0, last).
    const auto last = static_cast<std::size_t>(
        std::partition_point(trips.begin(), trips.end(),
                             [to](const Trip& trip) { return trip.start < to; }) -
        trips.begin());
    std::vector<std::size_t> overlapped;
    for (std::size_t k = last; k > 0 && latestEnd[k - 1] > from; --k) {
        if (trips[k - 1].end > from) {
            overlapped.push_back(k - 1);
        }
    }
    if (overlapped.empty()) {
        alone.push_back(index);
    }
    for (auto k = overlapped.rbegin(); k != overlapped.rend(); ++k) {
        trips[*k].events.push_back(index);
    }
}

}  // namespace

TripGrouping GroupTrips(std::span<const RecordingSpan> spans, std::int32_t gapSeconds) {
    const std::int64_t gap = std::max(gapSeconds, 0);
    const std::vector<std::size_t> order = ByStart(spans);
    TripGrouping grouping;
    std::vector<Trip>& trips = grouping.trips;
    for (const std::size_t index : order) {
        const RecordingSpan& span = spans[index];
        if (span.type != RecordingType::Always) {
            continue;
        }
        if (trips.empty() ||
            !Continues(trips.back(), spans[trips.back().recordings.back()], span, gap)) {
            trips.push_back({{}, {}, span.start, span.End()});
        }
        Trip& trip = trips.back();
        trip.recordings.push_back(index);
        trip.end = std::max(trip.end, span.End());
    }
    std::vector<std::int64_t> latestEnd(trips.size());
    for (std::size_t k = 0; k < trips.size(); ++k) {
        latestEnd[k] = k == 0 ? trips[k].end : std::max(latestEnd[k - 1], trips[k].end);
    }
    for (const std::size_t index : order) {
        const RecordingSpan& span = spans[index];
        if (span.type == RecordingType::Event) {
            AddEvent(trips, latestEnd, span, index, grouping.alone);
        } else if (span.type != RecordingType::Always) {
            grouping.alone.push_back(index);
        }
    }
    return grouping;
}

RecordingSpan SpanOf(const CRecordingInfo& recording) {
    return {ToLocalSeconds(recording.createdTime), recording.durationSeconds, recording.type};
}

std::vector<RecordingSpan> SpansOf(const Recordings& recordings) {
    std::vector<RecordingSpan> spans;
    spans.reserve(recordings.size());
    for (const RecordingPtr& recording : recordings) {
        spans.push_back(recording ? SpanOf(*recording) : RecordingSpan{});
    }
    return spans;
}

}  // namespace trips
