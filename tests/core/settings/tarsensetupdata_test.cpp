/*
 * Tests CTarsenSetupData, which holds a settings record, writes it as settings file text, and
 * reads such text back under per-field range rules. Each record is built with FixedTime as its
 * clock, so a fresh record's time fields, and therefore kFixedFileText, are fixed. The reader
 * takes lines separated by "^" (AsReadText turns CRLF into that form), and the kSettingFields
 * table drives a write-and-read round trip for every field. File tests work in a temporary card
 * folder: loading prefers the .new file and falls back to .old. Saving writes only .new, leaves no
 * temporary file, keeps links and mode, and does not touch the previous file when the write fails.
 */
#include "core/settings/tarsensetupdata.h"

#include "testsupport/setupfiles.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using settingstest::FixedTime;
using settingstest::ReadFile;
using settingstest::WriteFile;

// The Time section of a fresh record comes from FixedTime rather than the system clock.
CTarsenSetupData FixedRecord() {
    return CTarsenSetupData(FixedTime);
}

// The exact bytes of a fresh record's file, with CRLF endings. Defaults: quality 3, rate 3, volume
// 4, sensitivity 4, parking 2, voice on, offset "+,09,00". Time fields are padded to two
// characters with a space, as in "Month =  3;".
const std::string kFixedFileText =
    "#setting Information\r\n"
    "#Video Quality 3 : High, 2 : Middle, 1 : Low\r\n"
    "#Frame Rate 3 : High, 2 : Middle, 1 : Low\r\n"
    "#Sound Volume 10 : High, 5 : Middle, 1 : Low, 0 : MUTE\r\n"
    "#Shock Sensitivity 10 : High, 5 : Middle, 0 : Low\r\n"
    "#Parking Watch = 0 : NONE, 1 : 5Min, 2 : 10Min, 3 : 15Min, 4 : 20Min, 5 : 30Min\r\n"
    "#Voice Record = 0 : OFF, 1 : ON;\r\n"
    "\r\n"
    "[Setting]\r\n"
    "Video Quality = 3;\r\n"
    "Frame Rate = 3;\r\n"
    "Sound Volume = 4;\r\n"
    "Shock Sensitivity = 4;\r\n"
    "Parking Watch = 2;\r\n"
    "Voice Record = 1;\r\n"
    "\r\n"
    "[GMT]\r\n"
    "+,09,00;\r\n"
    "\r\n"
    "[Time]\r\n"
    "Year = 2024;\r\n"
    "Month =  3;\r\n"
    "Day =  3;\r\n"
    "Hour =  9;\r\n"
    "Minute =  5;\r\n"
    "Sec =  7;\r\n";

TEST(TarsenSetupDataText, FreshRecordWritesTheFixedTextByteForByte) {
    EXPECT_EQ(FixedRecord().MakeFileText(), kFixedFileText);
}

TEST(TarsenSetupDataText, OutOfRangeValuesFromACardAreReplacedAndWrittenBack) {
    CTarsenSetupData data = FixedRecord();
    // Lines here are "^"-separated, which is the reader's form, not CRLF.
    data.ParseFileText(
        "Video Quality = 0;^Frame Rate = 7;^Sound Volume = 11;^Voice Record = 2;^"
        "Parking Watch = -1;^Shock Sensitivity = 10;^");
    // Quality 0, frame rate 7 and sensitivity 10 are accepted as they are; volume 11 and parking
    // -1 fall back to the defaults 4 and 2.
    EXPECT_EQ(data.videoQuality(), 0);
    EXPECT_EQ(data.frameRate(), 7);
    EXPECT_EQ(data.soundVolume(), 4);
    // Voice 2 reads as off, not as the default on, so its line is written back as 0.
    EXPECT_FALSE(data.voiceRecord());
    EXPECT_EQ(data.parkingWatch(), 2);
    EXPECT_EQ(data.shockSensitivity(), 10);

    std::string expected = kFixedFileText;
    const auto replace = [&expected](const std::string& from, const std::string& to) {
        // find hits the [Setting] line: the "#" header lines never contain the same "key = value;"
        // text.
        expected.replace(expected.find(from), from.size(), to);
    };
    replace("Video Quality = 3;", "Video Quality = 0;");
    replace("Frame Rate = 3;", "Frame Rate = 7;");
    replace("Shock Sensitivity = 4;", "Shock Sensitivity = 10;");
    replace("Voice Record = 1;", "Voice Record = 0;");
    EXPECT_EQ(data.MakeFileText(), expected);
}

