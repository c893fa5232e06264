#pragma once

#include "core/bus/listener.h"
#include "gui/panes/player/channelvideopane.h"

#include <QImage>

#include <cstdint>

// Channel 1: shows the recording's first video track (the engine plays it with sound and
// reports opening, playing, pause, position and end to the session). It shows the placeholder
// picture while nothing plays.
class CFirstChannelVideoPane : public ChannelVideoPane, public IListener {
    Q_OBJECT

public:
    static constexpr int kPlaceholderBitmap = 310;

    // Listens to the session's bus from construction to destruction.
    explicit CFirstChannelVideoPane(PlaybackSession& session, QWidget* parent = nullptr);
    ~CFirstChannelVideoPane() override;

    using QWidget::update;

    // Dispatcher thread only.
    void update(const bus::Notification& notification) override;

    // GUI thread only.
    bool placeholderShown() const { return placeholderShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowPlaceholder(bool show);  // GUI thread

    QImage placeholderImage_;       // null when the resource library lacks it
    bool placeholderShown_ = true;  // GUI thread only
};
