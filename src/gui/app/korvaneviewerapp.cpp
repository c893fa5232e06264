#include "gui/app/korvaneviewerapp.h"

#include "core/base/logwriter.h"
#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "gui/app/imagelibrarycheck.h"
#include "gui/app/mainwindow.h"
#include "gui/app/mediaenginecheck.h"
#include "gui/app/viewercommandline.h"
#include "gui/skin/darkstyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Prints an answer of the command line; a text that could not be written fails the run.
int Answer(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int CKorvaneViewerApp::Run(int argc, char** argv) {
    // Answered before the application object exists, which would need a display.
    switch (ReadViewerCommandLine(argc, argv).request) {
        case ViewerCommandLine::Request::Help:
            return Answer(ViewerHelpText());
        case ViewerCommandLine::Request::Version:
            return Answer(ViewerVersionText());
        case ViewerCommandLine::Request::Open:
            break;
    }
    QApplication application(argc, argv);
    application.setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    ApplyDarkStyle(application);
    // Qt's own texts (standard buttons, the file view's column heads) in the viewer's language.
    QTranslator qtTexts;
    if (usertexts::CurrentLanguage() == usertexts::Language::Korean &&
        qtTexts.load("qtbase_ko", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        application.installTranslator(&qtTexts);
    }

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

    // Without its image formats or a complete media engine the viewer cannot work: say why and
    // end in order, before any window is made.
    if (!ConfirmImageLibrary() || !ConfirmMediaEngine()) {
        return 1;
    }

    // Paths on the command line open as a drop of them does (the desktop's "open with"); the
    // application object has taken its own options out of argv by now.
    const std::vector<std::string> paths = ReadViewerCommandLine(argc, argv).paths;
    CViewerContext context;
    {
        MainWindow window(context);
        window.show();
        if (!paths.empty()) {
            QTimer::singleShot(0, &window, [&window, &paths] { window.OnDropFiles(paths); });
        }
        application.exec();
    }
    return 0;
}
