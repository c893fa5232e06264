// Fuzzes the reader of the recorder's settings file, over the bytes as a "^"-separated text and
// as the file on a card. Besides crashes and sanitizer reports, it traps when a record breaks its
// promises: every field is within its range after reading, whatever the input, and the text the
// record writes back reads again as the same record.

#include "core/settings/tarsensetupdata.h"
#include "fixedclock.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using fuzzsupport::Check;

// A record with the defaults, copied for each input rather than built: building one looks up
// the desktop folder on disk.
const CTarsenSetupData& Fresh() {
    static const CTarsenSetupData record(FixedLocalTime);
    return record;
}

// A folder of this process's own holding the setting folder of a card.
const std::filesystem::path& Sandbox() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path own = fuzzsupport::MakeSandbox("korvane-setup-fuzz-");
        std::error_code error;
        fuzzsupport::Check(
            std::filesystem::create_directory(own / CTarsenSetupData::kFolderName, error));
        return own;
    }();
    return folder;
}

// A stored text must keep its line of the file whole: no control character, ";" or "^".
bool KeepsLineIntact(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ';' || c == '^') {
            return false;
        }
    }
    return true;
}

// Spaces, an optional sign, a digit: the start of a number as the file's reader reads it.
bool StartsNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

void CheckClockText(std::string_view text, std::int32_t low, std::int32_t high) {
    const std::int32_t value = CTarsenSetupData::ReadInteger(text);
    Check(KeepsLineIntact(text) && StartsNumber(text) && value >= low && value <= high);
}

void CheckRanges(const CTarsenSetupData& data) {
    Check(data.videoQuality() >= 0 && data.videoQuality() <= 3);
    Check(data.shockSensitivity() >= 0 &&
          data.shockSensitivity() <= FieldOf(SettingId::ShockSensitivity).high);
    Check(data.soundVolume() >= 0 && data.soundVolume() <= FieldOf(SettingId::SoundVolume).high);
    Check(data.parkingWatch() >= 0 && data.parkingWatch() <= FieldOf(SettingId::ParkingWatch).high);
    CheckClockText(data.year(), 1000, 3000);
    CheckClockText(data.month(), 1, 12);
    CheckClockText(data.day(), 1, 31);
    CheckClockText(data.hour(), 0, 23);
    CheckClockText(data.minute(), 0, 59);
    CheckClockText(data.second(), 0, 59);
    const std::string& offset = data.gmtOffset();
    Check(offset.size() == 7 && KeepsLineIntact(offset) && (offset[0] == '+' || offset[0] == '-'));
    const std::int32_t hours = CTarsenSetupData::ReadInteger(offset.substr(2, 2));
    const std::int32_t minutes = CTarsenSetupData::ReadInteger(offset.substr(5, 2));
    Check(hours >= 0 && hours <= 14 && minutes >= 0 && minutes <= 59);
}

// The written file has its 26 lines, and read back as a "^"-separated text it gives the same
// record, which writes the same file again.
void CheckRoundTrip(const CTarsenSetupData& data) {
    const std::string file = data.MakeFileText();
    std::string text;
    std::size_t lines = 0;
    for (std::size_t start = 0; start < file.size(); ++lines) {
        const std::size_t end = file.find("\r\n", start);
        Check(end != std::string::npos);
        const std::string_view line = std::string_view(file).substr(start, end - start);
        Check(line.find_first_of("\r\n^") == std::string_view::npos);
        text.append(line).append("^");
        start = end + 2;
    }
    Check(lines == 26);
    CTarsenSetupData again = Fresh();
    again.ParseFileText(text);
    Check(again.MakeFileText() == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CTarsenSetupData parsed = Fresh();
    parsed.ParseFileText(bytes);
    CheckRanges(parsed);
    CheckRoundTrip(parsed);

    // The same bytes as the settings file of a card, read the way the viewer reads it.
    const std::filesystem::path folder = Sandbox() / CTarsenSetupData::kFolderName;
    std::ofstream(folder / CTarsenSetupData::kFileName, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    CTarsenSetupData loaded = Fresh();
    loaded.SetSettingFolder(folder);
    std::string error;
    Check(loaded.LoadFromFolder().has_value());
    CheckRanges(loaded);
    CheckRoundTrip(loaded);
    return 0;
}
