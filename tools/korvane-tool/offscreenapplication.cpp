/*
 * Sets up process-wide logging before it creates the QGuiApplication: FFmpeg logging drops to
 * errors only, and a Qt handler prints only critical and fatal messages, prefixed with the
 * command. The destructor removes the application before it restores Qt's default handler.
 */
#include "offscreenapplication.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>

namespace {

const char* messageCommand = "";

}  // namespace

OffscreenApplication::OffscreenApplication(const char* command) {
    messageCommand = command;
    av_log_set_level(AV_LOG_ERROR);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "korvane-tool %s: %s\n", messageCommand,
                         message.toLocal8Bit().constData());
        }
    });
    // Set before QGuiApplication is constructed, which is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

OffscreenApplication::~OffscreenApplication() {
    application_.reset();
    qInstallMessageHandler(nullptr);
}
