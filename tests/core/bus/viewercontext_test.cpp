/*
 * Exercises the viewer context's dispatcher, which runs posted work and delivers notifications to
 * registered listeners on its own thread. Listeners record each delivery in a journal guarded by a
 * mutex, because the dispatcher writes it while the test thread reads it. Each test queues with
 * Notify or Post, drains by posting markers and waiting for them, and compares the journal with
 * the expected sequence. The cases cover registration order, work that publishes in line, posts
 * made from inside a delivery, removal during a delivery, shutdown, and ordering across several
 * sending threads.
 */
#include "core/bus/viewercontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bus::Kind;

// How the journal writes a kind.
std::string N(Kind kind) {
    // A kind is journaled as its underlying integer, so the expected lists build the same text
    // from the enum.
    return std::to_string(static_cast<int>(kind));
}

// Records every delivery as "name:kind number" into a shared journal.
class RecordingListener : public IListener {
public:
    RecordingListener(std::string name, std::vector<std::string>& journal, std::mutex& lock)
        : name_(std::move(name)), journal_(journal), lock_(lock) {}

    void update(const bus::Notification& notification) override {
        {
            // The entry is made under the lock, and onUpdate runs only after the lock is released,
            // because hooks may block on another mutex or call back into the context.
            std::lock_guard guard(lock_);
            journal_.push_back(name_ + ":" +
                               std::to_string(static_cast<int>(KindOf(notification))));
        }
        if (onUpdate) {
            onUpdate(notification);
        }
    }

    std::function<void(const bus::Notification&)> onUpdate;

private:
    std::string name_;
    std::vector<std::string>& journal_;
    std::mutex& lock_;
};

class ViewerContextTest : public ::testing::Test {
protected:
    // Waits until everything posted so far, and everything those deliveries posted in turn, has
    // reached every listener.
    void Drain() {
        // A marker posted at the back of the queue runs once everything before it is done.
        // Notifications posted from inside those deliveries land behind the first marker, so a
        // second round waits for them as well. Chains that re-post more than once are not covered
        // by two rounds.
        DrainOnce();
        DrainOnce();
    }

    // Posts work and waits until the dispatcher has run it.
    void DrainOnce() {
        std::promise<void> reached;
        context.Post([&] { reached.set_value(); });
        // The five-second limit turns a stalled dispatcher into a failure instead of a hang. The
        // ASSERT returns only from this helper.
        ASSERT_EQ(reached.get_future().wait_for(5s), std::future_status::ready);
    }

    std::vector<std::string> Journal() {
        std::lock_guard guard(journalLock);
        return journal;
    }

    std::mutex journalLock;
    std::vector<std::string> journal;
    CViewerContext context;
};

TEST_F(ViewerContextTest, DeliversEachNotificationToAllListenersInRegistrationOrder) {
    RecordingListener main("main", journal, journalLock), player("player", journal, journalLock);
    context.AddListener(main);
    context.AddListener(player);
    context.Notify(bus::PlaylistUpdated{});
    context.Notify(bus::RecordingsOpened{});
    context.Notify(bus::IndexSelected{});
    context.Notify(bus::MediaLoading{});
    context.Notify(bus::RecordingStarted{});
    Drain();
    // Expected order: each kind in the order it was notified, and within each kind main before
    // player, as they were registered.
    std::vector<std::string> expected;
    for (Kind kind : {Kind::PlaylistUpdated, Kind::RecordingsOpened, Kind::IndexSelected,
                      Kind::MediaLoading, Kind::RecordingStarted}) {
        expected.push_back("main:" + N(kind));
        expected.push_back("player:" + N(kind));
    }
    EXPECT_EQ(Journal(), expected);
}

// Work and notifications share one order; what work publishes reaches every listener before
// the next piece of work runs.
TEST_F(ViewerContextTest, WorkRunsInPostingOrderAndPublishesToEveryoneAtOnce) {
    RecordingListener a("a", journal, journalLock), b("b", journal, journalLock);
    context.AddListener(a);
    context.AddListener(b);
    context.Notify(bus::PlayToggled{});
    context.Post([&] {
        {
            std::lock_guard guard(journalLock);
            journal.push_back("work");
        }
        // Posted work runs on the dispatcher thread; the test thread checks later that it is not
        // on it.
        EXPECT_TRUE(context.OnDispatcher());
        context.Publish(bus::Stopped{});
        context.Publish(bus::RecordingStarted{});
    });
    context.Notify(bus::Paused{});
    Drain();
    EXPECT_FALSE(context.OnDispatcher());
    const std::string toggled = N(Kind::PlayToggled), stopped = N(Kind::Stopped),
                      started = N(Kind::RecordingStarted), paused = N(Kind::Paused);
    // Both published kinds reach both listeners inside the work, before Paused, even though Paused
    // was queued right after the Post.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:" + toggled, "b:" + toggled, "work",
                                                   "a:" + stopped, "b:" + stopped, "a:" + started,
                                                   "b:" + started, "a:" + paused, "b:" + paused}));
}

