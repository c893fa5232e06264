/*
 * Holds the recordings as a shared list that is never mutated in place: SetRecordings and Replace
 * build a new list and swap the pointer. Next and Previous search within the list filter without
 * moving the current index; the caller applies the result with SetCurrentIndex.
 */
#include "core/library/playlist.h"

#include <algorithm>

void Playlist::SetRecordings(RecordingList recordings) {
    auto shared = std::make_shared<Recordings>();
    shared->reserve(recordings.size());
    for (auto& recording : recordings) {
        shared->push_back(std::move(recording));
    }
    recordings_ = std::move(shared);
    // A new list starts at the first recording, even when it is empty; Current then returns null.
    currentIndex_ = 0;
}

RecordingPtr Playlist::At(std::size_t index) const {
    return index < recordings_->size() ? (*recordings_)[index] : nullptr;
}

void Playlist::Replace(std::size_t index, RecordingPtr recording) {
    if (index >= recordings_->size() || recording == nullptr) {
        return;
    }
    // Whoever holds the old list keeps it as it was.
    auto replaced = std::make_shared<Recordings>(*recordings_);
    (*replaced)[index] = std::move(recording);
    recordings_ = std::move(replaced);
}

bool Playlist::SetCurrentIndex(std::uint32_t index) {
    if (index >= recordings_->size()) {
        return false;
    }
    currentIndex_ = index;
    return true;
}

bool Playlist::Matches(std::size_t index) const {
    // The enum's integer value is compared with the filter number, so filters 1 to 3 must match
    // RecordingType's numbering. `index` must be below the count.
    const RecordingType type = (*recordings_)[index]->type;
    return static_cast<std::int32_t>(type) == listType_ ||
           (listType_ == kParkingFilter && type == RecordingType::ParkingMotion);
}

bool Playlist::GetNextIndex(std::uint32_t& index) const {
    const std::size_t count = recordings_->size();
    std::size_t candidate = 0;
    if (listType_ == kAll) {
        // With no filter the next one is current + 1. For example, current 4 of 5 gives 5, which
        // the range check below turns into 0 and false.
        candidate = std::size_t{currentIndex_} + 1;
    } else {
        bool found = false;
        // candidate is set on every pass and the loop stops right after the first match, so
        // candidate holds that match when found is true.
        for (std::size_t i = std::size_t{currentIndex_} + 1; i < count && !found; ++i) {
            found = Matches(i);
            candidate = i;
        }
        // Wrap around to the first match before the current one.
        for (std::size_t i = 0; i < currentIndex_ && i < count && !found; ++i) {
            found = Matches(i);
            candidate = i;
        }
        if (!found) {
            candidate = 0;
        }
    }
    // Index 0 always counts as "no next recording": stepping on from the end starts over.
    if (candidate == 0 || candidate >= count) {
        index = 0;
        return false;
    }
    index = static_cast<std::uint32_t>(candidate);
    return true;
}

bool Playlist::GetPreviousIndex(std::uint32_t& index) const {
    const std::size_t count = recordings_->size();
    if (listType_ != kAll) {
        // Counts down from just below the current index, clamped to the count, so the nearest
        // earlier match wins; current 3 checks 2, 1, then 0.
        for (std::size_t i = std::min<std::size_t>(currentIndex_, count); i-- > 0;) {
            if (Matches(i)) {
                index = static_cast<std::uint32_t>(i);
                return true;
            }
        }
        // With no earlier match this takes the first match at or after the current index. If that
        // match is the current recording itself, the index is set but false is returned.
        for (std::size_t i = currentIndex_; i < count; ++i) {
            if (Matches(i)) {
                index = static_cast<std::uint32_t>(i);
                return i != currentIndex_;
            }
        }
    }
    // Reached with no filter, or when the filter matches nothing, so the step falls back to one
    // place back.
    if (currentIndex_ == 0) {
        index = 0;
        return false;
    }
    index = currentIndex_ - 1;
    return true;
}

bool Playlist::SetListType(std::int32_t type) {
    if (type < kAll || type > kParkingFilter) {
        return false;
    }
    listType_ = type;
    return true;
}
