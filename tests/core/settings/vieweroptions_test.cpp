/*
 * Tests loading and saving the viewer's option.ini. This covers the defaults written when the file
 * is missing, the value rules for each key, saving that keeps unknown keys, files cut short at any
 * byte, names that are not regular files, and symbolic links. Each test runs with a fresh
 * temporary folder as the working directory, because the default save directory is the working
 * directory.
 */
#include "core/settings/vieweroptions.h"

#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <sstream>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class ViewerOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old working directory is kept so TearDown can put it back.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    // Restores the old working directory so the process does not keep the temporary folder as its
    // working directory after the test.
    void TearDown() override { std::filesystem::current_path(previous); }

    // Writes only an [OPTION] section, so the [DIRECTORY] and [MAP] keys are absent in every case
    // loaded this way.
    ViewerOptions Load(const std::string& optionLines) {
        WriteFile(file, "[OPTION]\n" + optionLines);
        return ViewerOptions::OpenOptions(file);
    }

    TempDir dir;
    std::filesystem::path previous;
    // This must be declared after dir, because its initializer calls dir.path().
    std::filesystem::path file = dir.path() / "option.ini";
};

TEST_F(ViewerOptionsTest, MissingFileIsCreatedWithDefaultsInOrder) {
    const ViewerOptions options = ViewerOptions::OpenOptions(file);
    EXPECT_EQ(options.playValue, 5);
    EXPECT_FALSE(options.useLog);
    const std::string cwd = std::filesystem::current_path().string();
    // The whole file is compared byte for byte, so key order, the blank lines between sections and
    // the TRUE/FALSE spelling are all part of the expected format.
    EXPECT_EQ(ReadFile(file),
              "[DIRECTORY]\nROOT_DIRECTORY=CL_KORVANE\nEVENT_DIRECTORY=MP4_EVENT\n"
              "CONTINUOS_DIRECTORY=MP4_INFINITE\n\n\n[OPTION]\nSAVE_DIRECTORY=" +
                  cwd +
                  "\nPLAY_VALUE=5\nUSE_LOG=FALSE\nLOG_LEVEL=3\nLOG_TYPE=3\nSPEED_UNIT=KMH\n"
                  "TRIP_GAP_SECONDS=5\n\n\n[MAP]\n"
                  "TILE_URL=https://tile.openstreetmap.org/{z}/{x}/{y}.png\n");
}

// The map's tile address is handed to the map page: only a web address with the tile
// placeholders is taken, anything else falls back to the public tile service.
TEST_F(ViewerOptionsTest, MapTileUrlTakesOnlyATileAddress) {
    // Any tile address that is refused reads back as this default.
    const std::string fallback = ViewerOptions::kDefaultMapTileUrl;
    const struct {
        const char* value;
        bool taken;
    } cases[] = {
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", true},
        {"https://{s}.tile.example.org/{z}/{x}/{y}.png?key=abc", true},
        {"", false},
        {"ftp://example.org/{z}/{x}/{y}.png", false},
        {"file:///etc/{z}/{x}/{y}", false},
        {"https:///{z}/{x}/{y}.png", false},                 // no host
        {"https://example.org/{z}/{x}.png", false},          // no {y}
        {"https://example.org/{z}/{x}/{y}.png\"x", false},   // a quote
        {"https://example.org/{z}/{x}/{y}.png <b>", false},  // blanks and markup
        {"javascript:alert(1)//{z}{x}{y}", false},
    };
    for (const auto& c : cases) {
        // Each case replaces the whole file with a [MAP] section holding only TILE_URL.
        WriteFile(file, std::string("[MAP]\nTILE_URL=") + c.value + "\n");
        const ViewerOptions options = ViewerOptions::OpenOptions(file);
        EXPECT_EQ(options.mapTileUrl, c.taken ? c.value : fallback) << c.value;
    }
    // A tile address set in code must survive a save and a reload unchanged.
    ViewerOptions changed;
    changed.mapTileUrl = "http://localhost:1/{z}/{x}/{y}.png";
    ASSERT_TRUE(changed.SaveOptions(file));
    EXPECT_EQ(ViewerOptions::OpenOptions(file).mapTileUrl, changed.mapTileUrl);
}

