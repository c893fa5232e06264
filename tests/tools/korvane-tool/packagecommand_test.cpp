// `korvane-tool package` and `verify`, run as a script would on a generated card: the bag is
// checked by coreutils' sha256sum and by reading it back, the clip by ffprobe decoding it, and
// the card's files are hashed before and after every run.

#include "testsupport/cardmaker.h"
#include "testsupport/files.h"
#include "testsupport/pdftools.h"
#include "testsupport/tempdir.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CardEntry;
using testsupport::ReadFile;
using tooltest::Output;
using tooltest::Quote;
using tooltest::RunTool;
using tooltest::ToolRun;

std::string Digest(const fs::path& file) {
    return Output("sha256sum " + Quote(file.string()) + " | cut -c1-64");
}

// Every file below `folder` with its SHA-256, by path.
std::map<std::string, std::string> Hashes(const fs::path& folder) {
    std::map<std::string, std::string> hashes;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            hashes[entry.path().string()] = Digest(entry.path());
        }
    }
    return hashes;
}

// Hidden folders a package may have left beside its destination.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".")) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

// A card of three continuous six-second recordings back to back (08:10:00, :06, :12), an event
// recording at 08:10:06 and two parking recordings long after; all with tagged metadata.
class PackageCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        ASSERT_TRUE(testsupport::MakeSampleCard(
            folder_->path() / "card",
            "--count 6 --duration 6 --resolution 64x48 --layout tagged --no-extras",
            folder_->path() / "manifest.tsv"));
        const auto entries = testsupport::ReadManifest(folder_->path() / "manifest.tsv");
        ASSERT_EQ(entries.size(), 6u);
        ASSERT_EQ(entries[1].start, "2024-05-02 08:10:06");
        ASSERT_EQ(entries[3].kind, "Event");
    }
    static void TearDownTestSuite() { delete folder_; }

    static fs::path Card() { return folder_->path() / "card"; }

    // Packages 08:10:07 to 08:10:08 with 2 s of padding: the clip runs over the first two
    // continuous recordings.
    ToolRun Package(const fs::path& card, const fs::path& destination,
                    const std::string& extra = "") {
        return RunTool("package --from '2024-05-02 08:10:07' --to '2024-05-02 08:10:08' --pad 2 " +
                       extra + " " + Quote(card.string()) + " -o " + Quote(destination.string()));
    }

    static TempDir* folder_;
    TempDir work_;
};

TempDir* PackageCommand::folder_ = nullptr;

