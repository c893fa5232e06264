#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A trip played as one timeline: its recordings one after another, each for its own length and
// without the gaps between them, and the moments of its events on the same clock.
//
// An immutable value once made; the playback session plays it and the panes show it (the one
// slider and time label of the trip, its event marks). Any thread.
class TripTimeline {
public:
    // One recording of the trip: its number in the playlist and its place on the trip's clock.
    struct Part {
        std::uint32_t index = 0;
        std::int64_t startMs = 0;  // the sum of the lengths of the parts before it
        std::int64_t durationMs = 0;
    };
    // Where a moment of the trip is played: the part and the fraction (0..1) of its recording.
    struct Place {
        std::size_t part = 0;
        float position = 0.0f;
    };

    TripTimeline() = default;
    // `durationsMs[i]` is the length of the playlist's recording `indices[i]`, in the trip's
    // order; a negative length counts as 0. `eventsMs` are the events' moments on the trip's
    // clock (kept in order, clamped to the trip).
    TripTimeline(const std::vector<std::uint32_t>& indices,
                 const std::vector<std::int64_t>& durationsMs, std::vector<std::int64_t> eventsMs);

    const std::vector<Part>& parts() const { return parts_; }
    const std::vector<std::int64_t>& eventsMs() const { return eventsMs_; }
    std::int64_t TotalMs() const { return totalMs_; }

    // The place of `position` (a fraction 0..1 of the whole trip, clamped): the last part whose
    // span holds it, skipping parts of no length; the end of the trip is the end of its last
    // part. A trip without parts gives part 0 at 0.
    Place PlaceAt(float position) const;
    // The moment on the trip's clock of `position` (0..1) within part `part`.
    std::int64_t MsAt(std::size_t part, float position) const;
    // `ms` as a fraction of the trip (0 for a trip of no length).
    float PositionOf(std::int64_t ms) const;

private:
    std::vector<Part> parts_;
    std::vector<std::int64_t> eventsMs_;
    std::int64_t totalMs_ = 0;
};
