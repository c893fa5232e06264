#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string_view>

// The fields of the recorder's settings file, declared once. The record (CTarsenSetupData), its
// reader and writer, `korvane-tool settings` and the settings dialog all work from this table;
// a field is added or changed here and nowhere else.

// One per field, in the order of the table below.
enum class SettingId : std::uint8_t {
    VideoQuality,
    FrameRate,
    ShockSensitivity,
    SoundVolume,
    ParkingWatch,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    VoiceRecord,
    GmtOffset,
};

enum class SettingType : std::uint8_t {
    Number,     // a 32-bit integer, written with "%d"
    Switch,     // on or off, written as 1 or 0; only 1 reads as on
    ClockText,  // a clock field kept as the text it was given ("07", " 7"), checked as a number
    Offset,     // the time-zone offset "S,HH,MM" of the "[GMT]" section
};

struct SettingField {
    SettingId id;
    std::string_view name;     // how the tool and its JSON name the field: "videoQuality"
    std::string_view fileKey;  // the key of its line in the file; empty for the offset line
    int fileLine = 0;          // the line the writer puts it on, counting from 1
    SettingType type = SettingType::Number;
    // The accepted values: a Number or ClockText in low..high (a Number without a range takes
    // any value), the offset's hours in low..high. A value outside is replaced by the default.
    bool ranged = true;
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::int32_t defaultNumber = 0;  // Number and Switch
    std::string_view defaultText;    // Offset
    // ClockText: the default is the local clock's field (`clockMember` + `clockBias`), written
    // with "%*d" at `width`, so that March is " 3".
    int std::tm::*clockMember = nullptr;
    int clockBias = 0;
    int width = 0;
    std::string_view description;
};

// The offset's minutes, whatever its hours.
inline constexpr std::int32_t kOffsetMinutesHigh = 59;

// In SettingId order; the file's lines are numbered as the writer emits them.
inline constexpr std::array<SettingField, 13> kSettingFields = {{
    {.id = SettingId::VideoQuality,
     .name = "videoQuality",
     .fileKey = "Video Quality",
     .fileLine = 10,
     .high = 3,
     .defaultNumber = 3,
     .description = "video quality: 3 high, 2 middle, 1 low"},
    {.id = SettingId::FrameRate,
     .name = "frameRate",
     .fileKey = "Frame Rate",
     .fileLine = 11,
     .ranged = false,
     .low = std::numeric_limits<std::int32_t>::min(),
     .high = std::numeric_limits<std::int32_t>::max(),
     .defaultNumber = 3,
     .description = "frame rate: 3 high, 2 middle, 1 low"},
    {.id = SettingId::ShockSensitivity,
     .name = "shockSensitivity",
     .fileKey = "Shock Sensitivity",
     .fileLine = 13,
     .high = 10,
     .defaultNumber = 4,
     .description = "shock sensitivity: 0 least, 10 most sensitive"},
    {.id = SettingId::SoundVolume,
     .name = "soundVolume",
     .fileKey = "Sound Volume",
     .fileLine = 12,
     .high = 10,
     .defaultNumber = 4,
     .description = "speaker volume: 0 mute, 10 loudest"},
    {.id = SettingId::ParkingWatch,
     .name = "parkingWatch",
     .fileKey = "Parking Watch",
     .fileLine = 14,
     .high = 5,
     .defaultNumber = 2,
     .description = "parking watch: 0 none, 1 5 min, 2 10 min, 3 15 min, 4 20 min, 5 30 min"},
    {.id = SettingId::Year,
     .name = "year",
     .fileKey = "Year",
     .fileLine = 21,
     .type = SettingType::ClockText,
     .low = 1000,
     .high = 3000,
     .clockMember = &std::tm::tm_year,
     .clockBias = 1900,
     .width = 4,
     .description = "clock year to give the recorder"},
    {.id = SettingId::Month,
     .name = "month",
     .fileKey = "Month",
     .fileLine = 22,
     .type = SettingType::ClockText,
     .low = 1,
     .high = 12,
     .clockMember = &std::tm::tm_mon,
     .clockBias = 1,
     .width = 2,
     .description = "clock month"},
    {.id = SettingId::Day,
     .name = "day",
     .fileKey = "Day",
     .fileLine = 23,
     .type = SettingType::ClockText,
     .low = 1,
     .high = 31,
     .clockMember = &std::tm::tm_mday,
     .width = 2,
     .description = "clock day of the month"},
    {.id = SettingId::Hour,
     .name = "hour",
     .fileKey = "Hour",
     .fileLine = 24,
     .type = SettingType::ClockText,
     .high = 23,
     .clockMember = &std::tm::tm_hour,
     .width = 2,
     .description = "clock hour"},
    {.id = SettingId::Minute,
     .name = "minute",
     .fileKey = "Minute",
     .fileLine = 25,
     .type = SettingType::ClockText,
     .high = 59,
     .clockMember = &std::tm::tm_min,
     .width = 2,
     .description = "clock minute"},
    {.id = SettingId::Second,
     .name = "second",
     .fileKey = "Sec",
     .fileLine = 26,
     .type = SettingType::ClockText,
     .high = 59,
     .clockMember = &std::tm::tm_sec,
     .width = 2,
     .description = "clock second"},
    {.id = SettingId::VoiceRecord,
     .name = "voiceRecord",
     .fileKey = "Voice Record",
     .fileLine = 15,
     .type = SettingType::Switch,
     .high = 1,
     .defaultNumber = 1,
     .description = "record sound with the video"},
    // Hours 0 (Greenwich) to 14 (Line Islands); the zone list reaches +13:00 (Nuku'alofa).
    {.id = SettingId::GmtOffset,
     .name = "gmtOffset",
     .fileLine = 18,
     .type = SettingType::Offset,
     .high = 14,
     .defaultText = "+,09,00",
     .description = "time-zone offset from GMT"},
}};

inline constexpr std::size_t kSettingFieldCount = kSettingFields.size();

constexpr std::size_t IndexOf(SettingId id) {
    return static_cast<std::size_t>(id);
}

constexpr const SettingField& FieldOf(SettingId id) {
    return kSettingFields[IndexOf(id)];
}

// The field the tool calls `name`, or null.
const SettingField* FindSettingField(std::string_view name);