TEST_F(PackageCommand, MakesAValidBagOfTheOriginalsClipAndTrackThatVerifyChecks) {
    const auto before = Hashes(Card());
    const fs::path bag = work_.path() / "incident";
    const ToolRun run = Package(Card(), bag, "--zip");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Hashes(Card()), before) << "the card's files were changed";

    // The originals of the padded range, byte for byte, with their modification times, and the
    // card's settings file.
    const fs::path originals = bag / "data" / "originals";
    for (const char* original :
         {"MP4_INFINITE/REC_20240502_081000_FR.mp4", "MP4_INFINITE/REC_20240502_081006_FR.mp4",
          "MP4_EVENT/EVT_20240502_081006_F.mp4"}) {
        const fs::path source = Card() / "CL_KORVANE" / original;
        const fs::path copy = originals / original;
        ASSERT_TRUE(fs::exists(copy)) << original;
        EXPECT_EQ(Digest(copy), Digest(source)) << original;
        EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(source)) << original;
    }
    EXPECT_FALSE(fs::exists(originals / "MP4_INFINITE" / "REC_20240502_081012_FR.mp4"));
    EXPECT_EQ(ReadFile(originals / "setting" / "velmar_setup.new"),
              ReadFile(Card() / "setting" / "velmar_setup.new"));

    // The clip: 08:10:05 to 08:10:10 across the first two recordings, every frame decoding.
    const std::string frames = Output(
        "ffprobe -v error -count_frames -select_streams v -show_entries "
        "stream=nb_read_frames -of csv=p=0 " +
        Quote((bag / "data" / "clip.mp4").string()));
    EXPECT_EQ(frames, "180\n180\n") << "6 s at 30 frames a second, in both channels";
    for (const char* track : {"track.gpx", "track.kml", "track.geojson", "track.csv"}) {
        EXPECT_GT(fs::file_size(bag / "data" / track), 100u) << track;
    }

    // An independent check of the manifests (coreutils), and the declared payload size.
    EXPECT_EQ(Output("cd " + Quote(bag.string()) + " && sha256sum --check --quiet " +
                     "manifest-sha256.txt tagmanifest-sha256.txt && echo ok"),
              "ok\n");
    std::uintmax_t octets = 0;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(bag / "data")) {
        if (entry.is_regular_file()) {
            octets += entry.file_size();
            ++files;
        }
    }
    const std::string info = ReadFile(bag / "bag-info.txt");
    EXPECT_NE(info.find("Payload-Oxum: " + std::to_string(octets) + "." + std::to_string(files)),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Bag-Software-Agent: Korvane Viewer "), std::string::npos);
    EXPECT_EQ(ReadFile(bag / "bagit.txt"),
              "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n");
    EXPECT_EQ(Output("python3 -c 'import sys, zipfile; "
                     "print(len(zipfile.ZipFile(sys.argv[1]).namelist()))' " +
                     Quote(bag.string() + ".zip")),
              std::to_string(files + 4 + 5) + "\n")
        << "every file and folder of the bag in its archive";

    // The report's summary: the recordings' tagged metadata carries no GPS time.
    EXPECT_NE(testsupport::PdfPageText(bag / "data" / "report.pdf", 3)
                  .find("Range in UTC from GPS: not recorded"),
              std::string::npos);

    ToolRun verified = RunTool("verify " + Quote(bag.string()));
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_EQ(verified.out, "valid\n");

    // One byte changed in any payload file, or a file slipped in: verify names it.
    for (const char* changed :
         {"data/clip.mp4", "data/originals/MP4_EVENT/EVT_20240502_081006_F.mp4",
          "data/track.csv"}) {
        const fs::path file = bag / changed;
        std::string bytes = ReadFile(file);
        bytes[bytes.size() / 2] ^= 0x01;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        verified = RunTool("verify " + Quote(bag.string()));
        EXPECT_EQ(verified.status, 1) << changed;
        EXPECT_NE(verified.out.find(std::string(changed) + ": its SHA-256 differs"),
                  std::string::npos)
            << verified.out;
        bytes[bytes.size() / 2] ^= 0x01;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::ofstream(bag / "data" / "extra.txt") << "x";
    verified = RunTool("verify " + Quote(bag.string()));
    EXPECT_EQ(verified.status, 1);
    EXPECT_NE(verified.out.find("data/extra.txt: not in the manifest"), std::string::npos)
        << verified.out;
}

TEST_F(PackageCommand, RefusesWhatItCannotPackageCleanlyAndWritesNothing) {
    const fs::path existing = work_.path() / "existing";
    fs::create_directory(existing);
    std::ofstream(existing / "keep.txt") << "mine";

    ToolRun run =
        RunTool("package --from '2024-05-03 10:00:00' --to '2024-05-03 10:01:00' " +
                Quote(Card().string()) + " -o " + Quote((work_.path() / "none").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no recording overlaps 2024-05-03 10:00:00 to 2024-05-03 10:01:00"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(work_.path() / "none"));

    run = Package(Card(), existing);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("exists already"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(existing / "keep.txt"), "mine") << "never merged into";

    if (geteuid() != 0) {  // root writes into read-only folders all the same
        const fs::path locked = work_.path() / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        run = Package(Card(), locked / "bag");
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.err.empty());
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(locked));
    }

    // A full medium: a small file system of its own is not to be had here, so the file size
    // limit stands in for it; the bag's hidden folder goes with the failure.
    run = RunTool("package --from '2024-05-02 08:10:07' --to '2024-05-02 08:10:08' --pad 2 " +
                      Quote(Card().string()) + " -o " + Quote((work_.path() / "full").string()),
                  "", "ulimit -f 8; trap '' XFSZ; ");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_FALSE(fs::exists(work_.path() / "full"));
    EXPECT_EQ(Leftovers(work_.path()), std::vector<std::string>{});
}

TEST_F(PackageCommand, ARecordingCutShortIsAnOriginalButNotPartOfTheClip) {
    // A copy of the card whose second continuous recording lost its end to a power cut.
    const fs::path card = work_.path() / "card";
    fs::copy(Card(), card, fs::copy_options::recursive);
    const fs::path cut = card / "CL_KORVANE" / "MP4_INFINITE" / "REC_20240502_081006_FR.mp4";
    fs::resize_file(cut, fs::file_size(cut) / 2);

    const fs::path bag = work_.path() / "bag";
    const ToolRun run = Package(card, bag);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 cut short, left out of the clip"), std::string::npos) << run.out;
    EXPECT_EQ(Digest(bag / "data" / "originals" / "MP4_INFINITE" / "REC_20240502_081006_FR.mp4"),
              Digest(cut));
    EXPECT_NE(ReadFile(bag / "bag-info.txt").find("Damaged-Original: REC_20240502_081006_FR.mp4"),
              std::string::npos);
    // The clip holds the first recording's part of the range: 08:10:05 to its end at :06.
    EXPECT_EQ(Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                     "stream=nb_read_frames -of csv=p=0 " +
                     Quote((bag / "data" / "clip.mp4").string())),
              "30\n");
    EXPECT_EQ(RunTool("verify " + Quote(bag.string())).out, "valid\n");
    EXPECT_NE(testsupport::PdfPageText(bag / "data" / "report.pdf", 3)
                  .find("data/originals/MP4_INFINITE/REC_20240502_081006_FR.mp4 (cut short, not "
                        "in the clip)"),
              std::string::npos);
}

