/*
 * Plays a playlist of recordings on two ChannelEngines. Public commands may come from any thread
 * and only post to the bus. Every Do* method, engine report and reader result then runs on the
 * dispatcher, which owns the session state without locks; only the published Status pointer is
 * guarded, by statusLock_. A start runs SelectIndex, LoadCurrent and Start. After that, the first
 * engine's reports move the state forward, apply a pending seek and find the end, while time
 * reports feed ChannelSync, whose corrections steer the second engine.
 */
#include "core/playback/playbacksession.h"

#include "core/base/logtexts.h"
#include "core/bus/viewercontext.h"
#include "core/engine/snapshotpath.h"
#include "core/model/moment.h"
#include "core/playback/positionsteps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// An engine that does nothing: what the session drives until the real ones are attached.
class NoEngine : public ChannelEngine {
public:
    std::uint64_t Load(const std::string&, std::int32_t) override { return 0; }
    void TogglePlayPause() override {}
    void PauseIfPlaying() override {}
    void Pause() override {}
    void Play() override {}
    void Stop() override {}
    void Seek(float) override {}
    void SeekTime(std::int64_t) override {}
    void SetRate(float) override {}
    void SetBrightness(float) override {}
    void SetVolume(std::int32_t) override {}
    // A failed snapshot puts the channel's file in the capture's missing list.
    bool Snapshot(const std::string&) override { return false; }
    void SelectVideoTrack(int) override {}
};

// One instance serves both channels. Engine returns it for an empty slot, so callers never test
// for null.
NoEngine noEngine;

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// The reader's callback only posts, and OnMetadataRead drops any result whose load number is
// stale. status_ starts as an empty Status, so status() never returns null.
PlaybackSession::PlaybackSession(CViewerContext& bus, RecordingReader::Read read)
    : bus_(bus), status_(std::make_shared<const Status>()) {
    reader_ = std::make_unique<RecordingReader>(
        std::move(read), [this](std::uint64_t load, RecordingPtr recording) {
            bus_.Post([this, load, recording] { OnMetadataRead(load, recording); });
        });
}

PlaybackSession::~PlaybackSession() = default;

ChannelEngine::ReportHandler PlaybackSession::ReporterFor(int channel) {
    // On the engine's thread: nothing but the post.
    return [this, channel](const ChannelEngine::Report& report) {
        // The report is copied into the posted task, so nothing of the engine's is read later on
        // the dispatcher.
        bus_.Post([this, channel, report] { OnReport(channel, report); });
    };
}

void PlaybackSession::AttachEngines(ChannelEngine* first, ChannelEngine* second) {
    // The engines are set on the dispatcher, so commands posted earlier still run against
    // NoEngine.
    bus_.Post([this, first, second] { engines_ = {first, second}; });
}

ChannelEngine& PlaybackSession::Engine(int channel) const {
    // channel is 1 or 2, which maps to index 0 or 1 of engines_.
    ChannelEngine* engine = engines_[static_cast<std::size_t>(channel - 1)];
    return engine != nullptr ? *engine : noEngine;
}

std::shared_ptr<const PlaybackSession::Status> PlaybackSession::status() const {
    // Readers keep the snapshot they got even after a newer one replaces it, because each
    // published Status is never changed again.
    std::lock_guard lock(statusLock_);
    return status_;
}

void PlaybackSession::PublishStatus() {
    // The snapshot is built outside the lock; only the pointer swap holds statusLock_.
    auto status = std::make_shared<Status>();
    status->recording = playlist_.Current();
    status->index = playlist_.currentIndex();
    status->state = state_;
    status->position = position_;
    status->listType = playlist_.listType();
    status->recordings = playlist_.recordings();
    status->trip = trip_;
    std::lock_guard lock(statusLock_);
    status_ = std::move(status);
}

// ---- Commands (any thread) ----

void PlaybackSession::SetRecordings(RecordingList recordings) {
    // The list is moved into a shared_ptr, so the posted task holds only the pointer.
    auto list = std::make_shared<RecordingList>(std::move(recordings));
    bus_.Post([this, list] { DoSetRecordings(list); });
}

