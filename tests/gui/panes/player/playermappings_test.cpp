/*
 * Table-driven checks of the player's pure mappings: speed-slider positions to rates and their
 * labels, the brightness slider to a factor, seconds to clock texts, a creation time plus an
 * offset to wall-clock texts, and km/h readings to the shown vehicle speed.
 */
#include "gui/panes/player/playermappings.h"

#include <gtest/gtest.h>

namespace {

using namespace playermappings;

TEST(PlayerMappings, SpeedSliderRatesAndTheirLabels) {
    const struct {
        int position;
        float rate;
        const char* label;
    } cases[] = {
        {1, 0.1f, "0.10 x"}, {2, 0.25f, "0.25 x"}, {3, 0.5f, "0.50 x"},
        {4, 1.0f, "1.00 x"}, {5, 1.25f, "1.25 x"}, {6, 1.5f, "1.50 x"},
        {7, 2.0f, "2.00 x"}, {0, 0.1f, "0.10 x"},  // outside the range: its nearest end
        {8, 2.0f, "2.00 x"},
    };
    // Each position is checked twice, by its rate and by the label RateText makes of that rate, so
    // the two cannot drift apart.
    for (const auto& c : cases) {
        EXPECT_EQ(RateForSpeedPosition(c.position), c.rate) << c.position;
        EXPECT_EQ(RateText(RateForSpeedPosition(c.position)), c.label) << c.position;
    }
    // Only the slider's ends and its middle are pinned here.
    EXPECT_EQ(BrightnessForPosition(0), 0.0f);
    EXPECT_EQ(BrightnessForPosition(50), 1.0f);
    EXPECT_EQ(BrightnessForPosition(100), 2.0f);
}

TEST(PlayerMappings, ClockAndWallClockTexts) {
    EXPECT_EQ(ClockText(0), "00:00:00");
    // 3723 seconds is 1 × 3600 + 2 × 60 + 3, hence "01:02:03".
    EXPECT_EQ(ClockText(3723), "01:02:03");
    EXPECT_EQ(ClockText(25 * 3600), "01:00:00");  // hours wrap at 24

    const DateTime created{2024, 5, 2, 23, 59, 50};
    EXPECT_EQ(WallClockText(created, 0), "23:59:50");
    // 23:59:50 plus 15 seconds crosses midnight and lands at 00:00:05.
    EXPECT_EQ(WallClockText(created, 15), "00:00:05");
    // An impossible date (30 February) or hour 24 gives the invalid text instead of a normalised
    // time.
    EXPECT_EQ(WallClockText({2024, 2, 30, 8, 0, 0}, 0), "-01:-01:-01");
    EXPECT_EQ(WallClockText({2024, 5, 2, 24, 0, 0}, 0), "-01:-01:-01");
}

TEST(PlayerMappings, VehicleSpeedTexts) {
    const struct {
        double kmh;
        SpeedUnit unit;
        const char* text;
    } cases[] = {
        {0.0, SpeedUnit::KilometresPerHour, "0.0"},
        {4.0, SpeedUnit::KilometresPerHour, "0.0"},  // standing: the receiver's drift
        {4.1, SpeedUnit::KilometresPerHour, "4.1"},
        {-1.0, SpeedUnit::KilometresPerHour, "0.0"},  // no fix
        {12.46, SpeedUnit::KilometresPerHour, "12.5"},
        {123.44, SpeedUnit::KilometresPerHour, "123.4"},
        {5000.0, SpeedUnit::KilometresPerHour, "999.9"},  // what the display's digits hold
        {100.0, SpeedUnit::MilesPerHour, "62.1"},
        {3.0, SpeedUnit::MilesPerHour, "0.0"},
    };
    // Readings are rounded to one decimal: 12.46 gives "12.5" and 123.44 gives "123.4".
    for (const auto& c : cases) {
        EXPECT_EQ(VehicleSpeedText(c.kmh, c.unit), c.text) << c.kmh;
    }
}

}  // namespace