// The file text as the reader takes it: lines separated by "^".
std::string AsReadText(std::string text) {
    // Each search starts from the beginning again; already replaced breaks are "^" and cannot
    // match.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n")) {
        text.replace(at, 2, "^");
    }
    return text;
}

// The value texts a field accepts at the ends of its range, and one just outside it.
struct FieldValues {
    std::vector<std::string> accepted;
    std::string outside;
};

// An empty outside value means the field has no upper bound to test; this is how unranged Number
// fields are skipped.
FieldValues ValuesAtRangeEnds(const SettingField& field) {
    const auto number = [](std::int64_t value) { return std::to_string(value); };
    const auto offset = [](std::int32_t hours) {
        // Hours get two digits and minutes are always 59; for example, 9 hours gives "+,09,59".
        return std::string(hours < 10 ? "+,0" : "+,") + std::to_string(hours) + ",59";
    };
    switch (field.type) {
        case SettingType::Number:
            if (!field.ranged) {
                return {{number(field.low), number(field.high)}, ""};
            }
            return {{number(field.low), number(field.high)}, number(field.high + 1)};
        case SettingType::Switch:
            return {{"0", "1"}, "2"};
        case SettingType::ClockText:
            return {{number(field.low), number(field.high)}, number(field.high + 1)};
        case SettingType::Offset:
            return {{offset(field.low), offset(field.high)}, offset(field.high + 1)};
    }
    return {};
}

// A field's line (or, for the offset, its section header and line) in the reader's form.
std::string LineOf(const SettingField& field, const std::string& value) {
    // Offset fields have no key (checked below), so their form is the "[GMT]" header followed by
    // the value line.
    return field.fileKey.empty() ? "[GMT]^" + value + ";"
                                 : std::string(field.fileKey) + " = " + value + ";";
}

// Every field of the table goes through the writer and back through the reader: the ends of
// its range come back as they were, and a value just outside gives the field's default.
TEST(TarsenSetupDataFields, EveryFieldRoundTripsThroughTheFileAtItsRangeEnds) {
    const CTarsenSetupData fresh = FixedRecord();
    for (const SettingField& field : kSettingFields) {
        SCOPED_TRACE(std::string(field.name));
        const FieldValues values = ValuesAtRangeEnds(field);
        for (const std::string& value : values.accepted) {
            CTarsenSetupData written = FixedRecord();
            // ApplyFileValue takes the value in its file form, so the writer can be checked for
            // exactly that line.
            written.ApplyFileValue(field.id, value);
            const std::string text = AsReadText(written.MakeFileText());
            // A "^" on both sides requires a whole line, so a longer line that merely contains
            // this one does not count.
            EXPECT_NE(text.find("^" + LineOf(field, value) + "^"), std::string::npos) << text;
            CTarsenSetupData read = FixedRecord();
            read.ParseFileText(text);
            EXPECT_EQ(read.FileValue(field.id), value);
            EXPECT_EQ(read.MakeFileText(), written.MakeFileText());
        }
        if (!values.outside.empty()) {
            CTarsenSetupData read = FixedRecord();
            // Setting the accepted high end first means the rejected line has to reset the field;
            // merely leaving the value unchanged would fail the check.
            read.ApplyFileValue(field.id, values.accepted.back());
            read.ParseFileText(LineOf(field, values.outside));
            const bool isSwitch = field.type == SettingType::Switch;
            // A Switch reads a rejected value as "0" (compare VoiceTwoIsOff); every other type
            // takes the value of a fresh record.
            EXPECT_EQ(read.FileValue(field.id), isSwitch ? "0" : fresh.FileValue(field.id));
        }
    }
}

TEST(TarsenSetupDataFields, NamesKeysAndLinesAreDistinct) {
    for (const SettingField& field : kSettingFields) {
        // Both lookups must lead to the same table entry, and name lookup is exact: "VideoQuality"
        // without its space and the empty name find nothing.
        EXPECT_EQ(FindSettingField(field.name), &field);
        EXPECT_EQ(&FieldOf(field.id), &field);
        EXPECT_EQ(field.fileKey.empty(), field.type == SettingType::Offset) << field.name;
    }
    EXPECT_EQ(FindSettingField("VideoQuality"), nullptr);
    EXPECT_EQ(FindSettingField(""), nullptr);
}

