#pragma once

#include "core/base/expected.h"

#include <sys/uio.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// Writes a new file that appears under its name only when it is complete, and never in place of
// a file that exists. The bytes go to an unnamed file in the destination's folder (or, where
// the file system has no unnamed files, to a hidden temporary name there); Commit then flushes
// them to the device, gives the file its name if that name is still free, and flushes the
// folder. A writer destroyed before Commit leaves nothing behind, and a process that dies
// meanwhile leaves at most the hidden name.
// One user at a time. Failures are a false result with Error() set.
class NewFileWriter {
public:
    NewFileWriter() = default;
    ~NewFileWriter();
    NewFileWriter(const NewFileWriter&) = delete;
    NewFileWriter& operator=(const NewFileWriter&) = delete;

    // Starts the file that will be named `path`.
    bool Create(const std::filesystem::path& path);
    // Writes `parts` one after the other from `offset` on, in one gathered write where the
    // system allows; consumes `parts` (their bases and lengths change).
    bool WriteAt(std::int64_t offset, std::span<iovec> parts);
    bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    // Gives the file the modification (and access) time `time` (the copy of an original keeps
    // the original's); call after the last write.
    bool SetModificationTime(const timespec& time);
    // Copies `size` bytes of the file `sourceFd` from `from` to `offset` inside the kernel
    // (copy_file_range), without passing them through this process. False with Error() empty
    // when the file systems cannot (the caller then copies them itself; part of the range may
    // have been written), with Error() set on a real failure.
    bool CopyAt(std::int64_t offset, int sourceFd, std::int64_t from, std::int64_t size);
    // Names the file; false, leaving no file, when the name is taken or naming fails.
    bool Commit();

    const std::string& Error() const { return error_; }
    // The failure as the core's Error: NoSpace for a full medium, Exists for a name taken,
    // WriteFailed otherwise.
    ::Error Failure() const;

private:
    // Every this many bytes written, the system is asked to start writing the file out, so that
    // the flush in Commit has little left to wait for.
    static constexpr std::size_t kWritebackBytes = 2 << 20;
    void StartWriteback(std::size_t written);
    bool Fail(const std::string& what, int errorNumber);
    bool NameFile();
    void Discard();

    int fd_ = -1;
    std::filesystem::path path_;
    std::filesystem::path temporary_;  // empty while the file is unnamed
    std::string error_;
    int errorNumber_ = 0;             // of the last failure
    std::size_t unstartedBytes_ = 0;  // written since writeback was last started
};

// Writes `bytes` as the new file `path` through a NewFileWriter: complete and flushed, or not
// at all.
Expected<void> WriteNewFile(const std::filesystem::path& path, std::string_view bytes);
