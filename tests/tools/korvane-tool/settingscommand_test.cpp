// Runs `korvane-tool settings` as a script would and checks its output and the card.

#include "core/settings/timezonetable.h"
#include "testsupport/setupfiles.h"
#include "testsupport/tempdir.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using settingstest::ReadFile;
using settingstest::WriteFile;
using tooltest::Quote;
using tooltest::ToolRun;

// The card's settings file with CRLF line ends and `[Setting]`, `[GMT]` and `[Time]` sections.
// "Month =  5" has two spaces, which the JSON keeps as " 5". The refusal tests compare the file
// byte for byte against this text.
const std::string kCardText =
    "[Setting]\r\nVideo Quality = 2;\r\nFrame Rate = 7;\r\nSound Volume = 6;\r\n"
    "Shock Sensitivity = 9;\r\nParking Watch = 1;\r\nVoice Record = 0;\r\n\r\n[GMT]\r\n"
    "-,03,30;\r\n\r\n[Time]\r\nYear = 2023;\r\nMonth =  5;\r\nDay = 17;\r\nHour = 23;\r\n"
    "Minute = 59;\r\nSec = 00;\r\n";

class SettingsCommand : public ::testing::Test {
protected:
    // Each test gets a fresh card folder with the settings file written in `setting`.
    void SetUp() override { WriteFile(setting / "velmar_setup.new", kCardText); }

    // The tool is given the card folder, not its `setting` folder, and finds the file itself.
    ToolRun Run(const std::string& arguments) {
        return tooltest::RunTool("settings " + Quote(card.path().string()) + " " + arguments);
    }

    TempDir card;
    // Initialised from `card`, which works only because `card` is declared first and so is
    // constructed first.
    std::filesystem::path setting = card.path() / "setting";
};

