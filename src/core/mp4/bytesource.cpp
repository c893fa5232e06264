/*
 * Gives random-access reads of a regular file or an in-memory buffer. Each read checks its range
 * against the size first. FileByteSource keeps one read-ahead block, block_ starting at
 * blockStart_. A small read is copied from that block when it lies wholly inside it, and otherwise
 * the block is refilled from the requested offset. Reads larger than the read-ahead go straight to
 * pread and leave the block as it was.
 */
#include "core/mp4/bytesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Whether [offset, offset + count) lies inside [0, size).
bool InRange(std::int64_t offset, std::size_t count, std::int64_t size) {
    // The subtraction runs only after offset <= size, so it cannot go negative, and comparing
    // against count avoids computing offset + count. For example, with a size of 100 and an offset
    // of 90, a count of 10 passes and a count of 11 fails.
    return offset >= 0 && offset <= size && static_cast<std::uint64_t>(size - offset) >= count;
}

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::filesystem::path& path,
                                                     std::string& error, std::size_t readAhead) {
    // O_NONBLOCK only matters for special files: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "Cannot open " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    // A failed fstat, or anything other than a regular file (a FIFO, a directory or a device), is
    // refused and the descriptor closed. The size is fixed from st_size at open.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path.string() + " is not a regular file";
        return nullptr;
    }
    return std::unique_ptr<FileByteSource>(
        new FileByteSource(fd, info.st_size, std::max(readAhead, kBlockSize)));
}

FileByteSource::FileByteSource(int fd, std::int64_t size, std::size_t readAhead)
    : fd_(fd), size_(size), readAhead_(readAhead) {}

FileByteSource::~FileByteSource() {
    ::close(fd_);
}

bool FileByteSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
    if (!InRange(offset, out.size(), size_)) {
        return false;
    }
    if (out.size() > readAhead_) {
        return ReadFully(offset, out);
    }
    // This is a hit only when the whole requested range lies inside the current block.
    const bool cached =
        offset >= blockStart_ && offset - blockStart_ + static_cast<std::int64_t>(out.size()) <=
                                     static_cast<std::int64_t>(block_.size());
    if (!cached) {
        // The block length is clipped at the end of the file. InRange has already ensured that
        // size - offset covers out.
        const auto length = static_cast<std::size_t>(
            std::min(static_cast<std::int64_t>(readAhead_), size_ - offset));
        block_.resize(length);
        if (!ReadFully(offset, block_)) {
            // Clearing the block means a partly filled block is never served by a later read.
            block_.clear();
            return false;
        }
        blockStart_ = offset;
    }
    std::memcpy(out.data(), block_.data() + (offset - blockStart_), out.size());
    return true;
}

bool FileByteSource::ReadFully(std::int64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        // pread takes an explicit offset, so the descriptor's position is never used. Short reads
        // continue from `done`, and EINTR retries.
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;  // an error, or the file shrank since it was opened
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool MemoryByteSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
    if (!InRange(offset, out.size(), Size())) {
        return false;
    }
    // InRange has already confirmed that the whole range lies inside bytes_.
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
}
