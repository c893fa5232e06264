#include "core/platform/newfilewriter.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Opens a new hidden file beside `path` under a name nobody uses; -1 on failure.
int OpenHiddenFile(const std::filesystem::path& path, std::filesystem::path& hidden) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        hidden = FolderOf(path) /
                 ("." + path.filename().string() + "." + std::to_string(random()) + ".part");
        const int fd = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

NewFileWriter::~NewFileWriter() {
    Discard();
}

bool NewFileWriter::Create(const std::filesystem::path& path) {
    Discard();
    path_ = path;
    // An unnamed file can be named later through /proc; without /proc use a hidden name.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Fail("Cannot create a file in " + FolderOf(path).string(), errno);
        }
    }
    fd_ = OpenHiddenFile(path, temporary_);
    if (fd_ < 0) {
        const int errorNumber = errno;
        temporary_.clear();
        return Fail("Cannot create a file in " + FolderOf(path).string(), errorNumber);
    }
    return true;
}

bool NewFileWriter::WriteAt(std::int64_t offset, std::span<iovec> parts) {
    while (!parts.empty()) {
        if (parts.front().iov_len == 0) {
            parts = parts.subspan(1);
            continue;
        }
        const auto count = static_cast<int>(std::min<std::size_t>(parts.size(), IOV_MAX));
        ssize_t written = ::pwritev(fd_, parts.data(), count, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return Fail("Cannot write " + path_.string(), written == 0 ? EIO : errno);
        }
        offset += written;
        StartWriteback(static_cast<std::size_t>(written));
        // Drop what was written, partly written parts included.
        while (written > 0) {
            const auto step = std::min(static_cast<std::size_t>(written), parts.front().iov_len);
            parts.front().iov_base = static_cast<std::uint8_t*>(parts.front().iov_base) + step;
            parts.front().iov_len -= step;
            written -= static_cast<ssize_t>(step);
            if (parts.front().iov_len == 0) {
                parts = parts.subspan(1);
            }
        }
    }
    return true;
}

void NewFileWriter::StartWriteback(std::size_t written) {
    unstartedBytes_ += written;
    if (unstartedBytes_ >= kWritebackBytes) {
        unstartedBytes_ = 0;
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

bool NewFileWriter::CopyAt(std::int64_t offset, int sourceFd, std::int64_t from,
                           std::int64_t size) {
    // In steps, so that writeback starts as the copy goes on.
    constexpr std::int64_t kStep = 8 << 20;
    while (size > 0) {
        loff_t in = from;
        loff_t out = offset;
        const ssize_t copied = ::copy_file_range(
            sourceFd, &in, fd_, &out, static_cast<std::size_t>(std::min(size, kStep)), 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                           errno == EINVAL || errno == EBADF)) {
            return false;  // not between these files: the caller copies
        }
        if (copied == 0) {
            error_ = "Cannot read the source: it is shorter than it was";
            return false;
        }
        if (copied < 0) {
            return Fail("Cannot write " + path_.string(), errno);
        }
        from += copied;
        offset += copied;
        size -= copied;
        StartWriteback(static_cast<std::size_t>(copied));
    }
    return true;
}

bool NewFileWriter::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    iovec part{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    return WriteAt(offset, std::span(&part, 1));
}

bool NewFileWriter::SetModificationTime(const timespec& time) {
    const timespec times[2] = {time, time};
    if (fd_ < 0 || ::futimens(fd_, times) != 0) {
        return Fail("Cannot set the time of " + path_.string(), errno);
    }
    return true;
}

bool NewFileWriter::Commit() {
    // The bytes reach the device before the name does, so that a card pulled out right after
    // the save never holds the name on an empty or torn file.
    if (fd_ >= 0 && ::fsync(fd_) != 0) {
        const int errorNumber = errno;
        Discard();
        return Fail("Cannot write " + path_.string(), errorNumber);
    }
    if (fd_ < 0 || !NameFile()) {
        Discard();
        return false;
    }
    Discard();  // closes the file, which keeps its name
    // Then the name itself; a folder that cannot be flushed (some file systems refuse) still
    // holds the complete file.
    const int folder = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool NewFileWriter::NameFile() {
    if (temporary_.empty()) {
        // linkat fails with EEXIST rather than replace an existing name.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            return Fail("Cannot name " + path_.string(), errno);
        }
        return true;
    }
    if (::close(std::exchange(fd_, -1)) != 0) {
        return Fail("Cannot write " + path_.string(), errno);
    }
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
        temporary_.clear();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return Fail("Cannot name " + path_.string(), errno);
    }
    // No exclusive rename on this file system: a hard link is just as exclusive.
    if (::link(temporary_.c_str(), path_.c_str()) != 0) {
        return Fail("Cannot name " + path_.string(), errno);
    }
    return true;  // Discard removes the temporary name
}

bool NewFileWriter::Fail(const std::string& what, int errorNumber) {
    error_ = what + ": " + std::strerror(errorNumber);
    errorNumber_ = errorNumber;
    return false;
}

::Error NewFileWriter::Failure() const {
    const ErrorCode code = errorNumber_ == ENOSPC || errorNumber_ == EDQUOT ? ErrorCode::NoSpace
                           : errorNumber_ == EEXIST                         ? ErrorCode::Exists
                                                    : ErrorCode::WriteFailed;
    return {code, error_};
}

Expected<void> WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    NewFileWriter writer;
    const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!writer.Create(path) || !writer.WriteAt(0, data) || !writer.Commit()) {
        return writer.Failure();
    }
    return {};
}

void NewFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
