/*
 * Tries to load the VLC function executor. On failure it logs the error text and shows that text
 * in a critical box titled with the application name, or with a fixed name when none is set.
 */
#include "gui/app/mediaenginecheck.h"

#include "core/base/logtexts.h"
#include "core/engine/vlcfunctionexecutor.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <string>

bool ConfirmMediaEngine(QWidget* parent) {
    std::string error;
    if (VlcFunctionExecutor::GetInstance(&error) != nullptr) {
        return true;
    }
    WriteLog(logline::kEngineUnavailable, error);
    QString title = QCoreApplication::applicationName();
    if (title.isEmpty()) {
        title = QStringLiteral("KorvaneViewer");
    }
    QMessageBox::critical(parent, title, QString::fromStdString(error));
    return false;
}
