#include "core/platform/replacefile.h"

#include "core/platform/filedescriptor.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string Failure(const std::filesystem::path& target, const std::string& reason) {
    return "Cannot write " + target.string() + ": " + reason;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The file that `path` names once its symbolic links are followed; it need not exist. Empty,
// with errno set, when a link cannot be read or the links do not end.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;  // a regular file, something else, or nothing yet
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            errno = length < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        const std::filesystem::path next(std::string(target.data(), std::size_t(length)));
        path = next.is_absolute() ? next : FolderOf(path) / next;
    }
    errno = ELOOP;
    return {};
}

// A new, empty file beside `target` that no other writer uses; -1 on failure.
int CreateTemporaryFile(const std::filesystem::path& target, std::filesystem::path& temporary) {
    const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = FolderOf(target) / (stem + "." + std::to_string(attempt) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                         std::string& error) {
    error.clear();
    const std::filesystem::path file = FollowLinks(target);
    if (file.empty()) {
        error = Failure(target, std::strerror(errno));
        return false;
    }
    std::optional<mode_t> mode;  // of the file replaced; none for a new file
    if (struct stat status{}; ::stat(file.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            error = Failure(target, "not a regular file");
            return false;
        }
        mode = status.st_mode & 07777;
    }
    std::filesystem::path temporary;
    FileDescriptor out(CreateTemporaryFile(file, temporary));
    if (!out.valid()) {
        error = Failure(target, std::strerror(errno));
        return false;
    }
    // errno is read when the argument is evaluated, before the clean-up can change it.
    const auto fail = [&](int errorNumber) {
        ::unlink(temporary.c_str());
        error = Failure(target, std::strerror(errorNumber));
        return false;
    };
    if ((mode && ::fchmod(out.get(), *mode) != 0) || !WriteAll(out.get(), bytes) ||
        ::fsync(out.get()) != 0) {
        return fail(errno);
    }
    if (!out.Close() || ::rename(temporary.c_str(), file.c_str()) != 0) {
        return fail(errno);
    }
    // The new name must reach the card too before the user pulls it out.
    const FileDescriptor folder(::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        ::fsync(folder.get());
    }
    return true;
}
