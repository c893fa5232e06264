#include "core/base/version.h"

// Defined for this file alone by the build, so a new version recompiles one file.
#ifndef KORVANE_VERSION
#error "KORVANE_VERSION is set by src/core/base/CMakeLists.txt"
#endif

const char* ProgramVersion() {
    return KORVANE_VERSION;
}
