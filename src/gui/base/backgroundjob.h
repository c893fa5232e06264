#pragma once

#include "gui/base/guithread.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

// The one shape of the viewer's background work: `work` runs on a thread of its own and its
// result comes back, by value, to `done` on the GUI thread. The work reads Cancelled() and
// reports Progress() through the JobControl it is given; the GUI thread may read the progress
// and ask it to stop at any time. Destroying the job asks it to stop and waits for it, and a
// result that arrives after its receiver is gone is dropped.
class JobControl {
public:
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    void SetProgress(std::size_t done) { progress_.store(done, std::memory_order_relaxed); }
    std::size_t Progress() const { return progress_.load(std::memory_order_relaxed); }
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<std::size_t> progress_{0};
};

template <typename Result>
class BackgroundJob {
public:
    using Work = std::function<Result(JobControl& control)>;
    using Done = std::function<void(Result result)>;

    // Starts at once. `receiver` (a GUI-thread object) receives the result.
    BackgroundJob(QObject* receiver, Work work, Done done)
        : control_(std::make_shared<JobControl>()) {
        QPointer<QObject> target(receiver);
        thread_ = std::thread(
            [control = control_, target, work = std::move(work), done = std::move(done)]() mutable {
                Result result = work(*control);
                if (target) {
                    guithread::Post(target, [done = std::move(done), result = std::move(result),
                                             control]() mutable {
                        if (!control->Cancelled()) {
                            done(std::move(result));
                        }
                    });
                }
            });
    }
    ~BackgroundJob() {
        control_->Cancel();
        thread_.join();
    }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Asks the work to stop; its result, if it still comes, is not handed over.
    void Cancel() { control_->Cancel(); }
    std::size_t Progress() const { return control_->Progress(); }

private:
    std::shared_ptr<JobControl> control_;
    std::thread thread_;  // last: started once everything it uses exists
};
