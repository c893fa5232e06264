#pragma once

#include "core/bus/listener.h"
#include "gui/panes/find/findquery.h"

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class PlaybackSession;

// Opens a row of the Find box: plays its recording and, once the recording's metadata is there
// (the engine has opened it), seeks to the row's moment. A recording of the playlist plays at
// once; one of another card has that card loaded first (through `loadCard`, the window's load),
// and a recording whose file is gone is told (`failed`) and nothing changes.
//
// The main window makes it after the panes, so it is a later listener, and deletes it after
// stopping the bus. Open is GUI thread only; update() runs on the dispatcher.
class FindResultOpener : public QObject, public IListener {
    Q_OBJECT

public:
    // Loads the card folder and calls back with whether any recording resulted; false when
    // a load is under way already.
    using LoadCard = std::function<bool(const std::string& folder)>;

    FindResultOpener(PlaybackSession& session, LoadCard loadCard, QObject* parent = nullptr);
    ~FindResultOpener() override;

    void Open(const findquery::FindResult& result);

    void update(const bus::Notification& notification) override;

signals:
    // Why a row could not be opened, in the user's words.
    void failed(const QString& message);

private:
    struct Target {
        std::string path;  // absolute and normal
        double offsetSeconds = 0.0;
        bool awaitingLoad = false;  // its card is being loaded; play it once it is published
    };
    // Dispatcher thread: the reactions.
    void OnRecordingsOpened(const bus::RecordingsOpened& opened);
    void OnMetadataReady(const bus::MetadataReady& ready);
    void Fail(const QString& message);

    PlaybackSession& session_;
    const LoadCard loadCard_;
    std::mutex lock_;
    std::optional<Target> target_;  // guarded by lock_: set on the GUI thread, met on the bus
};
