/*
 * Opens the path and checks, through fstat on that same descriptor, that it is a regular file no
 * larger than the limit. It then reads the file in 16 KiB blocks until end of file. Each failure
 * sets `error` and leaves `bytes` empty, and the descriptor closes on every return.
 */
#include "core/platform/regularfile.h"

#include "core/platform/filedescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error) {
    bytes.clear();
    const std::string cannotRead = "Cannot read " + path.string() + ": ";
    // O_NONBLOCK only matters for special files: opening a FIFO must not wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // fstat on the open descriptor rather than stat on the path, so the file checked is the file
    // read.
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0) {
        error = cannotRead + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = cannotRead + "not a regular file";
        return false;
    }
    // The size from fstat refuses an oversized file before any read; the cast keeps the comparison
    // unsigned.
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        error = cannotRead + "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = cannotRead + std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (got == 0) {
            return true;
        }
        // The file can grow after fstat, so the limit is checked on every block. With maxBytes
        // 20000, a file that reaches 32768 bytes fails on the second block.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            error = cannotRead + "larger than " + std::to_string(maxBytes) + " bytes";
            bytes.clear();
            return false;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
}
