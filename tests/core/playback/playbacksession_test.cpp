/*
 * Drives a PlaybackSession wired to a viewer-context bus and two fake channel engines. Engine
 * events go in through Tell and TellOf, and each test reads back two things: what the session
 * published, through Heard, and what it asked of each engine, through each fake's Take. The
 * fixture registers the listener, gives each engine a reporter bound to its channel number, and
 * only then attaches the engines. ReadStandIn replaces the metadata reader with fixed length,
 * track, chunk and GPS values so readouts can be predicted. The session works on the bus's
 * dispatcher, so tests post markers through Drain and wait for them before checking.
 * TripPlaybackTest reuses the fixture to play several recordings as one timeline.
 */
#include "core/playback/playbacksession.h"

#include "core/bus/viewercontext.h"
#include "testsupport/fakechannelengine.h"
#include "testsupport/tempdir.h"
#include "testsupport/waituntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::FakeChannelEngine;
using testsupport::WaitUntil;
using Event = ChannelEngine::Event;
using bus::Kind;
using Kinds = std::vector<Kind>;
using Calls = std::vector<std::string>;

// Hears what the session publishes.
class Heard : public IListener {
public:
    // The bus calls this, possibly from its dispatcher thread while the test thread reads, so
    // every access to heard_ and taken_ goes through lock_.
    void update(const bus::Notification& notification) override {
        std::lock_guard lock(lock_);
        heard_.push_back(notification);
    }
    // The kinds heard since the last Take.
    Kinds Take() {
        std::lock_guard lock(lock_);
        Kinds kinds;
        for (const bus::Notification& n : heard_) {
            kinds.push_back(bus::KindOf(n));
        }
        // Taken notifications are kept in taken_ rather than dropped, so Last can still return a
        // notification after a Take has cleared heard_.
        taken_.insert(taken_.end(), heard_.begin(), heard_.end());
        heard_.clear();
        return kinds;
    }
    // The last notification of type T heard so far.
    template <class T>
    T Last() {
        std::lock_guard lock(lock_);
        // Searches heard_ before taken_, each from newest to oldest, so the latest untaken
        // notification of type T wins over any taken one.
        for (auto* list : {&heard_, &taken_}) {
            for (auto it = list->rbegin(); it != list->rend(); ++it) {
                if (const T* found = std::get_if<T>(&*it)) {
                    return *found;
                }
            }
        }
        // The test is marked failed but goes on with a default-constructed T, so the checks that
        // follow compare against empty fields.
        ADD_FAILURE() << "never heard " << typeid(T).name();
        return {};
    }
    // Looks only at untaken notifications, so WaitFor is not satisfied by a kind that an earlier
    // Take already consumed.
    bool Has(Kind kind) {
        std::lock_guard lock(lock_);
        return std::any_of(heard_.begin(), heard_.end(),
                           [kind](const bus::Notification& n) { return bus::KindOf(n) == kind; });
    }

private:
    std::mutex lock_;
    std::vector<bus::Notification> heard_;
    std::vector<bus::Notification> taken_;
};

// A recording's metadata as the reader finds it: 60 s, two channels unless the name says
// "one", one GPS fix a second at 10 km/h times the second, 30 chunks.
RecordingPtr ReadStandIn(const CRecordingInfo& recording) {
    // Works on a copy, so the recording passed in stays as it was; the returned copy is what
    // MetadataReady carries, and it is checked for metadataLoaded.
    auto read = std::make_shared<CRecordingInfo>(recording);
    read->metadataLoaded = true;
    read->durationSeconds = 60;
    read->videoChunkCount = 30;
    // Any name containing "one" reads as one track, and that includes the "gone" names.
    read->videoTrackCount = recording.fileName.find("one") != std::string::npos ? 1 : 2;
    for (int second = 0; second < 60; ++second) {
        // Speed is 10 km/h per second of recording, so position 0.5 of 60 s gives second 30 and
        // 300 km/h; latitude grows by 0.001 per second.
        read->gpsSamples.push_back({37.0 + second / 1000.0, 127.0, 10.0 * second});
    }
    return read;
}

