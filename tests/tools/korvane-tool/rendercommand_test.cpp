// Runs "korvane-tool render" on a generated card as a user would: every video it writes is
// decoded by ffmpeg, its drawn speed read back by OCR, and every refusal leaves nothing behind.
// A frame of each layout in km/h and in mph goes to the screenshot folder for a person to look
// at.

#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/ocr.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"
#include "toolrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::CardEntry;
using testsupport::FileNames;
using tooltest::DecodedFrames;
using tooltest::Output;
using tooltest::Quote;
using tooltest::RunTool;
using tooltest::ToolRun;

// One card for every test: two continuous 20-second recordings in a row (both cameras, the car
// moving off after nine seconds), an event and a one-camera parking recording, at 1280x720.
class RenderCommand : public ::testing::Test {
protected:
    // The card and its manifest are made once for the whole suite and shared by every test. The
    // manifest's entries carry each recording's kind, camera count, path and start, and Recording
    // and Start search them in manifest order.
    static void SetUpTestSuite() {
        card_ = new TempDir;
        const fs::path manifest = card_->path() / "manifest";
        ASSERT_TRUE(testsupport::MakeSampleCard(
            card_->path() / "card", "--count 4 --duration 20 --resolution 1280x720 --no-extras",
            manifest));
        entries_ = new std::vector<CardEntry>(testsupport::ReadManifest(manifest));
    }
    // Frees what SetUpTestSuite allocated: the parsed manifest first, then the temporary folder
    // that holds the card.
    static void TearDownTestSuite() {
        delete entries_;
        delete card_;
    }

    // The card's first recording of `kind` with `channels` cameras.
    static fs::path Recording(const std::string& kind, int channels = 2, int skip = 0) {
        for (const CardEntry& entry : *entries_) {
            // `skip--` only runs when kind and channels already match, because `&&` stops early.
            // It therefore counts matching recordings: with skip 1, the first match sees 1 and
            // goes on, and the second match sees 0 and is returned.
            if (entry.kind == kind && entry.channels == channels && skip-- == 0) {
                return card_->path() / "card" / entry.path;
            }
        }
        // ADD_FAILURE marks the test failed but lets it go on. The empty path it returns then
        // makes the tool run fail as well.
        ADD_FAILURE() << "no " << kind << " recording with " << channels << " cameras";
        return {};
    }

    // The start text of the `skip`-th recording of `kind`, counting across any camera count. It
    // returns an empty string without recording a failure when there is none.
    static std::string Start(const std::string& kind, int skip = 0) {
        for (const CardEntry& entry : *entries_) {
            if (entry.kind == kind && skip-- == 0) {
                return entry.start;
            }
        }
        return {};
    }

    // "WxH" of a video's first video stream.
    static std::string FrameSize(const fs::path& video) {
        // With `csv=s=x:p=0`, ffprobe prints only "WIDTHxHEIGHT" and a newline.
        std::string size = Output(
            "ffprobe -v error -select_streams v:0 -show_entries "
            "stream=width,height -of csv=s=x:p=0 " +
            Quote(video.string()));
        // Drops the trailing newline so the size compares exactly. If the text is all newlines or
        // empty, npos + 1 wraps to 0 and the whole string is erased.
        size.erase(size.find_last_not_of("\n") + 1);
        return size;
    }

    // Frame `index` of `video` as a PNG at `picture`.
    static bool ExtractFrame(const fs::path& video, int index, const fs::path& picture) {
        // `n` is the zero-based frame number, and the comma inside eq() is escaped so the filter
        // graph does not split there. `-y` lets the same picture path be overwritten on every
        // call.
        const std::string command = "ffmpeg -v error -nostdin -y -i " + Quote(video.string()) +
                                    " -vf 'select=eq(n\\," + std::to_string(index) +
                                    ")' -frames:v 1 " + Quote(picture.string()) +
                                    " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 && fs::exists(picture);
    }

    // Shared by every test of the suite and set up by SetUpTestSuite.
    static TempDir* card_;
    static std::vector<CardEntry>* entries_;
    // A fresh folder for each test, so each test starts with an empty work folder.
    // RefusesBeforeWritingAnything and StoppedByInterruptLeavesNoFile compare its whole contents.
    TempDir work_;
};

