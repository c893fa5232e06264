/*
 * Pairs each setup service with its real system implementation.
 */
#include "gui/dialogs/setupservices.h"

SetupServices SetupServices::Standard() {
    return SetupServices{ListMountedDrives, LaunchDiskUtility, std::make_shared<MessageBoxPrompt>(),
                         SystemLocalTime};
}
