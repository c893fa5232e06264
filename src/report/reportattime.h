#pragma once

#include "core/model/recordinginfo.h"
#include "report/reportdata.h"

#include <string>
#include <vector>

// The report of `recording` (metadata read) at `seconds` of it, made from its file alone: each
// channel's frame decoded at that time, the information lines of that moment, no map picture
// (there is no map view to draw one). A picture that cannot be decoded is left out and named in
// `problems`. For the command-line tool; any thread with a QGuiApplication.
ReportData ReportAtTime(const CRecordingInfo& recording, double seconds,
                        std::vector<std::string>& problems);
