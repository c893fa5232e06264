/*
 * Creates a folder, with any missing parents, and checks that new files can be made in it. Each
 * failure becomes one ErrorCode, with the folder's path in front of the reason. The checks run in
 * this order: creation, is a folder, write and search rights, free space. The first one that fails
 * decides the result.
 */
#include "core/platform/writablefolder.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

Error FolderError(ErrorCode code, const std::filesystem::path& folder, const std::string& why) {
    return Error{code, folder.string() + ": " + why};
}

}  // namespace

Expected<void> PrepareWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error == std::errc::no_space_on_device) {
        return FolderError(ErrorCode::NoSpace, folder, error.message());
    }
    // create_directories gives these errors when a file occupies the path or a folder above it.
    if (error == std::errc::not_a_directory || error == std::errc::file_exists) {
        return FolderError(ErrorCode::NotRegularFile, folder, "a file is in the way");
    }
    std::error_code status;
    if (!std::filesystem::is_directory(folder, status)) {
        // Any other creation error counts only when the path is still not a folder afterwards.
        // When neither call reports an error, something else simply stands there.
        if (error || status) {
            return FolderError(ErrorCode::NotFound, folder, (error ? error : status).message());
        }
        return FolderError(ErrorCode::NotRegularFile, folder, "not a folder");
    }
    // Making a file in a folder needs search rights as well as write rights, hence X_OK.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        const int cause = errno;
        return FolderError(ErrorCode::WriteFailed, folder,
                           cause == EROFS ? "read-only file system" : std::strerror(cause));
    }
    // Blocks free to anyone; a file system that counts no blocks (a virtual one) is not judged.
    struct statvfs space {};
    // f_bavail counts the blocks left to unprivileged users, so a medium that has only reserved
    // blocks left counts as full.
    if (::statvfs(folder.c_str(), &space) == 0 && space.f_blocks > 0 && space.f_bavail == 0) {
        return FolderError(ErrorCode::NoSpace, folder, std::strerror(ENOSPC));
    }
    return {};
}
