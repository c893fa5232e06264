// Looks of the bars, strips, logo, placeholder, map indicators and the vehicle-speed display.
#include "gui/skin/skincolors.h"
#include "lookhelpers.h"
#include "skinlooks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRadialGradient>

using namespace look;

namespace {

// Cells of the speed display, as the player pane draws its digits: three integer digits, the
// point and the tenths digit, all at y 11.
constexpr int kDigitTop = 11;
// Left edges of the 10-pixel-wide digit cells, 11 apart, with a one-pixel gap. The third digit
// ends at 53, so the point sits at 54 and the tenths cell starts at 60.
constexpr int kIntegerDigitX[] = {21, 32, 43};
constexpr int kPointX = 54;
constexpr int kTenthsX = 60;

void DrawWordmark(QPainter& painter, const QRectF& box, int pixelSize, qreal spacing,
                  const QColor& colour, const QString& word) {
    // Bold text at the given pixel size with absolute letter spacing, left-aligned and vertically
    // centred in `box`.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, word);
}

}  // namespace

// Uniform along the width: the toolbar buttons copy pieces of it as their background.
QImage DrawTitleBar(const SkinEntry& entry, const SymbolSource&, QString*) {
    // Row 0 is a highlight, the second-to-last row is dark and the last row is the accent line.
    return VerticalBand(entry, Grey(66), Grey(46),
                        {{0, Grey(88)}, {-2, Grey(24)}, {-1, kAccentLine}});
}

QImage DrawControlBar(const SkinEntry& entry, const SymbolSource&, QString*) {
    // A dark top row followed by a highlight on row 1; no bottom rows are overdrawn.
    return VerticalBand(entry, Grey(68), Grey(50), {{0, Grey(22)}, {1, Grey(86)}});
}

QImage DrawCaptionStrip(const SkinEntry& entry, const SymbolSource&, QString*) {
    return VerticalBand(entry, Grey(72), Grey(54), {{0, Grey(86)}, {-2, Grey(40)}, {-1, Grey(30)}});
}

QImage DrawAboutStrip(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    QImage image =
        VerticalBand(entry, Grey(74), Grey(52), {{0, Grey(90)}, {-2, Grey(28)}, {-1, kAccentLine}});
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol attribute is set on a copy, so this strip always draws the same mark and the
    // caller's entry stays unchanged.
    SkinEntry mark = entry;
    mark.attributes.insert("symbol", "korvane-mark");
    if (!PlaceSymbol(painter, mark, symbols, 16, skin::kSelection, QPointF(14, 13.5), error)) {
        return {};
    }
    return image;
}

QImage DrawLogo(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The mark's size follows the height and its left edge sits at x 3. For height 32 it is 26
    // pixels, centred at (16, 16), and the wordmark starts at x 36.
    const int mark = entry.size.height() - 6;
    if (!PlaceSymbol(painter, entry, symbols, mark, skin::kSelection,
                     QPointF(3 + mark / 2.0, entry.size.height() / 2.0), error)) {
        return {};
    }
    const qreal left = mark + 10;
    // Upper word in rows 2 to 20; the lower, smaller word in rows 20 to 31, shifted one pixel
    // right with wider spacing.
    DrawWordmark(painter, QRectF(left, 2, entry.size.width() - left, 18), 16, 1.5, Grey(222),
                 QStringLiteral("KORVANE"));
    DrawWordmark(painter, QRectF(left + 1, 20, entry.size.width() - left, 11), 9, 4.2,
                 skin::kSelection, QStringLiteral("VIEWER"));
    return canvas.Finish();
}

