#pragma once

#include "core/model/recordinginfo.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The names still captures and saved time ranges are written under.
namespace capturenames {

// The time stamp of a capture: "-2012-5-3-09h05m07s40" for 3 May 2012, 09:05:07 and 40 ms.
// Year, month, day and milliseconds without leading zeros, and 0 ms as nothing at all, so two
// captures within one millisecond share a name (the second replaces the first).
std::string TimeStamp(const DateTime& time, int milliseconds);
// The stamp of the local time now.
std::string TimeStampNow();

// The file name of an image capture: the recording's file name without its last four
// characters (its extension), the stamp, ".png".
std::string CaptureImageName(std::string_view recordingFileName, std::string_view stamp);
// The file name of the snapshot a report is composed from.
std::string ReportSnapshotName(std::string_view stamp);

// The file name of a time range saved from the recording named `recordingFileName` (extension
// mp4 or avi in any case, kept as it is), whose copy starts `startSecond` whole seconds after
// the recording: "<base>_copy(n).<ext>" with the lowest n (1, 2, ...) that is free in `folder`.
// The base is the recording's name with the start time it tells moved on to the copy's start,
// in the name's own form (recordingscan::NameWithStartTime), so that the viewer dates the copy
// from its first frame; a name that tells no start time stays as it is. Empty for any other
// extension, an empty folder, or when no free name is found (the folder cannot be read).
std::string SavedRangeName(const std::filesystem::path& folder, std::string_view recordingFileName,
                           std::int64_t startSecond);

}  // namespace capturenames
