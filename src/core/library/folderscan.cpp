// The folder walk of the recording scan (recordingscan::ScanFolder).

#include "core/library/recordingscan.h"
#include "core/platform/filedescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <set>
#include <utility>

namespace recordingscan {

namespace {

namespace fs = std::filesystem;

// Most folders are opened by a short way down from an anchor, a folder above them whose
// descriptor stays open, and closed again once listed; a folder becomes an anchor itself when
// the way down to it would pass this many folders or bytes. So each folder costs the same few
// steps whatever its depth, and the walk holds one descriptor per anchor only.
constexpr std::size_t kAnchorSteps = 64;
constexpr std::size_t kAnchorBytes = 1024;
// The walk goes no deeper once it holds this many anchors.
constexpr std::size_t kMaxAnchors = 128;

struct Entry {
    std::string name;
    bool folder;  // else a name that passes HasRecordingExtension
};

// One folder on the way down: what is left of its listing, and how to reach it.
struct Level {
    std::string name;  // in its parent; empty for the folder scanned
    std::vector<Entry> entries;
    std::size_t next = 0;
    FileDescriptor anchor;   // open when this folder is an anchor
    std::size_t anchorAt;    // index of the nearest anchor at or above this level
    std::string fromAnchor;  // the way down from that anchor, "a/b/"; empty for an anchor
    std::size_t steps = 0;   // folders on that way
};

// Whether the entry is a folder, or a link to one.
bool IsFolder(int folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat status {};
    return ::fstatat(folder, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// The folders and recordings in the folder open as `folder`, in listing order. Folders whose
// name contains a '.' count as file entries. An unreadable rest of the listing ends it.
std::vector<Entry> List(int folder) {
    std::vector<Entry> entries;
    const int listed = ::dup(folder);  // the listing owns and closes its own descriptor
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (listing == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return entries;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.find('.') == std::string_view::npos && IsFolder(folder, *entry)) {
            entries.push_back({std::string(name), true});
        } else if (HasRecordingExtension(name)) {
            entries.push_back({std::string(name), false});
        }
    }
    ::closedir(listing);
    return entries;
}

class FolderScan {
public:
    explicit FolderScan(fs::path root) : root_(std::move(root)) {}

    std::vector<std::string> Run() {
        Enter({});
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.next == level.entries.size()) {
                anchors_ -= level.anchor.valid() ? 1 : 0;
                levels_.pop_back();
                continue;
            }
            const Entry entry = level.entries[level.next++];  // Enter may move `level`
            if (!entry.folder) {
                found_.push_back(PathOf(entry.name));
            } else if (levels_.size() <= kMaxFolderDepth) {
                Enter(entry.name);
            }
        }
        return std::move(found_);
    }

private:
    // Opens, checks and lists the folder `name` below the deepest level (the folder scanned
    // when there is none); folders already walked, through another link, are passed over.
    void Enter(const std::string& name) {
        int base = AT_FDCWD;
        std::string way = root_.string();
        std::size_t steps = 0;
        std::size_t anchorAt = levels_.size();
        if (!levels_.empty()) {
            const Level& parent = levels_.back();
            base = levels_[parent.anchorAt].anchor.get();
            way = parent.fromAnchor + name;
            steps = parent.steps + 1;
            anchorAt = parent.anchorAt;
        }
        FileDescriptor folder(::openat(base, way.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat status {};
        if (!folder.valid() || ::fstat(folder.get(), &status) != 0 ||
            !visited_.insert({status.st_dev, status.st_ino}).second) {
            return;
        }
        Level level{name, List(folder.get()), 0, FileDescriptor(), anchorAt, way + "/", steps};
        if (levels_.empty() || steps >= kAnchorSteps || way.size() >= kAnchorBytes) {
            if (anchors_ == kMaxAnchors) {
                return;
            }
            ++anchors_;
            level.anchor = std::move(folder);
            level.anchorAt = levels_.size();
            level.fromAnchor.clear();
            level.steps = 0;
        }
        levels_.push_back(std::move(level));
    }

    // The path of `name` in the deepest level, from the folder scanned.
    std::string PathOf(const std::string& name) const {
        fs::path path = root_;
        for (std::size_t i = 1; i < levels_.size(); ++i) {
            path /= levels_[i].name;
        }
        return (path / name).string();
    }

    fs::path root_;
    std::vector<Level> levels_;
    std::size_t anchors_ = 0;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::vector<std::string> found_;
};

}  // namespace

std::vector<std::string> ScanFolder(const fs::path& folder) {
    return FolderScan(folder).Run();
}

}  // namespace recordingscan
