/*
 * Writes a repaired recording. MovieBox builds a movie box from a header given the new duration,
 * the iods bytes and each track's box. WriteNewMovieFile writes the media data header at mediaAt,
 * copies each source's sample pieces and writes the movie box at mediaEnd. It commits only after
 * the optional confirm succeeds, and any failure returns before Commit.
 */
#include "core/mp4/newmoviefile.h"

#include "core/mp4/boxes/bigendian.h"
#include "core/platform/newfilewriter.h"

#include <string>
#include <utility>

ByteBuffer MovieBox(MovieHeaderBox header, std::uint64_t duration, const ByteBuffer& iods,
                    const std::vector<ByteBuffer>& tracks) {
    header.duration = duration;
    BoxWriter out;
    {
        auto moov = out.Box("moov");
        header.Write(out);
        out.Bytes(iods);
        for (const ByteBuffer& track : tracks) {
            out.Bytes(track);
        }
    }
    return out.Take();
}

Expected<void> WriteNewMovieFile(const std::filesystem::path& path, NewMovieFile file,
                                 const std::function<Expected<void>()>& confirm) {
    ByteBuffer mediaHeader(4);
    // The size counts the 8-byte header too: mediaAt 32 and mediaEnd 1032 give 1000.
    WriteBigEndian32(mediaHeader.data(), static_cast<std::uint32_t>(file.mediaEnd - file.mediaAt));
    mediaHeader.insert(mediaHeader.end(), {'m', 'd', 'a', 't'});
    NewFileWriter out;
    if (!out.Create(path) || !out.WriteAt(file.mediaAt, mediaHeader)) {
        return Error{ErrorCode::WriteFailed, out.Error()};
    }
    SampleCopier copier;
    for (NewMovieFile::Copy& copy : file.copies) {
        std::string error;
        if (!copier.Copy(copy.sourceFd, std::move(copy.pieces), out, error)) {
            return Error{ErrorCode::WriteFailed, error};
        }
    }
    if (!out.WriteAt(file.mediaEnd, file.movie)) {
        return Error{ErrorCode::WriteFailed, out.Error()};
    }
    if (confirm) {
        if (Expected<void> confirmed = confirm(); !confirmed) {
            return confirmed;  // the writer, unnamed, leaves nothing
        }
    }
    if (!out.Commit()) {
        return Error{ErrorCode::WriteFailed, out.Error()};
    }
    return {};
}
