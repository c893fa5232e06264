#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The unit the vehicle speed is shown in.
enum class SpeedUnit { KilometresPerHour, MilesPerHour };

// The viewer's own options, kept in option.ini in the start-up working directory.
//
// Values are validated on the way in: a value that is out of range or not a plain number is
// replaced or ignored without a message. Keys the viewer does not know stay in the file.
class ViewerOptions {
public:
    // Defaults; saveDirectory is the current working directory.
    ViewerOptions();

    // Defaults, then the file when it exists; otherwise the file is created with the defaults.
    static ViewerOptions OpenOptions(const std::filesystem::path& optionFilePath);
    // The file the viewer uses: the working directory at program start joined with option.ini.
    static std::filesystem::path DefaultOptionFilePath();

    // Reads a regular file, or the one a symbolic link leads to; anything else (a FIFO, a
    // folder, a file that cannot be read) leaves the options as they are, without waiting.
    void LoadOptions(const std::filesystem::path& optionFilePath);
    // Writes every key in their order; other keys stay. The file is replaced whole (written
    // aside, flushed, renamed over it), keeping a link a link and the file's mode. Returns false
    // when the file could not be written or is there but is not a readable regular file, which
    // is then left alone (the options stay in memory).
    bool SaveOptions(const std::filesystem::path& optionFilePath) const;

    std::string eventDirectory = "MP4_EVENT";
    std::string continuousDirectory = "MP4_INFINITE";
    std::string rootDirectory = "CL_KORVANE";
    std::string captureDirectory = "CAM_CAPTURE";  // not stored
    std::string saveDirectory;
    bool useLog = false;
    std::int32_t playValue = 5;
    std::int32_t logLevel = 3;
    std::int32_t logType = 3;
    // SPEED_UNIT: "MPH" (any case) for miles per hour; anything else is km/h.
    SpeedUnit speedUnit = SpeedUnit::KilometresPerHour;
    // TRIP_GAP_SECONDS: how many seconds may lie between the end of one continuous recording
    // and the start of the next for both to make one trip (core/trips). Read like PLAY_VALUE: a
    // plain number from 0 to kMaxTripGapSeconds, else the default; anything but digits leaves
    // the value as it is.
    static constexpr std::int32_t kDefaultTripGapSeconds = 5;
    static constexpr std::int32_t kMaxTripGapSeconds = 3600;
    std::int32_t tripGapSeconds = kDefaultTripGapSeconds;

    // The map pane's tile address ("MAP" / TILE_URL): an http or https address with the
    // placeholders {z}, {x} and {y} (and optionally {s}); anything else reads as the default.
    static constexpr const char* kDefaultMapTileUrl =
        "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    static bool IsMapTileUrl(const std::string& text);
    std::string mapTileUrl = kDefaultMapTileUrl;
};
