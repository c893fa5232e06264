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
    int fileLine;              // the line the writer puts it on, counting from 1
    SettingType type;
    // The accepted values: a Number or ClockText in low..high (a Number without a range takes
    // any value), the offset's hours in low..high. A value outside is replaced by the default.
    bool ranged;
    std::int32_t low;
    std::int32_t high;
    std::int32_t defaultNumber;    // Number and Switch
    std::string_view defaultText;  // Offset
    // ClockText: the default is the local clock's field (`clockMember` + `clockBias`), written
    // with "%*d" at `width`, so that March is " 3".
    int std::tm::*clockMember;
    int clockBias;
    int width;
    std::string_view description;
};

inline constexpr std::int32_t kAnyNumberLow = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kAnyNumberHigh = std::numeric_limits<std::int32_t>::max();

// clang-format off
inline constexpr std::array<SettingField, 13> kSettingFields = {{
    {SettingId::VideoQuality, "videoQuality", "Video Quality", 10, SettingType::Number,
     true, 0, 3, 3, {}, nullptr, 0, 0, "video quality: 3 high, 2 middle, 1 low"},
    {SettingId::FrameRate, "frameRate", "Frame Rate", 11, SettingType::Number,
     false, kAnyNumberLow, kAnyNumberHigh, 3, {}, nullptr, 0, 0,
     "frame rate: 3 high, 2 middle, 1 low"},
    {SettingId::ShockSensitivity, "shockSensitivity", "Shock Sensitivity", 13, SettingType::Number,
     true, 0, 10, 4, {}, nullptr, 0, 0, "shock sensitivity: 0 least, 10 most sensitive"},
    {SettingId::SoundVolume, "soundVolume", "Sound Volume", 12, SettingType::Number,
     true, 0, 10, 4, {}, nullptr, 0, 0, "speaker volume: 0 mute, 10 loudest"},
    {SettingId::ParkingWatch, "parkingWatch", "Parking Watch", 14, SettingType::Number,
     true, 0, 5, 2, {}, nullptr, 0, 0,
     "parking watch: 0 none, 1 5 min, 2 10 min, 3 15 min, 4 20 min, 5 30 min"},
    {SettingId::Year, "year", "Year", 21, SettingType::ClockText,
     true, 1000, 3000, 0, {}, &std::tm::tm_year, 1900, 4, "clock year to give the recorder"},
    {SettingId::Month, "month", "Month", 22, SettingType::ClockText,
     true, 1, 12, 0, {}, &std::tm::tm_mon, 1, 2, "clock month"},
    {SettingId::Day, "day", "Day", 23, SettingType::ClockText,
     true, 1, 31, 0, {}, &std::tm::tm_mday, 0, 2, "clock day of the month"},
    {SettingId::Hour, "hour", "Hour", 24, SettingType::ClockText,
     true, 0, 23, 0, {}, &std::tm::tm_hour, 0, 2, "clock hour"},
    {SettingId::Minute, "minute", "Minute", 25, SettingType::ClockText,
     true, 0, 59, 0, {}, &std::tm::tm_min, 0, 2, "clock minute"},
    {SettingId::Second, "second", "Sec", 26, SettingType::ClockText,
     true, 0, 59, 0, {}, &std::tm::tm_sec, 0, 2, "clock second"},
    {SettingId::VoiceRecord, "voiceRecord", "Voice Record", 15, SettingType::Switch,
     true, 0, 1, 1, {}, nullptr, 0, 0, "record sound with the video"},
    // Hours 0 (Greenwich) to 14 (Line Islands); the zone list reaches +13:00 (Nuku'alofa).
    {SettingId::GmtOffset, "gmtOffset", {}, 18, SettingType::Offset,
     true, 0, 14, 0, "+,09,00", nullptr, 0, 0, "time-zone offset from GMT"},
}};
// clang-format on

inline constexpr std::size_t kSettingFieldCount = kSettingFields.size();

constexpr std::size_t IndexOf(SettingId id) {
    return static_cast<std::size_t>(id);
}

constexpr const SettingField& FieldOf(SettingId id) {
    return kSettingFields[IndexOf(id)];
}

// The field the tool calls `name`, or null.
const SettingField* FindSettingField(std::string_view name);

// The offset's minutes, whatever the hours.
inline constexpr std::int32_t kOffsetMinutesHigh = 59;
