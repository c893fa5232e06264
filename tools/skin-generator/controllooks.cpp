// Looks of the slider, volume, list header and scroll bar pieces.
#include "gui/skin/skincolors.h"
#include "lookhelpers.h"
#include "skinlooks.h"

#include <QPainter>
#include <QPainterPath>

using namespace look;

namespace {

// Columns of the scroll bar's track, edge to edge (the bar is 18 pixels wide).
QColor TrackColumn(int x) {
    // Columns 0 and 17 get the darker border grey and every other column the flat fill; any column
    // past 17 also gets the fill, so a wider image has no right border.
    return (x == 0 || x == 17) ? Grey(34) : Grey(44);
}

// Image column x takes the look of track column x + firstColumn. With firstColumn 1 on an 18-wide
// image, column 0 shows track column 1 (fill), column 16 shows 17 (border) and column 17 shows 18
// (fill).
void FillTrack(QImage& image, int firstColumn) {
    for (int x = 0; x < image.width(); ++x) {
        SetColumn(image, x, TrackColumn(x + firstColumn));
    }
}

// Paints a rounded plate over the given rectangle, then a solid triangle centred on it: 8 pixels
// wide and 4.5 tall, with its tip toward the top when `up` is set.
void DrawArrowButton(QImage& image, const QRectF& plate, bool up) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    FillVertical(painter, plate, 3, Grey(88), Grey(62), kEdgeDark);
    const QPointF c = plate.center();
    QPainterPath arrow;
    // The sign flips the triangle. For up, dy is -1: the tip sits 2.5 above the centre and the
    // base 2 below. For down, both are mirrored.
    const qreal dy = up ? -1 : 1;
    arrow.moveTo(c.x(), c.y() + 2.5 * dy);
    arrow.lineTo(c.x() + 4, c.y() - 2 * dy);
    arrow.lineTo(c.x() - 4, c.y() - 2 * dy);
    arrow.closeSubpath();
    // No pen, so only the brush fills the triangle and no outline widens it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin::kText);
    painter.drawPath(arrow);
}

void DrawGrip(QPainter& painter, qreal left, qreal right, qreal top, int lines, const QColor& c) {
    painter.setPen(QPen(c, 1));
    for (int i = 0; i < lines; ++i) {
        painter.drawLine(QPointF(left, top + 2 * i + 0.5), QPointF(right, top + 2 * i + 0.5));
    }
}

}  // namespace

// Sunken groove, uniform along the width because the slider stretches it.
QImage DrawSliderChannel(const SkinEntry& entry, const SymbolSource&, QString*) {
    // Per VerticalBand's row rule, row 0 is drawn darkest, the second-to-last row lighter and the
    // last row lightest.
    return VerticalBand(entry, Grey(30), Grey(40), {{0, Grey(18)}, {-2, Grey(46)}, {-1, Grey(92)}});
}

QImage DrawSliderFill(const SkinEntry& entry, const SymbolSource&, QString*) {
    // No overdrawn rows here: the band is only the gradient from the top colour to the bottom
    // colour.
    return VerticalBand(entry, QColor(255, 204, 92), QColor(222, 128, 0));
}

// StateOf accepts only "normal" or "pressed". For anything else it fills `error`, and the null
// image returned is what main reports as the failure.
QImage DrawSliderThumb(const SkinEntry& entry, const SymbolSource&, QString* error) {
    QString state;
    if (!StateOf(entry, {"normal", "pressed"}, &state, error)) {
        return {};
    }
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    // The half-pixel inset keeps lines drawn along the knob's edge on pixel centres inside the
    // image.
    const QRectF knob = canvas.Bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    // Top of the three grip rules, which span 5 rows. Subtracting 2.5 centres them: for height 20,
    // middle is 7.5 and the rules land on rows 8, 10 and 12 around row 10.
    const qreal middle = entry.size.height() / 2.0 - 2.5;
    // StateOf has already filtered, so the else branch is always "pressed".
    if (state == "normal") {
        FillVertical(painter, knob, 2.5, Grey(222), Grey(150), kEdgeDark);
        DrawGrip(painter, 3, knob.right() - 2.5, middle, 3, Grey(112));
    } else {
        FillVertical(painter, knob, 2.5, kAccentTop, kAccentBottom, kAccentEdge);
        DrawGrip(painter, 3, knob.right() - 2.5, middle, 3, kAccentEdge);
    }
    return canvas.Finish();
}

