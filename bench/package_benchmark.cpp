// The incident package against the floor of copying and hashing the same bytes.
// Usage: package_benchmark KORVANE_TOOL ROUNDS WORK_FOLDER FROM TO CARD
// Each round runs, as separate processes and in turn: korvane-tool package --from FROM --to TO
// CARD -o BAG (which flushes everything it writes), then the floor: cp -r of the bag's payload
// (the originals, the clip, the tracks) to a folder of its own, sha256sum of every copy, and
// sync of every copied file and folder, all inside its timed run. The floor writes and hashes
// every byte the package holds once; the package also reads the card, hashes each original
// again once its copy is on the device, and builds the clip's tables. The card stays in the
// page cache throughout. Prints each round's times and, last, the summary line with the best of
// each.
#include "commandtimer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::uintmax_t FolderBytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    using benchsupport::Best;
    using benchsupport::TimeCommand;
    if (argc != 7) {
        std::fputs("usage: package_benchmark KORVANE_TOOL ROUNDS WORK_FOLDER FROM TO CARD\n",
                   stderr);
        return 2;
    }
    const std::string tool = argv[1];
    const int rounds = std::stoi(argv[2]);
    const std::filesystem::path work = argv[3];
    const std::string bag = (work / "bag").string();
    const std::string floor = (work / "floor").string();
    std::filesystem::create_directories(work);
    const auto clean = [&] {
        std::filesystem::remove_all(bag);
        std::filesystem::remove_all(floor);
    };
    clean();
    const std::vector<std::string> package = {tool,    "package", "--from", argv[4], "--to",
                                              argv[5], argv[6],   "-o",     bag};
    const std::vector<std::string> copyAndHash = {
        "sh",
        "-c",
        "cp -r \"$1/data\" \"$2\" && find \"$2\" -type f -exec sha256sum {} + >/dev/null && "
        "find \"$2\" -exec sync {} + && sync \"$(dirname \"$2\")\"",
        "floor",
        bag,
        floor};
    Best oursBest, floorBest;
    std::uintmax_t megabytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const double ours = TimeCommand(package);
        const double copied = TimeCommand(copyAndHash);
        if (ours < 0 || copied < 0) {
            std::fprintf(stderr, "package_benchmark: a command failed (package %.1f, floor %.1f)\n",
                         ours, copied);
            return 1;
        }
        megabytes = FolderBytes(std::filesystem::path(bag) / "data") / 1000000;
        std::printf("round %d: ours %.1f ms, floor %.1f ms\n", round + 1, ours, copied);
        oursBest.Add(ours);
        floorBest.Add(copied);
        clean();
    }
    std::printf("package: mb=%ju ours_ms=%.1f floor_ms=%.1f ratio=%.2f\n", megabytes, oursBest.ms,
                floorBest.ms, oursBest.ms / floorBest.ms);
    return 0;
}
