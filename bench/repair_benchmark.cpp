// Repair of a recording cut short against copying its bytes with the same durability.
// Usage: repair_benchmark KORVANE_TOOL BROKEN REFERENCE ROUNDS WORK_FOLDER
// Each round runs, as separate processes and in turn: korvane-tool repair BROKEN --reference
// REFERENCE, and cp of BROKEN; the outputs are removed between rounds (not timed). Both files stay
// in the page cache throughout. Every output is on the device when its time stops: the repair
// flushes its file and folder itself, cp's output is flushed (file, then folder) inside its timed
// run. Prints each round, then the summary line with the best time of each.

#include "commandtimer.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: repair_benchmark KORVANE_TOOL BROKEN REFERENCE ROUNDS WORK_FOLDER\n",
                   stderr);
        return 2;
    }
    const std::string tool = argv[1];
    const std::string broken = argv[2];
    const std::string reference = argv[3];
    const int rounds = std::stoi(argv[4]);
    const std::filesystem::path work = argv[5];
    std::filesystem::create_directories(work);
    const std::string ours = (work / "repaired.mp4").string();
    const std::string copied = (work / "copy.bin").string();
    const auto clean = [&] {
        std::filesystem::remove(ours);
        std::filesystem::remove(copied);
    };
    clean();

    benchsupport::Best oursBest, copyBest;
    for (int round = 0; round < rounds; ++round) {
        const double repair = benchsupport::TimeCommand(
            {tool, "repair", broken, "--reference", reference, "-o", ours});
        const double copy = benchsupport::TimeCommand({"cp", broken, copied}, copied);
        if (repair < 0 || copy < 0) {
            std::fprintf(stderr, "repair_benchmark: a command failed (repair %.1f, cp %.1f)\n",
                         repair, copy);
            return 1;
        }
        std::printf("round %d: ours %.1f ms, cp %.1f ms\n", round + 1, repair, copy);
        oursBest.Add(repair);
        copyBest.Add(copy);
        clean();
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(broken)) / 1e6;
    std::printf("repair: mb=%.1f ours_ms=%.1f cp_ms=%.1f ratio=%.2f\n", megabytes, oursBest.ms,
                copyBest.ms, oursBest.ms / copyBest.ms);
    return 0;
}
