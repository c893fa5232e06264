/*
 * Packs a folder into an uncompressed zip archive with libzip. ZipFolder writes a hidden work file
 * beside the target, adding directories and files under names rooted at the folder's own name. It
 * then closes and flushes that file, renames it onto the target only if no file of that name
 * exists, and flushes the directory so the new name lasts.
 */
#include "core/evidence/ziparchive.h"

#include "core/platform/filedescriptor.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace {

struct Discard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

Error ZipError(zip_t* archive, const std::filesystem::path& path) {
    return {ErrorCode::WriteFailed, path.string() + ": " + zip_strerror(archive)};
}

// Flushes the file or directory at path to disk when it can be opened; nothing is reported back.
void SyncPath(const std::filesystem::path& path, int flags) {
    const FileDescriptor file(::open(path.c_str(), flags | O_CLOEXEC));
    if (file.valid()) {
        ::fsync(file.get());
    }
}

}  // namespace

Expected<void> ZipFolder(const std::filesystem::path& folder,
                         const std::filesystem::path& archive) {
    // For "case.zip" the work file is ".case.zip.part" in the same directory, so the final rename
    // stays within one file system.
    const std::filesystem::path aside =
        archive.parent_path() / ("." + archive.filename().string() + ".part");
    std::error_code error;
    // A work file left by an earlier run is removed first, or ZIP_EXCL would refuse to create it;
    // a missing one is no error.
    std::filesystem::remove(aside, error);
    int openError = 0;
    std::unique_ptr<zip_t, Discard> zip(zip_open(aside.c_str(), ZIP_CREATE | ZIP_EXCL, &openError));
    if (!zip) {
        return Error{ErrorCode::WriteFailed, "Cannot create " + archive.string()};
    }
    const std::filesystem::path base = folder.filename();
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Folder "/x/pkg" and file "/x/pkg/data/a.mp4" give the entry "pkg/data/a.mp4", with
        // forward slashes on any platform.
        const std::string name =
            (base / std::filesystem::relative(it->path(), folder)).generic_string();
        if (it->is_directory(error)) {
            if (zip_dir_add(zip.get(), name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
                return ZipError(zip.get(), archive);
            }
            continue;
        }
        zip_source_t* source = zip_source_file(zip.get(), it->path().c_str(), 0, -1);
        if (source == nullptr) {
            return ZipError(zip.get(), archive);
        }
        const zip_int64_t index = zip_file_add(zip.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return ZipError(zip.get(), archive);
        }
        zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (error) {
        return Error{ErrorCode::NotReadable, folder.string() + ": " + error.message()};
    }
    if (zip_close(zip.get()) != 0) {
        const Error failed = ZipError(zip.get(), archive);
        std::filesystem::remove(aside, error);
        return failed;
    }
    // A successful zip_close has already freed the archive, so the Discard deleter must not run on
    // it.
    zip.release();  // closed
    SyncPath(aside, O_RDONLY);
    // RENAME_NOREPLACE makes the rename fail with EEXIST rather than replace an existing archive;
    // that case is reported as Exists.
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, archive.c_str(), RENAME_NOREPLACE) != 0) {
        const int number = errno;
        std::filesystem::remove(aside, error);
        return Error{number == EEXIST ? ErrorCode::Exists : ErrorCode::WriteFailed,
                     archive.string() + ": " + std::strerror(number)};
    }
    SyncPath(archive.parent_path(), O_RDONLY | O_DIRECTORY);
    return {};
}
