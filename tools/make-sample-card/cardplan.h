#pragma once

#include "drive.h"
#include "metadatatrack.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class RecordingKind { Always, Event, Parking, ParkingMotion };

// What the user asked for.
struct CardOptions {
    int count = 12;
    int minSeconds = 20;
    int maxSeconds = 60;
    int width = 1280;
    int height = 720;
    // The rear channel's frame size; 0 for the front's.
    int rearWidth = 0;
    int rearHeight = 0;
    bool h265 = false;    // both channels coded as H.265 instead of H.264
    int bitrateKbps = 0;  // per channel; 0 for constant quality
    std::uint32_t seed = 1;
    enum class Layouts { Tagged, Untagged, Mixed } layouts = Layouts::Mixed;
    bool extras = true;  // the one-off entries the viewer must skip
    // When the frames of a second start: its key frame on the second, or 1 ms before it.
    enum class FrameTimes { OnTheSecond, Early } frameTimes = FrameTimes::OnTheSecond;
    int keyFrameSeconds = 1;    // seconds from one key frame to the next
    bool delayedVideo = false;  // an edit list shows the video from 500 ms on
};

struct PlannedRecording {
    RecordingKind kind;
    std::filesystem::path relativePath;  // below the card root
    std::chrono::local_seconds start;
    std::int64_t driveSecond;  // start, counted from the start of the drive
    int seconds;
    bool twoChannel;
    MetadataLayout layout;
};

struct PlannedShock {
    std::int64_t tick;  // in G-sensor readings from the start of the drive
    Acceleration peak;
};

// A day on the card: continuous recordings back to back through a drive, event recordings
// around the shocks of the drive, parking recordings afterwards, named the way the recorder
// names them.
struct CardPlan {
    std::chrono::local_seconds driveStart;
    std::int64_t drivingSeconds = 0;
    std::vector<PlannedRecording> recordings;
    std::vector<PlannedShock> shocks;
};

CardPlan PlanCard(const CardOptions& options);

const char* KindName(RecordingKind kind);
// "CL_KORVANE/MP4_INFINITE" and so on.
std::filesystem::path KindFolder(RecordingKind kind);