// Stays null until SetUpTestSuite runs.
TempDir* RenderCommand::card_ = nullptr;
std::vector<CardEntry>* RenderCommand::entries_ = nullptr;

TEST_F(RenderCommand, EachLayoutHasItsSizeAndEveryFrameDecodes) {
    struct Case {
        const char* layout;
        const char* size;
    };
    const fs::path recording = Recording("Always");
    for (const Case& c :
         {Case{"front", "1280x720"}, Case{"rear", "1280x720"}, Case{"side-by-side", "2560x720"},
          Case{"stacked", "1280x1440"}, Case{"pip", "1280x720"}}) {
        for (const char* units : {"kmh", "mph"}) {
            SCOPED_TRACE(std::string(c.layout) + " " + units);
            const fs::path video = work_.path() / (std::string(c.layout) + "-" + units + ".mp4");
            // Seconds 15 and 16, both included: 60 frames at 30 per second.
            const ToolRun run =
                RunTool("render " + Quote(recording.string()) + " --layout " + c.layout +
                        " --units " + units + " --from 15 --to 16 -o " + Quote(video.string()));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out.find("Rendered 60 frames"), std::string::npos) << run.out;
            EXPECT_EQ(FrameSize(video), c.size);
            // DecodedFrames gives one count per video stream, so {60} means exactly one video
            // stream of 60 frames.
            EXPECT_EQ(DecodedFrames(video), std::vector<int>{60});
            // A full decode to the null muxer with `-v error` prints nothing unless some frame
            // fails to decode.
            EXPECT_EQ(Output("ffmpeg -v error -nostdin -i " + Quote(video.string()) + " -f null -"),
                      "");
            const fs::path shot = testsupport::ScreenshotFolder() /
                                  ("render-" + std::string(c.layout) + "-" + units + ".png");
            // Frame 45 lies in the second half of the two rendered seconds, within second 16.
            EXPECT_TRUE(ExtractFrame(video, 45, shot));
        }
    }
}

