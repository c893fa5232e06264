// A load runs beside the window: the notice is up and the GUI thread keeps handling events for
// as long as the loader works, and the notice is gone when the load returns.
#include "gui/app/recordingloadjob.h"

#include "testsupport/recordingfixtures.h"
#include "testsupport/tempdir.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Accepts every file, but only once the test lets it go on.
class HeldLoader : public CFileLoader {
public:
    explicit HeldLoader(const std::atomic<bool>& released) : released_(released) {}
    bool LoadMetadata(CRecordingInfo&) override { return false; }

protected:
    bool IsReadableRecording(const std::string&) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!released_.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    const std::atomic<bool>& released_;
};

TEST(RecordingLoadJob, TheWindowKeepsGoingWhileTheNoticeIsUp) {
    TempDir dir;
    const auto file = dir.path() / "EVT_20120101_000001_x.mp4";
    WriteMinimalRecording(file);
    QWidget owner;
    owner.resize(400, 300);
    owner.show();

    // The loader waits until the GUI thread has handled five ticks with the notice showing.
    std::atomic<bool> released{false};
    int ticksWithNotice = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &owner, [&] {
        const auto* notice = owner.findChild<QDialog*>("loadingNotice");
        if (notice != nullptr && notice->isVisible() && ++ticksWithNotice >= 5) {
            released = true;
        }
    });
    tick.start(5);

    const RecordingLoadJob::Result result =
        RecordingLoadJob::Run(&owner, {}, {file.string()},
                              [&released] { return std::make_unique<HeldLoader>(released); });
    tick.stop();
    EXPECT_GE(ticksWithNotice, 5);
    ASSERT_EQ(result.recordings.size(), 1u);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(owner.findChild<QDialog*>("loadingNotice"), nullptr);
}

}  // namespace
