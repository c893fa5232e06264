// A load runs beside the window: the notice is up and the GUI thread keeps handling events for
// as long as the loader works, the notice is gone when the result arrives, and a load that is
// given up stops and hands nothing over.
#include "gui/app/recordingloadjob.h"

#include "testsupport/recordingfixtures.h"
#include "testsupport/tempdir.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

    std::optional<RecordingLoadJob::Result> result;
    RecordingLoadJob job(
        &owner, {}, {file.string()},
        [&result](RecordingLoadJob::Result loaded) { result = std::move(loaded); },
        [&released] { return std::make_unique<HeldLoader>(released); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    tick.stop();
    EXPECT_GE(ticksWithNotice, 5);
    ASSERT_EQ(result->recordings.size(), 1u);
    EXPECT_TRUE(result->problems.empty());
    EXPECT_EQ(owner.findChild<QDialog*>("loadingNotice"), nullptr);
}

// Reads slowly: a few milliseconds a file.
class SlowLoader : public CFileLoader {
public:
    bool LoadMetadata(CRecordingInfo&) override { return false; }

protected:
    bool IsReadableRecording(const std::string&) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    }
};

TEST(RecordingLoadJob, AJobGivenUpStopsAndHandsNothingOver) {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 400; ++i) {
        const auto file = dir.path() / ("EVT_20120101_0000" + std::to_string(10 + i % 50) + "_" +
                                        std::to_string(i) + ".mp4");
        WriteMinimalRecording(file);
        files.push_back(file.string());
    }
    QWidget owner;
    bool handedOver = false;
    const auto started = std::chrono::steady_clock::now();
    {
        RecordingLoadJob job(
            &owner, {}, files, [&handedOver](RecordingLoadJob::Result) { handedOver = true; },
            [] { return std::make_unique<SlowLoader>(); });
        QTest::qWait(30);
    }  // the window closes: the job goes
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
        << "it stopped rather than reading all 400 files";
    QTest::qWait(50);
    EXPECT_FALSE(handedOver);
    EXPECT_EQ(owner.findChild<QDialog*>("loadingNotice"), nullptr);
}

}  // namespace