// Bars rising to the right on the key colour: grey, or orange for the part below the volume.
QImage DrawVolumeChannel(const SkinEntry& entry, const SymbolSource&, QString* error) {
    QString state;
    if (!StateOf(entry, {"normal", "active"}, &state, error)) {
        return {};
    }
    // The whole image starts in the key colour, so every pixel that no bar covers stays
    // transparent where the key is honoured.
    QImage image(entry.size, QImage::Format_RGB32);
    image.fill(kKey);
    QPainter painter(&image);
    const int bars = 10;
    // Integer pitch per bar. For width 50 the pitch is 5, and each bar is 3 wide starting at x 1,
    // 6, 11 and so on. Leftover columns on the right stay key colour.
    const int pitch = entry.size.width() / bars;
    const int bottom = entry.size.height() - 2;
    for (int i = 0; i < bars; ++i) {
        // Heights rise linearly from 4 at i = 0 to bottom - 1 at i = 9. For height 20, bottom is
        // 18 and the last bar spans rows 2 to 18, leaving row 19 keyed.
        const int height = 4 + (bottom - 5) * i / (bars - 1);
        const QRect bar(1 + i * pitch, bottom - height + 1, pitch - 2, height);
        if (state == "normal") {
            painter.fillRect(bar, Grey(84));
            // One-pixel highlight along each bar's top row.
            painter.fillRect(QRect(bar.left(), bar.top(), bar.width(), 1), Grey(108));
        } else {
            painter.fillRect(bar, QColor(240, 150, 0));
            painter.fillRect(QRect(bar.left(), bar.top(), bar.width(), 1), kAccentTop);
        }
    }
    return image;
}

QImage DrawVolumeThumb(const SkinEntry& entry, const SymbolSource&, QString*) {
    QImage image(entry.size, QImage::Format_RGB32);
    image.fill(kKey);
    QPainter painter(&image);
    const QRect body = image.rect();
    // Layers from outside in: a dark frame, a one-pixel-inset grey body, then a lighter top inner
    // row.
    painter.fillRect(body, kEdgeDark);
    painter.fillRect(body.adjusted(1, 1, -1, -1), Grey(214));
    painter.fillRect(QRect(1, 1, body.width() - 2, 1), Grey(240));
    return image;
}

QImage DrawHeaderPiece(const SkinEntry& entry, const SymbolSource&, QString* error) {
    QImage image =
        VerticalBand(entry, Grey(80), Grey(60), {{0, Grey(98)}, {-2, Grey(48)}, {-1, Grey(28)}});
    // The loops stop before the last row so VerticalBand's bottom row stays intact under the side
    // columns.
    const int last = image.height() - 1;
    const QString part = entry.Attribute("part");
    // "left" lightens column 0 and "right" draws a dark then a light column. "background" adds
    // nothing, and any other value is an error carrying the table line.
    if (part == "left") {
        for (int y = 0; y < last; ++y) {
            image.setPixelColor(0, y, Grey(112));
        }
    } else if (part == "right") {
        for (int y = 1; y < last; ++y) {
            image.setPixelColor(0, y, Grey(38));
            image.setPixelColor(1, y, Grey(94));
        }
    } else if (part != "background") {
        *error = QStringLiteral("line %1: header part must be left, right or background")
                     .arg(entry.line);
        return {};
    }
    return image;
}

QImage DrawScrollPiece(const SkinEntry& entry, const SymbolSource&, QString* error) {
    const QString part = entry.Attribute("part");
    QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
    // The bottom cap is drawn one pixel in from the left edge.
    FillTrack(image, part == "bottom" ? 1 : 0);
    const QRectF whole(image.rect());
    if (part == "top") {
        SetRow(image, 0, Grey(34));
    } else if (part == "bottom") {
        SetRow(image, image.height() - 1, Grey(34));
    } else if (part == "up") {
        // The up plate is inset 1.5 on top and sides but only 0.5 at the bottom. The down plate
        // mirrors this, so each plate reaches the side it shares with the track.
        DrawArrowButton(image, whole.adjusted(1.5, 1.5, -1.5, -0.5), true);
    } else if (part == "down") {
        DrawArrowButton(image, whole.adjusted(1.5, 0.5, -1.5, -1.5), false);
    } else if (part == "thumb") {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The thumb plate is inset 2.5 on each side. Its grip uses fixed coordinates (x 6 to 12,
        // rows 6, 8, 10) that do not scale with the entry size.
        FillVertical(painter, whole.adjusted(2.5, 0.5, -2.5, -0.5), 3, Grey(156), Grey(112),
                     kEdgeDark);
        DrawGrip(painter, 6, 12, 6, 3, Grey(86));
    } else if (part != "track") {
        *error = QStringLiteral("line %1: unknown scroll bar part %2").arg(entry.line).arg(part);
        return {};
    }
    return image;
}