void PlaybackSession::PlayRecording(std::uint32_t index) {
    bus_.Post([this, index] { DoPlay(bus::StartCause::Opened, index); });
}

void PlaybackSession::PlayTrip(std::shared_ptr<const TripTimeline> trip) {
    bus_.Post([this, trip = std::move(trip)] { DoPlayTrip(trip); });
}

void PlaybackSession::Next() {
    bus_.Post([this] { DoNext(); });
}

void PlaybackSession::Previous() {
    bus_.Post([this] { DoPrevious(); });
}

void PlaybackSession::TogglePlay() {
    bus_.Post([this] { DoTogglePlay(); });
}

void PlaybackSession::Pause() {
    bus_.Post([this] { DoPause(); });
}

void PlaybackSession::Seek(float position) {
    // Each seek gets a rising number. For example, three quick seeks get 5, 6 and 7; when the
    // first two run, latestSeek_ is already 7, so only the last one is carried out.
    const std::uint64_t seek = latestSeek_.fetch_add(1) + 1;
    bus_.Post([this, seek, position] {
        if (seek == latestSeek_.load()) {  // else a newer seek replaces this one
            DoSeek(position);
        }
    });
}

void PlaybackSession::Step(int direction) {
    bus_.Post([this, direction] { DoStep(direction); });
}

void PlaybackSession::SetRate(float rate) {
    bus_.Post([this, rate] { DoSetRate(rate); });
}

void PlaybackSession::SetBrightness(float brightness) {
    bus_.Post([this, brightness] { DoSetBrightness(brightness); });
}

void PlaybackSession::SetVolume(std::int32_t volume) {
    bus_.Post([this, volume] { DoSetVolume(volume); });
}

void PlaybackSession::SetScanInterval(std::int32_t seconds) {
    bus_.Post([this, seconds] {
        scanInterval_ = seconds;
        bus_.Publish(bus::ScanIntervalChanged{seconds});
    });
}

void PlaybackSession::SetListType(std::int32_t listType) {
    bus_.Post([this, listType] {
        playlist_.SetListType(listType);
        PublishStatus();
    });
}

void PlaybackSession::Capture(std::string path, CaptureDone done) {
    bus_.Post([this, path = std::move(path), done = std::move(done)] { DoCapture(path, done); });
}

// ---- Playlist and the start of a recording (dispatcher) ----

void PlaybackSession::DoSetRecordings(std::shared_ptr<RecordingList> recordings) {
    // Opening a list clears any filter and starts its first recording.
    playlist_.SetRecordings(std::move(*recordings));
    playlist_.SetListType(Playlist::kAll);
    PublishStatus();
    bus_.Publish(bus::PlaylistUpdated{});
    bus_.Publish(bus::RecordingsOpened{playlist_.recordings()});
    DoPlay(bus::StartCause::Opened, 0);
}

void PlaybackSession::DoPlay(bus::StartCause cause, std::uint32_t index) {
    // A recording that is picked plays on its own, so any trip and any seek that was waiting are
    // dropped.
    trip_.reset();
    pendingSeek_.reset();
    SelectIndex(index);
    LoadCurrent();
    Start(cause);
}

void PlaybackSession::DoNext() {
    // Without a next recording, Next starts over at the first one.
    std::uint32_t index = 0;
    playlist_.GetNextIndex(index);
    DoPlay(bus::StartCause::Next, index);
}

void PlaybackSession::DoPrevious() {
    std::uint32_t index = 0;
    if (playlist_.GetPreviousIndex(index)) {
        DoPlay(bus::StartCause::Previous, index);
        return;
    }
    // Before the first recording playback stops there: the first of the list, or, under a
    // filter, the first recording the filter shows (not the list's first, which it may hide).
    trip_.reset();
    pendingSeek_.reset();
    SelectIndex(index);
    LoadCurrent();
    DoStop();
}