TEST_F(SettingsCommand, PrintsTheCardsSettingsAsJson) {
    const ToolRun run = Run("");
    EXPECT_EQ(run.status, 0) << run.err;
    // Key order differs from the file's (shockSensitivity before soundVolume). The `[Time]` fields
    // stay strings with their leading zero or space, and Voice Record 0 becomes false.
    EXPECT_EQ(run.out,
              "{\n  \"videoQuality\": 2,\n  \"frameRate\": 7,\n  \"shockSensitivity\": 9,\n"
              "  \"soundVolume\": 6,\n  \"parkingWatch\": 1,\n  \"year\": \"2023\",\n"
              "  \"month\": \" 5\",\n  \"day\": \"17\",\n  \"hour\": \"23\",\n"
              "  \"minute\": \"59\",\n  \"second\": \"00\",\n  \"voiceRecord\": false,\n"
              "  \"gmtOffset\": \"-,03,30\"\n}\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(SettingsCommand, SetAppliesTheRulesAndSaves) {
    const ToolRun run =
        Run("--set soundVolume=10 voiceRecord=1 --set month=07 'day= 9' "
            "gmtOffset=+,05,45 parkingWatch=4 frameRate=-2");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string written = ReadFile(setting / "velmar_setup.new");
    for (const char* line :
         {"\r\nVideo Quality = 2;\r\n", "\r\nFrame Rate = -2;\r\n", "\r\nSound Volume = 10;\r\n",
          "\r\nParking Watch = 4;\r\n", "\r\nVoice Record = 1;\r\n", "\r\n[GMT]\r\n+,05,45;\r\n",
          "\r\nMonth = 07;\r\n", "\r\nDay =  9;\r\n", "\r\nHour = 23;\r\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }
    EXPECT_NE(run.out.find("\"soundVolume\": 10"), std::string::npos) << run.out;
}

// A value that is not exactly valid for its field is refused, naming the field, and the card
// keeps its file: nothing is replaced behind the user's back.
TEST_F(SettingsCommand, InexactValuesAreRefusedAndWriteNothing) {
    // Each value is wrong only in form or range. The valid soundVolume=1 placed before it shows
    // that one bad assignment stops the whole run from writing.
    const std::pair<const char*, const char*> cases[] = {
        {"year=2024x", "year"},
        {"year=999", "year"},
        {"month=+5", "month"},
        {"month=007", "month"},
        {"month=", "month"},
        {"'minute=12 = 3'", "minute"},
        {"day=32", "day"},
        {"hour=7.5", "hour"},
        {"second=60", "second"},
        {"parkingWatch=6", "parkingWatch"},
        {"soundVolume=+5", "soundVolume"},
        {"shockSensitivity=-1", "shockSensitivity"},
        {"videoQuality=4", "videoQuality"},
        {"frameRate=3x", "frameRate"},
        {"gmtOffset=+,15,00", "gmtOffset"},
        {"gmtOffset=+.09.00", "gmtOffset"},
        {"gmtOffset=+,9,000", "gmtOffset"},
    };
    for (const auto& [assignment, field] : cases) {
        SCOPED_TRACE(assignment);
        const ToolRun run = Run(std::string("--set soundVolume=1 ") + assignment);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(std::string("settings: ") + field + " takes "), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFile(setting / "velmar_setup.new"), kCardText);
    }
}

// Every zone of the viewer's list, the "(GMT)" zones as +,00,00, is taken, written and read
// back as it was given.
TEST_F(SettingsCommand, EveryZoneOfTheListIsTakenAndReadBack) {
    // The set merges zone names that share an offset, so each offset is tried once.
    std::set<std::string> offsets;
    for (const std::string_view name : TimeZoneTable::Names()) {
        offsets.insert(TimeZoneTable::OffsetOfName(name).value_or("none"));
    }
    EXPECT_TRUE(offsets.contains("+,00,00"));
    for (const std::string& offset : offsets) {
        SCOPED_TRACE(offset);
        const ToolRun set = Run("--set gmtOffset=" + offset);
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_NE(ReadFile(setting / "velmar_setup.new").find("\r\n[GMT]\r\n" + offset + ";\r\n"),
                  std::string::npos);
        const ToolRun print = Run("");
        EXPECT_NE(print.out.find("\"gmtOffset\": \"" + offset + "\""), std::string::npos)
            << print.out;
    }
}

// The card sits inside the outer card's `setting` folder. The tool must use nested/setting and
// must neither write into `nested` itself nor touch the outer file.
TEST_F(SettingsCommand, CardBelowAFolderNamedSettingUsesItsOwnSettingFolder) {
    const std::filesystem::path nested = card.path() / "setting" / "card";
    WriteFile(nested / "setting" / "velmar_setup.new", kCardText);
    const ToolRun run =
        tooltest::RunTool("settings " + Quote(nested.string()) + " --set soundVolume=1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(nested / "setting" / "velmar_setup.new").find("Sound Volume = 1;"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(nested / "velmar_setup.new"));
    EXPECT_EQ(ReadFile(setting / "velmar_setup.new"), kCardText);
}

TEST_F(SettingsCommand, WrongUseWritesNothing) {
    // These are an unknown field, a non-number, voiceRecord outside 0 and 1, a field with no `=`,
    // and `--set` with nothing after it. Each is a usage error with status 2.
    for (const char* arguments : {"--set bogus=1", "--set soundVolume=loud", "--set voiceRecord=2",
                                  "--set soundVolume", "--set"}) {
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << arguments;
        EXPECT_EQ(ReadFile(setting / "velmar_setup.new"), kCardText) << arguments;
    }
}

TEST_F(SettingsCommand, UnreadableSettingsFileFails) {
    std::filesystem::remove(setting / "velmar_setup.new");
    // A folder of the same name makes the settings file unreadable. The tool must fail with status
    // 1, name the file, and leave the folder in place.
    std::filesystem::create_directory(setting / "velmar_setup.new");
    const ToolRun run = Run("--set soundVolume=1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("velmar_setup.new"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(setting / "velmar_setup.new"));
}

}  // namespace
