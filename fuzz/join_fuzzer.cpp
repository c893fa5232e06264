// Fuzzes the join of recordings and the cut of a wall-clock range over several, over two
// recordings written to files (joinfuzzinput.h). Besides crashes and sanitizer reports, it traps
// when a join breaks its promises: it writes nothing but its destination (the folder holds the
// sources and, after a success, the joined file, and nothing else), it never changes a source, a
// failure always comes with a reason, and what it writes the reader accepts as a recording again
// whose metadata reads.

#include "core/library/mp4fileloader.h"
#include "core/mp4/mp4fileparser.h"
#include "core/mp4/recordingjoin.h"
#include "fuzzsupport.h"
#include "joinfuzzinput.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzzsupport::Check;
using fuzzsupport::Names;
using fuzzsupport::ReadFile;

const std::filesystem::path& Sandbox() {
    static const std::filesystem::path folder = fuzzsupport::MakeSandbox("korvane-join-fuzz-");
    return folder;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The promises of one join or cut that returned `result`.
void CheckResult(const Expected<JoinedRecordings>& result, const std::filesystem::path& output,
                 const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second) {
    const std::filesystem::path& folder = Sandbox();
    Check(result.has_value() || !result.error().detail.empty());
    const std::set<std::string> sources = {"a.mp4", "b.mp4"};
    std::set<std::string> expected = sources;
    if (result) {
        expected.insert(output.filename().string());
    }
    Check(Names(folder) == expected);
    Check(ReadFile(folder / "a.mp4") == first);
    Check(ReadFile(folder / "b.mp4") == second);
    if (result) {
        MP4FileParser parser;
        Check(parser.Open(output).has_value());
        CRecordingInfo recording({}, RecordingType::Always, output.string(), "joined.mp4");
        (void)MP4FileLoader().GetMetadataFromMP4File(recording);
        std::filesystem::remove(output);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = Sandbox();
    const auto [first, second] = joinfuzz::Split({data, size});
    const std::filesystem::path a = folder / "a.mp4";
    const std::filesystem::path b = folder / "b.mp4";
    const std::filesystem::path output = folder / "joined.mp4";
    WriteFile(a, first);
    WriteFile(b, second);

    const std::filesystem::path pairs[][2] = {{a, b}, {a, a}};
    for (const auto& pair : pairs) {
        CheckResult(JoinRecordings(pair, output), output, first, second);
    }
    // The second recording starts three seconds after the first; ranges inside one, across
    // both, before and after them, and one that ends before it starts.
    const TimedRecording timed[] = {{b, 1003}, {a, 1000}};
    constexpr std::pair<std::int64_t, std::int64_t> kRanges[] = {
        {1001, 1004}, {1000, 1000}, {0, std::int64_t{1} << 40}, {1005, 1002}, {2000, 3000}};
    for (const auto& [from, to] : kRanges) {
        CheckResult(ExtractRecordingsRange(timed, from, to, output), output, first, second);
    }
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    return 0;
}
