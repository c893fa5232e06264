/*
 * Implements the base of the channel panes. The constructor makes the native surface, initEngine
 * starts the ChannelEngine on another thread with the surface's window id, and Register and
 * Unregister bracket the pane's time on the bus. engine() and ReleaseEngine both wait on
 * engineStarted_ before reading engine_, which the start thread writes.
 */
#include "gui/panes/channelvideopane.h"

#include "core/bus/viewercontext.h"
#include "core/engine/vlcfunctionexecutor.h"
#include "gui/base/accessiblerole.h"
#include "gui/base/foreignsurface.h"

#include <QResizeEvent>

#include <filesystem>
#include <system_error>

ChannelVideoPane::ChannelVideoPane(CViewerContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setFocusPolicy(Qt::NoFocus);
    SetAccessibleRole(this, QAccessible::Pane);
    // The engine draws into a window of its own.
    videoSurface_ = ForeignSurface::CreateInContainer(this, videoWindow_);
    videoSurface_->setObjectName("videoSurface");
}

ChannelVideoPane::~ChannelVideoPane() {
    // When a derived destructor has already unregistered, this call does nothing, since
    // registered_ is then false.
    Unregister();
    ReleaseEngine();
}

void ChannelVideoPane::initEngine(std::vector<libvlc_event_type_t> events,
                                  libvlc_callback_t callback) {
    // The X window exists before the engine starts; the engine only draws into it later.
    const auto windowId = static_cast<std::uint32_t>(videoWindow_->winId());
    // launch::async forces a new thread; share() turns the future into a shared_future that the
    // const engine() can wait on.
    engineStarted_ =
        std::async(std::launch::async, [this, windowId, events = std::move(events), callback] {
            engine_ = std::make_unique<ChannelEngine>(VlcFunctionExecutor::GetInstance(), windowId,
                                                      events, callback, this);
        }).share();
}

void ChannelVideoPane::Register() {
    context_.AddListener(*this);
    // The flag makes Unregister do nothing unless a Register came first.
    registered_ = true;
}

void ChannelVideoPane::Unregister() {
    if (registered_) {
        context_.RemoveListener(*this);
        registered_ = false;
    }
}

void ChannelVideoPane::ReleaseEngine() {
    // valid() is false when initEngine never ran; then there is nothing to release.
    if (engineStarted_.valid()) {
        engineStarted_.wait();
        engine_->Release();
    }
}

bool ChannelVideoPane::FollowCommonCommand(std::int32_t kind, const VideoMessageData& data) const {
    // Each case goes through engine(), which blocks until the engine has started.
    switch (kind) {
        case CHANGE_VIDEO_FRAME_POSITION:
            engine().Seek(data.position);
            return true;
        case CHANGE_VIDEO_SPEED:
            engine().SetRate(data.speed);
            return true;
        case CHANGE_VIDEO_BRIGHTNESS:
            engine().SetBrightness(data.brightness);
            return true;
        default:
            return false;
    }
}

void ChannelVideoPane::resizeEvent(QResizeEvent* event) {
    // The surface always covers the pane's whole rectangle.
    videoSurface_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

CRecordingInfo* ChannelVideoPane::CurrentRecording() const {
    return context_.playlist().GetCurrentRecording();
}

bool ChannelVideoPane::FileExists(const std::string& path) {
    std::error_code failed;
    // The error_code overload returns false for a missing or unreadable path instead of throwing;
    // a directory also gives false.
    return std::filesystem::is_regular_file(path, failed);
}