TEST_F(ViewerContextTest, PostFromInsideUpdateIsDeliveredAfterTheCurrentOneReachedEveryone) {
    RecordingListener a("a", journal, journalLock), b("b", journal, journalLock);
    a.onUpdate = [&](const bus::Notification& notification) {
        if (std::holds_alternative<bus::EndReached>(notification)) {
            // This Notify only queues, so b still receives EndReached before either listener sees
            // IndexSelected.
            context.Notify(bus::IndexSelected{1});
        }
    };
    context.AddListener(a);
    context.AddListener(b);
    context.Notify(bus::EndReached{});
    Drain();
    const std::string ended = N(Kind::EndReached), selected = N(Kind::IndexSelected);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:" + ended, "b:" + ended, "a:" + selected,
                                                   "b:" + selected}));
}

TEST_F(ViewerContextTest, DataReachesTheListener) {
    RecordingListener a("a", journal, journalLock);
    std::string seenText;
    float seenPosition = 0;
    a.onUpdate = [&](const bus::Notification& notification) {
        if (const auto* taken = std::get_if<bus::SnapshotTaken>(&notification)) {
            seenText = taken->path;
        } else if (const auto* moved = std::get_if<bus::PositionChanged>(&notification)) {
            seenPosition = moved->position;
        }
    };
    context.AddListener(a);
    context.Notify(bus::SnapshotTaken{"/tmp/캡처.png"});
    // Both payloads must arrive unchanged: a path with non-ASCII characters and a float.
    context.Notify(bus::PositionChanged{.position = 0.25f});
    Drain();
    EXPECT_EQ(seenText, "/tmp/캡처.png");
    EXPECT_FLOAT_EQ(seenPosition, 0.25f);
}

TEST_F(ViewerContextTest, ListenerRemovedDuringADeliveryMissesItAndEverythingQueued) {
    RecordingListener a("a", journal, journalLock), b("b", journal, journalLock),
        c("c", journal, journalLock);
    std::mutex gate;
    a.onUpdate = [&](const bus::Notification& notification) {
        if (std::holds_alternative<bus::PlayToggled>(notification)) {
            // This waits until the test releases the gate, then removes b while the dispatcher is
            // still inside a's delivery.
            std::lock_guard wait(gate);
            context.RemoveListener(b);
        }
    };
    context.AddListener(a);
    context.AddListener(b);
    context.AddListener(c);
    gate.lock();  // keeps PLAY in delivery until PAUSE is queued behind it
    context.Notify(bus::PlayToggled{});
    context.Notify(bus::Paused{});
    gate.unlock();
    Drain();
    const std::string toggled = N(Kind::PlayToggled), paused = N(Kind::Paused);
    // b appears nowhere: it is dropped both from the delivery already under way and from the
    // queued Paused. c, registered after it, receives both.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:" + toggled, "c:" + toggled, "a:" + paused,
                                                   "c:" + paused}));
}

TEST_F(ViewerContextTest, PostsAfterShutdownAreDropped) {
    RecordingListener a("a", journal, journalLock);
    context.AddListener(a);
    // After StopRunning, the Notify is dropped and Shutdown may be called more than once.
    context.StopRunning();
    context.Notify(bus::PlayToggled{});
    context.Shutdown();
    context.Shutdown();  // idempotent
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(context.IsRunning());
}

TEST_F(ViewerContextTest, PostsFromManyThreadsKeepEachSendersOrder) {
    std::vector<std::int32_t> seen[4];
    std::mutex seenLock;
    // Each sender numbers its notifications sender × 10000 + i.
    struct Collector : IListener {
        std::function<void(std::int32_t)> take;
        void update(const bus::Notification& notification) override {
            if (const auto* selected = std::get_if<bus::IndexSelected>(&notification))
                take(selected->index);
        }
    } collector;
    collector.take = [&](std::int32_t number) {
        std::lock_guard g(seenLock);
        // For example, sender 2's sixteenth post is 20015. 20015 / 10000 = 2 picks the list, and
        // 20015 % 10000 = 15 is stored in it.
        seen[number / 10000].push_back(number % 10000);
    };
    context.AddListener(collector);
    std::vector<std::thread> senders;
    for (int sender = 0; sender < 4; ++sender) {
        senders.emplace_back([&, sender] {
            for (int i = 0; i < 2000; ++i) {
                context.Notify(bus::IndexSelected{sender * 10000 + i});
            }
        });
    }
    for (auto& t : senders)
        t.join();
    Drain();
    // The collector is a local of this test body, while the context is a fixture member that
    // outlives it, so the collector is removed before it goes out of scope.
    context.RemoveListener(collector);
    for (const auto& list : seen) {
        // 2000 entries per sender mean none was lost. A sorted list means each sender's posts
        // arrived in that sender's own order, however the senders interleaved.
        ASSERT_EQ(list.size(), 2000u);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    }
}

}  // namespace
