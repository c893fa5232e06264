// Writes the seed corpus of the MP4 reader fuzzer: small recordings of each kind the reader
// meets, and the damaged shapes it must survive. Usage: mp4_fuzz_seeds FOLDER

#include "boxbuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace mp4test;

// A 131-byte metadata sample, zero except at fixed offsets: byte 101, two 32-bit values from 104,
// six bytes from 114 and the tag text from 121. The first value and the last of the six bytes grow
// with `second`, so no two samples are alike.
Bytes TaggedSample(std::uint8_t second) {
    Bytes sample(131);
    sample[101] = 60;
    const Bytes position = Cat({U32(375123456 + second), U32(1271234567)});
    std::copy(position.begin(), position.end(), sample.begin() + 104);
    const Bytes accelerations = {0x00, 0x40, 0xFF, 0xC0, 0x00, second};
    std::copy(accelerations.begin(), accelerations.end(), sample.begin() + 114);
    const Bytes tag = Text("MIRALVETON");
    std::copy(tag.begin(), tag.end(), sample.begin() + 121);
    return sample;
}

// Metadata samples without the tag: one starting with 'M', one with 'G' followed by an NMEA RMC
// sentence.
const Bytes kGSensor = {'M', 16, 0xF0, 32, 1, 2, 3};
const Bytes kRmc = Text("G$GPRMC,081000,A,3733.123,N,12658.456,E,022.4,084.4,020524,,,A*6A");

std::vector<std::pair<std::string, Bytes>> Seeds() {
    std::vector<Bytes> tagged;
    // Four tagged samples, for seconds 0 to 3.
    for (std::uint8_t second = 0; second < 4; ++second) {
        tagged.push_back(TaggedSample(second));
    }
    const Bytes video(24, 0x41);
    // Sixty-four "nest" boxes around a "core" box, 65 levels in all, for the reader's descent into
    // children.
    Bytes nested = Box("core");
    for (int i = 0; i < 64; ++i) {
        nested = Box("nest", nested);
    }
    // The smallest movie box: a version-0 "mvhd" with a 96-byte payload of zeros.
    const Bytes moov = Box("moov", {FullBox("mvhd", 0, Bytes(96))});
    // Besides the well-formed recordings, the damaged shapes are a G-sensor sample of one byte
    // after its 'M', chunk offsets far past the file, a box of size 1 whose 64-bit size follows, a
    // box claiming 100 bytes with only 8 present, deep nesting, and bytes inside "mdat" that look
    // like boxes.
    return {
        {"tagged-two-channels", RecordingBuilder()
                                    .VideoTrack({video, video})
                                    .VideoTrack({video})
                                    .MetadataTrack(tagged)
                                    .Build()},
        {"untagged-movie-first", RecordingBuilder()
                                     .MovieFirst()
                                     .VideoTrack({video})
                                     .MetadataTrack({kGSensor, kRmc, kGSensor})
                                     .Build()},
        {"gsensor-cut-at-end",
         RecordingBuilder().MovieFirst().MetadataTrack({kRmc, Text("M\x01")}).Build()},
        {"offsets-past-end", RecordingBuilder()
                                 .MetadataTrack({kRmc})
                                 .ExtraChunkOffsets({0xFFFFFFF0, 0x7FFFFFFF})
                                 .Build()},
        {"large-size-box",
         Cat({Box("ftyp"), RawBox(1, "mdat", Cat({U32(0), U32(64), Bytes(8)})), moov})},
        {"box-past-end", Cat({moov, Box("free", Bytes(64)), RawBox(100, "mdat", Bytes(8))})},
        {"deep-nesting", Cat({moov, Box("mdat", nested)})},
        {"pseudo-boxes-in-media",
         Cat({moov, Box("mdat", {Box("unit", Box("vmhd")), Box("trak")})})},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mp4_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // Seed files take their names as they stand, with no extension.
    for (const auto& [name, bytes] : Seeds()) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A failed write stops the run with 1, and the seeds written before it stay in the folder.
        if (!out) {
            std::fprintf(stderr, "mp4_fuzz_seeds: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