struct ParseCase {
    const char* name;
    const char* text;  // lines separated by "^"
    // Returns the field as text, so number, switch and time fields can share one expected string.
    std::function<std::string(const CTarsenSetupData&)> field;
    const char* expected;
};

std::string VideoQuality(const CTarsenSetupData& d) {
    return std::to_string(d.videoQuality());
}
std::string SoundVolume(const CTarsenSetupData& d) {
    return std::to_string(d.soundVolume());
}
std::string ParkingWatch(const CTarsenSetupData& d) {
    return std::to_string(d.parkingWatch());
}
std::string Voice(const CTarsenSetupData& d) {
    return d.voiceRecord() ? "on" : "off";
}
// Time fields are returned as stored text, padding included, such as " 3".
std::string Year(const CTarsenSetupData& d) {
    return d.year();
}
std::string Month(const CTarsenSetupData& d) {
    return d.month();
}
std::string Hour(const CTarsenSetupData& d) {
    return d.hour();
}
std::string Second(const CTarsenSetupData& d) {
    return d.second();
}
std::string Offset(const CTarsenSetupData& d) {
    return d.gmtOffset();
}

class ParseRules : public ::testing::TestWithParam<ParseCase> {};

// Every case starts from FixedRecord, so an expected value equal to a default ("3", "4", "2", "
// 9", "+,09,00") shows that the line was rejected.
TEST_P(ParseRules, AppliesTheLine) {
    CTarsenSetupData data = FixedRecord();
    data.ParseFileText(GetParam().text);
    EXPECT_EQ(GetParam().field(data), GetParam().expected) << GetParam().text;
}

// Keys must match exactly, with single spaces around "=". A value counts only up to its first ";".
// Later lines win. Time fields keep their text as written. Out-of-range values fall back to
// defaults or to the clock, and "[GMT]" takes the line after it whatever that line holds.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseRules,
    ::testing::Values(
        ParseCase{"QualityInRange", "Video Quality = 1;", VideoQuality, "1"},
        ParseCase{"QualityOutOfRange", "Video Quality = 4;", VideoQuality, "3"},
        // Without the space before "=" the key loses its last letter and matches nothing.
        ParseCase{"KeyWithoutSpaces", "Video Quality=1;", VideoQuality, "3"},
        ParseCase{"KeyWithTwoSpaces", "Video Quality  = 1;", VideoQuality, "3"},
        ParseCase{"KeysAreCaseSensitive", "video quality = 1;", VideoQuality, "3"},
        // A line without its ";" is where a file was cut short; it changes nothing.
        ParseCase{"ValueWithoutSemicolonIsNotApplied", "Sound Volume = 7", SoundVolume, "4"},
        ParseCase{"ValueNotANumberReadsAsZero", "Sound Volume = loud;", SoundVolume, "0"},
        ParseCase{"ValueStopsAtFirstSemicolon", "Sound Volume = 6;7;", SoundVolume, "6"},
        ParseCase{"LeadingSpacesBeforeNumber", "Sound Volume =   9;", SoundVolume, "9"},
        ParseCase{"NegativeIsOutOfRange", "Sound Volume = -1;", SoundVolume, "4"},
        ParseCase{"HugeNumberIsOutOfRange", "Sound Volume = 4294967297;", SoundVolume, "4"},
        ParseCase{"LaterLineWins", "Sound Volume = 7;^Sound Volume = 8;", SoundVolume, "8"},
        ParseCase{"EmptyPiecesVanish", "^^Parking Watch = 5;^^", ParkingWatch, "5"},
        ParseCase{"ParkingOutOfRange", "Parking Watch = 6;", ParkingWatch, "2"},
        ParseCase{"CommentLinesAreIgnored", "#Parking Watch = 0 : NONE;", ParkingWatch, "2"},
        ParseCase{"VoiceOnlyOneIsOn", "Voice Record = 0;^Voice Record = 1;", Voice, "on"},
        ParseCase{"VoiceTwoIsOff", "Voice Record = 2;", Voice, "off"},
        ParseCase{"MonthWithSpaceKept", "Month =  3;", Month, " 3"},
        ParseCase{"MonthZeroPaddedKept", "Month = 07;", Month, "07"},
        ParseCase{"MonthOutOfRangeTakesClock", "Month = 13;", Month, " 3"},
        ParseCase{"YearAnywhereCounts", "[Setting]^Year = 2035;", Year, "2035"},
        ParseCase{"YearOutOfRangeTakesClock", "Year = 999;", Year, "2024"},
        ParseCase{"EmptyClockTextTakesClock", "Hour = ;", Hour, " 9"},
        ParseCase{"ClockTextWithoutNumberTakesClock", "Hour = x;", Hour, " 9"},
        ParseCase{"HourOutOfRange", "Hour = 24;", Hour, " 9"},
        ParseCase{"SecondsKeyIsSec", "Second = 30;^Sec = 59;", Second, "59"},
        ParseCase{"SecondOutOfRange", "Sec = 60;", Second, " 7"},
        ParseCase{"GmtNextLineIsTheOffset", "[GMT]^-,05,30;", Offset, "-,05,30"},
        ParseCase{"GmtZeroHours", "[GMT]^+,00,00;", Offset, "+,00,00"},
        ParseCase{"GmtHoursAboveFourteen", "[GMT]^-,05,30;^[GMT]^+,15,00;", Offset, "+,09,00"},
        ParseCase{"GmtWithoutSemicolon", "[GMT]^-,05,30;^[GMT]^+,10,00", Offset, "-,05,30"},
        ParseCase{"GmtAsLastLine", "[GMT]^-,05,30;^[GMT]", Offset, "-,05,30"},
        // The line after "[GMT]" is consumed even when it looks like a key line.
        ParseCase{"GmtConsumesNextLine", "[GMT]^Sound Volume = 7", SoundVolume, "4"},
        ParseCase{"GmtNeedsExactHeader", "[GMT] ^-,05,30;", Offset, "+,09,00"}),
    [](const ::testing::TestParamInfo<ParseCase>& caseInfo) { return caseInfo.param.name; });