void PlaybackSession::DoPlayTrip(std::shared_ptr<const TripTimeline> trip) {
    // A null trip, an empty trip, or any part past the playlist is ignored. That lets PlayTripPart
    // index the parts without further checks.
    if (trip == nullptr || trip->parts().empty() ||
        std::any_of(
            trip->parts().begin(), trip->parts().end(),
            [this](const TripTimeline::Part& part) { return part.index >= playlist_.Count(); })) {
        return;
    }
    trip_ = std::move(trip);
    PlayTripPart(0, 0.0f, bus::StartCause::Opened);
}

void PlaybackSession::PlayTripPart(std::size_t part, float position, bus::StartCause cause) {
    const std::vector<TripTimeline::Part>& parts = trip_->parts();
    // Parts whose files are missing are passed over. For example, a seek to 0.4 in part 1 whose
    // file is gone plays part 2 from 0, with cause Next. When no part is left, the trip ends.
    for (; part < parts.size(); ++part, position = 0.0f, cause = bus::StartCause::Next) {
        tripPart_ = part;
        SelectIndex(parts[part].index);
        LoadCurrent();
        if (position > 0.0f) {
            pendingSeek_ = position;  // once the engine plays: it cannot seek before that
        }
        if (Start(cause)) {
            return;
        }
    }
    EndTrip();
}

void PlaybackSession::EndTrip() {
    // Ended is published before DoStop sets Stopped. trip_ stays set, so a later seek still maps
    // into the trip from its first part.
    state_ = State::Ended;
    PublishStatus();
    bus_.Publish(bus::EndReached{});
    tripPart_ = 0;
    SelectIndex(trip_->parts().front().index);
    LoadCurrent();
    DoStop();
}

void PlaybackSession::SelectIndex(std::uint32_t index) {
    playlist_.SetCurrentIndex(index);  // an index past the end leaves the current one
    // The published index is the requested one, even when the playlist kept its current index.
    bus_.Publish(bus::IndexSelected{static_cast<std::int32_t>(index)});
}

void PlaybackSession::LoadCurrent() {
    const RecordingPtr recording = playlist_.Current();
    // The flag makes the Paused report caused by the pause below count as part of the load, not as
    // a user pause.
    loadingMedia_ = true;
    pendingSeek_.reset();
    ChannelEngine& first = Engine(1);
    first.Pause();
    // A new load number makes any reader result still on its way stale. A new media id in
    // media_[0] makes OnReport drop the first engine's reports on the old media.
    ++load_;
    endHandled_ = false;
    opened_ = false;
    metadataPublished_ = false;
    position_ = 0.0f;
    // The load resets the sync clocks now, before the new media is played.
    RestartSync();
    if (recording != nullptr) {
        media_[0] = first.Load(recording->path, volume_);
        metadataRead_ = recording->metadataLoaded;
        if (!metadataRead_) {
            reader_->Request(load_, recording);
        }
    }
    bus_.Publish(bus::MediaLoading{});
}

bool PlaybackSession::Start(bus::StartCause cause) {
    const RecordingPtr recording = playlist_.Current();
    // A file's presence is checked at each start, so a file removed since the list was read stops
    // here. The state then waits in Loading until the first engine reports Playing.
    const bool found = recording != nullptr && FileExists(recording->path);
    ChannelEngine& second = Engine(2);
    if (found) {
        Engine(1).Play();
        WriteLog(logline::kSecondChannelStart);
        second.Pause();
        secondTrackRequested_ = false;
        secondChannelActive_ = false;
        state_ = State::Loading;
        paused_ = false;
    } else {
        Engine(1).Stop();
        WriteLog(logline::kSecondChannelStart);
        second.Stop();
        state_ = State::Stopped;
    }
    PublishStatus();
    const auto index = static_cast<std::int32_t>(playlist_.currentIndex());
    // RecordingStarted is published in both cases. FileNotFound follows it and says whether a trip
    // is playing.
    bus_.Publish(bus::RecordingStarted{cause, index, recording, found, trip_});
    if (!found) {
        bus_.Publish(bus::FileNotFound{index, recording, trip_ != nullptr});
    }
    return found;
}

