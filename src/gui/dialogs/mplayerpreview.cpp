#include "gui/dialogs/mplayerpreview.h"

#include "core/model/durationtext.h"
#include "gui/base/foreignsurface.h"

#include <QPalette>

namespace {

constexpr int kVolume = 10;

}  // namespace

MplayerPreview::MplayerPreview(QWidget* parent) : QWidget(parent) {
    container_ = ForeignSurface::CreateInContainer(this, surface_);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    container_->setPalette(black);
    container_->setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 90);
}

WId MplayerPreview::surfaceId() const {
    return surface_->winId();
}

void MplayerPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    container_->setGeometry(rect());
}

bool MplayerPreview::Start(const std::filesystem::path& recording, std::int64_t seconds) {
    player_.SetVideoWindow(static_cast<std::uint64_t>(surfaceId()));
    // Started at a time, the player shows a frame or two beyond it before it takes "pause"; the
    // seek then shows the frame of that very second.
    return player_.Launch(recording, FormatSeconds(seconds), kVolume) &&
           player_.SendCommand("pause") && player_.PausedSeek(static_cast<double>(seconds));
}

void MplayerPreview::Seek(std::int64_t seconds) {
    player_.PausedSeek(static_cast<double>(seconds));
}
