// The main window's part of "Repair…": the list pane asks, the repair command does the work, and
// the repaired recording joins the list by a load of the listed files with it added.

#include "core/playback/playbacksession.h"
#include "gui/app/mainwindow.h"
#include "gui/panes/list/videolistcontrol.h"
#include "gui/repair/repaircommand.h"

#include <QFile>

#include <string>
#include <vector>

void MainWindow::CreateRepairCommand() {
    repair_ = new RepairCommand(this);
    connect(listPane_, &VideoListControl::repairRequested, this, [this](const QString& path) {
        repair_->Run(QFile::encodeName(path).toStdString(), *session_->status()->recordings);
    });
    connect(repair_, &RepairCommand::repaired, this, &MainWindow::AddRepairedRecording);
}

void MainWindow::AddRepairedRecording(const QString& path) {
    // The files listed now, those cut short among them, and the new one; the load sorts them.
    std::vector<std::string> files;
    for (const RecordingPtr& recording : *session_->status()->recordings) {
        files.push_back(recording->path);
    }
    const std::vector<std::string>& cutShort = listPane_->cutShortRecordings();
    files.insert(files.end(), cutShort.begin(), cutShort.end());
    playAfterLoad_ = QFile::encodeName(path).toStdString();
    files.push_back(playAfterLoad_);
    if (!LoadSelection(files, {})) {
        playAfterLoad_.clear();
    }
}
