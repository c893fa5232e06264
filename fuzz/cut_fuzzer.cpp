// Fuzzes the time-range cut over recordings written to a file. Besides crashes and sanitizer
// reports, it traps when the cut breaks its promises: it writes nothing but its destination
// (the folder holds the source and, after a success, the cut, and nothing else), it never
// changes the source, a failure always comes with a reason, and what it writes the reader
// accepts as a recording again.

#include "core/mp4/mp4fileparser.h"
#include "core/mp4/timerangeextractor.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzsupport::Check;
using fuzzsupport::Names;
using fuzzsupport::ReadFile;

// A folder of this process's own, as every run creates and removes files.
const std::filesystem::path& Sandbox() {
    static const std::filesystem::path folder = fuzzsupport::MakeSandbox("korvane-cut-fuzz-");
    return folder;
}

// Ranges the viewer's dialog can produce, and a few it cannot.
constexpr std::pair<std::int64_t, std::int64_t> kRanges[] = {
    {0, 0}, {1, 2}, {0, std::int64_t{1} << 40}, {5, 3}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = Sandbox();
    const std::filesystem::path source = folder / "source.mp4";
    const std::filesystem::path cut = folder / "cut.mp4";
    const std::vector<std::uint8_t> bytes(data, data + size);
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const auto& [start, end] : kRanges) {
        std::string error;
        const bool saved = ExtractTimeRange(source, start, end, cut, error);
        Check(saved != !error.empty());
        const std::set<std::string> expected = saved
                                                   ? std::set<std::string>{"source.mp4", "cut.mp4"}
                                                   : std::set<std::string>{"source.mp4"};
        Check(Names(folder) == expected);
        Check(ReadFile(source) == bytes);
        if (saved) {
            MP4FileParser parser;
            Check(parser.Open(cut).has_value());
            std::filesystem::remove(cut);
        }
    }
    std::filesystem::remove(source);
    return 0;
}
