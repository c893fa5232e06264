#pragma once

#include "core/settings/vieweroptions.h"

#include <QImage>

#include <string>
#include <vector>

// The pictures of the vehicle-speed display, composed from the skin's bitmaps: the panel (which
// names the unit), the digits 0 to 9, a dim zero and the decimal point. Digits sit at y 11, the
// tens of the integer part right-aligned to x 43, the point at 54 and the tenths at 60; the
// digits' white is see-through. A missing bitmap is left out.
//
// GUI thread (it holds images).
class SpeedImage {
public:
    static constexpr int kKilometresPanelBitmap = 174;
    static constexpr int kMilesPanelBitmap = 186;
    static constexpr int kDimZeroBitmap = 126;
    static constexpr int kPointBitmap = 127;
    static constexpr int kFirstDigitBitmap = 157;  // digit d is 157 + d
    static constexpr int kDigitTop = 11;
    static constexpr int kPointX = 54;
    static constexpr int kTenthsX = 60;

    // One character of a speed text and where it is drawn.
    struct Place {
        char character;
        int x;
    };

    explicit SpeedImage(SpeedUnit unit);

    // The display before any speed is known: a dim 0.0.
    QImage Initial() const;
    // The display showing `text` (a speed formatted "%.1f", at most 999.9).
    QImage Showing(const std::string& text) const;

    // Where the digits of `text` go: the integer digits right-aligned to x 43 (at most three),
    // the last character (the tenths) at 60. The point is drawn on its own.
    static std::vector<Place> DigitPlaces(const std::string& text);

private:
    QImage Panel() const;
    // The bitmap of a character: digits 1 to 9 their own, anything else the digit 0.
    const QImage& DigitFor(char character) const;

    QImage panel_;
    QImage dimZero_;
    QImage point_;
    std::vector<QImage> digits_;  // 0 to 9, white already see-through
};