// The report the tool draws: the two pages of the moment at --from, then the summary of the
// range, read back with poppler. The card's recordings carry NMEA sentences, whose GPS time
// gives the range in UTC and the recorder clock's offset (the card's clock runs on Seoul time).
TEST_F(PackageCommand, TheReportSummarisesTheRangeWithTheOriginalsDigests) {
    const fs::path card = work_.path() / "card";
    ASSERT_TRUE(testsupport::MakeSampleCard(
        card, "--count 6 --duration 6 --resolution 64x48 --layout untagged --no-extras",
        work_.path() / "manifest.tsv"));
    const fs::path bag = work_.path() / "bag";
    const ToolRun run = Package(card, bag);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path pdf = bag / "data" / "report.pdf";
    ASSERT_EQ(testsupport::PdfPageCount(pdf), 3);
    const std::string moment = testsupport::PdfPageText(pdf, 1);
    EXPECT_NE(moment.find("2024-05-02 08:10:07"), std::string::npos) << moment;
    EXPECT_NE(moment.find("REC_20240502_081006_FR.mp4"), std::string::npos) << moment;
    EXPECT_EQ(testsupport::PdfImages(pdf).size(), 2u) << "both cameras' pictures at --from";

    const std::string summary = testsupport::PdfPageText(pdf, 3);
    for (const char* pattern : {
             R"(Range on the recorder's clock: 2024-05-02 08:10:07 to 2024-05-02 08:10:08)",
             R"(Range in UTC from GPS: 2024-05-01 23:10:07 to 2024-05-01 23:10:08)",
             R"(Recorder clock's offset from GPS time: \+09:00:00)",
             R"(Position at the start: 3\d\.\d{6}, 12\d\.\d{6} \(2024-05-02 08:10:07\))",
             R"(Position at the end: 3\d\.\d{6}, 12\d\.\d{6} \(2024-05-02 08:10:08\))",
             R"(Top speed: \d+ km/h \(2024-05-02 08:10:0[78]\))",
             R"(Peak G-sensor value: \d\.\d\d g \(2024-05-02 08:10:0[78]; X= -?\d\.\d\d, Y= )",
             R"(Recorder: Tarsen recorder, NMEA \(\$GPRMC\) metadata)",
         }) {
        EXPECT_TRUE(std::regex_search(summary, std::regex(pattern))) << pattern << "\n" << summary;
    }
    // Every original of the bag (the recordings and the settings file) with its digest.
    for (const char* original :
         {"MP4_INFINITE/REC_20240502_081000_FR.mp4", "MP4_INFINITE/REC_20240502_081006_FR.mp4",
          "setting/velmar_setup.new"}) {
        const std::string digest = Digest(bag / "data" / "originals" / original);
        EXPECT_NE(summary.find(std::string("data/originals/") + original), std::string::npos)
            << original << "\n"
            << summary;
        EXPECT_NE(summary.find(digest), std::string::npos) << original << "\n" << summary;
    }
    EXPECT_NE(ReadFile(bag / "bag-info.txt")
                  .find("recorded by a Tarsen recorder, NMEA ($GPRMC) metadata"),
              std::string::npos);
    EXPECT_EQ(RunTool("verify " + Quote(bag.string())).out, "valid\n");
}

}  // namespace