void PlaybackSession::DoStop() {
    Engine(1).Stop();
    WriteLog(logline::kSecondChannelStop);
    Engine(2).Stop();
    secondTrackRequested_ = false;
    secondChannelActive_ = false;
    state_ = State::Stopped;
    position_ = 0.0f;
    PublishStatus();
    bus_.Publish(bus::Stopped{static_cast<std::int32_t>(playlist_.currentIndex())});
}

// ---- Playback control (dispatcher) ----

void PlaybackSession::DoTogglePlay() {
    if (playlist_.Current() == nullptr) {
        return;
    }
    WriteLog(logline::kFirstChannelPlay);
    Engine(1).TogglePlayPause();
    WriteLog(logline::kSecondChannelPlay);
    // The second engine is toggled only after it has been loaded for this media.
    if (secondChannelActive_) {
        WriteLog(logline::kSecondChannelPlayActive);
        Engine(2).TogglePlayPause();
    }
    // Pausing or resuming shifts both channels' clocks, so the sync forgets its old samples.
    RestartSync();
    bus_.Publish(bus::PlayToggled{static_cast<std::int32_t>(playlist_.currentIndex())});
}

void PlaybackSession::DoPause() {
    Engine(1).PauseIfPlaying();
    WriteLog(logline::kSecondChannelPause);
    Engine(2).PauseIfPlaying();
    paused_ = true;
    RestartSync();
    // Stopped and Ended stay as they are, but paused_ is set in every case.
    if (state_ == State::Playing || state_ == State::Loading) {
        state_ = State::Paused;
    }
    PublishStatus();
    bus_.Publish(bus::Paused{});
}

void PlaybackSession::DoSeek(float position) {
    if (trip_ != nullptr) {
        const TripTimeline::Place place = trip_->PlaceAt(position);
        // A seek into another part loads that part, and the seek waits until the part plays.
        // Within the current part, the trip position becomes the recording's position.
        if (place.part != tripPart_) {
            PlayTripPart(place.part, place.position, bus::StartCause::Opened);
            return;
        }
        position = place.position;
    }
    SeekRecording(position);
}

void PlaybackSession::SeekRecording(float position) {
    Engine(1).Seek(position);
    WriteLog(logline::kSecondChannelSeek);
    Engine(2).Seek(position);
    RestartSync();
    // position_ is set before publishing, so the status and the event agree.
    position_ = position;
    PublishStatus();
    bus_.Publish(PositionAt(playlist_.Current(), position, true));
}

bus::PositionChanged PlaybackSession::PositionAt(const RecordingPtr& recording, float position,
                                                 bool bySeek) const {
    bus::PositionChanged moved{.position = position, .bySeek = bySeek};
    if (recording != nullptr) {
        moved.moment = MomentAt(*recording, position);
        moved.recording = recording;
    }
    if (trip_ != nullptr) {
        moved.trip = trip_;
        moved.tripMs = trip_->MsAt(tripPart_, position);
    }
    return moved;
}

void PlaybackSession::DoStep(int direction) {
    const RecordingPtr recording = playlist_.Current();
    if (recording == nullptr) {
        return;
    }
    // PositionStep derives the step from the pause state, the duration, the chunk count and the
    // scan interval.
    const int step = positionsteps::PositionStep(paused_, recording->durationSeconds,
                                                 recording->videoChunkCount, scanInterval_);
    if (step == 0) {
        return;  // a recording without a length or chunks gives no measure to step by
    }
    // Within the recording, in a trip too: a step never leaves the part that plays.
    SeekRecording(
        positionsteps::SteppedPosition(positionsteps::UnitsOf(position_), direction * step));
}

void PlaybackSession::DoSetRate(float rate) {
    Engine(1).SetRate(rate);
    WriteLog(logline::kSecondChannelRate);
    Engine(2).SetRate(rate);
    rate_ = rate;
    // The correction is dropped because both engines were just given `rate`. RestartSync would
    // apply it to the second engine again.
    sync_.Restart(rate, ChannelSync::Clock::now());  // both play at `rate` now
    bus_.Publish(bus::RateChanged{rate});
}