class PlaybackSessionTest : public ::testing::Test {
protected:
    PlaybackSessionTest() {
        bus.AddListener(heard);
        // The engine held in `first` reports as channel 1 and the one in `second` as channel 2;
        // the expected calls in every test rely on this pairing.
        first.SetReportHandler(session.ReporterFor(1));
        second.SetReportHandler(session.ReporterFor(2));
        session.AttachEngines(&first, &second);
    }
    // Runs before any member is destroyed, so the dispatcher stops while the session, the engines
    // and the listener still exist.
    ~PlaybackSessionTest() override { bus.Shutdown(); }

    // Recordings named "<name>.mp4" of the given types (1 Event, 2 Always, 3 Parking); those
    // whose name starts with "gone" have no file.
    RecordingList Make(const std::vector<std::pair<std::string, int>>& recordings) {
        RecordingList list;
        for (const auto& [name, type] : recordings) {
            const std::string path = (dir.path() / (name + ".mp4")).string();
            // A one-byte file is enough for the session to find it; "gone" names get a list entry
            // whose path has no file behind it.
            if (!name.starts_with("gone")) {
                std::ofstream(path) << "x";
            }
            // Every recording shares one timestamp, and the int is cast straight to RecordingType:
            // 1 Event, 2 Always, 3 Parking.
            list.push_back(std::make_unique<CRecordingInfo>(DateTime{2024, 5, 2, 9, 11, 55},
                                                            static_cast<RecordingType>(type), path,
                                                            name + ".mp4"));
        }
        return list;
    }
    // Rebuilds the same path Make used, so expected engine calls such as "load(<path>,30)" can be
    // spelled out.
    std::string PathOf(const std::string& name) const {
        return (dir.path() / (name + ".mp4")).string();
    }

    // Waits until the dispatcher has run everything posted so far.
    void Drain() {
        // A marker only proves that tasks posted before it have run; a second marker also waits
        // for follow-up tasks those tasks posted behind the first one.
        for (int round = 0; round < 2; ++round) {
            std::promise<void> reached;
            bus.Post([&] { reached.set_value(); });
            // Fails the helper after 5 s if the dispatcher is stuck, so a hung session fails the
            // test instead of blocking it.
            ASSERT_EQ(reached.get_future().wait_for(5s), std::future_status::ready);
        }
    }
    // Waits until the session has published `kind`.
    void WaitFor(Kind kind) {
        // Polls Has until the kind shows up, then drains so that anything the dispatcher posted in
        // reaction to it has also run.
        ASSERT_TRUE(WaitUntil([&] { return heard.Has(kind); }))
            << "never heard kind " << static_cast<int>(kind);
        Drain();
    }
    // Loads `recordings` and has the first one open and play in both channels.
    void LoadAndPlay(RecordingList recordings) {
        // Load, then Opening, which starts the metadata read and channel 2, then Playing on
        // channel 1 only. Afterwards all three records are taken, so each test starts with empty
        // lists.
        session.SetRecordings(std::move(recordings));
        Drain();
        first.Tell(Event::Opening);
        WaitFor(Kind::MetadataReady);
        first.Tell(Event::Playing);
        Drain();
        heard.Take();
        first.Take();
        second.Take();
    }

    TempDir dir;
    CViewerContext bus;
    Heard heard;
    FakeChannelEngine first;
    FakeChannelEngine second;
    PlaybackSession session{bus, &ReadStandIn};
};

TEST_F(PlaybackSessionTest, ALoadPlaysTheFirstRecordingInBothChannels) {
    session.SetRecordings(Make({{"a", 2}, {"b", 2}}));
    Drain();
    EXPECT_EQ(heard.Take(),
              (Kinds{Kind::PlaylistUpdated, Kind::RecordingsOpened, Kind::IndexSelected,
                     Kind::MediaLoading, Kind::RecordingStarted}));
    EXPECT_EQ(heard.Last<bus::RecordingsOpened>().recordings->size(), 2u);
    // The second argument of load is the volume, here the starting 30; channel 2 is only paused
    // until channel 1 reports Opening.
    EXPECT_EQ(first.Take(), (Calls{"pause", "load(" + PathOf("a") + ",30)", "play"}));
    EXPECT_EQ(second.Take(), (Calls{"pause"}));

    // The engine opens the file; the metadata, read meanwhile, goes out, and channel 2 starts.
    first.Tell(Event::Opening);
    WaitFor(Kind::MetadataReady);
    EXPECT_EQ(heard.Take(), (Kinds{Kind::MetadataRequested, Kind::MetadataReady}));
    const RecordingPtr published = heard.Last<bus::MetadataReady>().recording;
    ASSERT_NE(published, nullptr);
    EXPECT_TRUE(published->metadataLoaded);
    EXPECT_EQ(session.status()->recording, published);
    // Channel 2 loads the same file at volume 0 and stays muted.
    EXPECT_EQ(second.Take(), (Calls{"pause", "load(" + PathOf("a") + ",0)", "play"}));

    // Playing: the volume is applied again; channel 2 playing picks its video track, once.
    first.Tell(Event::Playing);
    // Channel 2 reports Playing twice, but the expected calls hold a single track(1): the track is
    // picked only once.
    second.Tell(Event::Playing);
    second.Tell(Event::Playing);
    Drain();
    EXPECT_EQ(heard.Take(), (Kinds{Kind::Playing, Kind::VolumeChanged}));
    EXPECT_EQ(first.Take(), (Calls{"volume(30)"}));
    EXPECT_EQ(second.Take(), (Calls{"track(1)"}));
    EXPECT_EQ(session.status()->state, PlaybackSession::State::Playing);
}

