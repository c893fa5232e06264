#pragma once

#include "core/settings/tarsensetupdata.h"
#include "gui/dialogs/cardformatter.h"
#include "gui/dialogs/setupdrive.h"
#include "gui/dialogs/setupprompt.h"

#include <memory>

// What the settings dialog takes from the system: the drives, the card formatter, the
// user's answers and the clock. Standard() gives the real ones; tests replace any of them.
struct SetupServices {
    DriveProvider listDrives;
    CardFormatter formatCard;
    std::shared_ptr<ISetupPrompt> prompt;
    LocalClock clock;

    static SetupServices Standard();
};
