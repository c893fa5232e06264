#pragma once

#include "core/base/expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Saves the seconds `startSeconds` to `endSeconds` (whole seconds from the recording's start,
// both included) of the recording at `sourcePath` as a new MP4 file at `destinationPath`,
// without re-encoding: the samples of every track that cover the range are copied byte for byte
// into one media data box, track after track, and a new movie box describes exactly those
// samples. Every track of the source is kept. The copy starts at the key frame at or before the
// frame the video shows at `startSeconds`, so that every frame of the copy decodes, however the
// recorder timed its key frames; every other track starts with its sample that covers that
// instant, so that the tracks stay in step, except a data track (the recorder's GPS and
// G-sensor records, timed by their place in the track): it starts with its sample that covers
// the copy's StartSecond(), the second the copy's name tells, so that its records line up with
// the copy's start. Every track ends with the last sample that starts before `endSeconds` + 1.
// A plain edit list (one media edit, after at most one empty edit) is carried into the copy,
// moved to its start; any other is refused.
//
// Only recordings in the recorder's layout are accepted; anything else (another time scale,
// several samples per chunk, boxes after a sample table, files of 2 GiB and more) is refused before
// anything is written, as is a range that keeps no sample at all. The source is only read. The
// destination appears complete or not at all, and an existing file of that name is never touched.
// False with `error` set (a text the caller can show) when nothing was saved; otherwise `saved`,
// when given, receives what the copy holds.
struct SavedRange {
    std::int64_t startMs = 0;  // the copy's start on the recording's timeline
    std::int64_t endMs = 0;    // the copy's end: its start plus its length

    // The whole second of the recording nearest to the copy's start: file names tell whole
    // seconds, and the nearest keeps a copy's times within half a second of its frames.
    std::int64_t StartSecond() const { return (startMs + 500) / 1000; }
};

bool ExtractTimeRange(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
                      std::int64_t endSeconds, const std::filesystem::path& destinationPath,
                      std::string& error, SavedRange* saved = nullptr);

// The same, with the destination chosen once the cut knows where the copy starts (its name may
// tell that start), before anything is written: `chooseDestination` gets what the copy will
// hold and returns the path, or an Error whose detail becomes `error`. `destinationPath`
// receives the path chosen.
using DestinationChooser = std::function<Expected<std::filesystem::path>(const SavedRange& copy)>;
bool ExtractTimeRange(const std::filesystem::path& sourcePath, std::int64_t startSeconds,
                      std::int64_t endSeconds, const DestinationChooser& chooseDestination,
                      std::filesystem::path& destinationPath, std::string& error,
                      SavedRange* saved = nullptr);
