#pragma once

#include "core/settings/settingfields.h"
#include "core/settings/setupdataex.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The source of the local date and time; the system clock unless a test fixes it.
using LocalClock = std::function<std::tm()>;
std::tm SystemLocalTime();

// The recorder's settings as kept in "velmar_setup.new" in the folder "setting" of its card.
//
// A plain value record. Values read from the file or handed to a setter are validated on the
// way in: an out-of-range or malformed value is replaced by its default without a message, and
// the setter returns false so that a caller that wants to can say so. The six clock fields are
// texts and are written back exactly as they were accepted.
class CTarsenSetupData : public CSetupDataEx {
public:
    static constexpr std::string_view kFileName = "velmar_setup.new";
    static constexpr std::string_view kFallbackFileName = "velmar_setup.old";  // read only
    static constexpr std::string_view kFolderName = "setting";

    // Defaults; the clock fields come from one reading of `clock`, which also supplies the
    // fallbacks of the clock setters later. The setting folder is "setting" below the working
    // directory, the capture folder the user's desktop.
    explicit CTarsenSetupData(LocalClock clock = SystemLocalTime);

    bool Prepare() override;
    // 26 lines with CR LF ends, blank lines 8, 16 and 19.
    std::string MakeFileText() const override;
    // Writes the file text into "velmar_setup.new" in the setting folder, creating the folder
    // (one level) when it is missing. The text goes to a temporary file in the same folder that
    // then replaces the previous file, so a failed write leaves the previous settings intact;
    // the file keeps its mode, and a link to it stays a link. Fails with WriteFailed.
    Expected<void> SaveToFile() override;

    // Reads "velmar_setup.new" from the setting folder, or "velmar_setup.old" when the first
    // is missing or empty, and applies it. Missing files leave every field as it is. Fails
    // with NotReadable when a file exists but cannot be read; that file then counts as empty,
    // and what could be read is applied all the same.
    Expected<void> LoadFromFolder();
    // Applies the settings in a text whose lines are separated by "^". A key line without a
    // ";" (a file cut short inside it) changes nothing.
    void ParseFileText(std::string_view text);

    // `path` is a card root or its setting folder: "setting" is joined to it unless its last
    // component already is "setting" (a folder of that name above the card does not count).
    void SetSettingFolder(const std::filesystem::path& path);
    void SetCaptureFolder(const std::filesystem::path& path);

    // Typed access by field (settingfields.h): Number() for the numbers and switches (a switch
    // is 1 or 0), Text() for the clock texts and the offset.
    std::int32_t Number(SettingId id) const { return numbers_[IndexOf(id)]; }
    const std::string& Text(SettingId id) const { return texts_[IndexOf(id)]; }
    // Store a value when it is valid for its field and return true; otherwise store the
    // field's default (a clock field: the clock's current value) and return false. A switch is
    // on for 1 only. Frame rate takes any number.
    bool SetNumber(SettingId id, std::int32_t value);
    // A clock text is kept as given when it starts with a number in its range; an offset is
    // "S,HH,MM" with sign "+" or "-", hours 0..14 and minutes 0..59.
    bool SetText(SettingId id, std::string_view text);
    // The value as its line in the file holds it, after "= " ("%d", 1 or 0, or the text).
    std::string FileValue(SettingId id) const;
    // Applies a value text from the file: numbers are read as the file reads them
    // (ReadInteger), texts go to SetText.
    void ApplyFileValue(SettingId id, std::string_view value);

    bool SetGmtOffset(std::string_view text) { return SetText(SettingId::GmtOffset, text); }
    bool SetYear(std::string_view text) { return SetText(SettingId::Year, text); }
    bool SetMonth(std::string_view text) { return SetText(SettingId::Month, text); }
    bool SetDay(std::string_view text) { return SetText(SettingId::Day, text); }
    bool SetHour(std::string_view text) { return SetText(SettingId::Hour, text); }
    bool SetMinute(std::string_view text) { return SetText(SettingId::Minute, text); }
    bool SetSecond(std::string_view text) { return SetText(SettingId::Second, text); }

    bool SetVideoQuality(std::int32_t value) { return SetNumber(SettingId::VideoQuality, value); }
    void SetFrameRate(std::int32_t value) { SetNumber(SettingId::FrameRate, value); }
    bool SetShockSensitivity(std::int32_t value) {
        return SetNumber(SettingId::ShockSensitivity, value);
    }
    bool SetSoundVolume(std::int32_t value) { return SetNumber(SettingId::SoundVolume, value); }
    bool SetParkingWatch(std::int32_t value) { return SetNumber(SettingId::ParkingWatch, value); }
    void SetVoiceRecord(bool value) { SetNumber(SettingId::VoiceRecord, value ? 1 : 0); }

    std::int32_t videoQuality() const { return Number(SettingId::VideoQuality); }
    std::int32_t frameRate() const { return Number(SettingId::FrameRate); }
    std::int32_t shockSensitivity() const { return Number(SettingId::ShockSensitivity); }
    std::int32_t soundVolume() const { return Number(SettingId::SoundVolume); }
    std::int32_t parkingWatch() const { return Number(SettingId::ParkingWatch); }
    const std::string& year() const { return Text(SettingId::Year); }
    const std::string& month() const { return Text(SettingId::Month); }
    const std::string& day() const { return Text(SettingId::Day); }
    const std::string& hour() const { return Text(SettingId::Hour); }
    const std::string& minute() const { return Text(SettingId::Minute); }
    const std::string& second() const { return Text(SettingId::Second); }
    bool voiceRecord() const { return Number(SettingId::VoiceRecord) == 1; }
    const std::string& gmtOffset() const { return Text(SettingId::GmtOffset); }
    const std::filesystem::path& settingFolder() const { return settingFolder_; }
    const std::filesystem::path& captureFolder() const { return captureFolder_; }
    const LocalClock& clock() const { return clock_; }

    // How the file's values are read as numbers: leading white space, an optional sign and
    // the digits that follow; 0 when the text does not start a number. Saturates at the
    // 32-bit limits.
    static std::int32_t ReadInteger(std::string_view text);
    // Whether `value` lies in the field's range. Negative numbers count as out of range for a
    // range that starts at 0 or above, however large they are.
    static bool InFieldRange(const SettingField& field, std::int32_t value);

private:
    // The default of a field: its number, its text, or the clock's current value.
    void StoreDefault(const SettingField& field);

    LocalClock clock_;
    // One slot per field, indexed by SettingId; a field uses the slot of its type.
    std::array<std::int32_t, kSettingFieldCount> numbers_{};
    std::array<std::string, kSettingFieldCount> texts_;
    std::filesystem::path settingFolder_;
    std::filesystem::path captureFolder_;
};