void PlaybackSession::DoSetBrightness(float brightness) {
    Engine(1).SetBrightness(brightness);
    WriteLog(logline::kSecondChannelBrightness);
    Engine(2).SetBrightness(brightness);
    bus_.Publish(bus::BrightnessChanged{brightness});
}

void PlaybackSession::DoSetVolume(std::int32_t volume) {
    // The second channel stays muted: one sound track is enough.
    volume_ = volume;
    Engine(1).SetVolume(volume);
    bus_.Publish(bus::VolumeChanged{volume});
}

void PlaybackSession::DoCapture(const std::string& path, const CaptureDone& done) {
    CaptureResult result;
    const RecordingPtr recording = playlist_.Current();
    if (recording != nullptr) {
        for (int channel = 1; channel <= kChannels; ++channel) {
            if (channel == 2) {
                WriteLog(logline::kSecondChannelSnapshot);
            }
            // A channel for which no path is given is listed neither as written nor as missing.
            const auto file = ChannelSnapshotPath(path, channel, recording->videoTrackCount);
            if (file) {
                (Engine(channel).Snapshot(*file) ? result.written : result.missing)
                    .push_back(*file);
            }
        }
        // SnapshotTaken names the requested path even when no file was written. done runs even
        // without a current recording, with empty lists.
        bus_.Publish(bus::SnapshotTaken{path});
    }
    if (done) {
        done(result);
    }
}

// ---- Reports of the engines and the reader (dispatcher) ----

void PlaybackSession::OnReport(int channel, const ChannelEngine::Report& report) {
    // Each channel's reports are matched against the media id that its own last Load returned.
    if (report.media != media_[static_cast<std::size_t>(channel - 1)]) {
        return;  // of media the engine has been given something else for since
    }
    if (report.event == ChannelEngine::Event::TimeChanged) {
        // A paused channel's time stands still; the comparison is of playing channels.
        if (state_ == State::Playing && !paused_) {
            // Only channels that are playing are compared, because a paused channel's time stands
            // still.
            ApplySync(sync_.OnTime(channel, report.timeMs, report.at));
        }
    } else if (channel == 1) {
        OnFirstChannelReport(report);
    } else if (report.event == ChannelEngine::Event::Playing && !secondTrackRequested_) {
        // Once per media: the channel shows the recording's second video track (or, without
        // its metadata, nothing).
        secondTrackRequested_ = true;
        Engine(2).SelectVideoTrack(secondHasMetadata_ ? 1 : -1);
    }
}

void PlaybackSession::OnFirstChannelReport(const ChannelEngine::Report& report) {
    switch (report.event) {
        case ChannelEngine::Event::Opening:
            // From here on, Paused reports come from the new media and become session pauses.
            loadingMedia_ = false;
            opened_ = true;
            MaybePublishMetadata();
            break;
        case ChannelEngine::Event::Playing:
            state_ = State::Playing;
            paused_ = false;
            PublishStatus();
            bus_.Publish(bus::Playing{});
            // The engine's volume is the session's again, whatever it was told meanwhile.
            DoSetVolume(volume_);
            // A seek waits until the engine plays, because it cannot seek before then.
            if (pendingSeek_) {
                const float position = *pendingSeek_;
                pendingSeek_.reset();
                SeekRecording(position);
            }
            break;
        case ChannelEngine::Event::Paused:
            // The pause of the old media while a new one is loaded is nobody's business.
            if (!loadingMedia_) {
                DoPause();
            }
            break;
        case ChannelEngine::Event::PositionChanged:
            // A position of 1.0 or more counts as the end. Positions reported without a current
            // recording are dropped.
            if (report.position >= 1.0f) {
                OnEnd();
            } else if (const RecordingPtr recording = playlist_.Current()) {
                position_ = report.position;
                PublishStatus();
                bus_.Publish(PositionAt(recording, report.position, false));
            }
            break;
        case ChannelEngine::Event::EndReached:
            OnEnd();
            break;
        case ChannelEngine::Event::TimeChanged:
            break;  // the sync's
    }
}

