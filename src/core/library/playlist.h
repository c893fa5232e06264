#pragma once

#include "core/library/fileloader.h"
#include "core/model/recordinginfo.h"

#include <cstdint>
#include <memory>
#include <vector>

// The loaded recordings, the current one and the list filter that steers Previous and Next.
//
// A plain value with no lock: the playback session owns it and uses it on the bus dispatcher
// only. What others see of it are the immutable recordings it hands out.
class Playlist {
public:
    // List filters: 0 all, 1 Event, 2 Always, 3 Parking (which admits ParkingMotion too).
    static constexpr std::int32_t kAll = 0;
    static constexpr std::int32_t kParkingFilter = 3;

    Playlist() = default;

    // Replaces the recordings and makes the first current.
    void SetRecordings(RecordingList recordings);
    // The recordings in list order. The list itself never changes once handed out: a
    // replacement makes a new one.
    const std::shared_ptr<const Recordings>& recordings() const { return recordings_; }
    std::size_t Count() const { return recordings_->size(); }
    // The recording at `index`, or null.
    RecordingPtr At(std::size_t index) const;
    // Puts `recording` (the same file, its metadata read) in the place of the one at `index`.
    void Replace(std::size_t index, RecordingPtr recording);

    // The recording at the current index, or null when the index is not below the count.
    RecordingPtr Current() const { return At(currentIndex_); }
    // Sets the current index when `index` is below the count; false and no change otherwise.
    bool SetCurrentIndex(std::uint32_t index);
    // The neighbours within the list filter. They leave the current index alone. False when
    // there is none (the index then says where to go instead).
    bool GetPreviousIndex(std::uint32_t& index) const;
    bool GetNextIndex(std::uint32_t& index) const;

    std::uint32_t currentIndex() const { return currentIndex_; }
    std::int32_t listType() const { return listType_; }
    // Accepts the filters 0 to 3; false and no change for any other value.
    bool SetListType(std::int32_t type);

private:
    bool Matches(std::size_t index) const;

    std::shared_ptr<const Recordings> recordings_ = std::make_shared<const Recordings>();
    std::uint32_t currentIndex_ = 0;
    std::int32_t listType_ = kAll;
};
