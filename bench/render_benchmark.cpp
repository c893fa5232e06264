// Rendering against ffmpeg's command line doing the same work, and the render's memory over a
// short and a long range.
// Usage: render_benchmark KORVANE_TOOL SOURCE SECONDS ROUNDS WORK_FOLDER [LONG_SOURCE]
// Each round runs, as separate processes and in turn: korvane-tool render of the first SECONDS
// of SOURCE side by side with the time and the speed drawn in, and ffmpeg with the same codec,
// preset and quality putting the two video tracks side by side (hstack) and drawing the frame's
// time and a speed text (drawtext, DejaVu Sans); both outputs are flushed within their times
// and removed between rounds. With LONG_SOURCE (a 600-second recording), korvane-tool then
// renders its first minute and its whole ten minutes, and their peak resident sets are
// compared. Prints each round and, last, the summary line.

#include "commandtimer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using benchsupport::Best;
using benchsupport::TimeCommand;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::string> OursCommand(const std::string& tool, const std::string& source,
                                     int seconds, const std::string& output) {
    return {tool,
            "render",
            source,
            "--layout",
            "side-by-side",
            "--overlay",
            "time,speed",
            "--from",
            "0",
            "--to",
            std::to_string(seconds - 1),
            "-o",
            output};
}

std::vector<std::string> FfmpegCommand(const std::string& source, int seconds,
                                       const std::string& output) {
    const std::string drawText = std::string("drawtext=fontfile=") + kFont;
    const std::string filter =
        "[0:v:0][0:v:1]hstack," + drawText +
        ":text='%{pts\\:hms}':x=24:y=24:fontsize=40:fontcolor=white:box=1:boxcolor=black@0.6," +
        drawText +
        ":text='53 km/h':x=24:y=h-120:fontsize=90:fontcolor=white:box=1:boxcolor=black@0.6";
    return {"ffmpeg",
            "-nostdin",
            "-v",
            "error",
            "-y",
            "-i",
            source,
            "-t",
            std::to_string(seconds),
            "-filter_complex",
            filter,
            "-an",
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-crf",
            "23",
            output};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fputs(
            "usage: render_benchmark KORVANE_TOOL SOURCE SECONDS ROUNDS WORK_FOLDER "
            "[LONG_SOURCE]\n",
            stderr);
        return 2;
    }
    const std::string tool = argv[1];
    const std::string source = argv[2];
    const int seconds = std::stoi(argv[3]);
    const int rounds = std::stoi(argv[4]);
    const std::filesystem::path work = argv[5];
    std::filesystem::create_directories(work);
    const std::string ours = (work / "ours.mp4").string();
    const std::string theirs = (work / "ffmpeg.mp4").string();
    const auto clean = [&] {
        for (const std::string& path : {ours, theirs}) {
            std::filesystem::remove(path);
        }
    };
    clean();

    Best oursBest, ffmpegBest;
    for (int round = 0; round < rounds; ++round) {
        const double rendered = TimeCommand(OursCommand(tool, source, seconds, ours), ours);
        const double ffmpeg = TimeCommand(FfmpegCommand(source, seconds, theirs), theirs);
        if (rendered < 0 || ffmpeg < 0) {
            std::fprintf(stderr, "render_benchmark: a command failed (ours %.1f, ffmpeg %.1f)\n",
                         rendered, ffmpeg);
            return 1;
        }
        std::printf("round %d: ours %.2f s, ffmpeg %.2f s; sizes ours %ju bytes, ffmpeg %ju\n",
                    round + 1, rendered / 1000, ffmpeg / 1000,
                    std::uintmax_t(std::filesystem::file_size(ours)),
                    std::uintmax_t(std::filesystem::file_size(theirs)));
        std::fflush(stdout);
        oursBest.Add(rendered);
        ffmpegBest.Add(ffmpeg);
        clean();
    }
    std::string memory;
    if (argc == 7) {
        long minute = 0, tenMinutes = 0;
        const double shortRun =
            TimeCommand(OursCommand(tool, argv[6], 60, ours), ours, "", &minute);
        clean();
        const double longRun =
            TimeCommand(OursCommand(tool, argv[6], 600, ours), ours, "", &tenMinutes);
        clean();
        if (shortRun < 0 || longRun < 0) {
            std::fputs("render_benchmark: the memory runs failed\n", stderr);
            return 1;
        }
        std::printf("memory: 1 min %.1f MB in %.1f s, 10 min %.1f MB in %.1f s\n", minute / 1024.0,
                    shortRun / 1000, tenMinutes / 1024.0, longRun / 1000);
        char text[96];
        std::snprintf(text, sizeof text, " rss_1min_mb=%.1f rss_10min_mb=%.1f rss_ratio=%.2f",
                      minute / 1024.0, tenMinutes / 1024.0,
                      static_cast<double>(tenMinutes) / minute);
        memory = text;
    }
    std::printf("render: frames=%d ours_s=%.2f ffmpeg_s=%.2f ratio=%.2f%s\n", seconds * 30,
                oursBest.ms / 1000, ffmpegBest.ms / 1000, oursBest.ms / ffmpegBest.ms,
                memory.c_str());
    return 0;
}