// Shown in a channel pane before a recording plays.
QImage DrawPlaceholder(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    QImage image(entry.size, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(entry.size.width() / 2.0, entry.size.height() / 2.0);
    // A radius of 0.6 times the width fades toward the darker grey so the corners end darkest. The
    // gradient fill covers every pixel of the image.
    QRadialGradient glow(centre, entry.size.width() * 0.6);
    glow.setColorAt(0, Grey(38));
    glow.setColorAt(1, Grey(14));
    painter.fillRect(image.rect(), glow);
    // The symbol is a third of the height, centred 0.3 of its size above the middle, and the text
    // starts 0.35 of it below. For height 420: mark 140, symbol centre 42 above the middle, text
    // top 49 below, font 30 pixels.
    const int mark = entry.size.height() / 3;
    if (!PlaceSymbol(painter, entry, symbols, mark, Grey(58), centre - QPointF(0, mark * 0.3),
                     error)) {
        return {};
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(entry.size.height() / 14);
    font.setLetterSpacing(QFont::AbsoluteSpacing, font.pixelSize() * 0.35);
    painter.setFont(font);
    painter.setPen(Grey(66));
    const QRectF line(0, centre.y() + mark * 0.35, entry.size.width(), font.pixelSize() * 2);
    painter.drawText(line, Qt::AlignCenter, QStringLiteral("KORVANE"));
    return image;
}

// A card with a large symbol (struck through for a missing signal) and a short caption.
QImage DrawIndicator(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    const QRectF card = canvas.Bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    FillVertical(painter, card, 8, QColor(46, 46, 46, 240), QColor(36, 36, 36, 240), Grey(72));
    const QPointF centre(card.center().x(), 66);
    // A 66-pixel symbol centred at y 66 in the card's upper part; a missing symbol makes the whole
    // card fail.
    if (!PlaceSymbol(painter, entry, symbols, 66, Grey(150), centre, error)) {
        return {};
    }
    if (entry.Flag("slash")) {
        const QLineF slash(centre + QPointF(-34, -34), centre + QPointF(34, 34));
        // The wide dark stroke is drawn first and the narrower red one over it, leaving a 2-pixel
        // dark outline on each side of the red slash.
        painter.setPen(QPen(Grey(36), 9, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        painter.setPen(QPen(QColor(222, 74, 58), 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
    }
    const QString label = entry.Attribute("label");
    // The label shrinks from 15 pixels until it fits the width less 16, and is centred in rows 112
    // to 142.
    painter.setFont(FittingFont(label, 15, entry.size.width() - 16));
    painter.setPen(skin::kText);
    painter.drawText(QRectF(0, 112, entry.size.width(), 30), Qt::AlignCenter, label);
    return canvas.Finish();
}

// The display's panel with unlit "88.8" segments and its unit; the digits are drawn over it.
QImage DrawSpeedPanel(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    const QRectF panel = canvas.Bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    FillVertical(painter, panel, 5, Grey(30), Grey(12), Grey(80));
    // A translucent black rounded outline one pixel inside the panel's edge.
    painter.setPen(Grey(0, 140));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(panel.adjusted(1, 1, -1, -1), 4, 4);

    const QColor unlit(48, 40, 30);
    for (const int x : kIntegerDigitX) {
        // The unlit "8"s in every cell show the segments the lit digits will later cover. The 2×2
        // point at (55, 25) matches where DrawDigit places its "." inside a cell.
        DrawSegments(painter, QPoint(x, kDigitTop), QLatin1Char('8'), unlit);
    }
    DrawSegments(painter, QPoint(kTenthsX, kDigitTop), QLatin1Char('8'), unlit);
    painter.fillRect(QRect(kPointX + 1, kDigitTop + 14, 2, 2), unlit);

    if (!PlaceSymbol(painter, entry, symbols, 14, Grey(110), QPointF(11, 19), error)) {
        return {};
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Grey(150));
    // The unit text box starts 12 pixels after the tenths cell (x 72) and keeps a 4-pixel right
    // margin. The unit defaults to km/h when the attribute is absent.
    painter.drawText(QRectF(kTenthsX + 12, kDigitTop, entry.size.width() - kTenthsX - 16, 16),
                     Qt::AlignCenter, entry.Attribute("unit", QStringLiteral("km/h")));
    return canvas.Finish();
}

// Digits on white, which the display treats as transparent; no smoothing so no pixel is nearly
// white.
QImage DrawDigit(const SkinEntry& entry, const SymbolSource&, QString* error) {
    QImage image(entry.size, QImage::Format_RGB32);
    // White is the colour the display drops, and the painter has no antialiasing, so every pixel
    // is either pure white or the digit colour.
    image.fill(Qt::white);
    QPainter painter(&image);
    const QString character = entry.Attribute("char");
    // The dim flag draws in mid grey instead of the selection colour.
    const QColor colour = entry.Flag("dim") ? Grey(128) : skin::kSelection;
    if (character == ".") {
        painter.fillRect(QRect(1, 14, 2, 2), colour);
    } else if (character.size() == 1 && character[0].isDigit()) {
        DrawSegments(painter, QPoint(0, 0), character[0], colour);
    } else {
        *error = QStringLiteral("line %1: digit look needs char=0..9 or .").arg(entry.line);
        return {};
    }
    return image;
}
