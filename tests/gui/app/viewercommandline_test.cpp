/*
 * A table test of ReadViewerCommandLine. Each case lists the arguments that follow the program
 * name and expects a request plus the paths that remain. The cases cover path order, help winning
 * over version, an option after a path, "--" ending option parsing, and look-alike options kept as
 * paths.
 */
#include "gui/app/viewercommandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Request = ViewerCommandLine::Request;

struct Case {
    const char* what;
    std::vector<const char*> arguments;  // after the program's name
    Request request;
    std::vector<std::string> paths;
};

// Takes the vector by value and puts the program name in front, because the reader is given the
// whole argv. The pointers from data() stay valid for the whole call.
ViewerCommandLine Read(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "KorvaneViewer");
    return ReadViewerCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ViewerCommandLineTest, ReadsRequestsAndPaths) {
    const Case cases[] = {
        {"nothing", {}, Request::Open, {}},
        {"paths in order", {"/media/card", "a b.mp4"}, Request::Open, {"/media/card", "a b.mp4"}},
        {"help", {"--help"}, Request::Help, {}},
        {"short help", {"-h"}, Request::Help, {}},
        {"version", {"--version"}, Request::Version, {}},
        {"help wins over version", {"--version", "--help"}, Request::Help, {}},
        {"an option after a path", {"card", "--version"}, Request::Version, {"card"}},
        {"-- makes paths of options", {"--", "--help", "-h"}, Request::Open, {"--help", "-h"}},
        {"a second -- is a path", {"--", "--"}, Request::Open, {"--"}},
        {"other options stay paths",
         {"--helpful", "-version"},
         Request::Open,
         {"--helpful", "-version"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure in this round with the case's description.
        SCOPED_TRACE(c.what);
        const ViewerCommandLine commandLine = Read(c.arguments);
        EXPECT_EQ(commandLine.request, c.request);
        EXPECT_EQ(commandLine.paths, c.paths);
    }
}

}  // namespace
