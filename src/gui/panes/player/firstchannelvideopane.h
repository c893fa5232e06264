#pragma once

#include "gui/panes/player/channelvideopane.h"

#include <QImage>

#include <cstdint>

// Channel 1: shows the recording's first video track (the engine plays it with sound and
// reports opening, playing, pause, position and end to the session). It shows the placeholder
// picture while nothing plays.
class CFirstChannelVideoPane : public ChannelVideoPane {
    Q_OBJECT

public:
    static constexpr int kPlaceholderBitmap = 310;

    explicit CFirstChannelVideoPane(PlaybackSession& session, QWidget* parent = nullptr);

    // Dispatcher thread only.
    void update(std::int32_t kind, const VideoMessageData& data) override;

    // GUI thread only.
    bool placeholderShown() const { return placeholderShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowPlaceholder(bool show);  // GUI thread

    QImage placeholderImage_;       // null when the resource library lacks it
    bool placeholderShown_ = true;  // GUI thread only
};
