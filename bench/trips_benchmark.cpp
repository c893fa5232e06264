// Trip grouping of a playlist of 10,000 recordings, as the viewer groups its list: the spans
// taken from the recordings (start from the name, duration, type), then the grouping. The floor
// is what any grouping must at least do: order the recordings' starts. Both are timed on the
// same list, each the best of ROUNDS runs.
// Usage: trips_benchmark [ROUNDS]
//
// The list is a card's worth of days: each day a few drives of continuous one-minute recordings
// back to back (now and then overlapping by a second or two or leaving a gap of up to 3 s), event
// recordings during the drives, and parking recordings between them.

#include "core/model/localtime.h"
#include "core/trips/tripgrouping.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecordings = 10000;

Recordings MakePlaylist() {
    std::mt19937 random(7);
    Recordings recordings;
    std::int64_t clock = ToLocalSeconds({2024, 5, 1, 7, 30, 0});
    const auto add = [&](std::int64_t start, RecordingType type, std::int32_t seconds) {
        auto recording =
            std::make_shared<CRecordingInfo>(FromLocalSeconds(start), type, "/card/r.mp4", "r.mp4");
        recording->durationSeconds = seconds;
        recordings.push_back(std::move(recording));
    };
    while (recordings.size() < kRecordings) {
        const int minutes = 10 + static_cast<int>(random() % 50);
        for (int m = 0; m < minutes && recordings.size() < kRecordings; ++m) {
            add(clock, RecordingType::Always, 60);
            if (random() % 12 == 0) {
                add(clock + 20, RecordingType::Event, 30);
            }
            // Mostly back to back, now and then a second or two of overlap or of gap.
            constexpr int kSteps[] = {-2, -1, 0, 0, 0, 0, 0, 1, 2, 3};
            clock += 60 + kSteps[random() % std::size(kSteps)];
        }
        for (int p = 0; p < 3 && recordings.size() < kRecordings; ++p) {
            clock += 600 + static_cast<int>(random() % 3000);
            add(clock, p % 2 == 0 ? RecordingType::Parking : RecordingType::ParkingMotion, 60);
        }
        clock += 1800;
    }
    // The playlist is sorted by start, as the folder scan leaves it.
    std::stable_sort(recordings.begin(), recordings.end(),
                     [](const auto& a, const auto& b) { return a->createdTime < b->createdTime; });
    return recordings;
}

template <typename Work>
double BestMs(int rounds, Work work) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto started = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::stoi(argv[1])) : 20;
    const Recordings playlist = MakePlaylist();
    std::size_t trips = 0;
    const double grouping =
        BestMs(rounds, [&] { trips = trips::GroupTrips(trips::SpansOf(playlist)).trips.size(); });
    std::size_t ordered = 0;
    const double floor = BestMs(rounds, [&] {
        std::vector<std::int64_t> starts;
        starts.reserve(playlist.size());
        for (const RecordingPtr& recording : playlist) {
            starts.push_back(ToLocalSeconds(recording->createdTime));
        }
        std::stable_sort(starts.begin(), starts.end());
        ordered = starts.size();
    });
    std::printf("trips found: %zu in %zu recordings (%zu ordered by the floor)\n", trips,
                playlist.size(), ordered);
    std::printf("trips: recordings=%zu ms=%.2f floor_ms=%.2f\n", playlist.size(), grouping, floor);
    return 0;
}
