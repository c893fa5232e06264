/*
 * Measures and draws each overlay panel as a translucent rounded plate with text or a small figure
 * on it, all in multiples of a unit in pixels. The size functions round every panel up to even
 * dimensions; Overlay places panels from these sizes and later passes each panel's size back into
 * the matching Draw function. The Text functions turn a readout into the string a panel shows, and
 * that same string serves as the key that decides a redraw. Each Draw function builds a Canvas,
 * paints on its painter, and returns the picture through Done.
 */
#include "render/overlaypanels.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace render::panels {

namespace {

constexpr double kMilesPerKilometre = 0.621371192;
const QColor kPlate(12, 14, 18, 170);
const QColor kText(255, 255, 255);
const QColor kLabel(205, 210, 218);
const QColor kAccent(255, 170, 40);
const QColor kRouteLine(110, 200, 255);

QFont TextFont(double pixels, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The pixel size is rounded and kept at 6 or more, so a small unit still gives readable text.
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int Even(double value) {
    // Rounds up to the next even number, and never below 2: 37.3 gives ceil(18.65)*2 = 38.
    return std::max(2, 2 * static_cast<int>(std::ceil(value / 2.0)));
}

QSize EvenSize(double width, double height) {
    return {Even(width), Even(height)};
}

int Advance(const QFont& font, const char* text) {
    return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text));
}

// A transparent picture with the panel's plate, and a painter on it that smooths edges and text.
struct Canvas {
    // The picture is filled with transparency before the plate is drawn, so the rounded corners
    // outside the plate stay see-through once the panel is blended.
    Canvas(QSize size, int unit) : picture(size, QImage::Format_ARGB32_Premultiplied) {
        picture.fill(Qt::transparent);
        painter.begin(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kPlate);
        const double radius = unit * 0.35;
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    }
    // The painter has to end before the picture is handed out; a QImage still being painted on
    // must not be moved away.
    QImage Done() {
        painter.end();
        return std::move(picture);
    }

    QImage picture;
    QPainter painter;
};

// The speed in the unit chosen, as whole numbers.
std::string Digits(double kmh, SpeedUnit unit) {
    // Rounds to whole units after conversion: 100 km/h gives 62.137 mph, shown as "62".
    const double value = unit == SpeedUnit::Mph ? kmh * kMilesPerKilometre : kmh;
    return std::to_string(static_cast<long long>(std::lround(value)));
}

std::string Coordinate(double degrees, char positive, char negative) {
    char text[32];
    // The sign becomes the hemisphere letter: a latitude of -33.5 gives "33.50000° S".
    std::snprintf(text, sizeof text, "%.5f\u00b0 %c", std::fabs(degrees),
                  degrees < 0 ? negative : positive);
    return text;
}

}  // namespace

QSize ClockSize(int unit) {
    const QFont font = TextFont(unit * 1.1);
    // Width is measured on a template of eights in the clock's exact format, so every real date
    // fits, plus 0.6 unit of room on each side.
    return EvenSize(Advance(font, "8888-88-88  88:88:88") + unit * 1.2,
                    QFontMetrics(font).height() + unit * 0.6);
}

QSize SpeedSize(int unit) {
    const QFont digits = TextFont(unit * 3.0, true);
    // Room for three large digits and the " km/h" label on one line; the height is the digits'
    // pixel size plus the label's.
    return EvenSize(Advance(digits, "888") + Advance(TextFont(unit * 0.9), " km/h") + unit * 1.4,
                    unit * 3.0 + unit * 0.9);
}

QSize PlaceSize(int unit) {
    const QFont font = TextFont(unit * 0.95);
    // Two lines, latitude over longitude, each as wide as the widest coordinate of three integer
    // digits and five decimals.
    return EvenSize(Advance(font, "888.88888\u00b0 N") + unit * 1.2,
                    QFontMetrics(font).lineSpacing() * 2 + unit * 0.8);
}

QSize GForceSize(int unit) {
    return EvenSize(unit * 4.4, unit * 5.2);
}

QSize RouteSize(int unit) {
    return EvenSize(unit * 7.5, unit * 7.5);
}

QRectF RouteBox(QSize size, int unit) {
    // The route is drawn 0.9 unit inside the panel's edges on every side; Overlay computes the
    // car's key in this same box, so it matches the drawing.
    const double padding = unit * 0.9;
    return QRectF(QPointF(0, 0), size).adjusted(padding, padding, -padding, -padding);
}

std::string ClockText(const Readout& readout) {
    if (!readout.clock) {
        return "-";
    }
    const DateTime& time = *readout.clock;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d  %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::string SpeedText(const Readout& readout, SpeedUnit unit) {
    return readout.speedKmh ? Digits(*readout.speedKmh, unit) : "-";
}

std::string PlaceText(const Readout& readout) {
    if (!readout.fix) {
        return "-";
    }
    return Coordinate(readout.fix->latitude, 'N', 'S') + "\n" +
           Coordinate(readout.fix->longitude, 'E', 'W');
}

std::string GForceText(const Readout& readout) {
    if (!readout.gForce) {
        return "-";
    }
    // The dot moves in steps of 0.02 g, the number in 0.01 g: both are in the key.
    const GSensorSample& g = *readout.gForce;
    char text[64];
    // Both halves are in the key: the magnitude to 0.01 g, then x and y in fiftieths of a g.
    // x=0.31, y=-0.12 gives "0.33 g|16,-6". DrawGForce shows only the part before the '|'.
    std::snprintf(text, sizeof text, "%.2f g|%d,%d", std::hypot(g.x, g.y),
                  static_cast<int>(std::lround(g.x * 50)), static_cast<int>(std::lround(g.y * 50)));
    return text;
}

QImage DrawClock(QSize size, int unit, const std::string& text) {
    Canvas canvas(size, unit);
    canvas.painter.setFont(TextFont(unit * 1.1));
    canvas.painter.setPen(kText);
    canvas.painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter,
                            QString::fromUtf8(text.c_str()));
    return canvas.Done();
}

