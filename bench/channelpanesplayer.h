#pragma once

#include "core/bus/viewercontext.h"
#include "core/model/recordinginfo.h"
#include "core/playback/playbacksession.h"
#include "gui/panes/player/firstchannelvideopane.h"
#include "gui/panes/player/secondchannelvideopane.h"

#include <QRect>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

// The viewer's two channel panes on a playback session of their own, in a window of their own,
// playing one recording from the moment they are made: what the playback benchmarks measure.
// Made and destroyed on the GUI thread; the session's work ends before the panes go.
class ChannelPanesPlayer {
public:
    ChannelPanesPlayer(const std::string& recording, QRect window, QRect firstPane,
                       QRect secondPane)
        : session_(context_) {
        window_.setWindowFlag(Qt::FramelessWindowHint);
        window_.setGeometry(window);
        first_ = std::make_unique<CFirstChannelVideoPane>(session_, &window_);
        second_ = std::make_unique<CSecondChannelVideoPane>(session_, &window_);
        session_.AttachEngines(&first_->engine(), &second_->engine());
        first_->setGeometry(firstPane);
        second_->setGeometry(secondPane);
        window_.show();
        RecordingList list;
        list.push_back(
            std::make_unique<CRecordingInfo>(DateTime{}, RecordingType::Always, recording,
                                             std::filesystem::path(recording).filename().string()));
        session_.SetRecordings(std::move(list));
    }
    ~ChannelPanesPlayer() { context_.Shutdown(); }
    ChannelPanesPlayer(const ChannelPanesPlayer&) = delete;
    ChannelPanesPlayer& operator=(const ChannelPanesPlayer&) = delete;

    PlaybackSession& session() { return session_; }
    QWidget& window() { return window_; }
    CSecondChannelVideoPane& second() { return *second_; }

private:
    CViewerContext context_;
    PlaybackSession session_;
    QWidget window_;
    // Destroyed before the window and the session, after the bus has shut down.
    std::unique_ptr<CFirstChannelVideoPane> first_;
    std::unique_ptr<CSecondChannelVideoPane> second_;
};