struct OffsetCase {
    const char* text;
    const char* stored;
};

class GmtOffsetRules : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GmtOffsetRules, StoresValidOffsetsOnly) {
    CTarsenSetupData data = FixedRecord();
    // The setter returns true exactly when it stored the text. An offset is accepted as sign,
    // two-digit hours up to 14, and minutes below 60, in exactly seven characters; characters in
    // separator positions are not checked, except that "^" is refused. Anything else leaves
    // "+,09,00".
    EXPECT_EQ(data.SetGmtOffset(GetParam().text),
              GetParam().text == std::string(GetParam().stored));
    EXPECT_EQ(data.gmtOffset(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, GmtOffsetRules,
    ::testing::Values(OffsetCase{"+,05,45", "+,05,45"}, OffsetCase{"-,12,59", "-,12,59"},
                      OffsetCase{"+,01,00", "+,01,00"},
                      OffsetCase{"-x03y30", "-x03y30"},  // separators unchecked
                      OffsetCase{"+,00,00", "+,00,00"}, OffsetCase{"+,13,00", "+,13,00"},
                      OffsetCase{"-,14,00", "-,14,00"}, OffsetCase{"+,15,00", "+,09,00"},
                      OffsetCase{"+,09,60", "+,09,00"}, OffsetCase{"*,09,00", "+,09,00"},
                      OffsetCase{"+,9,00", "+,09,00"}, OffsetCase{"+,09,000", "+,09,00"},
                      OffsetCase{"+^05,30", "+,09,00"}));

TEST(TarsenSetupDataSetters, TextsThatWouldBreakTheFileLinesAreReplaced) {
    CTarsenSetupData data = FixedRecord();
    // Texts holding CRLF or "^" are refused, and the old value stays; they would otherwise add
    // lines to the written file.
    EXPECT_FALSE(data.SetMonth("3\r\nYear = 1999"));
    EXPECT_EQ(data.month(), " 3");
    EXPECT_FALSE(data.SetDay("4^Hour = 1"));
    EXPECT_EQ(data.day(), " 3");
    EXPECT_TRUE(data.SetDay("31"));
    EXPECT_EQ(data.day(), "31");
}

TEST(TarsenSetupDataSetters, IntegerSettersApplyTheRangeRules) {
    CTarsenSetupData data = FixedRecord();
    // Sensitivity takes 0 to 10 and parking 0 to 5; INT32_MIN is refused for quality. The frame
    // rate setter checks no range, so -5 is stored.
    EXPECT_TRUE(data.SetShockSensitivity(0));
    EXPECT_FALSE(data.SetShockSensitivity(11));
    EXPECT_EQ(data.shockSensitivity(), 4);
    EXPECT_TRUE(data.SetParkingWatch(5));
    EXPECT_FALSE(data.SetParkingWatch(-1));
    EXPECT_EQ(data.parkingWatch(), 2);
    EXPECT_FALSE(data.SetVideoQuality(INT32_MIN));
    EXPECT_EQ(data.videoQuality(), 3);
    data.SetFrameRate(-5);
    EXPECT_EQ(data.frameRate(), -5);
}

TEST(TarsenSetupDataSetters, ReadIntegerFollowsTheFileNumberRules) {
    // Leading blanks are skipped, and a sign must be followed directly by digits. Reading stops at
    // the first non-digit; no digits gives 0, and values beyond int32 clamp to its limits. That is
    // how "4294967297" becomes INT32_MAX and is then refused by the volume range.
    EXPECT_EQ(CTarsenSetupData::ReadInteger(" \t-12x"), -12);
    EXPECT_EQ(CTarsenSetupData::ReadInteger("+7"), 7);
    EXPECT_EQ(CTarsenSetupData::ReadInteger("x7"), 0);
    EXPECT_EQ(CTarsenSetupData::ReadInteger("- 7"), 0);
    EXPECT_EQ(CTarsenSetupData::ReadInteger("99999999999"), INT32_MAX);
    EXPECT_EQ(CTarsenSetupData::ReadInteger("-99999999999"), INT32_MIN);
}

// "setting" is appended unless the last path component already is "setting", and a trailing slash
// is ignored; components further up do not count.
TEST(TarsenSetupDataFolders, SettingFolderIsJoinedUnlessAlreadyNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"/media/card", "/media/card/setting"},
        {"/media/card/", "/media/card/setting"},
        {"/media/card/setting", "/media/card/setting"},
        {"/media/card/setting/", "/media/card/setting"},
        // A mount point that merely contains the letters is still a card root, and so is a
        // card below a folder named "setting".
        {"/media/settings-user/CARD", "/media/settings-user/CARD/setting"},
        {"/home/user/setting/card", "/home/user/setting/card/setting"},
    };
    for (const auto& [given, folder] : cases) {
        CTarsenSetupData data = FixedRecord();
        data.SetSettingFolder(given);
        EXPECT_EQ(data.settingFolder(), std::filesystem::path(folder)) << given;
    }
}

