// Looks of the buttons: toolbar and transport icons, labelled and round bitmap buttons.
#include "gui/skin/skincolors.h"
#include "lookhelpers.h"
#include "skinlooks.h"

#include <QPainter>

using namespace look;

namespace {

// Symbol colour per button state.
QColor SymbolColour(const QString& state) {
    // Hot brightens the symbol to near white. Pressed and selected share the selection colour.
    // Normal and any unnamed state fall through to the plain text colour.
    if (state == "hot") {
        return Grey(245);
    }
    if (state == "pressed" || state == "selected") {
        return skin::kSelection;
    }
    if (state == "disabled") {
        return kSymbolDisabled;
    }
    return skin::kText;
}

}  // namespace

QImage DrawAppIcon(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    // The app icon has no states: a plate inset 1.5 on each side, with rounding that grows with
    // the side, and a dark mark in the middle.
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    const qreal side = entry.size.width();
    FillVertical(painter, QRectF(1.5, 1.5, side - 3, side - 3), side / 5.5, kAccentTop,
                 kAccentBottom, kAccentEdge);
    // The mark spans 70% of the side, rounded, so 48 pixels give 34.
    const int mark = qRound(side * 0.7);
    if (!PlaceSymbol(painter, entry, symbols, mark, Grey(34), QPointF(side / 2, side / 2), error)) {
        // A symbol that cannot be placed yields a null image; the error pointer goes to
        // PlaceSymbol.
        return {};
    }
    return canvas.Finish();
}

// Drawn over the title bar: a bare symbol, a soft plate when hot, a sunken plate when pressed.
QImage DrawToolbarButton(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    QString state;
    // A state outside this list ends the drawing with a null image.
    if (!StateOf(entry, {"normal", "hot", "pressed", "disabled"}, &state, error)) {
        return {};
    }
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    const QRectF plate = canvas.Bounds().adjusted(1.5, 1.5, -1.5, -1.5);
    // Normal and disabled draw no plate, leaving the bare symbol on the title bar.
    if (state == "hot") {
        FillVertical(painter, plate, 5, Grey(255, 46), Grey(255, 18), Grey(255, 56));
    } else if (state == "pressed") {
        FillVertical(painter, plate, 5, Grey(0, 120), Grey(0, 70), Grey(0, 150));
    }
    if (!PlaceSymbol(painter, entry, symbols, 22, SymbolColour(state), plate.center(), error)) {
        return {};
    }
    return canvas.Finish();
}

// Round buttons of the control bar; the play button carries an orange ring.
QImage DrawTransportButton(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    QString state;
    if (!StateOf(entry, {"normal", "hot", "pressed", "disabled"}, &state, error)) {
        return {};
    }
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    // A one-pixel margin; half the disc width as the radius turns the fill into a circle.
    const QRectF disc = canvas.Bounds().adjusted(1, 1, -1, -1);
    const qreal radius = disc.width() / 2;
    if (state == "normal") {
        FillVertical(painter, disc, radius, Grey(96), Grey(56), kEdgeDark);
    } else if (state == "hot") {
        FillVertical(painter, disc, radius, Grey(118), Grey(72), kEdgeDark);
    } else if (state == "pressed") {
        FillVertical(painter, disc, radius, Grey(38), Grey(64), kEdgeDark);
    } else {
        // Disabled gets a flatter fill and a lighter edge than kEdgeDark.
        FillVertical(painter, disc, radius, Grey(58), Grey(50), Grey(40));
    }
    if (state != "disabled") {
        // A light rim along the upper half gives the disc its relief.
        painter.setPen(QPen(state == "pressed" ? Grey(0, 60) : Grey(255, 50), 1));
        painter.setBrush(Qt::NoBrush);
        // Qt angles are in 1/16 degree, counted anticlockwise from three o'clock, so this arc runs
        // from 20 to 160 degrees across the top.
        painter.drawArc(disc.adjusted(1, 1, -1, -1), 20 * 16, 140 * 16);
        if (entry.Flag("accent")) {
            // Alpha 150 in the normal state, 220 when hot or pressed.
            painter.setPen(QPen(QColor(255, 165, 0, state == "normal" ? 150 : 220), 1.2));
            // The ring is inset by half its 1.2 pen width so it stays inside the disc.
            painter.drawEllipse(disc.adjusted(0.6, 0.6, -0.6, -0.6));
        }
    }
    const QPointF centre = disc.center() + QPointF(0.5, 0.5);
    if (!PlaceSymbol(painter, entry, symbols, 16, SymbolColour(state), centre, error)) {
        return {};
    }
    return canvas.Finish();
}

