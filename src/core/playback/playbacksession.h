#pragma once

#include "core/bus/notification.h"
#include "core/engine/channelengine.h"
#include "core/library/playlist.h"
#include "core/model/recordinginfo.h"
#include "core/model/triptimeline.h"
#include "core/playback/channelsync.h"
#include "core/playback/recordingreader.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CViewerContext;

// The one owner of playback: the playlist and its current recording, the state of the two
// channels' players, the rate, volume and brightness, and every decision of what plays next.
//
// Commands come from any thread (buttons, keys, the list) and are posted to the bus; the session
// carries them out on the bus's dispatcher, drives both channel engines and publishes what
// happened as notifications to the panes, which only show it. The engines' reports reach it the
// same way: an engine thread only posts, and the session looks at the report on the dispatcher,
// dropping what an earlier recording or media reported late. Everything below "Dispatcher only"
// is touched by the dispatcher alone; other threads see the session through status(), an
// immutable value.
//
// What happens when a recording ends: the first channel's engine reports the end (or a position
// of 1.0); OnEnd publishes EndReached, asks the playlist for the next recording within the list
// filter and plays it as Next does (IndexSelected, MediaLoading, RecordingStarted by Next), or,
// after the last one, loads the first and stops (IndexSelected 0, MediaLoading, Stopped). A
// next recording whose file has gone since the load is passed over with a FileNotFound.
//
// A trip (PlayTrip) plays its recordings as one timeline: a part's end goes straight on to the
// next part (IndexSelected, MediaLoading, RecordingStarted by Next, with no EndReached between
// parts), a part without a file is told (FileNotFound within the trip) and passed over, and
// only the end of the last part ends the trip as the last recording ends the list (EndReached,
// the trip's first part loaded, Stopped). Every RecordingStarted and PositionChanged of a trip
// carries it, and positions on its clock. Playing a recording, Next, Previous and a new
// playlist leave the trip.
class PlaybackSession {
public:
    enum class State { Stopped, Loading, Playing, Paused, Ended };

    // What other threads may know of playback; a new value after every change.
    struct Status {
        RecordingPtr recording;  // the current recording, null when there is none
        std::uint32_t index = 0;
        State state = State::Stopped;
        float position = 0.0f;  // the last reported or sought position, 0..1
        std::int32_t listType = Playlist::kAll;
        std::shared_ptr<const Recordings> recordings = std::make_shared<const Recordings>();
        std::shared_ptr<const TripTimeline> trip;  // the trip that plays, null outside a trip
    };

    // What a capture wrote, channel 1 first; empty without a current recording.
    struct CaptureResult {
        std::vector<std::string> written;
        std::vector<std::string> missing;  // asked for but not written
    };
    using CaptureDone = std::function<void(const CaptureResult& result)>;

    static constexpr std::int32_t kInitialVolume = 30;
    static constexpr std::int32_t kInitialScanInterval = 5;

    // Publishes on `bus`; `read` reads a recording's metadata (on a thread of the session's own).
    PlaybackSession(CViewerContext& bus,
                    RecordingReader::Read read = &RecordingReader::ReadMp4Metadata);
    // The bus must have stopped running session work by then (shut down, or never posted to).
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    CViewerContext& bus() const { return bus_; }

    // The handler that channel `channel` (1 or 2)'s engine reports to. Any thread.
    ChannelEngine::ReportHandler ReporterFor(int channel);
    // Drives these engines from now on (null: none). The engines must outlive the session's work
    // on the bus.
    void AttachEngines(ChannelEngine* first, ChannelEngine* second);

    // Commands; any thread, carried out on the dispatcher in the order given.
    // Replaces the playlist (PlaylistUpdated, RecordingsOpened) and plays its first
    // recording; the list filter goes back to all recordings, as the list shows them all.
    void SetRecordings(RecordingList recordings);
    // Plays the recording at `index` (IndexSelected, MediaLoading, RecordingStarted);
    // an index past the end plays the current one again.
    void PlayRecording(std::uint32_t index);
    // Plays `trip` (its parts numbered in the current playlist) from its start. A trip without
    // parts, or with a part the playlist does not have, is ignored.
    void PlayTrip(std::shared_ptr<const TripTimeline> trip);
    // The next recording within the filter; after the last one, the first.
    void Next();
    // The previous recording within the filter; at the first one (of the list, or of the
    // filter), loads it and stops.
    void Previous();
    // Play/Pause (PlayToggled): toggles both channels; nothing without a current recording.
    void TogglePlay();
    // Pauses both channels (Paused), as every dialog does before it opens.
    void Pause();
    // Seeks both channels (PositionChanged by a seek). A seek asked for before an earlier one
    // was carried out replaces it. While a trip plays, `position` is a fraction of the whole
    // trip: a place in another part plays that part from there.
    void Seek(float position);
    // Rewind (-1) or Fast Forward (+1): by the scan interval, or by one chunk while paused.
    void Step(int direction);
    void SetRate(float rate);
    void SetBrightness(float brightness);
    // The first channel's volume, also applied to every recording it loads.
    void SetVolume(std::int32_t volume);
    // The seconds Rewind and Fast Forward step by (ScanIntervalChanged).
    void SetScanInterval(std::int32_t seconds);
    // The filter that Previous and Next step through (0 all, 1 Event, 2 Always, 3 Parking).
    void SetListType(std::int32_t listType);
    // Has each channel write its picture of the current moment for `path` (two-channel
    // recordings get "(Track1)" and "(Track2)" before the extension), then calls `done` on the
    // dispatcher with what was written.
    void Capture(std::string path, CaptureDone done);