class TarsenSetupDataFiles : public ::testing::Test {
protected:
    CTarsenSetupData CardRecord() {
        CTarsenSetupData data = FixedRecord();
        // The card root becomes card/setting, which is the same path as `folder` below.
        data.SetSettingFolder(card.path());
        return data;
    }
    void WriteSetting(const char* name, const std::string& bytes) {
        WriteFile(folder / name, bytes);
    }

    TempDir card;
    // Declared after card, so card is already built when folder uses card.path().
    std::filesystem::path folder = card.path() / "setting";
};

TEST_F(TarsenSetupDataFiles, LoadsCrLfFileAndSplitsLinesAtCaret) {
    // Both CRLF and "^" split lines; the last line has no break but ends with ";", so it still
    // applies.
    WriteSetting("velmar_setup.new",
                 "[Setting]\r\nSound Volume = 7;^Parking Watch = 5;\r\n\r\n[GMT]\r\n-,03,30;\r\n"
                 "[Time]\r\nMonth = 11;");  // last line without a line break
    CTarsenSetupData data = CardRecord();
    EXPECT_TRUE(data.LoadFromFolder());
    EXPECT_EQ(data.soundVolume(), 7);
    EXPECT_EQ(data.parkingWatch(), 5);
    EXPECT_EQ(data.gmtOffset(), "-,03,30");
    EXPECT_EQ(data.month(), "11");
}

