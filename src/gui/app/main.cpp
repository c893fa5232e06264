#include "gui/app/korvaneviewerapp.h"

#include <malloc.h>

int main(int argc, char** argv) {
    // glibc gives each new thread that meets a busy heap an arena of its own, and keeps what is
    // freed in an arena for that arena. The media engine starts decoder and output threads for
    // every recording it opens, so over an hour of playback the freed pictures of retired
    // threads' arenas pile up: the viewer grew by about 1 MB a second of use with the default
    // arenas, and stays flat with two. Set before any thread starts.
    mallopt(M_ARENA_MAX, 2);
    CKorvaneViewerApp application;
    return application.Run(argc, argv);
}
