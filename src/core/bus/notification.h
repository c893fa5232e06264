#pragma once

#include "core/model/moment.h"
#include "core/model/recordinginfo.h"
#include "core/model/triptimeline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

// What the playback session tells the panes over the bus. Each notification is a value of its
// own type; its fields are immutable data (recordings are shared, never changed), so a listener
// may keep them and hand them to any thread.
namespace bus {

// The playlist was replaced; the recordings follow in RecordingsOpened.
struct PlaylistUpdated {};

// The recordings just loaded, in list order.
struct RecordingsOpened {
    std::shared_ptr<const Recordings> recordings;
};

// Play/Pause was pressed on the recording at `index`.
struct PlayToggled {
    std::int32_t index = 0;
};

struct Paused {};

// Playback stopped; `index` is the recording the list stays on.
struct Stopped {
    std::int32_t index = 0;
};

// The playing recording reached its end; what plays next follows.
struct EndReached {};

// The first channel shows moving pictures.
struct Playing {};

// Why a recording starts.
enum class StartCause { Opened, Previous, Next };

// A recording starts (or, without its file, is chosen and stays stopped).
struct RecordingStarted {
    StartCause cause = StartCause::Opened;
    std::int32_t index = 0;
    RecordingPtr recording;
    bool fileFound = true;
    std::shared_ptr<const TripTimeline> trip;  // the trip it is a part of, null outside a trip
};

// The playlist's current index moved to `index` (0-based).
struct IndexSelected {
    std::int32_t index = 0;
};

// The engines were given the current recording's media.
struct MediaLoading {};

// The current recording's metadata is about to be shown; MetadataReady follows once the second
// channel has been given its media.
struct MetadataRequested {
    std::int32_t index = 0;
    RecordingPtr recording;
};
struct MetadataReady {
    std::int32_t index = 0;
    RecordingPtr recording;
};

// The position shown moved: by playback, or (`bySeek`) by a seek, which may happen while paused.
struct PositionChanged {
    float position = 0.0f;  // fraction 0..1 of the length
    RecordingPtr recording;
    Moment moment;  // what the recording holds at `position`
    bool bySeek = false;
    // While a trip plays: the trip, and `tripMs`, the moment shown on the trip's clock.
    std::shared_ptr<const TripTimeline> trip;
    std::int64_t tripMs = 0;
};

// The position slider's scan interval option, in seconds.
struct ScanIntervalChanged {
    std::int32_t seconds = 0;
};

struct RateChanged {
    float rate = 1.0f;  // playback rate factor
};

struct BrightnessChanged {
    float brightness = 0.0f;  // as handed to the engines
};

struct VolumeChanged {
    std::int32_t volume = 0;  // as handed to the first channel's engine
};

// Stills of both channels were asked for; `path` is the capture's base path (UTF-8).
struct SnapshotTaken {
    std::string path;
};

// The recording at `index` has no file; playback stays stopped on it, unless playback goes on
// past it (`passedOver`): a part of a playing trip, or the next recording of a playlist that
// plays on by itself.
struct FileNotFound {
    std::int32_t index = 0;
    RecordingPtr recording;
    bool passedOver = false;
};

using Notification =
    std::variant<PlaylistUpdated, RecordingsOpened, PlayToggled, Paused, Stopped, EndReached,
                 Playing, RecordingStarted, IndexSelected, MediaLoading, MetadataRequested,
                 MetadataReady, PositionChanged, ScanIntervalChanged, RateChanged,
                 BrightnessChanged, VolumeChanged, SnapshotTaken, FileNotFound>;

// The kind of a notification, for logs and tests; one per alternative, in the same order.
enum class Kind : std::uint8_t {
    PlaylistUpdated,
    RecordingsOpened,
    PlayToggled,
    Paused,
    Stopped,
    EndReached,
    Playing,
    RecordingStarted,
    IndexSelected,
    MediaLoading,
    MetadataRequested,
    MetadataReady,
    PositionChanged,
    ScanIntervalChanged,
    RateChanged,
    BrightnessChanged,
    VolumeChanged,
    SnapshotTaken,
    FileNotFound,
};

inline Kind KindOf(const Notification& notification) {
    return static_cast<Kind>(notification.index());
}

namespace detail {
template <class T, std::size_t I = 0>
consteval Kind KindOfAlternative() {
    if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Notification>>) {
        return static_cast<Kind>(I);
    } else {
        return KindOfAlternative<T, I + 1>();
    }
}
}  // namespace detail

// The kind list follows the alternatives one for one.
static_assert(std::variant_size_v<Notification> ==
              static_cast<std::size_t>(Kind::FileNotFound) + 1);
static_assert(detail::KindOfAlternative<PlaylistUpdated>() == Kind::PlaylistUpdated);
static_assert(detail::KindOfAlternative<RecordingsOpened>() == Kind::RecordingsOpened);
static_assert(detail::KindOfAlternative<PlayToggled>() == Kind::PlayToggled);
static_assert(detail::KindOfAlternative<Paused>() == Kind::Paused);
static_assert(detail::KindOfAlternative<Stopped>() == Kind::Stopped);
static_assert(detail::KindOfAlternative<EndReached>() == Kind::EndReached);
static_assert(detail::KindOfAlternative<Playing>() == Kind::Playing);
static_assert(detail::KindOfAlternative<RecordingStarted>() == Kind::RecordingStarted);
static_assert(detail::KindOfAlternative<IndexSelected>() == Kind::IndexSelected);
static_assert(detail::KindOfAlternative<MediaLoading>() == Kind::MediaLoading);
static_assert(detail::KindOfAlternative<MetadataRequested>() == Kind::MetadataRequested);
static_assert(detail::KindOfAlternative<MetadataReady>() == Kind::MetadataReady);
static_assert(detail::KindOfAlternative<PositionChanged>() == Kind::PositionChanged);
static_assert(detail::KindOfAlternative<ScanIntervalChanged>() == Kind::ScanIntervalChanged);
static_assert(detail::KindOfAlternative<RateChanged>() == Kind::RateChanged);
static_assert(detail::KindOfAlternative<BrightnessChanged>() == Kind::BrightnessChanged);
static_assert(detail::KindOfAlternative<VolumeChanged>() == Kind::VolumeChanged);
static_assert(detail::KindOfAlternative<SnapshotTaken>() == Kind::SnapshotTaken);
static_assert(detail::KindOfAlternative<FileNotFound>() == Kind::FileNotFound);

}  // namespace bus
