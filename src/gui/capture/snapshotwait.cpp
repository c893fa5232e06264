/*
 * Polls on a timer until all the files exist or the deadline passes, then hands their PNG
 * pictures, in request order, to the one-shot callback.
 */
#include "gui/capture/snapshotwait.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

SnapshotWait::SnapshotWait(QObject* parent) : QObject(parent) {
    timer_.setInterval(kPollInterval);
    connect(&timer_, &QTimer::timeout, this, &SnapshotWait::Check);
}

void SnapshotWait::Start(std::vector<QString> files, std::chrono::milliseconds limit, Done done) {
    files_ = std::move(files);
    done_ = std::move(done);
    deadline_ = std::chrono::steady_clock::now() + limit;
    timer_.start();
}

void SnapshotWait::Check() {
    const bool allThere = std::all_of(files_.begin(), files_.end(),
                                      [](const QString& file) { return QFileInfo::exists(file); });
    // An empty list counts as all there, so the wait ends on the first tick with no pictures.
    if (allThere || std::chrono::steady_clock::now() >= deadline_) {
        Finish();
    }
}

void SnapshotWait::Finish() {
    // Stopped before the call, because stopping afterwards would halt a wait the call starts.
    timer_.stop();
    std::vector<QImage> pictures;
    for (const QString& file : files_) {
        pictures.emplace_back(file, "PNG");
    }
    // The call may start the next wait.
    std::exchange(done_, nullptr)(std::move(pictures));
}