TEST_F(TarsenSetupDataFiles, OldFileIsReadWhenNewIsMissingOrEmptyAndNeverWritten) {
    const std::string old = "Sound Volume = 9;\r\n";
    WriteSetting("velmar_setup.old", old);
    // First no .new exists, then an empty one; in both cases .old is read, and the save writes
    // only .new.
    for (const bool emptyNew : {false, true}) {
        if (emptyNew) {
            WriteSetting("velmar_setup.new", "");
        }
        CTarsenSetupData data = CardRecord();
        EXPECT_TRUE(data.LoadFromFolder());
        EXPECT_EQ(data.soundVolume(), 9);
        ASSERT_TRUE(data.SaveToFile());
        EXPECT_EQ(ReadFile(folder / "velmar_setup.old"), old);
        EXPECT_EQ(ReadFile(folder / "velmar_setup.new"), data.MakeFileText());
        // Removing .new returns the folder to holding only .old.
        std::filesystem::remove(folder / "velmar_setup.new");
    }
}

TEST_F(TarsenSetupDataFiles, MissingFilesKeepTheValues) {
    CTarsenSetupData data = CardRecord();
    data.SetSoundVolume(8);
    // With no file, loading succeeds and changes nothing.
    EXPECT_TRUE(data.LoadFromFolder());
    EXPECT_EQ(data.soundVolume(), 8);
}

TEST_F(TarsenSetupDataFiles, UnreadableNewFileIsReportedAndOldIsUsed) {
    // A directory under the .new name cannot be read as a file; the error names it, and .old is
    // still applied.
    std::filesystem::create_directories(folder / "velmar_setup.new");
    WriteSetting("velmar_setup.old", "Sound Volume = 9;\r\n");
    CTarsenSetupData data = CardRecord();
    const Expected<void> loaded = data.LoadFromFolder();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, ErrorCode::NotReadable);
    EXPECT_NE(loaded.error().detail.find("velmar_setup.new"), std::string::npos);
    EXPECT_EQ(data.soundVolume(), 9);
}

TEST_F(TarsenSetupDataFiles, SaveCreatesTheSettingFolderAndRoundTrips) {
    CTarsenSetupData data = CardRecord();
    data.SetGmtOffset("+,05,45");
    data.SetMonth("07");
    data.SetVoiceRecord(false);
    // The setting folder does not exist yet; the save creates it.
    ASSERT_TRUE(data.SaveToFile());
    const std::string written = ReadFile(folder / "velmar_setup.new");
    EXPECT_EQ(written, data.MakeFileText());
    // The 26 line breaks are those of kFixedFileText: 7 comment lines and 19 section, value and
    // blank lines.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 26);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "no temporary file is left behind";

    // Every field's line is in the file, so this record's SystemLocalTime clock never supplies a
    // value and the text comes out identical.
    CTarsenSetupData reloaded(SystemLocalTime);
    reloaded.SetSettingFolder(card.path());
    ASSERT_TRUE(reloaded.LoadFromFolder());
    EXPECT_EQ(reloaded.MakeFileText(), written);
}

