#include "gui/panes/player/firstchannelvideopane.h"

#include "core/base/logwriter.h"
#include "gui/base/guithread.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QPaintEvent>
#include <QPainter>

CFirstChannelVideoPane::CFirstChannelVideoPane(PlaybackSession& session, QWidget* parent)
    : ChannelVideoPane(
          session, 1,
          {libvlc_MediaPlayerPositionChanged, libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused,
           libvlc_MediaPlayerEndReached, libvlc_MediaPlayerOpening},
          parent) {
    WriteLog("CFirstChannelVideoPane", "OnInitDialog", "CFirstChannelVideoPane Init");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName("Channel 1");
    videoSurface_->hide();
    placeholderImage_ = ResourceManager::Instance().LoadBitmap(kPlaceholderBitmap);
    Register();
}

void CFirstChannelVideoPane::update(std::int32_t kind, const VideoMessageData& data) {
    switch (kind) {
        case VIDEO_PLAY:
            guithread::Post(this, [this] { ShowPlaceholder(false); });
            break;
        case VIDEO_PREVIOUS:
        case VIDEO_NEXT:
        case NEW_VIDEO_PLAY:
            guithread::Post(this, [this, found = data.fileFound] { ShowPlaceholder(!found); });
            break;
        case VIDEO_STOP:
        case VIDEO_FILE_NOT_FOUND:
            guithread::Post(this, [this] { ShowPlaceholder(true); });
            break;
        default:
            break;
    }
}

void CFirstChannelVideoPane::ShowPlaceholder(bool show) {
    placeholderShown_ = show;
    videoSurface_->setVisible(!show);
    if (show) {
        QWidget::update();
    }
}

void CFirstChannelVideoPane::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), skin::kBackground);
    if (!placeholderImage_.isNull()) {
        painter.drawImage(rect(), placeholderImage_);
    }
}