// The defaults are 5, false, 3 and 3. PLAY_VALUE keeps only 1 to 10, so 0, 11, negatives, trailing
// letters and overflow fall back to 5. USE_LOG is true for "true" in any case but not for "1".
TEST_F(ViewerOptionsTest, NumericAndSwitchRules) {
    struct Case {
        const char* lines;
        int playValue;
        bool useLog;
        int logLevel;
        int logType;
    } cases[] = {
        {"PLAY_VALUE=0\n", 5, false, 3, 3},  {"PLAY_VALUE=10\n", 10, false, 3, 3},
        {"PLAY_VALUE=11\n", 5, false, 3, 3}, {"PLAY_VALUE=-3\n", 5, false, 3, 3},
        {"PLAY_VALUE=7a\n", 5, false, 3, 3}, {"PLAY_VALUE=99999999999999999999\n", 5, false, 3, 3},
        {"USE_LOG=true\n", 5, true, 3, 3},   {"USE_LOG=True\n", 5, true, 3, 3},
        {"USE_LOG=1\n", 5, false, 3, 3},     {"LOG_TYPE=7\nLOG_LEVEL=2\n", 5, false, 2, 7},
        {"LOG_LEVEL= 4\n", 5, false, 4, 3},  // the INI reader trims blanks around values
    };
    for (const auto& c : cases) {
        const ViewerOptions options = Load(c.lines);
        EXPECT_EQ(options.playValue, c.playValue) << c.lines;
        EXPECT_EQ(options.useLog, c.useLog) << c.lines;
        EXPECT_EQ(options.logLevel, c.logLevel) << c.lines;
        EXPECT_EQ(options.logType, c.logType) << c.lines;
    }
}

// "mph" in any case selects miles. Every other value, and a missing key, gives kilometres.
TEST_F(ViewerOptionsTest, SpeedUnitIsKilometresUnlessMilesAreAskedFor) {
    const struct {
        const char* lines;
        SpeedUnit unit;
    } cases[] = {
        {"SPEED_UNIT=MPH\n", SpeedUnit::MilesPerHour},
        {"SPEED_UNIT=mph\n", SpeedUnit::MilesPerHour},
        {"SPEED_UNIT=KMH\n", SpeedUnit::KilometresPerHour},
        {"SPEED_UNIT=knots\n", SpeedUnit::KilometresPerHour},
        {"PLAY_VALUE=5\n", SpeedUnit::KilometresPerHour},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.lines).speedUnit, c.unit) << c.lines;
    }
    // A lower-case "mph" is saved in upper case as "MPH".
    ViewerOptions miles = Load("SPEED_UNIT=mph\n");
    ASSERT_TRUE(miles.SaveOptions(file));
    EXPECT_NE(ReadFile(file).find("SPEED_UNIT=MPH\n"), std::string::npos);
    EXPECT_EQ(ViewerOptions::OpenOptions(file).speedUnit, SpeedUnit::MilesPerHour);
}

// The trip gap is read like the slider interval: a plain number in range, else the default; a
// value that is no plain number leaves the gap as it is.
TEST_F(ViewerOptionsTest, TripGapIsAPlainNumberOfSecondsInRange) {
    // A default-constructed object already has a gap of 5 seconds.
    EXPECT_EQ(ViewerOptions().tripGapSeconds, 5);
    const struct {
        const char* lines;
        std::int32_t gap;
    } cases[] = {
        {"TRIP_GAP_SECONDS=0\n", 0},
        {"TRIP_GAP_SECONDS=30\n", 30},
        {"TRIP_GAP_SECONDS=3600\n", 3600},
        {"TRIP_GAP_SECONDS=3601\n", 5},
        {"TRIP_GAP_SECONDS=99999999999\n", 5},
        {"TRIP_GAP_SECONDS=-3\n", 5},
        {"TRIP_GAP_SECONDS=7a\n", 5},
        {"TRIP_GAP_SECONDS=\n", 5},
        {"", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.lines).tripGapSeconds, c.gap) << c.lines;
    }
    ViewerOptions options = Load("TRIP_GAP_SECONDS=12\n");
    // Changes the gap after loading to show that saving writes the current field, not the value
    // read from the file.
    options.tripGapSeconds = 20;
    ASSERT_TRUE(options.SaveOptions(file));
    EXPECT_NE(ReadFile(file).find("TRIP_GAP_SECONDS=20\n"), std::string::npos);
    EXPECT_EQ(ViewerOptions::OpenOptions(file).tripGapSeconds, 20);
}