    // Any thread.
    std::shared_ptr<const Status> status() const;

private:
    static constexpr int kChannels = 2;

    // Dispatcher only.
    void DoSetRecordings(std::shared_ptr<RecordingList> recordings);
    void DoPlay(bus::StartCause cause, std::uint32_t index);
    void DoPlayTrip(std::shared_ptr<const TripTimeline> trip);
    // Plays the trip's part `part` from `position` (0..1 of its recording), or the first part
    // after it that has a file; without one, the trip ends.
    void PlayTripPart(std::size_t part, float position, bus::StartCause cause);
    void EndTrip();
    void DoPrevious();
    void DoNext();
    void SelectIndex(std::uint32_t index);  // IndexSelected
    void LoadCurrent();                     // MediaLoading
    bool Start(bus::StartCause cause);      // RecordingStarted; false without a file
    void DoStop();                          // Stopped
    void DoTogglePlay();
    void DoPause();
    void DoSeek(float position);
    void SeekRecording(float position);  // within the current recording
    // The position `position` of the current recording, on the trip's clock too in a trip.
    bus::PositionChanged PositionAt(const RecordingPtr& recording, float position,
                                    bool bySeek) const;
    void DoStep(int direction);
    void DoSetRate(float rate);
    void DoSetBrightness(float brightness);
    void DoSetVolume(std::int32_t volume);
    void DoCapture(const std::string& path, const CaptureDone& done);
    void OnReport(int channel, const ChannelEngine::Report& report);
    void OnFirstChannelReport(const ChannelEngine::Report& report);
    void OnEnd();
    // Starts the channels' comparison afresh (new media, a seek, a pause, a rate).
    void RestartSync();
    // Carries out what the sync asks of channel 2, while both channels play.
    void ApplySync(std::optional<ChannelSync::Correction> correction);
    void OnMetadataRead(std::uint64_t load, RecordingPtr read);
    // Publishes the metadata once the engine has opened the recording and it has been read, and
    // starts the second channel on a two-channel recording.
    void MaybePublishMetadata();
    void PublishStatus();
    ChannelEngine& Engine(int channel) const;

    CViewerContext& bus_;

    // Dispatcher only:
    Playlist playlist_;
    std::array<ChannelEngine*, kChannels> engines_{};
    std::array<std::uint64_t, kChannels> media_{};  // the media each engine was last given
    State state_ = State::Stopped;
    float position_ = 0.0f;
    bool paused_ = false;        // since the last pause, until the engine plays again
    bool loadingMedia_ = false;  // the first channel's old media is being replaced
    bool endHandled_ = false;    // the end of the current media has been acted upon
    bool opened_ = false;        // the engine has opened the current recording
    bool metadataRead_ = false;  // the current recording's metadata is there
    bool metadataPublished_ = false;
    bool secondChannelActive_ = false;  // the current recording plays in channel 2 too
    float rate_ = 1.0f;                 // the rate chosen for both channels
    ChannelSync sync_;                  // keeps channel 2 on channel 1's clock
    bool secondTrackRequested_ = false;
    bool secondHasMetadata_ = false;  // of the recording loaded into channel 2
    std::uint64_t load_ = 0;          // counts loads; tags metadata reads
    std::int32_t volume_ = kInitialVolume;
    std::int32_t scanInterval_ = kInitialScanInterval;
    std::shared_ptr<const TripTimeline> trip_;  // the trip that plays, null outside a trip
    std::size_t tripPart_ = 0;                  // the part of trip_ that is current
    std::optional<float> pendingSeek_;          // where the part just started is to go

    std::atomic<std::uint64_t> latestSeek_{0};  // the last Seek asked for, any thread

    mutable std::mutex statusLock_;  // guards status_ (the pointer, not what it points to)
    std::shared_ptr<const Status> status_;

    // Last: its thread calls back into the session until it is gone.
    std::unique_ptr<RecordingReader> reader_;
};
