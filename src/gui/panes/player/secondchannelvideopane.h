#pragma once

#include "gui/panes/player/channelvideopane.h"

#include <cstdint>

// Channel 2: shows the second video track of a two-channel recording. Its engine plays the same
// file muted and reports only that it plays, on which the session has it switch to the second
// video track. Its surface stays black until the engine draws.
class CSecondChannelVideoPane : public ChannelVideoPane {
    Q_OBJECT

public:
    explicit CSecondChannelVideoPane(PlaybackSession& session, QWidget* parent = nullptr);
};
