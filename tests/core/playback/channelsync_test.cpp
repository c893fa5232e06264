#include "core/playback/channelsync.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Kind = ChannelSync::Correction::Kind;

// One report: channel, its time, and when it was made (ms after the restart).
struct Report {
    int channel;
    std::int64_t timeMs;
    int atMs;
};

struct Case {
    std::string name;
    float rate;
    std::vector<Report> reports;
    // What the last report asks of the second channel.
    std::optional<Kind> kind;
    float correctedRate = 0.0f;  // Rate
    std::int64_t jumpToMs = 0;   // Jump
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ChannelSyncCases : public testing::TestWithParam<Case> {};

TEST_P(ChannelSyncCases, TheLastReportAsksWhatTheOffsetNeeds) {
    const Case& c = GetParam();
    ChannelSync sync;
    const auto start = ChannelSync::Clock::now();
    sync.Restart(c.rate, start);
    std::optional<ChannelSync::Correction> last;
    for (const Report& report : c.reports) {
        last = sync.OnTime(report.channel, report.timeMs,
                           start + std::chrono::milliseconds(report.atMs));
    }
    ASSERT_EQ(last.has_value(), c.kind.has_value());
    if (!last) {
        return;
    }
    EXPECT_EQ(last->kind, *c.kind);
    if (*c.kind == Kind::Rate) {
        EXPECT_FLOAT_EQ(last->rate, c.correctedRate);
    } else {
        EXPECT_EQ(last->timeMs, c.jumpToMs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, ChannelSyncCases,
    testing::Values(
        // The second channel's last report is 100 ms old: by now it has played 100 ms more.
        Case{"InStep", 1.0f, {{2, 1000, 100}, {1, 1105, 200}}, std::nullopt},
        Case{"OnlyTheFirstHasReported", 1.0f, {{1, 1000, 100}}, std::nullopt},
        Case{"SecondBehindPlaysFaster", 1.0f, {{2, 900, 100}, {1, 1100, 200}}, Kind::Rate, 1.2f},
        Case{"SecondAheadPlaysSlower", 1.0f, {{2, 1060, 100}, {1, 1100, 200}}, Kind::Rate, 0.88f},
        Case{"AtDoubleRateTheCorrectionScales",
             2.0f,
             {{2, 1000, 100}, {1, 1250, 200}},
             Kind::Rate,
             2.2f},
        // Channel 2 started from the beginning while channel 1 played on: the jump aims ahead
        // of channel 1 by the time a jump takes, but not before the settle time.
        Case{"FarBehindJumpsOnceSettled",
             1.0f,
             {{2, 0, 1900}, {1, 1800, 2000}},
             Kind::Jump,
             0.0f,
             1950},
        Case{"FarBehindRightAfterARestartWaits", 1.0f, {{2, 0, 100}, {1, 1800, 200}}, std::nullopt},
        Case{"FarBehindAtDoubleRateAimsFurther",
             2.0f,
             {{2, 0, 1900}, {1, 5000, 2000}},
             Kind::Jump,
             0.0f,
             5300},
        // Reports made before the restart are of what was before it.
        Case{"ReportsFromBeforeTheRestartAreIgnored",
             1.0f,
             {{2, 0, -50}, {1, 1000, 100}},
             std::nullopt}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(ChannelSync, ACorrectionHoldsUntilTheOffsetIsTakenBackThenTheRateReturns) {
    ChannelSync sync;
    const auto start = ChannelSync::Clock::now();
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    sync.Restart(1.0f, start);
    sync.OnTime(2, 800, at(0));
    const auto faster = sync.OnTime(1, 1000, at(0));  // 200 ms behind
    ASSERT_TRUE(faster);
    EXPECT_FLOAT_EQ(faster->rate, 1.2f);
    // At 1.2 the second channel gains 100 ms in half a second: still behind, the same rate.
    EXPECT_FALSE(sync.OnTime(1, 1500, at(500)));
    EXPECT_EQ(sync.lastOffsetMs(), -100);
    // In step again a second in: back to the chosen rate.
    const auto back = sync.OnTime(1, 2000, at(1000));
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->rate, 1.0f);
    // A restart while corrected puts the chosen rate back; one without a correction says nothing.
    sync.OnTime(2, 3000, at(2100));
    ASSERT_TRUE(sync.OnTime(1, 3300, at(2200)));
    const auto restored = sync.Restart(1.0f, at(2300));
    ASSERT_TRUE(restored);
    EXPECT_FLOAT_EQ(restored->rate, 1.0f);
    EXPECT_FALSE(sync.Restart(1.0f, at(2400)));
}

}  // namespace