// A second load given before the first was carried out: the playlist ends up with the second.
TEST_F(PlaybackSessionTest, TheLatestLoadIsThePlaylist) {
    std::promise<void> release;
    // Blocks the dispatcher so that both SetRecordings calls are queued before either runs; the
    // shared_future keeps the lambda copyable.
    bus.Post([future = release.get_future().share()] { future.wait(); });
    session.SetRecordings(Make({{"a", 2}, {"b", 2}}));
    session.SetRecordings(Make({{"c", 1}}));
    release.set_value();
    Drain();
    const auto status = session.status();
    ASSERT_EQ(status->recordings->size(), 1u);
    EXPECT_EQ(status->recording->path, PathOf("c"));
    // A final "play" shows that c, the later list, was loaded and started.
    EXPECT_EQ(first.Take().back(), "play");
    EXPECT_EQ(heard.Last<bus::RecordingsOpened>().recordings->size(), 1u);
}

TEST_F(PlaybackSessionTest, AOneChannelRecordingLeavesTheSecondChannelAlone) {
    LoadAndPlay(Make({{"one", 2}}));
    EXPECT_EQ(second.calls(), Calls{});
    // With a single channel the snapshot goes to channel 1 under the exact path given, without the
    // "(TrackN)" suffix a two-channel capture adds.
    session.Capture(PathOf("shot"), {});
    Drain();
    EXPECT_EQ(first.Take(), (Calls{"snapshot(" + PathOf("shot") + ")"}));
    EXPECT_EQ(second.Take(), Calls{});
}

// listType 0 shows every recording and 1 only Event ones. Example: in {a Event, b Always, c Event}
// under filter 1, the end of a skips b and starts c at index 2. Past the last recording, the first
// one is loaded and stopped.
TEST_F(PlaybackSessionTest, TheEndOfARecordingPlaysTheNextWithinTheFilter) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int>> recordings;
        std::int32_t listType;
        Event end;  // the end itself, or a position of 1.0
        Kinds kinds;
        std::uint32_t index;
    } cases[] = {
        {"next in the list",
         {{"a", 2}, {"b", 2}},
         0,
         Event::EndReached,
         {Kind::EndReached, Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted},
         1},
        {"a final position counts as the end",
         {{"a", 2}, {"b", 2}},
         0,
         Event::PositionChanged,
         {Kind::EndReached, Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted},
         1},
        {"the next event skips the others",
         {{"a", 1}, {"b", 2}, {"c", 1}},
         1,
         Event::EndReached,
         {Kind::EndReached, Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted},
         2},
        {"after the last, the first is loaded and stopped",
         {{"a", 2}},
         0,
         Event::EndReached,
         {Kind::EndReached, Kind::IndexSelected, Kind::MediaLoading, Kind::Stopped},
         0},
        {"no other event: stop",
         {{"a", 1}, {"b", 2}},
         1,
         Event::EndReached,
         {Kind::EndReached, Kind::IndexSelected, Kind::MediaLoading, Kind::Stopped},
         0},
        {"files gone since the load are reported and passed over",
         {{"a", 2}, {"gone", 2}, {"gone too", 1}, {"d", 2}},
         0,
         Event::EndReached,
         {Kind::EndReached, Kind::FileNotFound, Kind::FileNotFound, Kind::IndexSelected,
          Kind::MediaLoading, Kind::RecordingStarted},
         3},
        {"nothing left to play: stop",
         {{"a", 2}, {"gone", 2}},
         0,
         Event::EndReached,
         {Kind::EndReached, Kind::FileNotFound, Kind::IndexSelected, Kind::MediaLoading,
          Kind::Stopped},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndPlay(Make(c.recordings));
        session.SetListType(c.listType);
        // The media id of the ending recording is kept so that its EndReached can be sent again
        // after the session has moved on. The expected kinds hold a single EndReached, which shows
        // the duplicate is ignored.
        const std::uint64_t ending = first.media();
        first.Tell(c.end, 1.0f);
        first.TellOf(ending, Event::EndReached);  // the same end again: acted upon once
        Drain();
        EXPECT_EQ(heard.Take(), c.kinds);
        EXPECT_EQ(session.status()->index, c.index);
        const Calls calls = first.Take();
        ASSERT_FALSE(calls.empty());
        // The last engine call tells the two outcomes apart: "stop" when no recording is left,
        // "play" when the next one started.
        EXPECT_EQ(calls.back(), c.kinds.back() == Kind::Stopped ? "stop" : "play");
    }
}

