#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file a channel writes for a capture of a two-channel recording: `tag` ("(Track1)",
// "(Track2)") inserted before the last four characters of the UTF-8 `path` (the extension with
// its dot). A path of four characters or fewer gets the tag in front.
std::string InsertBeforeExtension(std::string_view path, std::string_view tag);

// `text` without its last `count` characters (UTF-8); empty when it has no more than that.
std::string WithoutLastCharacters(std::string_view text, int count);

// The file channel `channel` (1 or 2) writes when a capture asks for `path` while the current
// recording has `videoTrackCount` video tracks: with two or more, channel 1 writes "(Track1)"
// and channel 2 "(Track2)" before the extension; with fewer, channel 1 writes `path` itself and
// channel 2 nothing.
std::optional<std::string> ChannelSnapshotPath(std::string_view path, int channel,
                                               std::int32_t videoTrackCount);

// Every file a capture of `path` yields, channel 1 first.
std::vector<std::string> ChannelSnapshotPaths(std::string_view path, std::int32_t videoTrackCount);
