#pragma once

#include "core/model/recordinginfo.h"

#include <string>
#include <string_view>

// The names still captures are written under.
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

}  // namespace capturenames
