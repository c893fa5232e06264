// Writes seeds for the join fuzzer (joinfuzzinput.h): pairs of small recordings in the
// recorder's layout that join, and pairs that differ in one of the ways a join refuses. Usage:
// join_fuzz_seeds FOLDER

#include "cutfixture.h"
#include "joinfuzzinput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: join_fuzz_seeds FOLDER\n", stderr);
        return 2;
    }
    using mp4test::CutSource;
    using mp4test::CutSourceOptions;
    // Every seed pairs this unchanged recording with one built from options that differ from the
    // defaults in a single field; the delayed and shorter variants go first in their pair, the
    // others second.
    const mp4test::Bytes plain = CutSource::Build();
    CutSourceOptions codec;
    codec.videoDescription = mp4test::Bytes(8, 1);
    CutSourceOptions noSync;
    noSync.videoSyncTable = false;
    CutSourceOptions videoOnly;
    videoOnly.metadataTrack = false;
    CutSourceOptions delayed;
    delayed.videoEdits = {{500, -1, 1, 0}, {3000, 0, 1, 0}};
    CutSourceOptions shorter;
    shorter.videoDurations = {500, 500, 500, 500, 500, 400};
    // Keeps the first three fifths of the recording's bytes, so a 1000-byte recording becomes 600
    // bytes, cut off in the middle of its boxes.
    mp4test::Bytes truncated = plain;
    truncated.resize(truncated.size() * 3 / 5);
    // Join puts the first recording's length in two big-endian bytes ahead of both recordings, the
    // layout that Split in the fuzzer reads back.
    const std::vector<std::pair<std::string, mp4test::Bytes>> seeds = {
        {"same", joinfuzz::Join(plain, plain)},
        {"other-codec", joinfuzz::Join(plain, CutSource::Build(codec))},
        {"no-sync-table", joinfuzz::Join(plain, CutSource::Build(noSync))},
        {"video-only", joinfuzz::Join(plain, CutSource::Build(videoOnly))},
        {"delayed-video", joinfuzz::Join(CutSource::Build(delayed), plain)},
        {"short-video", joinfuzz::Join(CutSource::Build(shorter), plain)},
        {"cut-short", joinfuzz::Join(plain, truncated)},
    };
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // Each seed is written to its name plus ".bin", replacing a file of that name.
    for (const auto& [name, bytes] : seeds) {
        std::ofstream(folder / (name + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return 0;
}
