/*
 * Builds capture file names for one- and two-channel recordings by cutting UTF-8 paths only at
 * character boundaries. StartOfLastCharacters walks back from the end of the text, and the other
 * functions splice in a tag or trim at the offset it returns.
 */
#include "core/engine/snapshotpath.h"

namespace {

// Where the last `count` characters of UTF-8 `text` begin; continuation bytes belong to the
// character they continue.
std::size_t StartOfLastCharacters(std::string_view text, int count) {
    // Each step back stops on a byte whose top bits are not 10: for "abc.mp4" and count 4 the
    // result is 3, just before the dot; text shorter than count gives 0.
    std::size_t at = text.size();
    for (int characters = 0; characters < count && at > 0; ++characters) {
        do {
            --at;
        } while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    }
    return at;
}

constexpr int kExtensionCharacters = 4;

}  // namespace

std::string InsertBeforeExtension(std::string_view path, std::string_view tag) {
    // For "clip.mp4" and "(Track1)" the result is "clip(Track1).mp4".
    const std::size_t at = StartOfLastCharacters(path, kExtensionCharacters);
    std::string result(path.substr(0, at));
    result.append(tag).append(path.substr(at));
    return result;
}

std::string WithoutLastCharacters(std::string_view text, int count) {
    return std::string(text.substr(0, StartOfLastCharacters(text, count)));
}

std::optional<std::string> ChannelSnapshotPath(std::string_view path, int channel,
                                               std::int32_t videoTrackCount) {
    // With two or more tracks each channel gets its own tagged file; any channel other than 1 gets
    // "(Track2)".
    if (videoTrackCount >= 2) {
        return InsertBeforeExtension(path, channel == 1 ? "(Track1)" : "(Track2)");
    }
    if (channel == 1) {
        return std::string(path);
    }
    return std::nullopt;
}

// One plain path for a single track, or two tagged paths for two or more.
std::vector<std::string> ChannelSnapshotPaths(std::string_view path, std::int32_t videoTrackCount) {
    std::vector<std::string> paths;
    for (int channel = 1; channel <= 2; ++channel) {
        if (auto file = ChannelSnapshotPath(path, channel, videoTrackCount)) {
            paths.push_back(std::move(*file));
        }
    }
    return paths;
}
