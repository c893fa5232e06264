/*
 * Builds channel 2's video pane. It hands the base class channel 2 and the engine events to report
 * (playing, time changed), names the pane for assistive tools, and fills the video surface with
 * black until the engine draws.
 */
#include "gui/panes/player/secondchannelvideopane.h"

#include "core/base/logtexts.h"

#include <QPalette>

CSecondChannelVideoPane::CSecondChannelVideoPane(PlaybackSession& session, QWidget* parent)
    : ChannelVideoPane(session, 2, {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerTimeChanged},
                       parent) {
    WriteLog(logline::kSecondChannelCreate);
    WriteLog(logline::kSecondChannelInit);
    setAccessibleName("Channel 2");
    videoSurface_->setAutoFillBackground(true);
    QPalette palette = videoSurface_->palette();
    palette.setColor(QPalette::Window, Qt::black);
    videoSurface_->setPalette(palette);
    WriteLog(logline::kSecondChannelPlayerInit);
}
