#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <filesystem>

namespace testsupport {

// Prepares the process for Qt WebEngine before the application object exists. The browser
// engine's sandbox cannot start as root, so a test run as root (a container, the CI) turns it
// off for itself; the viewer never does. The GPU is left out under the test display. The
// browser's disk cache and data go below `home`, so every run starts with an empty cache and
// leaves the user's own alone.
inline void PrepareBrowserEnvironment(const std::filesystem::path& home) {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        const QByteArray flags = geteuid() == 0 ? "--no-sandbox --disable-gpu" : "--disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((home / "cache").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
}

}  // namespace testsupport
