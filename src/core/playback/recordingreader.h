#pragma once

#include "core/model/recordinginfo.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Reads the metadata of one recording at a time on a thread of its own, so that neither the
// window nor the bus waits for a file. A request made while another is still waiting replaces
// it: only the recording about to play is worth reading.
class RecordingReader {
public:
    // Makes the recording with its metadata from the one without (the same value, metadata not
    // loaded, when the file cannot be read). Runs on the reading thread.
    using Read = std::function<RecordingPtr(const CRecordingInfo& recording)>;
    // Receives the request's tag and what was read. Runs on the reading thread.
    using Done = std::function<void(std::uint64_t tag, RecordingPtr read)>;

    RecordingReader(Read read, Done done);
    // Waits for a read in progress; a waiting request is dropped.
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    // Asks for `recording` to be read; `tag` comes back with the result. Any thread.
    void Request(std::uint64_t tag, RecordingPtr recording);

    // The read of the recorder's MP4 files.
    static RecordingPtr ReadMp4Metadata(const CRecordingInfo& recording);

private:
    struct Job {
        std::uint64_t tag;
        RecordingPtr recording;
    };
    void Run();

    const Read read_;
    const Done done_;
    std::mutex lock_;  // guards pending_ and stopping_
    std::condition_variable wake_;
    std::optional<Job> pending_;
    bool stopping_ = false;
    std::thread thread_;  // started last, after every field it reads
};
