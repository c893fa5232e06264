#pragma once

#include "core/library/fileloader.h"
#include "gui/base/backgroundjob.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLoadingDlg;
class QWidget;

// One load of chosen folders and files: the recordings are built on a thread of their own
// while the loading notice shows over `owner` (counting the recordings read) and the window
// goes on as usual. The notice is up before the first recording is read and gone before `done`
// runs, on the GUI thread, with what was built. Destroying the job stops the load and waits for
// it; `done` then never runs.
class RecordingLoadJob : public QObject {
    Q_OBJECT

public:
    struct Result {
        RecordingList recordings;
        std::vector<Error> problems;        // what the loader reported, in order
        std::vector<std::string> cutShort;  // recordings cut short, left out of `recordings`
    };
    using Done = std::function<void(Result result)>;

    // Starts at once. `makeLoader` makes the loader that reads the recordings (the recorder's
    // MP4 files unless a test gives another).
    RecordingLoadJob(QWidget* owner, std::vector<std::string> folders,
                     std::vector<std::string> files, Done done,
                     FileLoaderFactory makeLoader = DefaultLoader());
    ~RecordingLoadJob() override;

    static FileLoaderFactory DefaultLoader();

private:
    void Finish(Result result);

    QPointer<CLoadingDlg> notice_;
    QTimer progress_;
    Done done_;
    std::unique_ptr<BackgroundJob<Result>> job_;  // last: its result may reach Finish
};