QImage DrawSpeed(QSize size, int unit, const std::string& digits, SpeedUnit speedUnit) {
    Canvas canvas(size, unit);
    QPainter& painter = canvas.painter;
    const QFont big = TextFont(unit * 3.0, true);
    const QFont label = TextFont(unit * 0.9);
    const QString unitText = speedUnit == SpeedUnit::Mph ? "mph" : "km/h";
    const double labelWidth = QFontMetrics(label).horizontalAdvance(unitText);
    // Digits right-aligned against the unit, on one baseline.
    const double baseline = size.height() - unit * 0.85;
    const double labelLeft = size.width() - unit * 0.6 - labelWidth;
    painter.setFont(big);
    painter.setPen(kText);
    const QString value = QString::fromUtf8(digits.c_str());
    const double valueWidth = QFontMetrics(big).horizontalAdvance(value);
    // The digits end 0.3 unit left of the label, so one, two or three digits all sit against it.
    painter.drawText(QPointF(labelLeft - unit * 0.3 - valueWidth, baseline), value);
    painter.setFont(label);
    painter.setPen(kLabel);
    painter.drawText(QPointF(labelLeft, baseline), unitText);
    return canvas.Done();
}

QImage DrawPlace(QSize size, int unit, const std::string& text) {
    Canvas canvas(size, unit);
    canvas.painter.setFont(TextFont(unit * 0.95));
    canvas.painter.setPen(kText);
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(unit * 0.6, 0, -unit * 0.6, 0);
    canvas.painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(text.c_str()));
    return canvas.Done();
}

QImage DrawGForce(QSize size, int unit, const Readout& readout, const std::string& text) {
    Canvas canvas(size, unit);
    QPainter& painter = canvas.painter;
    const double radius = size.width() * 0.36;
    // The dial's outer ring spans 72% of the panel's width, and its top lies 0.4 unit below the
    // panel's top; the space below the ring holds the number.
    const QPointF centre(size.width() / 2.0, unit * 0.4 + radius);
    // Rings at 0.5 g and 1 g, a cross through the centre.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kLabel, std::max(1.0, unit * 0.07)));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor(205, 210, 218, 140), std::max(1.0, unit * 0.05)));
    painter.drawEllipse(centre, radius / 2, radius / 2);
    painter.drawLine(centre - QPointF(radius, 0), centre + QPointF(radius, 0));
    painter.drawLine(centre - QPointF(0, radius), centre + QPointF(0, radius));
    QString value = "-";
    if (readout.gForce) {
        // Sideways to the right, forward up; the dot stays on the dial beyond 1 g.
        QPointF dot(readout.gForce->x, -readout.gForce->y);
        const double length = std::hypot(dot.x(), dot.y());
        if (length > 1.0) {
            // A reading beyond 1 g is scaled to length 1, which puts the dot on the outer ring in
            // the reading's direction.
            dot /= length;
        }
        painter.setPen(QPen(kText, std::max(1.0, unit * 0.08)));
        painter.setBrush(kAccent);
        painter.drawEllipse(centre + dot * radius, unit * 0.32, unit * 0.32);
        value = QString::fromUtf8(text.substr(0, text.find('|')).c_str());
    }
    painter.setFont(TextFont(unit * 0.85));
    painter.setPen(kText);
    // The number is centred in the area between the bottom of the dial and the bottom of the
    // panel.
    painter.drawText(
        QRectF(0, centre.y() + radius, size.width(), size.height() - centre.y() - radius),
        Qt::AlignCenter, value);
    return canvas.Done();
}

QImage DrawRoute(QSize size, int unit, const RouteTrace& route, const Readout& readout) {
    Canvas canvas(size, unit);
    QPainter& painter = canvas.painter;
    const QRectF box = RouteBox(size, unit);
    // A route with no points is drawn as a lone "-".
    if (route.IsEmpty()) {
        painter.setFont(TextFont(unit * 1.4));
        painter.setPen(kLabel);
        painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, "-");
        return canvas.Done();
    }
    const std::vector<QPointF> path = route.Path(box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(kRouteLine, std::max(1.5, unit * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF(QList<QPointF>(path.begin(), path.end())));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLabel);
    // A small dot in the label colour marks where the route begins.
    painter.drawEllipse(path.front(), unit * 0.18, unit * 0.18);
    if (readout.fix) {
        painter.setPen(QPen(kText, std::max(1.0, unit * 0.1)));
        painter.setBrush(kAccent);
        // The car is placed through the same RouteTrace::Place that Overlay uses for the key.
        painter.drawEllipse(route.Place(*readout.fix, box), unit * 0.34, unit * 0.34);
    }
    return canvas.Done();
}

}  // namespace render::panels
