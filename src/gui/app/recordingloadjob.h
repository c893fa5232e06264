#pragma once

#include "core/library/fileloader.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// One load of chosen folders and files: the recordings are built on a thread of their own while
// the loading notice shows over `owner`, and the window keeps painting meanwhile (it takes no
// input until the load ends). The notice is up before the first recording is read and gone when
// Run returns, whatever the outcome.
class RecordingLoadJob {
public:
    struct Result {
        RecordingList recordings;
        std::vector<std::int32_t> messages;  // string-table numbers the loader reported
    };

    // GUI thread; returns once the load has ended. `makeLoader` makes the loader that reads
    // the recordings (the recorder's MP4 files unless a test gives another).
    static Result Run(QWidget* owner, const std::vector<std::string>& folders,
                      const std::vector<std::string>& files, const FileLoaderFactory& makeLoader);
    static Result Run(QWidget* owner, const std::vector<std::string>& folders,
                      const std::vector<std::string>& files);
};
