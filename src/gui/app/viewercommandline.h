#pragma once

#include <string>
#include <vector>

// The viewer's own command line: KorvaneViewer [--help | --version] [--] [PATH...].
// "--help" (or "-h") and "--version" are answered before any window or display is touched, so
// they work on a console, in a package build and for help2man. Every other argument is a path
// to open as a drop of it does; Qt's own options (-platform NAME, ...) are taken out by the
// application object before the paths are read. "--" ends the options: what follows is a path
// even when it starts with "-".
struct ViewerCommandLine {
    enum class Request { Open, Help, Version };
    Request request = Request::Open;
    std::vector<std::string> paths;
};

ViewerCommandLine ReadViewerCommandLine(int argc, const char* const* argv);

// The text of "KorvaneViewer --help", and the one line of "--version".
std::string ViewerHelpText();
std::string ViewerVersionText();