void PlaybackSession::RestartSync() {
    ApplySync(sync_.Restart(rate_, ChannelSync::Clock::now()));
}

void PlaybackSession::ApplySync(std::optional<ChannelSync::Correction> correction) {
    // Corrections are dropped while the second channel has no media loaded for this recording.
    if (!correction || !secondChannelActive_) {
        return;
    }
    if (correction->kind == ChannelSync::Correction::Kind::Jump) {
        Engine(2).SeekTime(correction->timeMs);
    } else {
        Engine(2).SetRate(correction->rate);
    }
}

void PlaybackSession::OnEnd() {
    // The engine may report a final position of 1.0 and then the end itself: one end.
    if (endHandled_) {
        return;
    }
    // LoadCurrent clears the flag, so each load ends once.
    endHandled_ = true;
    if (trip_ != nullptr) {
        if (tripPart_ + 1 < trip_->parts().size()) {
            PlayTripPart(tripPart_ + 1, 0.0f, bus::StartCause::Next);
        } else {
            EndTrip();
        }
        return;
    }
    state_ = State::Ended;
    PublishStatus();
    bus_.Publish(bus::EndReached{});
    // Playing on by itself, the session passes over recordings whose files have gone since the
    // card was read (a card pulled or tidied meanwhile): each is reported, so that its row is
    // marked, and the next one that is there plays. A recording the user picks still stops on
    // its message.
    std::uint32_t next = 0;
    // Each skipped recording becomes current without an IndexSelected event, so GetNextIndex moves
    // past it. For example, if the current one is 2, 3 is missing and 4 is present, then 3 is
    // reported and 4 plays. When none is left, the list stops at its first recording.
    while (playlist_.GetNextIndex(next)) {
        const RecordingPtr recording = playlist_.At(next);
        if (recording != nullptr && FileExists(recording->path)) {
            DoPlay(bus::StartCause::Next, next);
            return;
        }
        playlist_.SetCurrentIndex(next);
        bus_.Publish(bus::FileNotFound{static_cast<std::int32_t>(next), recording, true});
    }
    SelectIndex(0);
    LoadCurrent();
    DoStop();
}

void PlaybackSession::OnMetadataRead(std::uint64_t load, RecordingPtr read) {
    // A null result is dropped as well, which leaves metadataRead_ false for this load.
    if (load != load_ || read == nullptr) {
        return;  // another recording has been loaded since
    }
    // The playlist's entry is replaced with the recording that carries its metadata.
    playlist_.Replace(playlist_.currentIndex(), read);
    metadataRead_ = true;
    PublishStatus();
    MaybePublishMetadata();
}

void PlaybackSession::MaybePublishMetadata() {
    // This runs once per load, when both the first engine's Opening and the metadata have come, in
    // whichever order they arrive.
    if (!opened_ || !metadataRead_ || metadataPublished_) {
        return;
    }
    // The flag is set before the null test, so a null current recording is not tried again.
    metadataPublished_ = true;
    const RecordingPtr recording = playlist_.Current();
    if (recording == nullptr) {
        return;
    }
    const auto index = static_cast<std::int32_t>(playlist_.currentIndex());
    bus_.Publish(bus::MetadataRequested{index, recording});
    WriteLog(logline::kSecondChannelMetadata);
    // The second engine is loaded, muted, only for recordings with two or more video tracks.
    // secondChannelActive_ then lets corrections through, and RestartSync starts the comparison
    // from this moment.
    if (recording->videoTrackCount >= 2) {
        ChannelEngine& second = Engine(2);
        second.Pause();
        WriteLog(logline::kSecondChannelMedia);
        secondHasMetadata_ = recording->metadataLoaded;
        media_[1] = second.Load(recording->path, 0);
        secondTrackRequested_ = false;
        second.Play();
        secondChannelActive_ = true;
        RestartSync();
    }
    bus_.Publish(bus::MetadataReady{index, recording});
}
