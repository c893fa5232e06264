/*
 * Reads recordings' metadata on the reader's own thread. Request stores one pending job, replacing
 * any still waiting, and wakes the thread; Run takes the job, reads it and hands the result to
 * done. The destructor sets stopping_ and joins, so a waiting job is dropped.
 */
#include "core/playback/recordingreader.h"

#include "core/library/mp4fileloader.h"

#include <memory>
#include <utility>

RecordingReader::RecordingReader(Read read, Done done)
    : read_(std::move(read)), done_(std::move(done)), thread_([this] { Run(); }) {}

RecordingReader::~RecordingReader() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecordingReader::Request(std::uint64_t tag, RecordingPtr recording) {
    {
        std::lock_guard lock(lock_);
        pending_ = Job{tag, std::move(recording)};
    }
    wake_.notify_one();
}

void RecordingReader::Run() {
    std::unique_lock lock(lock_);
    while (true) {
        wake_.wait(lock, [this] { return pending_.has_value() || stopping_; });
        if (stopping_) {
            return;
        }
        Job job = std::move(*pending_);
        pending_.reset();
        // Unlocked while reading, so Request can post a newer job meanwhile; the loop takes it
        // next time round.
        lock.unlock();
        done_(job.tag, read_(*job.recording));
        lock.lock();
    }
}

RecordingPtr RecordingReader::ReadMp4Metadata(const CRecordingInfo& recording) {
    auto read = std::make_shared<CRecordingInfo>(recording);
    // A recording the reader refuses still plays, without its metadata: the engine may show
    // what the reader cannot tell.
    static_cast<void>(MP4FileLoader().GetMetadataFromMP4File(*read));
    return read;
}
