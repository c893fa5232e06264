/*
 * Reads MP4 recordings. IsReadableRecording probes each file with a throwaway parser, while both
 * metadata paths open the member parser and share ReadOpenFile. ReadOpenFile checks the movie box
 * first, then fills duration, decoded metadata and video counts into the descriptor.
 */
#include "core/library/mp4fileloader.h"

#include "core/base/logtexts.h"
#include "core/mp4/boxes/trackheader.h"
#include "core/mp4/metadatadecoder.h"
#include "core/mp4/nodebox.h"

#include <algorithm>
#include <climits>
#include <system_error>

bool MP4FileLoader::LoadMetadata(CRecordingInfo& recording) {
    return GetMetadataFromMP4File(recording).has_value();
}

bool MP4FileLoader::IsReadableRecording(const std::string& path) {
    MP4FileParser reader;
    if (reader.Open(path)) {
        return true;
    }
    // A refused file is reported only when the parser says its media was cut short; other refusals
    // stay silent.
    if (reader.CutShortMedia()) {
        ReportCutShort(path);
    }
    return false;
}

Expected<void> MP4FileLoader::GetMetadataFromMP4File(CRecordingInfo& recording) {
    if (recording.metadataLoaded) {
        return {};
    }
    std::error_code error;
    // The error_code overload returns false instead of throwing, so an unreadable path also ends
    // as NotFound.
    if (!std::filesystem::exists(recording.path, error)) {
        return Error{ErrorCode::NotFound, "No such file: " + recording.path};
    }
    if (Expected<void> opened = parser.Open(recording.path); !opened) {
        return opened;
    }
    return ReadOpenFile(recording);
}

Expected<void> MP4FileLoader::GetMetadataFromSource(std::unique_ptr<ByteSource> source,
                                                    CRecordingInfo& recording) {
    if (recording.metadataLoaded) {
        return {};
    }
    if (Expected<void> opened = parser.OpenSource(std::move(source)); !opened) {
        return opened;
    }
    return ReadOpenFile(recording);
}

Expected<void> MP4FileLoader::ReadOpenFile(CRecordingInfo& recording) {
    // A movie box cut short holds no readable tracks: the file is damaged, not empty.
    for (const FileNode& node : parser.RootNodes()) {
        // This check runs before any field of `recording` is written, and metadataLoaded is not
        // yet set, so the descriptor stays untouched.
        if (node.type == "moov" && node.End() > parser.FileSize()) {
            return Error{ErrorCode::Damaged,
                         "Damaged recording: the movie box runs past the end of the file"};
        }
    }
    // The duration of the first track header (either version), in milliseconds whatever the
    // movie's time scale. No readable track header: no duration.
    NodeList trackHeaders;
    parser.FindNodes(trackHeaders, "tkhd");
    const Expected<TrackHeaderBox> header =
        trackHeaders.empty() ? Expected<TrackHeaderBox>(Error{ErrorCode::NotFound, "no tkhd"})
                             : ReadNodeBox<TrackHeaderBox>(parser, *trackHeaders.front());
    // Integer division drops the partial second, so 90500 gives 90. The clamp keeps very long
    // values from wrapping negative in the 32-bit field.
    const std::uint64_t seconds = header ? header->duration / 1000 : 0;
    recording.durationSeconds =
        static_cast<std::int32_t>(std::min<std::uint64_t>(seconds, INT32_MAX));

    WriteLog(logline::kMetadataParseStart);
    metadata::DecodeMetadataTrack(parser, recording);
    WriteLog(logline::kMetadataParseEnd);
    recording.metadataLoaded = true;

    NodeList videoHeaders;
    parser.FindNodes(videoHeaders, "vmhd");
    // Each vmhd box FindNodes returns counts as one video track.
    recording.videoTrackCount = static_cast<std::int32_t>(videoHeaders.size());

    // The chunk count of the last track that holds video anywhere below it.
    recording.videoChunkCount = -1;
    NodeList tracks;
    parser.FindNodes(tracks, "trak");
    // Each qualifying track overwrites the count, so the later of two video tracks wins. Tracks
    // lacking vmhd or stco leave -1 or the earlier value.
    for (const FileNode* track : tracks) {
        if (parser.FindNodesBelow(*track, "vmhd").empty()) {
            continue;
        }
        const NodeList chunkOffsets = parser.FindNodesBelow(*track, "stco");
        if (chunkOffsets.empty()) {
            continue;
        }
        // Offset 12 skips the stco box's size, type, version and flags and lands on its 32-bit
        // entry count. A failed read leaves the previous value.
        if (const auto count = parser.ReadInt32(chunkOffsets.front()->offset + 12)) {
            recording.videoChunkCount = static_cast<std::int32_t>(*count);
        }
    }
    // -1, meaning no video track with an stco was seen, passes as success; only an explicit zero
    // count is an error.
    if (recording.videoChunkCount == 0) {
        return Error{ErrorCode::Damaged, "The video track has no chunks"};
    }
    return {};
}
