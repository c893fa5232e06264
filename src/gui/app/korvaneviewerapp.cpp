#include "gui/app/korvaneviewerapp.h"

#include "core/base/logwriter.h"
#include "core/bus/viewercontext.h"
#include "gui/app/korvaneviewernewdlg.h"
#include "gui/app/mediaenginecheck.h"
#include "gui/skin/darkstyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <filesystem>

int CKorvaneViewerApp::Run(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    ApplyDarkStyle(application);

    LogWriter& log = LogWriter::Instance();
    log.SetApplicationName(application.applicationName().toStdString());
    log.SetLogFolder(std::filesystem::current_path());
    // A log that cannot be written is told once; the viewer goes on without it.
    log.SetOpenFailureHandler([](const std::string& message) {
        QMetaObject::invokeMethod(
            qApp,
            [text = QString::fromStdString(message)] {
                QMessageBox::warning(nullptr, qApp->applicationName(), text);
            },
            Qt::QueuedConnection);
    });

    // Without a complete media engine the viewer cannot play: say why and end in order.
    if (!ConfirmMediaEngine()) {
        return 1;
    }

    CViewerContext& context = CViewerContext::Instance();
    {
        CKorvaneViewerNewDlg window(context);
        window.show();
        application.exec();
    }
    return 0;
}
