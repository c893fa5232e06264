// Join of recordings against ffmpeg's concat demuxer and against cat of the same files.
// Usage: join_benchmark KORVANE_TOOL ROUNDS WORK_FOLDER RECORDING...
// Each round runs, as separate processes and in turn: korvane-tool join RECORDING... -o OUT,
// ffmpeg -f concat -safe 0 -i LIST -map 0 -c copy -ignore_unknown OUT, and cat RECORDING... >
// OUT; the outputs are removed between rounds (not timed). ffmpeg's concat demuxer cannot carry
// the recorder's metadata track (a stream of unknown type, which it refuses to map), so ffmpeg
// joins the two video tracks alone: it does slightly less than the tool. cat writes every byte
// of the recordings and nothing else: the floor of any join that writes the samples once.
// The recordings stay in the page cache throughout. Every contender's output is on the device
// when its time stops: korvane-tool join flushes its file and folder itself, and the outputs of
// ffmpeg and cat are flushed (file, then folder) inside their timed runs. Prints each round's
// times and, last, the summary line with the best of each.

#include "commandtimer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using benchsupport::Best;
    using benchsupport::TimeCommand;
    if (argc < 5) {
        std::fputs("usage: join_benchmark KORVANE_TOOL ROUNDS WORK_FOLDER RECORDING...\n", stderr);
        return 2;
    }
    const std::string tool = argv[1];
    const int rounds = std::stoi(argv[2]);
    const std::filesystem::path work = argv[3];
    const std::vector<std::string> recordings(argv + 4, argv + argc);
    std::filesystem::create_directories(work);
    const std::string ours = (work / "ours.mp4").string();
    const std::string theirs = (work / "ffmpeg.mp4").string();
    const std::string concatenated = (work / "cat.bin").string();
    const std::string list = (work / "list.txt").string();
    {
        std::ofstream out(list);
        for (const std::string& recording : recordings) {
            out << "file '" << std::filesystem::absolute(recording).string() << "'\n";
        }
    }
    const auto clean = [&] {
        for (const std::string& path : {ours, theirs, concatenated}) {
            std::filesystem::remove(path);
        }
    };
    clean();

    std::vector<std::string> join = {tool, "join"};
    join.insert(join.end(), recordings.begin(), recordings.end());
    join.insert(join.end(), {"-o", ours});
    const std::vector<std::string> ffmpeg = {
        "ffmpeg", "-nostdin", "-v",   "error", "-y", "-f",   "concat",          "-safe", "0",
        "-i",     list,       "-map", "0",     "-c", "copy", "-ignore_unknown", theirs};
    std::vector<std::string> cat = {"cat"};
    cat.insert(cat.end(), recordings.begin(), recordings.end());

    Best oursBest, ffmpegBest, catBest;
    for (int round = 0; round < rounds; ++round) {
        const double joined = TimeCommand(join);
        const double concat = TimeCommand(ffmpeg, theirs);
        const double copied = TimeCommand(cat, concatenated, concatenated);
        if (joined < 0 || concat < 0 || copied < 0) {
            std::fprintf(stderr,
                         "join_benchmark: a command failed (join %.1f, ffmpeg %.1f, cat %.1f)\n",
                         joined, concat, copied);
            return 1;
        }
        std::printf("round %d: ours %.1f ms, ffmpeg %.1f ms, cat %.1f ms\n", round + 1, joined,
                    concat, copied);
        oursBest.Add(joined);
        ffmpegBest.Add(concat);
        catBest.Add(copied);
        if (round + 1 == rounds) {
            std::printf("sizes: ours %ju bytes, ffmpeg %ju bytes, cat %ju bytes\n",
                        std::uintmax_t(std::filesystem::file_size(ours)),
                        std::uintmax_t(std::filesystem::file_size(theirs)),
                        std::uintmax_t(std::filesystem::file_size(concatenated)));
        }
        clean();
    }
    std::filesystem::remove(list);
    std::printf(
        "join: files=%zu ours_ms=%.1f ffmpeg_ms=%.1f cat_ms=%.1f ratio_ffmpeg=%.2f "
        "ratio_cat=%.2f\n",
        recordings.size(), oursBest.ms, ffmpegBest.ms, catBest.ms, oursBest.ms / ffmpegBest.ms,
        oursBest.ms / catBest.ms);
    return 0;
}
