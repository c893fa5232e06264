#include "gui/dialogs/mplayerpreview.h"

#include "core/model/durationtext.h"

namespace {

constexpr int kVolume = 10;

}  // namespace

MplayerPreview::MplayerPreview(QWidget* parent) : QWidget(parent) {
    // A window of its own that only the player draws into.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 90);
}

bool MplayerPreview::Start(const std::filesystem::path& recording, std::int64_t seconds) {
    player_.SetVideoWindow(static_cast<std::uint64_t>(winId()));
    // Started at a time, the player shows a frame or two beyond it before it takes "pause"; the
    // seek then shows the frame of that very second.
    return player_.Launch(recording, FormatSeconds(seconds), kVolume) &&
           player_.SendCommand("pause") && player_.PausedSeek(static_cast<double>(seconds));
}

void MplayerPreview::Seek(std::int64_t seconds) {
    player_.PausedSeek(static_cast<double>(seconds));
}
