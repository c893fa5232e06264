#include "gui/app/recordingloadjob.h"

#include "core/library/mp4fileloader.h"
#include "gui/dialogs/cloadingdlg.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int kProgressIntervalMs = 100;

}  // namespace

RecordingLoadJob::Result RecordingLoadJob::Run(QWidget* owner,
                                               const std::vector<std::string>& folders,
                                               const std::vector<std::string>& files) {
    return Run(owner, folders, files, [] { return std::make_unique<MP4FileLoader>(); });
}

RecordingLoadJob::Result RecordingLoadJob::Run(QWidget* owner,
                                               const std::vector<std::string>& folders,
                                               const std::vector<std::string>& files,
                                               const FileLoaderFactory& makeLoader) {
    CLoadingDlg notice(owner);
    notice.ShowCentred();

    Result result;
    std::atomic<std::size_t> found{0};
    QEventLoop loop;
    // Written by the loading thread only; read after it has been joined.
    std::thread loading([&] {
        const std::unique_ptr<CFileLoader> loader = makeLoader();
        loader->SetMessageHandler([&result](std::int32_t id) { result.messages.push_back(id); });
        loader->SetProgressHandler([&found](std::size_t count) {
            found.store(count, std::memory_order_relaxed);
            return true;
        });
        result.recordings = loader->LoadFiles(folders, files);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &notice,
                     [&] { notice.SetRecordingsRead(found.load(std::memory_order_relaxed)); });
    progress.start(kProgressIntervalMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    loading.join();
    return result;
}
