// Runs korvane-tool's recording commands (info, scan, gpx, cut) on a generated card as a script
// would, with the faults a hostile user or a full disk brings.

#include "core/mp4/cutfixture.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::FileNames;
using testsupport::ReadFile;
using tooltest::Quote;
using tooltest::RunTool;
using tooltest::ToolRun;

// One small card for every test: a three-second two-channel recording with GPS fixes.
class RecordingCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        card_ = new TempDir;
        const std::string command = Quote(KORVANE_MAKE_SAMPLE_CARD) +
                                    " --count 1 --duration 3 --resolution 64x48 --no-extras " +
                                    Quote((card_->path() / "card").string()) + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (const auto& entry : fs::recursive_directory_iterator(card_->path())) {
            if (entry.path().extension() == ".mp4") {
                recording_ = new fs::path(entry.path());
            }
        }
        ASSERT_NE(recording_, nullptr);
    }
    static void TearDownTestSuite() {
        delete recording_;
        delete card_;
    }

    // A copy of the card's recording in this test's own folder.
    fs::path CopyRecording(const std::string& name) {
        const fs::path copy = work_.path() / name;
        fs::copy_file(*recording_, copy);
        return copy;
    }

    static TempDir* card_;
    static fs::path* recording_;
    TempDir work_;
};

TempDir* RecordingCommands::card_ = nullptr;
fs::path* RecordingCommands::recording_ = nullptr;

TEST_F(RecordingCommands, OutputThatCannotBeWrittenFailsWithTheReason) {
    const std::string card = Quote((card_->path() / "card").string());
    const std::string recording = Quote(recording_->string());
    for (const std::string& arguments :
         {"info " + recording, "scan " + card, "gpx " + recording, "settings " + card}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool(arguments, "/dev/full");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write standard output: No space left on device"),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(RecordingCommands, GpxNeverWritesOverTheRecording) {
    const fs::path recording = CopyRecording("REC_20240502_081000_FR.mp4");
    const std::string before = ReadFile(recording);
    fs::create_symlink(recording.filename(), work_.path() / "link.gpx");
    fs::create_hard_link(recording, work_.path() / "hard.gpx");
    for (const char* output : {"REC_20240502_081000_FR.mp4", "link.gpx", "hard.gpx"}) {
        SCOPED_TRACE(output);
        // The recording is the second of two, so every one of them is checked.
        const ToolRun run =
            RunTool("gpx --output " + Quote((work_.path() / output).string()) + " " +
                    Quote(recording_->string()) + " " + Quote(recording.string()));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("is the recording itself"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(recording), before);
    }
    EXPECT_EQ(FileNames(work_.path()),
              (std::set<std::string>{"REC_20240502_081000_FR.mp4", "link.gpx", "hard.gpx"}));
}

// The file-size limit makes the write fail part-way, as a full disk would.
TEST_F(RecordingCommands, FailedGpxWriteLeavesTheEarlierFileAndNothingElse) {
    const fs::path output = work_.path() / "track.gpx";
    testsupport::WriteFile(output, "an earlier track");
    const ToolRun run =
        RunTool("gpx --output " + Quote(output.string()) + " " + Quote(recording_->string()), "",
                "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Cannot write " + output.string() + ": File too large"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(output), "an earlier track");
    EXPECT_EQ(FileNames(work_.path()), std::set<std::string>{"track.gpx"});
}

// Whatever bytes the recording's name holds, the GPX and KML documents are well-formed XML.
TEST_F(RecordingCommands, GpxIsWellFormedWhateverTheName) {
    const char* names[] = {
        "REC_20240502_081000_\xff\xfe.mp4",      // not UTF-8
        "REC_20240502_081000_\x01<&>\".mp4",     // a control character and markup
        "REC_20240502_081000_\xef\xbf\xbe.mp4",  // U+FFFE, which XML does not allow
        "REC_20240502_081000_\xed\xa0\x80.mp4",  // an encoded surrogate
        "REC_20240502_081000_\xe2\x82.mp4",      // a cut sequence
        "REC_20240502_081000_영상.mp4",          // valid UTF-8 stays as it is
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path recording = CopyRecording(name);
        for (const std::string format : {"gpx", "kml"}) {
            const fs::path output = work_.path() / ("track." + format);
            const ToolRun run = RunTool("gpx --format " + format + " --output " +
                                        Quote(output.string()) + " " + Quote(recording.string()));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(std::system(("xmllint --noout " + Quote(output.string())).c_str()), 0)
                << format;
        }
        fs::remove(recording);
    }
    for (const char* document : {"track.gpx", "track.kml"}) {
        EXPECT_NE(
            ReadFile(work_.path() / document).find("<name>REC_20240502_081000_영상.mp4</name>"),
            std::string::npos)
            << document;
    }
}

// The recorder may write its media data box with a 64-bit size: the recording reads and cuts as
// it does with a 32-bit one. The 16-byte header takes 8 of the media data's leading bytes, so
// every sample stays where it was.
TEST_F(RecordingCommands, MediaDataWithA64BitSizeIsReadAndCut) {
    const fs::path recording = CopyRecording("REC_20240502_081000_FR.mp4");
    const ToolRun before = RunTool("info " + Quote(recording.string()));
    ASSERT_EQ(before.status, 0) << before.err;
    std::string bytes = ReadFile(recording);
    const std::size_t mdat = bytes.find("mdat") - 4;
    const std::string header = std::string("\0\0\0\1mdat\0\0\0\0", 12) +
                               bytes.substr(mdat, 4);  // the same size, 64 bits wide
    bytes.replace(mdat, header.size(), header);
    testsupport::WriteFile(recording, bytes);

    const ToolRun info = RunTool("info " + Quote(recording.string()));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, before.out);
    const fs::path cut = work_.path() / "cut.mp4";
    const ToolRun run = RunTool("cut " + Quote(recording.string()) + " 0 1 " + Quote(cut.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        std::system(
            ("ffprobe -v error -show_streams " + Quote(cut.string()) + " >/dev/null 2>&1").c_str()),
        0);
    EXPECT_EQ(RunTool("info " + Quote(cut.string())).status, 0);
}

// A cut is durable once it has its name: its bytes are flushed before the name is given, and
// the folder that holds the name after. The system calls are watched with strace.
TEST_F(RecordingCommands, CutIsFlushedBeforeItIsNamedAndItsFolderAfter) {
    const fs::path cut = work_.path() / "cut.mp4";
    const fs::path trace = work_.path() / "trace";
    const ToolRun run =
        RunTool("cut " + Quote(recording_->string()) + " 0 1 " + Quote(cut.string()), "",
                "strace -f -qq -o " + Quote(trace.string()) +
                    " -e trace=fsync,fdatasync,link,linkat,rename,renameat2 ");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> calls;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);) {
        calls.push_back(line);
    }
    const auto naming = std::find_if(calls.begin(), calls.end(), [&](const std::string& line) {
        return line.find("\"" + cut.string() + "\"") != std::string::npos && line.ends_with("= 0");
    });
    ASSERT_NE(naming, calls.end()) << ReadFile(trace);
    const auto flushed = [](const std::string& line) {
        return (line.find("fsync(") != std::string::npos ||
                line.find("fdatasync(") != std::string::npos) &&
               line.ends_with("= 0");
    };
    EXPECT_TRUE(std::any_of(calls.begin(), naming, flushed)) << "no flush before:\n" << *naming;
    EXPECT_TRUE(std::any_of(naming + 1, calls.end(), flushed)) << "no flush after:\n" << *naming;
}