// A card whose settings file was cut short (a write interrupted by pulling the card or by
// power loss) must load as the whole file up to the cut: a field takes the file's value when its
// line is there in full and keeps its default otherwise, and loading writes nothing.
TEST_F(TarsenSetupDataFiles, EveryPrefixOfAWrittenFileLoadsAsWholeLinesOnly) {
    CTarsenSetupData written = CardRecord();
    written.SetVideoQuality(1);
    written.SetFrameRate(2);
    written.SetSoundVolume(10);
    written.SetShockSensitivity(0);
    written.SetParkingWatch(5);
    written.SetVoiceRecord(false);
    written.SetGmtOffset("-,05,30");
    written.SetYear("2031");
    written.SetMonth("11");
    // Every field gets a value that differs from its default, so each cut shows whether that
    // field's line was applied.
    written.SetDay("28일");  // kept verbatim, so a cut can fall inside a multi-byte character
    written.SetHour("23");
    written.SetMinute("00");
    written.SetSecond("59");
    ASSERT_TRUE(written.SaveToFile());
    const std::string full = ReadFile(folder / "velmar_setup.new");
    const CTarsenSetupData defaults = FixedRecord();

    const struct {
        const char* line;  // the field's whole line in the file, without its line break
        std::function<std::string(const CTarsenSetupData&)> field;
    } fields[] = {
        {"Video Quality = 1;", VideoQuality},
        {"Frame Rate = 2;", [](const auto& d) { return std::to_string(d.frameRate()); }},
        {"Sound Volume = 10;", SoundVolume},
        {"Shock Sensitivity = 0;",
         [](const auto& d) { return std::to_string(d.shockSensitivity()); }},
        {"Parking Watch = 5;", ParkingWatch},
        {"Voice Record = 0;", Voice},
        {"[GMT]\r\n-,05,30;", Offset},
        {"Year = 2031;", Year},
        {"Month = 11;", Month},
        {"Day = 28일;", [](const auto& d) { return d.day(); }},
        {"Hour = 23;", Hour},
        {"Minute = 00;", [](const auto& d) { return d.minute(); }},
        {"Sec = 59;", Second},
    };
    // Tries every length from 0 to the whole file. Each prefix must load, must not be rewritten,
    // and must leave the folder with one file.
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        const std::string prefix = full.substr(0, cut);
        WriteSetting("velmar_setup.new", prefix);
        CTarsenSetupData loaded = CardRecord();
        ASSERT_TRUE(loaded.LoadFromFolder());
        for (const auto& [line, field] : fields) {
            const std::size_t at = full.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            // A line counts as whole once the prefix reaches its ";". For a line at offset 100 of
            // length 15, cuts of 115 or more apply it, even before its CR.
            const bool whole = cut >= at + std::strlen(line);
            ASSERT_EQ(field(loaded), field(whole ? written : defaults))
                << "cut after " << cut << " bytes: " << line;
        }
        ASSERT_EQ(ReadFile(folder / "velmar_setup.new"), prefix);
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    }
}

TEST_F(TarsenSetupDataFiles, SaveKeepsTheFilesModeAndALinkToIt) {
    WriteSetting("kept.new", "Sound Volume = 9;\r\n");
    std::filesystem::permissions(folder / "kept.new", std::filesystem::perms(0600));
    // velmar_setup.new is a link to kept.new, whose mode is 0600. After the save the link must
    // still be a link, and kept.new must hold the new text with its mode unchanged.
    std::filesystem::create_symlink("kept.new", folder / "velmar_setup.new");
    CTarsenSetupData data = CardRecord();
    ASSERT_TRUE(data.LoadFromFolder());
    EXPECT_EQ(data.soundVolume(), 9);
    data.SetSoundVolume(3);
    ASSERT_TRUE(data.SaveToFile());
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "velmar_setup.new"));
    EXPECT_EQ(ReadFile(folder / "kept.new"), data.MakeFileText());
    EXPECT_EQ(std::filesystem::status(folder / "kept.new").permissions(),
              std::filesystem::perms(0600));
}

TEST_F(TarsenSetupDataFiles, SaveReportsAFolderThatCannotBeCreated) {
    CTarsenSetupData data = FixedRecord();
    // The card folder itself is absent; the save must fail with WriteFailed and a detail naming
    // it.
    data.SetSettingFolder(card.path() / "no-such-card");
    const Expected<void> saved = data.SaveToFile();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ErrorCode::WriteFailed);
    EXPECT_NE(saved.error().detail.find("no-such-card"), std::string::npos);
}

// The file-size limit makes the write itself fail part-way, which works even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored, so going over the limit makes the write fail instead of ending the
        // process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        // Only the soft limit is lowered; the previous limits are kept so the destructor can
        // restore them.
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is restored before the signal handler, the reverse of the constructor's order.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(TarsenSetupDataFiles, FailedWriteLeavesThePreviousFileIntact) {
    const std::string previous = "Sound Volume = 9;\r\nParking Watch = 1;\r\n";
    WriteSetting("velmar_setup.new", previous);
    CTarsenSetupData data = CardRecord();
    // The limit lives only inside this lambda, so it is lifted before the checks read any file.
    const Expected<void> saved = [&data] {
        // 100 bytes is well below the roughly 26-line text, so the write fails part-way.
        FileSizeLimit limit(100);
        return data.SaveToFile();
    }();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ErrorCode::WriteFailed);
    EXPECT_NE(saved.error().detail.find("velmar_setup.new"), std::string::npos);
    // The previous .new keeps its contents byte for byte.
    EXPECT_EQ(ReadFile(folder / "velmar_setup.new"), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "the partial temporary file is removed";
}

}  // namespace