// List: a Event, b Always, c Event, d Always. "next event" goes from 0 to 2, skipping b; "previous
// event" goes from 2 to 0; Next at index 3 wraps to 0; Previous at index 0 stops there.
TEST_F(PlaybackSessionTest, PreviousAndNextStepWithinTheFilterAndStartOver) {
    const struct {
        const char* what;
        std::int32_t listType;
        std::uint32_t from;
        bool next;
        Kinds kinds;
        std::uint32_t index;
    } cases[] = {
        {"next", 0, 0, true, {Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted}, 1},
        {"next at the last starts over",
         0,
         3,
         true,
         {Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted},
         0},
        {"next event",
         1,
         0,
         true,
         {Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted},
         2},
        {"previous",
         0,
         2,
         false,
         {Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted},
         1},
        {"previous event",
         1,
         2,
         false,
         {Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted},
         0},
        {"previous at the first stops",
         0,
         0,
         false,
         {Kind::IndexSelected, Kind::MediaLoading, Kind::Stopped},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndPlay(Make({{"a", 1}, {"b", 2}, {"c", 1}, {"d", 2}}));
        session.SetListType(c.listType);
        // Moves to the starting index and then takes its notifications, so the checks see only
        // what Next or Previous published.
        session.PlayRecording(c.from);
        Drain();
        heard.Take();
        c.next ? session.Next() : session.Previous();
        Drain();
        EXPECT_EQ(heard.Take(), c.kinds);
        EXPECT_EQ(session.status()->index, c.index);
        if (c.kinds.back() == Kind::RecordingStarted) {
            // The start cause tells the listener whether Next or Previous started the recording.
            EXPECT_EQ(heard.Last<bus::RecordingStarted>().cause,
                      c.next ? bus::StartCause::Next : bus::StartCause::Previous);
        }
    }
}

// Under a filter, Previous at the first recording it shows stops on that recording, not on the
// list's first, which the filter hides.
TEST_F(PlaybackSessionTest, PreviousAtTheFirstOfAFilterStopsOnIt) {
    // Under filter 1 only b, at index 1, is shown, so Previous from b has nowhere to go and stops
    // on b.
    LoadAndPlay(Make({{"a", 2}, {"b", 1}, {"c", 2}}));
    session.SetListType(1);
    session.PlayRecording(1);
    Drain();
    heard.Take();
    session.Previous();
    Drain();
    EXPECT_EQ(heard.Take(), (Kinds{Kind::IndexSelected, Kind::MediaLoading, Kind::Stopped}));
    EXPECT_EQ(session.status()->index, 1u);
    EXPECT_EQ(session.status()->recording->path, PathOf("b"));
    EXPECT_EQ(session.status()->state, PlaybackSession::State::Stopped);
}

TEST_F(PlaybackSessionTest, AMissingFileStopsBothChannelsAndIsReported) {
    LoadAndPlay(Make({{"a", 2}, {"gone", 2}, {"c", 2}}));
    session.Next();
    Drain();
    // Stepping onto a missing file still publishes RecordingStarted, with fileFound false,
    // followed by FileNotFound; unlike the end-of-recording path, Next does not pass over it.
    EXPECT_EQ(heard.Take(), (Kinds{Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted,
                                   Kind::FileNotFound}));
    EXPECT_FALSE(heard.Last<bus::RecordingStarted>().fileFound);
    EXPECT_EQ(heard.Last<bus::FileNotFound>().index, 1);
    EXPECT_EQ(first.Take().back(), "stop");
    // Channel 2 gets only "stop": it was never loaded for the missing file.
    EXPECT_EQ(second.Take(), (Calls{"stop"}));
    EXPECT_EQ(session.status()->state, PlaybackSession::State::Stopped);

    // The playlist goes on past it.
    session.Next();
    Drain();
    EXPECT_EQ(heard.Take(),
              (Kinds{Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted}));
    EXPECT_EQ(first.Take().back(), "play");
}

TEST_F(PlaybackSessionTest, PausesAreReportedExceptTheOneOfALoad) {
    LoadAndPlay(Make({{"a", 2}, {"b", 2}}));
    session.Next();
    Drain();
    heard.Take();
    // This pause is the one the session itself requested when Next loaded b, so no notification is
    // expected for it.
    first.Tell(Event::Paused);  // the old media paused for the load
    Drain();
    EXPECT_EQ(heard.Take(), Kinds{});

    first.Tell(Event::Opening);
    WaitFor(Kind::MetadataReady);
    heard.Take();
    second.Take();
    // After Opening for the new media, a pause counts as the user's; it is reported, and channel 2
    // gets pause_if_playing.
    first.Tell(Event::Paused);  // the user's pause, say from the engine's own controls
    Drain();
    EXPECT_EQ(heard.Take(), Kinds{Kind::Paused});
    EXPECT_EQ(second.Take(), Calls{"pause_if_playing"});
    EXPECT_EQ(session.status()->state, PlaybackSession::State::Paused);
}

TEST_F(PlaybackSessionTest, LateReportsOfEarlierMediaAreDropped) {
    LoadAndPlay(Make({{"a", 2}, {"b", 2}}));
    const std::uint64_t earlier = first.media();
    session.Next();
    Drain();
    heard.Take();
    // Position, end and playing reports tagged with a's media id arrive after Next chose b; none
    // are published, and the index stays 1.
    first.TellOf(earlier, Event::PositionChanged, 0.9f);
    first.TellOf(earlier, Event::EndReached);
    first.TellOf(earlier, Event::Playing);
    Drain();
    EXPECT_EQ(heard.Take(), Kinds{});
    EXPECT_EQ(session.status()->index, 1u);
}

TEST_F(PlaybackSessionTest, PositionsCarryTheMomentOfTheRecording) {
    LoadAndPlay(Make({{"a", 2}}));
    first.Tell(Event::PositionChanged, 0.5f);
    Drain();
    // 0.5 of a 60 s recording is second 30; ReadStandIn's fix for that second carries 300 km/h.
    const bus::PositionChanged at = heard.Last<bus::PositionChanged>();
    EXPECT_EQ(at.moment.second, 30);
    ASSERT_TRUE(at.moment.gps.has_value());
    EXPECT_DOUBLE_EQ(at.moment.gps->speedKmh, 300.0);
    EXPECT_FLOAT_EQ(session.status()->position, 0.5f);
}

TEST_F(PlaybackSessionTest, ASeekWhilePausedMovesBothChannelsAndTheNewestSeekWins) {
    LoadAndPlay(Make({{"a", 2}}));
    session.Pause();
    Drain();
    heard.Take();
    first.Take();
    second.Take();

    // Three seeks asked for while the dispatcher is busy: only the last is carried out.
    std::promise<void> release;
    // Holds the dispatcher while all three seeks queue, so coalescing can be seen: only seek(0.5)
    // reaches each engine.
    bus.Post([future = release.get_future().share()] { future.wait(); });
    session.Seek(0.1f);
    session.Seek(0.2f);
    session.Seek(0.5f);
    release.set_value();
    Drain();
    EXPECT_EQ(heard.Take(), Kinds{Kind::PositionChanged});
    EXPECT_EQ(first.Take(), Calls{"seek(0.5)"});
    EXPECT_EQ(second.Take(), Calls{"seek(0.5)"});
    const bus::PositionChanged seek = heard.Last<bus::PositionChanged>();
    EXPECT_TRUE(seek.bySeek);
    // While paused, the seek itself publishes a PositionChanged with bySeek set and the readout
    // for second 30, because no playing engine will report one.
    EXPECT_EQ(seek.moment.second, 30) << "the readouts follow a paused seek too";
}

TEST_F(PlaybackSessionTest, RewindAndFastForwardStepByIntervalOrChunk) {
    LoadAndPlay(Make({{"a", 2}}));
    first.Tell(Event::PositionChanged, 0.5f);
    const struct {
        const char* what;
        bool paused;
        std::int32_t interval;
        int direction;
        const char* seek;
    } cases[] = {
        // 60 s: (10000 / 60) × 5 = 830 units; 30 chunks: 333 units.
        {"forward by the interval", false, 5, +1, "seek(0.583)"},
        {"back by the interval", false, 5, -1, "seek(0.417)"},
        {"a longer interval", false, 10, +1, "seek(0.666)"},
        {"paused: one chunk", true, 5, +1, "seek(0.5333)"},
    };
    // Each case seeks to 0.5, which is 5000 units, then steps. Playing with interval 5: ±830 gives
    // 5830 or 4170, so 0.583 or 0.417; interval 10: +1660 gives 0.666; paused: +333 gives 0.5333.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.paused) {
            session.Pause();
        } else {
            first.Tell(Event::Playing);
        }
        // The seek(0.5) is drained and taken before Step, so the step is the only call checked.
        session.SetScanInterval(c.interval);
        session.Seek(0.5f);
        Drain();
        first.Take();
        session.Step(c.direction);
        Drain();
        EXPECT_EQ(first.Take(), Calls{c.seek});
    }
}

