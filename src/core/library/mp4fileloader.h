#pragma once

#include "core/base/expected.h"
#include "core/library/fileloader.h"
#include "core/mp4/bytesource.h"
#include "core/mp4/mp4fileparser.h"

#include <memory>
#include <string>

// Loads the recorder's MP4 recordings: a file is a recording when the MP4 reader accepts it,
// and its metadata is the duration, the video tracks and the GPS and G-sensor samples of the
// metadata track. One loader serves one read (the playlist makes a new one each time); it is
// used by one thread at a time.
class MP4FileLoader : public CFileLoader {
public:
    MP4FileLoader() = default;

    bool LoadMetadata(CRecordingInfo& recording) override;

    // Fills the metadata fields of `recording` from its file, once: a descriptor whose metadata
    // is loaded is returned as is. An Error when the file is missing, refused or damaged (a movie
    // box that runs past the end of the file; the descriptor is then unchanged and a later call
    // tries again) or when the last video track has no chunks; success otherwise, also for a file
    // without video or without a metadata track.
    Expected<void> GetMetadataFromMP4File(CRecordingInfo& recording);
    // The same read over bytes that do not come from `recording.path` (tests and fuzzing).
    Expected<void> GetMetadataFromSource(std::unique_ptr<ByteSource> source,
                                         CRecordingInfo& recording);

protected:
    bool IsReadableRecording(const std::string& path) override;

private:
    Expected<void> ReadOpenFile(CRecordingInfo& recording);

    MP4FileParser parser;
};
