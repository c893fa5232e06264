#pragma once

#include "core/library/fileloader.h"
#include "core/model/recordinginfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A recording read the way the viewer reads the one it plays: start time and kind from its
// name, then its metadata. Null, with `error` set, when the reader refuses the file.
std::unique_ptr<CRecordingInfo> LoadRecording(const std::string& path, std::string& error);

// The recordings of `paths` (folders walked, files taken) as the viewer lists a drop of them,
// oldest first; the loader's messages go to standard error after "korvane-tool COMMAND: ".
RecordingList ListRecordings(const std::vector<std::string>& paths, std::string_view command);

// "2012-03-05 07:08:09", or with `separator` 'T' the ISO 8601 form.
std::string FormatDateTime(const DateTime& time, char separator = ' ');

// The value of --gap (trips): whole seconds from 0 to a day; nothing for anything else.
std::optional<std::int32_t> ParseGapSeconds(std::string_view text);