TEST_F(PlaybackSessionTest, RateBrightnessAndVolumeReachTheirChannels) {
    LoadAndPlay(Make({{"a", 2}}));
    session.SetRate(2.0f);
    session.SetBrightness(1.5f);
    session.SetVolume(55);
    Drain();
    EXPECT_EQ(heard.Take(),
              (Kinds{Kind::RateChanged, Kind::BrightnessChanged, Kind::VolumeChanged}));
    // Rate and brightness go to both channels, volume only to channel 1.
    EXPECT_EQ(first.Take(), (Calls{"rate(2)", "brightness(1.5)", "volume(55)"}));
    EXPECT_EQ(second.Take(), (Calls{"rate(2)", "brightness(1.5)"})) << "channel 2 stays muted";

    // The volume holds for the next recording too.
    session.PlayRecording(0);
    Drain();
    // Index 1 skips the "pause" that comes before the load; the load now carries volume 55 instead
    // of 30.
    EXPECT_EQ(first.Take()[1], "load(" + PathOf("a") + ",55)");
}

// Channel 2 plays on channel 1's clock: a small offset is played back in at a corrected rate,
// a large one jumped over; a seek, pause or rate starts the comparison afresh at the chosen rate.
TEST_F(PlaybackSessionTest, TheSecondChannelFollowsTheFirstChannelsClock) {
    LoadAndPlay(Make({{"a", 2}}));
    const auto now = ChannelEngine::Clock::now();
    // At the same instant, channel 2 at 800 ms trails channel 1 at 1000 ms by 200 ms; only channel
    // 2 is corrected, with rate 1.2, and channel 1 is left alone.
    second.TellTime(800, now);
    first.TellTime(1000, now);
    Drain();
    EXPECT_EQ(second.Take(), Calls{"rate(1.2)"});
    EXPECT_EQ(first.Take(), Calls{});

    session.Seek(0.5f);
    Drain();
    // The seek also sets channel 2's rate back to 1, the chosen rate, so the comparison starts
    // over.
    EXPECT_EQ(second.Take(), (Calls{"seek(0.5)", "rate(1)"}));

    // Far behind once a seek has had time to show: a jump, aimed a little ahead.
    const auto later = ChannelEngine::Clock::now() + ChannelSync::kJumpSettle;
    second.TellTime(30000, later);
    first.TellTime(31000, later);
    Drain();
    EXPECT_EQ(second.Take(), Calls{"seek_time(31150)"});

    // Paused channels are not compared.
    session.Pause();
    Drain();
    second.Take();
    // After Pause, a 31 s gap draws no call at all.
    const auto paused = ChannelEngine::Clock::now() + ChannelSync::kJumpSettle;
    second.TellTime(0, paused);
    first.TellTime(31000, paused);
    Drain();
    EXPECT_EQ(second.Take(), Calls{});
}

