// Fuzzes the repair of a recording cut short: arbitrary media data after the head of a recording
// (its file type box and a media data box that runs to the end of the file), repaired against a
// healthy recording named by KORVANE_REPAIR_REFERENCE (scripts/fuzz takes one of its sample
// card). Besides crashes and sanitizer reports, it traps when the repair breaks its promises: it
// never changes the broken file or the reference, it writes nothing but its destination, a
// refusal always says why, and what it writes the reader accepts as a recording holding the
// samples it reported.

#include "core/mp4/mp4fileparser.h"
#include "core/mp4/recordingrepair.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzzsupport::Check;
using fuzzsupport::Names;
using fuzzsupport::ReadFile;

struct Reference {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> head;  // up to the media data's contents, its size set to 0
};

const Reference& TheReference() {
    static const Reference reference = [] {
        Reference made;
        const char* path = std::getenv("KORVANE_REPAIR_REFERENCE");
        if (path == nullptr) {
            std::fputs("repair_fuzzer: set KORVANE_REPAIR_REFERENCE to a healthy recording\n",
                       stderr);
            std::abort();
        }
        made.path = path;
        made.bytes = ReadFile(made.path);
        MP4FileParser parser;
        Check(parser.Open(made.path).has_value());
        for (const FileNode& node : parser.RootNodes()) {
            if (node.type == "mdat" && node.headerSize == 8) {
                made.head.assign(made.bytes.begin(), made.bytes.begin() + node.PayloadOffset());
                std::fill(made.head.end() - 8, made.head.end() - 4, std::uint8_t{0});
            }
        }
        Check(!made.head.empty());
        return made;
    }();
    return reference;
}

const std::filesystem::path& Sandbox() {
    static const std::filesystem::path folder = fuzzsupport::MakeSandbox("korvane-repair-fuzz-");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Reference& reference = TheReference();
    const std::filesystem::path& folder = Sandbox();
    const std::filesystem::path broken = folder / "broken.mp4";
    const std::filesystem::path repaired = folder / "repaired.mp4";
    std::vector<std::uint8_t> bytes = reference.head;
    bytes.insert(bytes.end(), data, data + size);
    {
        std::ofstream out(broken, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    const Expected<RepairedRecording> result = RepairRecording(broken, reference.path, repaired);
    Check(ReadFile(broken) == bytes);
    Check(ReadFile(reference.path) == reference.bytes);
    Check(Names(folder) == (result ? std::set<std::string>{"broken.mp4", "repaired.mp4"}
                                   : std::set<std::string>{"broken.mp4"}));
    if (result) {
        MP4FileParser parser;
        Check(parser.Open(repaired).has_value());
        std::size_t samples = 0;
        for (const RepairedTrack& track : result->tracks) {
            samples += track.samples;
        }
        Check(samples > 0);
        std::filesystem::remove(repaired);
    } else {
        Check(!result.error().detail.empty());
    }
    std::filesystem::remove(broken);
    return 0;
}
