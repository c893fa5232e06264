/*
 * Runs one recording load through a BackgroundJob while a QTimer copies the job's progress into
 * the loading notice every 100 ms. The worker's loader collects problems and cut-short paths into
 * a Result. Finish then stops the timer, deletes the notice and hands the Result to `done`, at
 * most once. Destruction resets the job before deleting the notice.
 */
#include "gui/app/recordingloadjob.h"

#include "core/library/mp4fileloader.h"
#include "gui/dialogs/cloadingdlg.h"

#include <utility>

namespace {

constexpr int kProgressIntervalMs = 100;

}  // namespace

FileLoaderFactory RecordingLoadJob::DefaultLoader() {
    return [] { return std::make_unique<MP4FileLoader>(); };
}

RecordingLoadJob::RecordingLoadJob(QWidget* owner, std::vector<std::string> folders,
                                   std::vector<std::string> files, Done done,
                                   FileLoaderFactory makeLoader)
    : QObject(owner), notice_(new CLoadingDlg(owner)), done_(std::move(done)) {
    notice_->ShowCentred();
    job_ = std::make_unique<BackgroundJob<Result>>(
        this,
        [folders = std::move(folders), files = std::move(files),
         makeLoader = std::move(makeLoader)](JobControl& control) {
            Result result;
            // The loader is created inside the worker function and lives only for this run. Its
            // handlers write into the local result, which is returned by value.
            const std::unique_ptr<CFileLoader> loader = makeLoader();
            loader->SetProblemHandler(
                [&result](const Error& problem) { result.problems.push_back(problem); });
            loader->SetCutShortHandler(
                [&result](const std::string& path) { result.cutShort.push_back(path); });
            // A false return from the progress handler tells the loader to stop, so cancelling the
            // job ends the load at its next progress report.
            loader->SetProgressHandler([&control](std::size_t count) {
                control.SetProgress(count);
                return !control.Cancelled();
            });
            result.recordings = loader->LoadFiles(folders, files);
            return result;
        },
        [this](Result result) { Finish(std::move(result)); });
    connect(&progress_, &QTimer::timeout, this, [this] {
        // notice_ is a QPointer, so it turns null once the notice is deleted, including by its
        // owner widget, and the timer skips it from then on.
        if (notice_) {
            notice_->SetRecordingsRead(job_->Progress());
        }
    });
    progress_.start(kProgressIntervalMs);
}

RecordingLoadJob::~RecordingLoadJob() {
    // The job goes first. Once it has stopped and waited, no result can reach Finish, and only
    // then is the notice deleted; deleting a null pointer does nothing.
    job_.reset();  // stops the load and waits for it
    delete notice_;
}

void RecordingLoadJob::Finish(Result result) {
    progress_.stop();
    delete notice_;
    // done_ is emptied before the call, so `done` runs at most once. The function being run is a
    // local, so it survives even if the callback leads to this job's destruction.
    if (auto done = std::exchange(done_, nullptr)) {
        done(std::move(result));
    }
}
