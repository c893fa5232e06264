/*
 * Copies byte ranges of a source file to chosen offsets in an output. Copy sorts the pieces by
 * source offset and either hands a piece larger than a block to CopyLargePiece or gathers it with
 * its near neighbours into one block read. ReadSource fills the single mapped buffer, and
 * CopyBlock then writes that block's pieces with one gathered write per contiguous stretch of
 * output. Every read reuses the same buffer, so a block's writes must finish before the next read.
 */
#include "core/mp4/samplecopier.h"

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool SampleCopier::Copy(int sourceFd, std::vector<CopyPiece> pieces, NewFileWriter& out,
                        std::string& error) {
    // Source order: the source is read front to back, which also suits a cold cache and a card.
    std::sort(pieces.begin(), pieces.end(),
              [](const CopyPiece& a, const CopyPiece& b) { return a.from < b.from; });
    std::size_t first = 0;
    while (first < pieces.size()) {
        // Such a piece cannot share the buffer with others. A piece of exactly kBlockSize still
        // takes the block path.
        if (pieces[first].size > kBlockSize) {
            if (!CopyLargePiece(sourceFd, pieces[first], out, error)) {
                return false;
            }
            ++first;
            continue;
        }
        // One block: the following pieces that fit in it without a long gap before them.
        const std::int64_t start = pieces[first].from;
        std::int64_t end = start + pieces[first].size;
        std::size_t last = first + 1;
        for (; last < pieces.size(); ++last) {
            const CopyPiece& piece = pieces[last];
            // Taking the max keeps `end` from shrinking when a piece lies inside bytes already
            // covered.
            const std::int64_t pieceEnd = std::max(end, piece.from + piece.size);
            // Overlapping pieces give a negative gap. The size test keeps the read within the
            // buffer. For example, with the block starting at 0 and `end` at 100 KiB, a piece at
            // 400 KiB leaves a 300 KiB gap and starts a new block.
            if (piece.from - end > kMaxGap || pieceEnd - start > kBlockSize) {
                break;
            }
            end = pieceEnd;
        }
        if (!ReadSource(sourceFd, start, static_cast<std::size_t>(end - start), error) ||
            !CopyBlock(start, std::span(pieces).subspan(first, last - first), out, error)) {
            return false;
        }
        first = last;
    }
    return true;
}

bool SampleCopier::CopyBlock(std::int64_t blockStart, std::span<CopyPiece> pieces,
                             NewFileWriter& out, std::string& error) {
    // In output order the pieces of one track follow each other: one gathered write each.
    std::sort(pieces.begin(), pieces.end(),
              [](const CopyPiece& a, const CopyPiece& b) { return a.to < b.to; });
    std::vector<iovec> parts;
    std::int64_t groupStart = 0;
    std::int64_t groupEnd = 0;
    // Writes the iovecs gathered so far at groupStart. Having nothing gathered counts as success.
    const auto flush = [&] {
        if (parts.empty() || out.WriteAt(groupStart, parts)) {
            parts.clear();
            return true;
        }
        error = out.Error();
        return false;
    };
    for (const CopyPiece& piece : pieces) {
        // Skipping empty pieces keeps them from splitting a group or adding an empty iovec.
        if (piece.size == 0) {
            continue;
        }
        // Only a piece that starts where the last one ended joins the group. Pieces at 100 (10
        // bytes) and 110 (5 bytes) go out as one 15-byte write at 100.
        if (piece.to != groupEnd && !flush()) {
            return false;
        }
        if (parts.empty()) {
            groupStart = piece.to;
        }
        parts.push_back(
            {block_.Data() + (piece.from - blockStart), static_cast<std::size_t>(piece.size)});
        groupEnd = piece.to + piece.size;
    }
    return flush();
}

bool SampleCopier::CopyLargePiece(int sourceFd, const CopyPiece& piece, NewFileWriter& out,
                                  std::string& error) {
    // Inside the kernel where the file systems allow it, else through the block.
    if (out.CopyAt(piece.to, sourceFd, piece.from, piece.size)) {
        return true;
    }
    // A false result with no error is taken to mean the kernel copy is unavailable, and the block
    // loop is used instead.
    if (!out.Error().empty()) {
        error = out.Error();
        return false;
    }
    // A 2.5 MiB piece is read and written as 1 MiB, 1 MiB and 0.5 MiB.
    for (std::int64_t done = 0; done < piece.size; done += kBlockSize) {
        const auto size = static_cast<std::size_t>(std::min(kBlockSize, piece.size - done));
        if (!ReadSource(sourceFd, piece.from + done, size, error)) {
            return false;
        }
        iovec part{block_.Data(), size};
        if (!out.WriteAt(piece.to + done, std::span(&part, 1))) {
            error = out.Error();
            return false;
        }
    }
    return true;
}

bool SampleCopier::ReadSource(int sourceFd, std::int64_t offset, std::size_t size,
                              std::string& error) {
    // Data() maps the buffer on its first call; null means the mapping failed.
    if (block_.Data() == nullptr) {
        error = "Cannot copy: out of memory";
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(sourceFd, block_.Data() + done, size - done, offset + std::int64_t(done));
        // An interrupted read is retried rather than reported.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A zero return means end of file.
        if (got <= 0) {
            // A source that ends early has changed since its tables were read.
            error = std::string("Cannot read the source: ") +
                    (got == 0 ? "it is shorter than it was" : std::strerror(errno));
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

SampleCopier::Block::~Block() {
    // Nothing to unmap when the mapping never succeeded.
    if (data_ != nullptr) {
        ::munmap(data_, kBlockSize);
    }
}

std::uint8_t* SampleCopier::Block::Data() {
    if (data_ == nullptr) {
        // MAP_POPULATE has the pages faulted in at mapping time rather than on first touch.
        void* mapped = ::mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        // After a failure data_ stays null, so the next call tries to map again.
        data_ = mapped == MAP_FAILED ? nullptr : mapped;
    }
    return static_cast<std::uint8_t*>(data_);
}
