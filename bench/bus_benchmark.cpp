// Event bus: idle post-to-delivery latency, and burst throughput to eight listeners.
#include "core/bus/viewercontext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Counts deliveries of one kind and wakes a waiter when a target count is reached.
class CountingListener : public IListener {
public:
    // Ignores every notification but PositionChanged, stores the delivery time, and wakes the
    // waiter on the delivery that brings the count to the target.
    void update(const bus::Notification& notification) override {
        if (!std::holds_alternative<bus::PositionChanged>(notification)) {
            return;
        }
        deliveredAt_ = Clock::now();
        // fetch_add returns the count before this delivery, so adding 1 gives the new count: with
        // a target of 1, the first delivery wakes the waiter.
        if (delivered_.fetch_add(1, std::memory_order_release) + 1 == target_) {
            // Notifying under the lock that Wait holds while it checks its predicate keeps the
            // wake-up from falling between that check and the sleep.
            std::lock_guard lock(lock_);
            reached_.notify_all();
        }
    }

    // Must be called before the posts it counts, since it resets the count.
    void Expect(std::uint64_t target) {
        delivered_ = 0;
        target_ = target;
    }
    void Wait() {
        std::unique_lock lock(lock_);
        reached_.wait(lock,
                      [this] { return delivered_.load(std::memory_order_acquire) >= target_; });
    }
    // Read after Wait returns: the acquire load there pairs with the release increment made after
    // this time was stored.
    Clock::time_point deliveredAt() const { return deliveredAt_; }

private:
    std::atomic<std::uint64_t> delivered_{0};
    std::atomic<std::uint64_t> target_{0};
    Clock::time_point deliveredAt_;
    std::mutex lock_;
    std::condition_variable reached_;
};

// The dispatcher is idle before every post: the figure is the wake-up latency of the bus.
void BM_IdleLatency(benchmark::State& state) {
    CViewerContext context;
    CountingListener listener;
    context.AddListener(listener);
    std::vector<double> latencies;
    // Each iteration's time runs from the post to the listener's own delivery stamp, not to Wait's
    // return.
    for (auto _ : state) {
        listener.Expect(1);
        const auto posted = Clock::now();
        context.Notify(bus::PositionChanged{});
        listener.Wait();
        const double seconds =
            std::chrono::duration<double>(listener.deliveredAt() - posted).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // With 5000 sorted samples, p50 is index 2500 and p99 is index 4950.
        state.counters["p50_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    }
    // The listener is declared after the context and is destroyed first, so it leaves the bus
    // here.
    context.RemoveListener(listener);
}
BENCHMARK(BM_IdleLatency)->UseManualTime()->Iterations(5000);

// A burst posted back to back from one thread while eight listeners take every notification.
void BM_BurstThroughput(benchmark::State& state) {
    constexpr int kBurst = 100000;
    CViewerContext context;
    std::vector<CountingListener> listeners(8);
    for (auto& listener : listeners) {
        context.AddListener(listener);
    }
    for (auto _ : state) {
        for (auto& listener : listeners) {
            listener.Expect(kBurst);
        }
        for (int i = 0; i < kBurst; ++i) {
            context.Notify(bus::PositionChanged{.position = static_cast<float>(i)});
        }
        // The iteration ends once the last listener has taken all kBurst notifications.
        listeners.back().Wait();
    }
    // Each iteration counts 100,000 posts as items.
    state.SetItemsProcessed(state.iterations() * kBurst);
    for (auto& listener : listeners) {
        context.RemoveListener(listener);
    }
}
BENCHMARK(BM_BurstThroughput)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