TEST_F(ViewerOptionsTest, MissingKeysEmptyFoldersAndVanishedSaveDirectory) {
    // The folder named in SAVE_DIRECTORY does not exist, so loading replaces it with the working
    // directory.
    const ViewerOptions options = Load("SAVE_DIRECTORY=" + (dir.path() / "gone").string() + "\n");
    // Missing folder keys in an existing file read as empty strings, unlike the defaults written
    // into a newly created file.
    EXPECT_EQ(options.rootDirectory, "");
    EXPECT_EQ(options.eventDirectory, "");
    EXPECT_EQ(options.saveDirectory, std::filesystem::current_path().string());
    ASSERT_TRUE(options.SaveOptions(file));
    EXPECT_NE(ReadFile(file).find("SAVE_DIRECTORY=" + std::filesystem::current_path().string()),
              std::string::npos);
}

TEST_F(ViewerOptionsTest, SaveKeepsUnknownKeysAndTheirOrder) {
    // CUSTOM and the [EXTRA] section mean nothing to the options; the save below must keep them.
    WriteFile(file, "[OPTION]\nCUSTOM=keep me\nPLAY_VALUE=7\n[EXTRA]\nA=1\n");
    ViewerOptions options = ViewerOptions::OpenOptions(file);
    EXPECT_EQ(options.playValue, 7);
    options.useLog = true;
    ASSERT_TRUE(options.SaveOptions(file));
    const std::string text = ReadFile(file);
    // CUSTOM must still come before PLAY_VALUE after saving.
    EXPECT_LT(text.find("CUSTOM=keep me"), text.find("PLAY_VALUE=7"));
    EXPECT_NE(text.find("[EXTRA]\nA=1"), std::string::npos);
    EXPECT_NE(text.find("USE_LOG=TRUE"), std::string::npos);
    EXPECT_EQ(ViewerOptions::OpenOptions(file).useLog, true);
}

// An option.ini cut short loads every whole line before the cut as written and every option
// after it as a file without that key gives it. The line the cut falls in cannot be told from a
// shorter value ("1" for "10", a parent folder) and is read by the usual rules. Loading an
// existing file never writes it.
TEST_F(ViewerOptionsTest, EveryPrefixOfAWrittenFileLoadsTheLinesBeforeTheCut) {
    const std::filesystem::path captures = dir.path() / "캡처";  // a cut inside a character
    // The folder must exist, or loading would replace SAVE_DIRECTORY with the working directory
    // and the round trip would fail.
    std::filesystem::create_directory(captures);
    // Every field is set away from its default, so a loaded value shows whether its line was read.
    ViewerOptions written;
    written.rootDirectory = "SD_ROOT";
    written.eventDirectory = "EVENTS";
    written.continuousDirectory = "ALWAYS";
    written.saveDirectory = captures.string();
    written.playValue = 10;
    written.useLog = true;
    written.logLevel = 5;
    written.logType = 12;
    written.tripGapSeconds = 30;
    written.mapTileUrl = "http://127.0.0.1:8/{z}/{x}/{y}.png";
    ASSERT_TRUE(written.SaveOptions(file));
    const std::string full = ReadFile(file);
    ViewerOptions missing;  // what a file without the key gives
    // A file without the folder keys gives empty strings, not the constructor's defaults.
    missing.rootDirectory = missing.eventDirectory = missing.continuousDirectory = "";

    // Numbers and flags are compared as stream text, so every field in the table can be compared
    // as a string; a bool prints as 1 or 0.
    const auto text = [](const auto& value) {
        std::ostringstream out;
        out << value;
        return out.str();
    };
    const struct {
        std::string line;
        std::function<std::string(const ViewerOptions&)> field;
    } fields[] = {
        {"ROOT_DIRECTORY=SD_ROOT\n", [](const auto& o) { return o.rootDirectory; }},
        {"EVENT_DIRECTORY=EVENTS\n", [](const auto& o) { return o.eventDirectory; }},
        {"CONTINUOS_DIRECTORY=ALWAYS\n", [](const auto& o) { return o.continuousDirectory; }},
        {"SAVE_DIRECTORY=" + captures.string() + "\n",
         [](const auto& o) { return o.saveDirectory; }},
        {"PLAY_VALUE=10\n", [&](const auto& o) { return text(o.playValue); }},
        {"USE_LOG=TRUE\n", [&](const auto& o) { return text(o.useLog); }},
        {"LOG_LEVEL=5\n", [&](const auto& o) { return text(o.logLevel); }},
        {"LOG_TYPE=12\n", [&](const auto& o) { return text(o.logType); }},
        {"TRIP_GAP_SECONDS=30\n", [&](const auto& o) { return text(o.tripGapSeconds); }},
        {"TILE_URL=" + written.mapTileUrl + "\n", [](const auto& o) { return o.mapTileUrl; }},
    };
    // Cuts run from 0 to full.size() inclusive, covering both the empty file and the complete one.
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        const std::string prefix = full.substr(0, cut);
        WriteFile(file, prefix);
        const ViewerOptions loaded = ViewerOptions::OpenOptions(file);
        for (const auto& [line, field] : fields) {
            const std::size_t at = full.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            // A field is only checked when the cut lies at or before the start of its line (expect
            // missing) or at or after the end of the line, newline included (expect written). For
            // example, a line at byte 40 with 14 bytes is missing for cuts up to 40, written from
            // 54, and unchecked from 41 to 53.
            if (cut >= at + line.size() || cut <= at) {
                ASSERT_EQ(field(loaded), field(cut > at ? written : missing))
                    << "cut after " << cut << " bytes: " << line;
            }
        }
        // The file must still hold exactly the prefix; loading an existing file, even an empty
        // one, does not rewrite it.
        ASSERT_EQ(ReadFile(file), prefix);
        // Only option.ini and the captures folder may exist, so no temporary or backup file is
        // left behind.
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    }
}