TEST_F(PlaybackSessionTest, CaptureWritesBothChannelsAndSaysWhatCameOfIt) {
    LoadAndPlay(Make({{"a", 2}}));
    second.SetSnapshotsWork(false);
    std::promise<PlaybackSession::CaptureResult> captured;
    session.Capture(
        PathOf("shot").replace(PathOf("shot").size() - 4, 4, ".png"),
        [&](const PlaybackSession::CaptureResult& result) { captured.set_value(result); });
    // Blocks until the callback runs, so no Drain is needed; channel 2's failed snapshot ends up
    // in missing rather than written.
    const auto outcome = captured.get_future().get();
    const std::string base = (dir.path() / "shot").string();
    EXPECT_EQ(outcome.written, (std::vector<std::string>{base + "(Track1).png"}));
    EXPECT_EQ(outcome.missing, (std::vector<std::string>{base + "(Track2).png"}));

    // Nothing current: nothing asked, an empty answer.
    PlaybackSession idle(bus, &ReadStandIn);
    std::promise<PlaybackSession::CaptureResult> none;
    idle.Capture("/tmp/x.png",
                 [&](const PlaybackSession::CaptureResult& result) { none.set_value(result); });
    EXPECT_TRUE(none.get_future().get().written.empty());
}

TEST_F(PlaybackSessionTest, PlayWithoutARecordingDoesNothing) {
    // With nothing loaded, TogglePlay and Step publish nothing and call no engine.
    session.TogglePlay();
    session.Step(+1);
    Drain();
    EXPECT_EQ(heard.Take(), Kinds{});
    EXPECT_EQ(first.calls(), Calls{});
    EXPECT_EQ(session.status()->recording, nullptr);
}

}  // namespace