// Labelled buttons: list filters, channel choice and the About box's OK.
QImage DrawTabButton(const SkinEntry& entry, const SymbolSource&, QString* error) {
    QString state;
    if (!StateOf(entry, {"normal", "selected", "disabled"}, &state, error)) {
        return {};
    }
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    const QRectF plate = canvas.Bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    QColor text = skin::kText;
    if (state == "normal") {
        FillVertical(painter, plate, 3, Grey(88), Grey(62), kEdgeDark);
        painter.setPen(Grey(255, 34));
        painter.drawLine(QPointF(3, 1.5), QPointF(plate.right() - 3, 1.5));
    } else if (state == "selected") {
        // Selected takes the accent fill and the selection text colour.
        FillVertical(painter, plate, 3, kAccentTop, kAccentBottom, kAccentEdge);
        text = skin::kSelectionText;
    } else {
        FillVertical(painter, plate, 3, Grey(56), Grey(52), Grey(42));
        text = Grey(104);
    }
    const QString label = entry.Attribute("label");
    // The font attribute, 11 when absent, is the largest pixel size; FittingFont gets the width
    // minus 6 for the label.
    const int maxPixels = entry.Attribute("font", "11").toInt();
    painter.setFont(FittingFont(label, maxPixels, entry.size.width() - 6));
    painter.setPen(text);
    // The label is centred in the bounds less one pixel at the bottom.
    painter.drawText(canvas.Bounds().adjusted(0, 0, 0, -1), Qt::AlignCenter, label);
    return canvas.Finish();
}

// 24 x 24 discs of the default and mute buttons.
QImage DrawRoundButton(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    QString state;
    if (!StateOf(entry, {"normal", "selected"}, &state, error)) {
        return {};
    }
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    const QRectF disc = canvas.Bounds().adjusted(1, 1, -1, -1);
    if (state == "normal") {
        FillVertical(painter, disc, disc.width() / 2, Grey(88), Grey(58), kEdgeDark);
    } else {
        // Selected runs the gradient from dark to lighter, the reverse of normal, so the disc
        // looks sunken.
        FillVertical(painter, disc, disc.width() / 2, Grey(40), Grey(62), kEdgeDark);
    }
    if (!PlaceSymbol(painter, entry, symbols, 16, SymbolColour(state), disc.center(), error)) {
        return {};
    }
    return canvas.Finish();
}

// Map buttons come in normal, pressed and disabled states, on a plate smaller than the entry.
QImage DrawMapButton(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    QString state;
    if (!StateOf(entry, {"normal", "pressed", "disabled"}, &state, error)) {
        return {};
    }
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    // Margins are 4.5 left and right and 5.5 top and bottom, so a 40 x 32 entry gives a 31 x 21
    // plate at (4.5, 5.5).
    const QRectF plate(4.5, 5.5, entry.size.width() - 9, entry.size.height() - 11);
    if (state == "normal") {
        FillVertical(painter, plate, 4, Grey(88), Grey(60), kEdgeDark);
    } else if (state == "pressed") {
        FillVertical(painter, plate, 4, Grey(38), Grey(60), kEdgeDark);
    } else {
        FillVertical(painter, plate, 4, Grey(56), Grey(52), Grey(42));
    }
    if (!PlaceSymbol(painter, entry, symbols, 16, SymbolColour(state), plate.center(), error)) {
        return {};
    }
    return canvas.Finish();
}

// Window buttons have two states. Pressed turns red with a near-white symbol when the entry has
// the danger flag; otherwise it turns dark with a symbol in the selection colour.
QImage DrawWindowButton(const SkinEntry& entry, const SymbolSource& symbols, QString* error) {
    QString state;
    if (!StateOf(entry, {"normal", "pressed"}, &state, error)) {
        return {};
    }
    Canvas canvas(entry);
    QPainter& painter = canvas.painter();
    const QRectF plate = canvas.Bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    QColor symbol = skin::kText;
    if (state == "normal") {
        FillVertical(painter, plate, 3, Grey(80), Grey(58), kEdgeDark);
    } else if (entry.Flag("danger")) {
        FillVertical(painter, plate, 3, QColor(222, 74, 58), QColor(178, 44, 34), kEdgeDark);
        symbol = Grey(250);
    } else {
        FillVertical(painter, plate, 3, Grey(40), Grey(58), kEdgeDark);
        symbol = skin::kSelection;
    }
    if (!PlaceSymbol(painter, entry, symbols, 16, symbol, plate.center(), error)) {
        return {};
    }
    return canvas.Finish();
}
