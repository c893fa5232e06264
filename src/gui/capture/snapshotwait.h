#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

// Waits for the picture files a snapshot request makes the channel panes write, without holding
// up the GUI thread: the dispatcher may need that thread while it delivers the request.
//
// The channels write each picture aside and give it its name only when it is complete, so a
// file that exists is whole; a file that then does not decode counts as missing. GUI thread only.
class SnapshotWait : public QObject {
public:
    // A few seconds: the channels write one after the other, each engine asking up to three
    // times and giving up after half a second without a picture each time.
    static constexpr std::chrono::milliseconds kDefaultLimit{5000};
    static constexpr std::chrono::milliseconds kPollInterval{50};

    // One picture per file, in the order asked; a null picture for a file that did not arrive
    // within the limit or does not decode.
    using Done = std::function<void(std::vector<QImage> pictures)>;

    explicit SnapshotWait(QObject* parent = nullptr);

    // Checks every 50 ms until every file exists or `limit` has passed, then loads the files
    // and calls `done` once. A wait still pending is dropped without its call.
    void Start(std::vector<QString> files, std::chrono::milliseconds limit, Done done);
    bool IsWaiting() const { return timer_.isActive(); }

private:
    void Check();
    void Finish();

    QTimer timer_;
    std::vector<QString> files_;
    std::chrono::steady_clock::time_point deadline_;
    Done done_;
};
