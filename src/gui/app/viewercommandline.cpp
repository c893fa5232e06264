/*
 * Reads argv from the second entry on. Until "--" appears, "--help" or "-h" and "--version" set
 * the request, and every other argument, an unknown option included, becomes a path. After "--",
 * every argument is a path. Help outranks version. The help and version texts are fixed strings.
 */
#include "gui/app/viewercommandline.h"

#include "core/base/version.h"

#include <string_view>

ViewerCommandLine ReadViewerCommandLine(int argc, const char* const* argv) {
    ViewerCommandLine commandLine;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // options turns false once and never back, so a second "--" is kept as a path.
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            // Help outranks version: "--version --help" ends as Help, and once Help is set a later
            // "--version" no longer changes the request.
            commandLine.request = ViewerCommandLine::Request::Help;
        } else if (options && argument == "--version" &&
                   commandLine.request != ViewerCommandLine::Request::Help) {
            commandLine.request = ViewerCommandLine::Request::Version;
        } else {
            // Each path is copied into a std::string, so the result does not depend on argv's
            // storage.
            commandLine.paths.emplace_back(argument);
        }
    }
    return commandLine;
}

std::string ViewerHelpText() {
    return R"(Usage: KorvaneViewer [OPTION] [PATH...]

Plays the recordings of the Korvane two-channel in-car video recorder: both cameras, the
G-sensor graph and the route on a map. Each PATH (an SD card, a folder of recordings or an MP4
recording) opens as if it had been dropped onto the window: the recordings found are listed by
start time and type, and the first one plays.

Options:
  -h, --help     show this text and exit
      --version  show the version and exit
      --         take every later argument as a PATH
Qt's own options (such as -platform NAME or -style NAME) are accepted too.

Environment:
  KORVANE_LANG       ko or en: the language of the window instead of the locale's
  KORVANE_MAP_TILES  the map's tile address template ({z}, {x}, {y}) instead of option.ini's

Files:
  option.ini         the viewer's options, in the working directory (created with defaults)
  LOG/               the daily diagnostic log, in the working directory, when USE_LOG=TRUE
  KorvaneResource.rcc, map.htm, map/
                     the skin and the map page, looked for in the working directory, beside
                     the executable, then in ../share/korvane-viewer from the executable's
                     folder (/usr/share/korvane-viewer when installed in /usr)
)";
}

std::string ViewerVersionText() {
    // The line ends in a newline so it can be written out as it is.
    return std::string("KorvaneViewer ") + ProgramVersion() + "\n";
}
