// Times the folder scan of a card (LoadFiles: walk, reader check of every recording, names,
// sort) against a floor that walks the same tree and reads the first three box headers of each
// recording with plain system calls. Usage: scan_benchmark CARD_FOLDER [RUNS]
// Both run once to warm the cache; the medians of RUNS runs are compared.

#include "core/library/mp4fileloader.h"
#include "core/library/recordingscan.h"
#include "scanfloor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t Ours(const std::filesystem::path& card) {
    MP4FileLoader loader;
    return loader.LoadFiles({card.string()}, {}).size();
}

template <typename Scan>
double Time(Scan scan, const std::filesystem::path& card, std::size_t& files) {
    const Clock::time_point start = Clock::now();
    files = scan(card);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan_benchmark CARD_FOLDER [RUNS]\n");
        return 2;
    }
    const std::filesystem::path card = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::size_t ourFiles = 0;
    std::size_t floorFiles = 0;
    Time(Ours, card, ourFiles);  // warm the cache
    Time(ScanFloor, card, floorFiles);
    std::vector<double> ours;
    std::vector<double> floor;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(Time(Ours, card, ourFiles));
        floor.push_back(Time(ScanFloor, card, floorFiles));
    }
    if (ourFiles != floorFiles || ourFiles == 0) {
        std::fprintf(stderr, "scan found %zu recordings, the floor %zu files\n", ourFiles,
                     floorFiles);
        return 1;
    }
    const double oursMs = Median(ours);
    const double floorMs = Median(floor);
    std::printf("scan: runs=%d min_ours_ms=%.2f min_floor_ms=%.2f\n", runs,
                *std::min_element(ours.begin(), ours.end()),
                *std::min_element(floor.begin(), floor.end()));
    std::printf("scan: files=%zu ours_ms=%.2f floor_ms=%.2f ratio=%.2f\n", ourFiles, oursMs,
                floorMs, oursMs / floorMs);
    return 0;
}
