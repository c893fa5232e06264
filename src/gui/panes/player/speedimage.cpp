/*
 * Loads the unit's panel, the dim zero, the point and the ten digits once, turning each digit's
 * white see-through. It then composes display pictures from them on request. Initial and Showing
 * each paint onto a fresh copy of the panel, or onto a black 124×38 image when the panel failed to
 * load. Initial draws a fixed dim 0.0, while Showing draws the digits at the cells DigitPlaces
 * computes and then adds the point.
 */
#include "gui/panes/player/speedimage.h"

#include "gui/skin/resourcemanager.h"
#include "gui/skin/transparentcolor.h"

#include <QPainter>

namespace {

constexpr int kIntegerDigitX[] = {21, 32, 43};  // hundreds, tens, units
constexpr std::size_t kIntegerDigits = std::size(kIntegerDigitX);

QImage Digit(int number) {
    return WithTransparentColor(ResourceManager::Instance().LoadBitmap(number), Qt::white);
}

}  // namespace

SpeedImage::SpeedImage(SpeedUnit unit)
    : panel_(ResourceManager::Instance().LoadBitmap(
          unit == SpeedUnit::MilesPerHour ? kMilesPanelBitmap : kKilometresPanelBitmap)),
      dimZero_(Digit(kDimZeroBitmap)),
      point_(Digit(kPointBitmap)) {
    for (int d = 0; d <= 9; ++d) {
        // Index d of digits_ holds digit d, which DigitFor relies on.
        digits_.push_back(Digit(kFirstDigitBitmap + d));
    }
}

std::vector<SpeedImage::Place> SpeedImage::DigitPlaces(const std::string& text) {
    std::vector<Place> places;
    if (text.size() < 3) {
        return places;  // not "d.d": nothing sensible to place
    }
    // Everything before the point, of which the last three digits fit.
    const std::size_t integerDigits = text.size() - 2;
    const std::size_t shown = std::min(integerDigits, kIntegerDigits);
    for (std::size_t i = integerDigits - shown; i < integerDigits; ++i) {
        const std::size_t cell = kIntegerDigits - (integerDigits - i);
        places.push_back({text[i], kIntegerDigitX[cell]});
    }
    places.push_back({text.back(), kTenthsX});
    return places;
}

const QImage& SpeedImage::DigitFor(char character) const {
    // '0' and any non-digit both map to index 0, so an unexpected character shows as 0.
    const int digit = character >= '1' && character <= '9' ? character - '0' : 0;
    return digits_[static_cast<std::size_t>(digit)];
}

QImage SpeedImage::Panel() const {
    if (!panel_.isNull()) {
        // QImage detaches on write, so painting on the returned image never changes panel_.
        return panel_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Without the panel the digits still show, on black.
    QImage black(124, 38, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    return black;
}

QImage SpeedImage::Initial() const {
    QImage image = Panel();
    QPainter painter(&image);
    // Dim zeros in the units cell and the tenths cell, with the point between them, read as 0.0.
    painter.drawImage(kIntegerDigitX[kIntegerDigits - 1], kDigitTop, dimZero_);
    painter.drawImage(kTenthsX, kDigitTop, dimZero_);
    painter.drawImage(kPointX, kDigitTop, point_);
    return image;
}

QImage SpeedImage::Showing(const std::string& text) const {
    QImage image = Panel();
    QPainter painter(&image);
    for (const Place& place : DigitPlaces(text)) {
        painter.drawImage(place.x, kDigitTop, DigitFor(place.character));
    }
    painter.drawImage(kPointX, kDigitTop, point_);
    return image;
}
