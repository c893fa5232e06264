/*
 * Checks SpeedImage, which composes a unit panel bitmap from the skin with digit bitmaps.
 * DigitPlaces maps a speed text to the digit cells it fills, Showing draws those digits over the
 * panel, and Initial draws dim placeholders. Expected builds the reference by painting one skin
 * bitmap at kDigitTop with white keyed out. Cell crops one 16-high cell, so each comparison
 * ignores the rest of the image. The drawing tests need ResourceManager to have loaded the skin.
 */
#include "gui/panes/player/speedimage.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/transparentcolor.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The panel with one bitmap drawn over it where the design puts it.
QImage Expected(const QImage& panel, int bitmap, int x) {
    // Painting into a converted copy leaves the loaded panel untouched.
    QImage image = panel.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.drawImage(
        x, SpeedImage::kDigitTop,
        WithTransparentColor(ResourceManager::Instance().LoadBitmap(bitmap), Qt::white));
    return image;
}

// Both sides are converted to the same format, so QImage equality compares pixels, not formats.
QImage Cell(const QImage& image, int x, int width) {
    return image.copy(x, SpeedImage::kDigitTop, width, 16)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(SpeedImage, DigitPlaces) {
    const struct {
        const char* text;
        std::vector<std::pair<char, int>> places;
    } cases[] = {
        {"0.0", {{'0', 43}, {'0', 60}}},
        {"12.5", {{'1', 32}, {'2', 43}, {'5', 60}}},
        {"123.4", {{'1', 21}, {'2', 32}, {'3', 43}, {'4', 60}}},
        {"1234.5", {{'2', 21}, {'3', 32}, {'4', 43}, {'5', 60}}},  // only three cells
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<char, int>> places;
        for (const SpeedImage::Place& place : SpeedImage::DigitPlaces(c.text)) {
            places.emplace_back(place.character, place.x);
        }
        EXPECT_EQ(places, c.places) << c.text;
    }
}

TEST(SpeedImage, DrawsTheSkinsDigitsOverItsPanel) {
    ASSERT_TRUE(ResourceManager::Instance().loaded());
    const SpeedImage display(SpeedUnit::KilometresPerHour);
    const QImage panel = ResourceManager::Instance().LoadBitmap(SpeedImage::kKilometresPanelBitmap);

    const QImage shown = display.Showing("12.5");
    EXPECT_EQ(shown.size(), panel.size());
    const struct {
        int bitmap, x, width;
    } cells[] = {{158, 32, 10}, {159, 43, 10}, {127, 54, 5}, {162, 60, 10}};
    for (const auto& cell : cells) {
        EXPECT_EQ(Cell(shown, cell.x, cell.width),
                  Cell(Expected(panel, cell.bitmap, cell.x), cell.x, cell.width))
            << cell.bitmap;
    }
    // The hundreds' cell stays the bare panel.
    EXPECT_EQ(Cell(shown, 21, 10), Cell(Expected(panel, 0, 0), 21, 10));

    const QImage initial = display.Initial();
    // Initial fills only the two cells "0.0" would light, the tens at 43 and the tenths at 60.
    EXPECT_EQ(Cell(initial, 43, 10), Cell(Expected(panel, 126, 43), 43, 10));
    EXPECT_EQ(Cell(initial, 60, 10), Cell(Expected(panel, 126, 60), 60, 10));
    EXPECT_NE(Cell(initial, 43, 10), Cell(display.Showing("0.0"), 43, 10));  // dim, not lit
}

TEST(SpeedImage, ThePanelNamesTheUnit) {
    // Both units must give panels of the same size for the region comparisons below.
    const QImage kilometres = SpeedImage(SpeedUnit::KilometresPerHour).Showing("50.0");
    const QImage miles = SpeedImage(SpeedUnit::MilesPerHour).Showing("50.0");
    ASSERT_FALSE(miles.isNull());
    EXPECT_EQ(miles.size(), kilometres.size());
    // The same digits; the unit right of the tenths differs.
    EXPECT_EQ(Cell(miles, 21, 50), Cell(kilometres, 21, 50));
    // The 52×38 strip from x 72 holds the unit, right of the tenths cell.
    EXPECT_NE(miles.copy(72, 0, 52, 38), kilometres.copy(72, 0, 52, 38));
}

}  // namespace