// ---- Trips ----

class TripPlaybackTest : public PlaybackSessionTest {
protected:
    // Loads `recordings` and plays them all as one trip of 60 s parts, with an event at 90 s.
    void PlayTripOf(const std::vector<std::pair<std::string, int>>& recordings) {
        // Every recording becomes a part, in list order, each 60'000 ms long, with one event at
        // 90'000 ms, inside part 1.
        LoadAndPlay(Make(recordings));
        std::vector<std::uint32_t> indices;
        for (std::uint32_t i = 0; i < recordings.size(); ++i) {
            indices.push_back(i);
        }
        // Notifications and status are compared with this same pointer, so the session must pass
        // the trip along as given.
        trip = std::make_shared<const TripTimeline>(
            indices, std::vector<std::int64_t>(recordings.size(), 60'000),
            std::vector<std::int64_t>{90'000});
        session.PlayTrip(trip);
        Drain();
    }
    // Has the current part open and play.
    void OpenAndPlay() {
        // The second half of LoadAndPlay without the final Takes, so tests can still see what
        // opening a part published.
        first.Tell(Event::Opening);
        WaitFor(Kind::MetadataReady);
        first.Tell(Event::Playing);
        Drain();
    }

    std::shared_ptr<const TripTimeline> trip;
};

// One timeline: the parts follow each other with no end between them, positions count on the
// trip's clock, and only the last part's end ends the trip.
TEST_F(TripPlaybackTest, APlayingTripGoesOnFromPartToPart) {
    // Three 60 s parts make 180 s. Position 0.5 in part k gives tripMs k × 60'000 + 30'000; for
    // example, part 2 gives 150'000.
    PlayTripOf({{"a", 2}, {"b", 2}, {"c", 2}});
    EXPECT_EQ(heard.Take(),
              (Kinds{Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted}));
    EXPECT_EQ(heard.Last<bus::RecordingStarted>().trip, trip);
    EXPECT_EQ(session.status()->trip, trip);
    OpenAndPlay();
    for (const std::uint32_t part : {0u, 1u, 2u}) {
        SCOPED_TRACE(part);
        first.Tell(Event::PositionChanged, 0.5f);
        Drain();
        const bus::PositionChanged at = heard.Last<bus::PositionChanged>();
        EXPECT_EQ(at.trip, trip);
        EXPECT_EQ(at.tripMs, part * 60'000 + 30'000);
        EXPECT_EQ(at.moment.second, 30) << "the readouts stay those of the recording";
        heard.Take();
        // Ending part 0 or 1 publishes no EndReached; the next part starts with cause Next. Only
        // the end of part 2 publishes EndReached, returns to index 0 and stops.
        first.Tell(Event::EndReached);
        Drain();
        if (part < 2) {
            EXPECT_EQ(heard.Take(),
                      (Kinds{Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted}));
            EXPECT_EQ(session.status()->index, part + 1);
            EXPECT_EQ(heard.Last<bus::RecordingStarted>().cause, bus::StartCause::Next);
            OpenAndPlay();
        }
    }
    EXPECT_EQ(heard.Take(),
              (Kinds{Kind::EndReached, Kind::IndexSelected, Kind::MediaLoading, Kind::Stopped}));
    EXPECT_EQ(session.status()->index, 0u);
    EXPECT_EQ(first.Take().back(), "stop");
}

// A part whose file is gone when it is due is told and passed; a trip whose remaining parts
// are all gone ends.
TEST_F(TripPlaybackTest, APartWithoutItsFileIsPassedOver) {
    // Parts: a, gone1, c, gone2. Ending a starts index 1, reports it missing with passedOver set,
    // and goes on to c at index 2.
    PlayTripOf({{"a", 2}, {"gone1", 2}, {"c", 2}, {"gone2", 2}});
    OpenAndPlay();
    heard.Take();
    first.Tell(Event::EndReached);
    Drain();
    EXPECT_EQ(heard.Take(), (Kinds{Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted,
                                   Kind::FileNotFound, Kind::IndexSelected, Kind::MediaLoading,
                                   Kind::RecordingStarted}));
    const bus::FileNotFound missing = heard.Last<bus::FileNotFound>();
    EXPECT_EQ(missing.index, 1);
    EXPECT_TRUE(missing.passedOver);
    EXPECT_EQ(session.status()->index, 2u);
    EXPECT_EQ(first.Take().back(), "play");

    OpenAndPlay();
    heard.Take();
    // Ending c finds gone2 missing with no part after it, so the trip ends: EndReached, then index
    // 0 is loaded and stopped.
    first.Tell(Event::EndReached);
    Drain();
    EXPECT_EQ(heard.Take(), (Kinds{Kind::IndexSelected, Kind::MediaLoading, Kind::RecordingStarted,
                                   Kind::FileNotFound, Kind::EndReached, Kind::IndexSelected,
                                   Kind::MediaLoading, Kind::Stopped}));
}

// A seek is a fraction of the whole trip: within the playing part the engines seek; in another
// part that part plays and seeks once its engine plays.
TEST_F(TripPlaybackTest, ASeekFindsItsPartAcrossFiles) {
    PlayTripOf({{"a", 2}, {"b", 2}, {"c", 2}});
    OpenAndPlay();
    heard.Take();
    first.Take();
    second.Take();

    // Of 180 s, 0.25 is 45 s; 45 / 60 is 0.75 within part a, so both engines seek to that.
    session.Seek(0.25f);  // 45 s: part a at 0.75
    Drain();
    EXPECT_EQ(first.Take(), Calls{"seek(0.75)"});
    EXPECT_EQ(second.Take(), Calls{"seek(0.75)"});
    EXPECT_EQ(heard.Last<bus::PositionChanged>().tripMs, 45'000);

    // 0.75 of 180 s is 135 s, which lies in part c (120–180 s) at 15 / 60 = 0.25. Part c is loaded
    // at volume 30, and the seek waits until its engine plays.
    session.Seek(0.75f);  // 135 s: part c at 0.25
    Drain();
    EXPECT_EQ(session.status()->index, 2u);
    EXPECT_EQ(first.Take(), (Calls{"pause", "load(" + PathOf("c") + ",30)", "play"}));
    OpenAndPlay();
    const Calls calls = first.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "seek(0.25)");
    const bus::PositionChanged seek = heard.Last<bus::PositionChanged>();
    EXPECT_TRUE(seek.bySeek);
    EXPECT_EQ(seek.tripMs, 135'000);

    // Playing a recording of the list leaves the trip.
    session.PlayRecording(0);
    Drain();
    EXPECT_EQ(session.status()->trip, nullptr);
    EXPECT_EQ(heard.Last<bus::RecordingStarted>().trip, nullptr);
}
