#include "gui/panes/player/secondchannelvideopane.h"

#include "core/base/logwriter.h"

#include <QPalette>

namespace {

constexpr const char* kClassName = "CSecondChannelVideoPane";

}  // namespace

CSecondChannelVideoPane::CSecondChannelVideoPane(PlaybackSession& session, QWidget* parent)
    : ChannelVideoPane(session, 2, {libvlc_MediaPlayerPlaying}, parent) {
    WriteLog(kClassName, "CSecondChannelVideoPane", "create");
    WriteLog(kClassName, "OnInitDialog", "init");
    setAccessibleName("Channel 2");
    videoSurface_->setAutoFillBackground(true);
    QPalette palette = videoSurface_->palette();
    palette.setColor(QPalette::Window, Qt::black);
    videoSurface_->setPalette(palette);
    WriteLog(kClassName, "initVideoPlayer", "init Video player");
}