// The scan of a chain of nested folders costs the same for every folder, however deep: twice
// the depth, about twice the system calls (the walk used to resolve each folder's whole path,
// which made 3,000 levels take minutes). The recording at the bottom is listed.
TEST_F(RecordingCommands, ScanCostsTheSameForEveryFolderDepth) {
    const auto callsToScan = [&](int depth) {
        const fs::path chain = work_.path() / ("chain" + std::to_string(depth));
        fs::path folder = chain;
        for (int level = 0; level < depth; ++level) {
            folder /= "d";
        }
        fs::create_directories(folder);
        fs::copy_file(*recording_, folder / "REC_20240502_081000_FR.mp4");
        const fs::path trace = work_.path() / "trace";
        const ToolRun run = RunTool("scan " + Quote(chain.string()), "",
                                    "strace -f -qq -o " + Quote(trace.string()) + " ");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\"index\": 1"), std::string::npos) << depth << run.out;
        const std::string calls = ReadFile(trace);
        return std::count(calls.begin(), calls.end(), '\n');
    };
    const auto shallow = callsToScan(100);
    const auto deep = callsToScan(200);
    EXPECT_LT(deep, shallow * 22 / 10)
        << shallow << " system calls for 100 levels, " << deep << " for 200";
}

// A recording is listed whatever the length of its path.
TEST_F(RecordingCommands, ScanListsRecordingsWhosePathIsLong) {
    fs::path folder = work_.path();
    for (const char letter : {'a', 'b', 'c'}) {
        folder /= std::string(120, letter);
    }
    fs::create_directories(folder);
    const fs::path recording = folder / "REC_20240502_081000_FR.mp4";
    fs::copy_file(*recording_, recording);
    ASSERT_GT(recording.string().size(), 400u);
    const ToolRun run = RunTool("scan " + Quote(work_.path().string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(recording.string()), std::string::npos) << run.out;
}

// Box types come from the file: an escape sequence or a NUL in one reaches the terminal escaped,
// and the message goes on after it.
TEST_F(RecordingCommands, BytesFromTheFileAreEscapedInMessages) {
    const std::pair<std::string, std::string> types[] = {
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("s\0ss", 4), "s\\x00ss"},
    };
    for (const auto& [type, shown] : types) {
        SCOPED_TRACE(shown);
        mp4test::Bytes bytes = mp4test::CutSource::Build();
        const std::string file(bytes.begin(), bytes.end());
        const std::size_t at = file.find("stss");
        ASSERT_NE(at, std::string::npos);
        std::copy(type.begin(), type.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        const fs::path source = mp4test::WriteBytes(work_.path() / "source.mp4", bytes);
        const ToolRun run = RunTool("cut " + Quote(source.string()) + " 0 1 " +
                                    Quote((work_.path() / "cut.mp4").string()));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("\"" + shown + "\" box the cut cannot rebuild\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find_first_of(std::string("\x1b\0", 2)), std::string::npos) << run.err;
    }
}

}  // namespace
