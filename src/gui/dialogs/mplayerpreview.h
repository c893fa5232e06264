#pragma once

#include "core/platform/mplayercontrol.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>

class ForeignSurface;

// A still preview of one recording: a window of its own into which an MPlayer process draws the
// recording's first video track, paused at a chosen second. The widget owns its player, which
// ends with Stop() or with the widget. Qt never paints that window; before the player draws, or
// without a player program, it stays black. GUI thread only.
class MplayerPreview : public QWidget {
public:
    explicit MplayerPreview(QWidget* parent = nullptr);

    // Starts the player on `recording`, showing the frame at `seconds`, paused. False when no
    // player could be started; the preview then stays black.
    bool Start(const std::filesystem::path& recording, std::int64_t seconds);
    // Shows the frame at `seconds`, staying paused; nothing without a running player.
    void Seek(std::int64_t seconds);
    void Stop() { player_.Stop(); }

    MplayerControl& player() { return player_; }
    // The X window the player draws into.
    WId surfaceId() const;

    QSize sizeHint() const override { return {400, 225}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ForeignSurface* surface_ = nullptr;  // owned by container_
    QWidget* container_ = nullptr;
    MplayerControl player_;
};
