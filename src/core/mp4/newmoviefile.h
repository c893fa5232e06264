#pragma once

#include "core/base/expected.h"
#include "core/mp4/boxes/boxwriter.h"
#include "core/mp4/boxes/movieheader.h"
#include "core/mp4/samplecopier.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

// The last step of a copy made without re-encoding (a time-range cut, a join): a new MP4 file of
// the boxes and samples taken from one or more recordings, a media data box around the samples
// and the movie box that describes them.

struct NewMovieFile {
    // The bytes taken from one source file (its descriptor, which the caller keeps open).
    struct Copy {
        int sourceFd = -1;
        std::vector<CopyPiece> pieces;
    };

    std::vector<Copy> copies;   // every byte of the file but the two below, in any order
    std::int64_t mediaAt = 0;   // where the media data box's 8-byte header goes
    std::int64_t mediaEnd = 0;  // where the media data box ends and the movie box goes
    ByteBuffer movie;           // the movie box
};

// The movie box: `header` with `duration`, the object descriptor `iods` (its bytes) and the
// tracks (their bytes), in that order.
ByteBuffer MovieBox(MovieHeaderBox header, std::uint64_t duration, const ByteBuffer& iods,
                    const std::vector<ByteBuffer>& tracks);

// Writes `file` at `path`, which appears only once it is complete and flushed to the device and
// never replaces a file that exists (NewFileWriter): WriteFailed otherwise, leaving nothing.
// `confirm`, when given, is asked once every byte is written and before the file is named; its
// Error leaves nothing either (work that may still refuse the copy runs meanwhile).
Expected<void> WriteNewMovieFile(const std::filesystem::path& path, NewMovieFile file,
                                 const std::function<Expected<void>()>& confirm = {});