TEST_F(RenderCommand, WidthScalesThePictureAndTripRangesSpanRecordings) {
    const fs::path first = Recording("Always", 2, 0);
    // `skip` 1 picks the second continuous two-camera recording, the one that follows the first.
    const fs::path second = Recording("Always", 2, 1);
    const fs::path video = work_.path() / "trip.mp4";
    // The last three seconds of the first recording and the first two of the second.
    const std::string from = Start("Always", 1).substr(0, 17) + "17";
    const std::string to = Start("Always", 1).substr(0, 17) + "21";
    // Guards the arithmetic: the second recording starts at second 20, so the range is seconds 17,
    // 18 and 19 of the first recording plus 20 and 21 of the second. That is 5 s at 30 frames per
    // second, the 150 frames expected below. Since 17 to 21 stay within the minute, no rollover
    // can occur.
    ASSERT_EQ(Start("Always", 1).substr(17), "20");
    // The files are passed in reverse order, so the result depends on the tool placing them by
    // time.
    const ToolRun run = RunTool("render " + Quote(second.string()) + " " + Quote(first.string()) +
                                " --layout side-by-side --width 640 --from '" + from + "' --to '" +
                                to + "' -o " + Quote(video.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    // Side-by-side is 2560x720, and width 640 scales it by a quarter, so the height becomes 720 /
    // 4 = 180.
    EXPECT_EQ(FrameSize(video), "640x180");
    EXPECT_EQ(DecodedFrames(video), std::vector<int>{150});
}

TEST_F(RenderCommand, TheDrawnSpeedReadsBackAsTheRecordingsSpeed) {
    const fs::path recording = Recording("Always");
    const nlohmann::json info =
        nlohmann::json::parse(RunTool("info " + Quote(recording.string())).out);
    for (const char* units : {"kmh", "mph"}) {
        for (const int second : {15, 19}) {
            SCOPED_TRACE(std::string(units) + " at second " + std::to_string(second));
            // Assumes the "gps" array of `info` has one entry per second, so the index is the
            // second of the recording.
            const double kmh = info["gps"][second]["speedKmh"].get<double>();
            ASSERT_GT(kmh, 10.0) << "the car must be moving for the check to mean something";
            // Converts km/h to mph. For example, 50 km/h becomes 31.07 mph and is read back as
            // "31".
            const double shown = std::string(units) == "mph" ? kmh * 0.621371192 : kmh;
            const fs::path video = work_.path() / (std::string(units) + ".mp4");
            // The same file name is reused for each second, and an existing output is refused, as
            // RefusesBeforeWritingAnything checks.
            fs::remove(video);
            // Passing the same second for `--from` and `--to` renders just that second, 30 frames,
            // so frame 15 is its middle.
            const std::string range = std::to_string(second);
            const ToolRun run = RunTool(
                "render " + Quote(recording.string()) + " --layout front --overlay speed --units " +
                units + " --from " + range + " --to " + range + " -o " + Quote(video.string()));
            ASSERT_EQ(run.status, 0) << run.err;
            const fs::path frame = work_.path() / "frame.png";
            ASSERT_TRUE(ExtractFrame(video, 15, frame));  // half a second in
            EXPECT_EQ(testsupport::ReadDrawnSpeed(frame, 1280, 720),
                      std::to_string(std::lround(shown)));
        }
    }
}

TEST_F(RenderCommand, RefusesBeforeWritingAnything) {
    const fs::path oneCamera = Recording("Parking", 1);
    const fs::path twoCameras = Recording("Always");
    // The first two thirds of a valid recording, saved under a card-style file name.
    const fs::path cutShort = work_.path() / "REC_20240502_081000_FR.mp4";
    const std::string whole = testsupport::ReadFile(twoCameras);
    testsupport::WriteFile(cutShort, whole.substr(0, whole.size() * 2 / 3));
    const fs::path garbage = work_.path() / "REC_20240502_090000_FR.mp4";
    testsupport::WriteFile(garbage, std::string(4096, 'x'));
    const fs::path existing = work_.path() / "existing.mp4";
    testsupport::WriteFile(existing, "mine");
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const std::string out = " -o " + Quote((work_.path() / "out.mp4").string());
    std::vector<Case> cases;
    // Each layout other than front needs the rear camera, which the parking recording lacks.
    for (const char* layout : {"rear", "side-by-side", "stacked", "pip"}) {
        cases.push_back({Quote(oneCamera.string()) + " --layout " + layout + out, 1,
                         "has one camera only; the layout \"" + std::string(layout) +
                             "\" needs the rear camera too"});
    }
    cases.push_back({Quote(cutShort.string()) + " --layout front" + out, 1, "cut short"});
    cases.push_back({Quote(garbage.string()) + " --layout front" + out, 1, garbage.string()});
    cases.push_back({Quote(twoCameras.string()) + " --from 25" + out, 1, "is 20 s long"});
    // Bad option values end with status 2, while problems with the input files, the range or the
    // output end with status 1.
    cases.push_back({Quote(twoCameras.string()) + " --layout upside-down" + out, 2, "--layout"});
    cases.push_back({Quote(twoCameras.string()) + " --overlay time,weather" + out, 2, "weather"});
    cases.push_back({Quote(twoCameras.string()) + " --from 1 --to 1 -o " + Quote(existing.string()),
                     1, "exists already"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool("render " + c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // After every refusal only the three prepared inputs remain: no out.mp4 and nothing else was
    // written.
    EXPECT_EQ(FileNames(work_.path()),
              (std::set<std::string>{cutShort.filename().string(), garbage.filename().string(),
                                     "existing.mp4"}));
    EXPECT_EQ(testsupport::ReadFile(existing), "mine");
}

TEST_F(RenderCommand, StoppedByInterruptLeavesNoFile) {
    const fs::path video = work_.path() / "stopped.mp4";
    // The shell starts the render in the background, interrupts it a second later and reports
    // its exit status.
    const std::string status =
        Output("( " + Quote(KORVANE_TOOL_PATH) + " render " + Quote(Recording("Always").string()) +
               " --layout stacked -o " + Quote(video.string()) +
               " 2>/dev/null & pid=$!; sleep 1; kill -INT $pid; wait $pid; echo status=$? )");
    // Status 1 means the tool handled the interrupt and exited itself; a process ended by SIGINT
    // would be reported by the shell as 130.
    EXPECT_NE(status.find("status=1"), std::string::npos) << status;
    // Neither stopped.mp4 nor any partial file is left in the work folder.
    EXPECT_TRUE(FileNames(work_.path()).empty());
}

}  // namespace