TEST_F(ViewerOptionsTest, UnwritableFileIsReportedAndOptionsStay) {
    std::filesystem::create_directory(file);  // a folder where the file should be
    // Loading from a folder still gives defaults.
    ViewerOptions options = ViewerOptions::OpenOptions(file);
    EXPECT_EQ(options.playValue, 5);
    EXPECT_FALSE(options.SaveOptions(file));
}

// A FIFO named option.ini would keep the viewer waiting for a writer on every read and save; it
// and a folder are neither read nor replaced, and the options keep their defaults.
TEST_F(ViewerOptionsTest, NameThatIsNoRegularFileIsNeitherReadNorWritten) {
    // make creates the odd entry at the file's path. stays checks that it is still of that kind
    // after the failed save.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        bool (*stays)(const std::filesystem::path&);
    } cases[] = {
        {"FIFO", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         [](const auto& path) { return std::filesystem::is_fifo(path); }},
        {"folder", [](const auto& path) { std::filesystem::create_directory(path); },
         [](const auto& path) { return std::filesystem::is_directory(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the previous case left; the folder from that case is empty, so this
        // removes it.
        std::filesystem::remove(file);
        c.make(file);
        ViewerOptions options = ViewerOptions::OpenOptions(file);
        // These are the defaults of a newly created file, not the empty strings of an existing
        // file without the keys.
        EXPECT_EQ(options.rootDirectory, "CL_KORVANE");
        EXPECT_EQ(options.continuousDirectory, "MP4_INFINITE");
        // Changes a field so the save has something new to write, yet it must still fail.
        options.playValue = 9;
        EXPECT_FALSE(options.SaveOptions(file));
        EXPECT_TRUE(c.stays(file));
        // Only the FIFO or folder remains; no file was written beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

TEST_F(ViewerOptionsTest, LinkedFileIsReadAndReplacedThroughTheLink) {
    const std::filesystem::path real = dir.path() / "kept" / "options.ini";
    WriteFile(real, "[OPTION]\nPLAY_VALUE=8\nCUSTOM=mine\n");
    // A narrow mode is set so the check at the end shows that saving keeps the target's
    // permissions.
    std::filesystem::permissions(real, std::filesystem::perms(0600));
    // The link target is relative, so it resolves against the link's own folder.
    std::filesystem::create_symlink("kept/options.ini", file);
    ViewerOptions options = ViewerOptions::OpenOptions(file);
    EXPECT_EQ(options.playValue, 8);
    options.useLog = true;
    ASSERT_TRUE(options.SaveOptions(file));
    // The link stays a link to the same target, so the save wrote through it instead of putting a
    // regular file in its place.
    EXPECT_EQ(std::filesystem::read_symlink(file), "kept/options.ini");
    const std::string text = ReadFile(real);
    EXPECT_NE(text.find("CUSTOM=mine"), std::string::npos) << text;
    EXPECT_NE(text.find("USE_LOG=TRUE"), std::string::npos) << text;
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    // Masking with 07777 keeps only the permission bits and drops the file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

}  // namespace
