/*
 * Finds the mounted volumes that could hold the recorder's card, and tells removable ones apart by
 * reading the kernel's sysfs "removable" flags. ListMountedDrives filters Qt's mounted volumes
 * through IsCardVolume, fills a SetupDrive for each one, asks IsRemovableBlockDevice about its
 * device, and sorts the result.
 */
#include "gui/dialogs/setupdrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

// True only when the file opens and holds "1" once surrounding whitespace is trimmed, so the
// trailing newline of a sysfs flag does not matter; a missing or unreadable file counts as false.
bool ReadsOne(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "1";
}

// Requiring a /dev/ device drops pseudo file systems such as proc or tmpfs; optical disc and image
// file systems are dropped by type.
bool IsCardVolume(const QStorageInfo& volume) {
    static const QList<QByteArray> kExcludedTypes = {"iso9660", "udf", "squashfs"};
    return volume.isValid() && volume.isReady() && volume.device().startsWith("/dev/") &&
           !kExcludedTypes.contains(volume.fileSystemType()) &&
           QFileInfo(volume.rootPath()).isDir();
}

}  // namespace

QString SetupDrive::DisplayText() const {
    return label.isEmpty() ? rootPath : label + " (" + rootPath + ")";
}

bool IsRemovableBlockDevice(const QString& device) {
    // Symlinks are resolved first, so a /dev/disk/by-label link gives the real node's name; a path
    // that does not exist resolves to empty.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty()) {
        return false;
    }
    if (name.startsWith("mmcblk")) {
        return true;
    }
    // /sys/class/block/sdb1 links to .../block/sdb/sdb1; a partition has no "removable" of its
    // own, its disk (the parent folder) has.
    const QString node = QFileInfo("/sys/class/block/" + name).canonicalFilePath();
    if (node.isEmpty()) {
        return false;
    }
    if (QFileInfo::exists(node + "/partition")) {
        return ReadsOne(QFileInfo(node).path() + "/removable");
    }
    // A whole disk such as sdb carries its flag in its own folder.
    return ReadsOne(node + "/removable");
}

std::vector<SetupDrive> ListMountedDrives() {
    std::vector<SetupDrive> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!IsCardVolume(volume)) {
            continue;
        }
        SetupDrive drive;
        drive.rootPath = volume.rootPath();
        drive.label = volume.name();
        drive.device = QString::fromLocal8Bit(volume.device());
        drive.removable = IsRemovableBlockDevice(drive.device);
        drives.push_back(drive);
    }
    // Stable, so volumes with equal keys keep Qt's order. A removable volume sorts ahead of a
    // fixed one whatever their paths: a card at /media/b comes before a fixed /home.
    std::stable_sort(drives.begin(), drives.end(), [](const SetupDrive& a, const SetupDrive& b) {
        if (a.removable != b.removable) {
            return a.removable;
        }
        return a.rootPath < b.rootPath;
    });
    return drives;
}
