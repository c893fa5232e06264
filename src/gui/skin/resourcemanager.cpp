/*
 * Finds the skin's compiled resource file, registers it into Qt's resource tree and serves icons
 * and images from it by number under three path prefixes, logging misses. One shared instance is
 * built lazily under a mutex. Release destroys it, and the destructor unregisters the file.
 */
#include "gui/skin/resourcemanager.h"

#include "core/base/logtexts.h"
#include "core/platform/runtimefiles.h"

#include <QFile>
#include <QImageReader>
#include <QResource>

#include <system_error>

namespace {

// Number 12 gives ":/icon/12". The three prefixes keep the kinds of image apart within the one
// library.
QString IconPath(int number) {
    return QStringLiteral(":/icon/%1").arg(number);
}
QString BitmapPath(int number) {
    return QStringLiteral(":/bitmap/%1").arg(number);
}
QString PngPath(int number) {
    return QStringLiteral(":/png/%1").arg(number);
}

}  // namespace

std::mutex ResourceManager::instanceLock_;
std::unique_ptr<ResourceManager> ResourceManager::instance_;

// The lock stops two first callers from each building a manager. The returned reference stays
// valid until Release.
ResourceManager& ResourceManager::Instance() {
    std::lock_guard<std::mutex> guard(instanceLock_);
    if (!instance_) {
        instance_ = std::make_unique<ResourceManager>(DefaultCandidates());
    }
    return *instance_;
}

// A later Instance() builds and loads a new manager.
void ResourceManager::Release() {
    std::lock_guard<std::mutex> guard(instanceLock_);
    instance_.reset();
}

std::vector<std::filesystem::path> ResourceManager::DefaultCandidates() {
    return RuntimeFileCandidates(kLibraryFileName);
}

// Tries candidates in order. Anything that is not a regular file is skipped, with filesystem
// errors caught in `error` rather than thrown, and the first file that registers wins.
ResourceManager::ResourceManager(const std::vector<std::filesystem::path>& candidates) {
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) {
            continue;
        }
        // The absolute path is stored, so the destructor's unregister names the same file that was
        // registered.
        const QString path = QString::fromStdString(std::filesystem::absolute(candidate).string());
        if (QResource::registerResource(path)) {
            libraryPath_ = path;
            loaded_ = true;
            return;
        }
    }
    // The design's text, kept so that logs read the same on every platform.
    WriteLog(logline::kResourcesLoadFailed);
}

ResourceManager::~ResourceManager() {
    if (loaded_) {
        QResource::unregisterResource(libraryPath_);
    }
}

QIcon ResourceManager::GetIcon(int number) const {
    WriteLog(logline::kIconAsked, std::string(logline::kIconAsked.text) + std::to_string(number));
    const QString path = IconPath(number);
    if (!loaded_ || !QFile::exists(path)) {
        WriteLog(logline::kIconMissing);
        return {};
    }
    // The icon reads its file when first drawn, so this is safe off the GUI thread.
    QIcon icon;
    // Passes the size read from the image header, so availableSizes reports it. An unreadable
    // header gives an invalid size.
    icon.addFile(path, QImageReader(path).size());
    return icon;
}

QImage ResourceManager::LoadBitmap(int number) const {
    QImage image = LoadImage(BitmapPath(number));
    // A null image means the library is not loaded or the path is absent or unreadable. The
    // fallback only logs and returns null too.
    return image.isNull() ? GetBitmap() : image;
}

QImage ResourceManager::LoadPng(int number) const {
    QImage image = LoadImage(PngPath(number));
    return image.isNull() ? GetRes() : image;
}

QImage ResourceManager::GetBitmap() const {
    WriteLog(logline::kBitmapMissing);
    return {};
}

QImage ResourceManager::GetRes() const {
    WriteLog(logline::kResourceMissing);
    return {};
}

// Without a registered library the paths cannot resolve, so null is returned without touching the
// resource tree.
QImage ResourceManager::LoadImage(const QString& resourcePath) const {
    if (!loaded_) {
        return {};
    }
    return QImage(resourcePath);
}
