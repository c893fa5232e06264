#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Recorder-like SD cards written by make-sample-card (its path is KORVANE_MAKE_SAMPLE_CARD in
// the tests that use these), and the manifest that lists what it wrote.
namespace testsupport {

// One line of the sample card's manifest.
struct CardEntry {
    std::string kind;  // Always, Event, Parking, ParkingMotion, or an entry to be skipped
    std::string path;  // below the card folder
    int channels = 0;
    std::string layout;
    std::string start;  // "2024-05-02 08:10:00"
    int seconds = 0;

    bool IsRecording() const {
        return kind == "Always" || kind == "Event" || kind == "Parking" || kind == "ParkingMotion";
    }
};

inline std::vector<CardEntry> ReadManifest(const std::filesystem::path& path) {
    std::vector<CardEntry> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CardEntry entry;
        std::string channels, seconds;
        std::getline(fields, entry.kind, '\t');
        std::getline(fields, entry.path, '\t');
        std::getline(fields, channels, '\t');
        std::getline(fields, entry.layout, '\t');
        std::getline(fields, entry.start, '\t');
        std::getline(fields, seconds, '\t');
        entry.channels = std::atoi(channels.c_str());
        entry.seconds = std::atoi(seconds.c_str());
        entries.push_back(entry);
    }
    return entries;
}

#ifdef KORVANE_MAKE_SAMPLE_CARD
// Writes a card into `card` with make-sample-card's `options` and its manifest to `manifest`.
inline bool MakeSampleCard(const std::filesystem::path& card, const std::string& options,
                           const std::filesystem::path& manifest) {
    const std::string command = std::string(KORVANE_MAKE_SAMPLE_CARD) + " " + options +
                                " --manifest '" + manifest.string() + "' '" + card.string() +
                                "' >/dev/null";
    return std::system(command.c_str()) == 0;
}
#endif

}  // namespace testsupport
