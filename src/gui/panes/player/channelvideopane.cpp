/*
 * Creates the native child window that the engine draws into, then the channel's engine, handing
 * it that window's id and the session's reporter for the channel; the window must exist first
 * because its id is needed at engine creation. resizeEvent keeps the surface covering the whole
 * pane, and the destructor calls the engine's Release.
 */
#include "gui/panes/player/channelvideopane.h"

#include "core/bus/viewercontext.h"
#include "core/engine/vlcfunctionexecutor.h"
#include "core/playback/playbacksession.h"
#include "gui/base/accessiblerole.h"
#include "gui/base/foreignsurface.h"

#include <QResizeEvent>

ChannelVideoPane::ChannelVideoPane(PlaybackSession& session, int channel,
                                   std::vector<libvlc_event_type_t> events, QWidget* parent)
    : QWidget(parent), session_(session) {
    setFocusPolicy(Qt::NoFocus);
    SetAccessibleRole(this, QAccessible::Pane);
    // The engine draws into a window of its own, which exists before the engine starts.
    videoSurface_ = ForeignSurface::CreateInContainer(this, videoWindow_);
    videoSurface_->setObjectName("videoSurface");
    // Asking for winId makes the native window exist; its id is narrowed to the 32 bits of an X
    // window id.
    const auto windowId = static_cast<std::uint32_t>(videoWindow_->winId());
    engine_ = std::make_unique<VlcChannelEngine>(VlcFunctionExecutor::GetInstance(), windowId,
                                                 std::move(events), session.ReporterFor(channel));
}

ChannelVideoPane::~ChannelVideoPane() {
    engine_->Release();
}

void ChannelVideoPane::resizeEvent(QResizeEvent* event) {
    videoSurface_->setGeometry(rect());
    QWidget::resizeEvent(event);
}
