#pragma once

#include "core/model/recordinginfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A recording read the way the viewer reads the one it plays: start time and kind from its
// name, then its metadata. Null, with `error` set, when the reader refuses the file.
std::unique_ptr<CRecordingInfo> LoadRecording(const std::string& path, std::string& error);

// "2012-03-05 07:08:09", or with `separator` 'T' the ISO 8601 form.
std::string FormatDateTime(const DateTime& time, char separator = ' ');

// The value of --gap (trips): whole seconds from 0 to a day; nothing for anything else.
std::optional<std::int32_t> ParseGapSeconds(std::string_view text);
