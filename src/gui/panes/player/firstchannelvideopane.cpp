/*
 * Channel 1 shows a placeholder picture in place of its video surface while nothing plays.
 * update() runs on the dispatcher, turns each relevant bus notification into a shown or hidden
 * flag, and posts ShowPlaceholder to the GUI thread, which hides or shows the surface and
 * repaints. The constructor hides the surface first, matching placeholderShown_ starting true, and
 * joins the bus last; the destructor leaves it.
 */
#include "gui/panes/player/firstchannelvideopane.h"

#include "core/base/logtexts.h"
#include "core/base/overloaded.h"
#include "core/bus/viewercontext.h"
#include "core/playback/playbacksession.h"
#include "gui/base/guithread.h"
#include "gui/skin/resourcemanager.h"
#include "gui/skin/skincolors.h"

#include <QPaintEvent>
#include <QPainter>

// Channel number 1, with the engine event types handed to the base pane.
CFirstChannelVideoPane::CFirstChannelVideoPane(PlaybackSession& session, QWidget* parent)
    : ChannelVideoPane(
          session, 1,
          {libvlc_MediaPlayerPositionChanged, libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused,
           libvlc_MediaPlayerEndReached, libvlc_MediaPlayerOpening, libvlc_MediaPlayerTimeChanged},
          parent) {
    WriteLog(logline::kFirstChannelInit);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName("Channel 1");
    videoSurface_->hide();
    placeholderImage_ = ResourceManager::Instance().LoadBitmap(kPlaceholderBitmap);
    // Registration comes after every member is set up, so no notification reaches a half-built
    // pane.
    session_.bus().AddListener(*this);
}

CFirstChannelVideoPane::~CFirstChannelVideoPane() {
    session_.bus().RemoveListener(*this);
}

void CFirstChannelVideoPane::update(const bus::Notification& notification) {
    const auto placeholder = [this](bool shown) {
        guithread::Post(this, [this, shown] { ShowPlaceholder(shown); });
    };
    // Only a RecordingStarted whose file is missing shows the placeholder; a found file or a
    // PlayToggled hides it, and any other notification leaves it unchanged.
    std::visit(Overloaded{
                   [&](const bus::PlayToggled&) { placeholder(false); },
                   [&](const bus::RecordingStarted& started) { placeholder(!started.fileFound); },
                   [&](const bus::Stopped&) { placeholder(true); },
                   [&](const bus::FileNotFound&) { placeholder(true); },
                   [](const auto&) {},
               },
               notification);
}

void CFirstChannelVideoPane::ShowPlaceholder(bool show) {
    placeholderShown_ = show;
    videoSurface_->setVisible(!show);
    // Only showing asks for a repaint, so paintEvent fills the area the hidden surface left.
    if (show) {
        QWidget::update();
    }
}

void CFirstChannelVideoPane::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), skin::kBackground);
    // A null image leaves just the background fill.
    if (!placeholderImage_.isNull()) {
        painter.drawImage(rect(), placeholderImage_);
    }
}
