/*
 * Turns the overlay option into switches, reads what each frame shows from a recording, and keeps
 * the overlay's panels between frames. The constructor sets `unitSize_` in its initialiser list
 * before its body calls Place, which fixes every panel's rectangle from that measure. Update then
 * redraws a panel's picture, and its YUV planes, only when the panel's key text changes. BlendOnto
 * and DrawOnto lay whatever pictures are cached over a video frame or a preview image; a panel not
 * yet drawn is skipped.
 */
#include "render/overlay.h"

#include "core/model/moment.h"
#include "render/overlaypanels.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace render {

// "all" returns the struct's defaults, every part on; any other list starts from all parts off and
// switches on only the words it names.
Expected<OverlayParts> ParseOverlayParts(std::string_view list) {
    if (list == "all") {
        return OverlayParts{};
    }
    OverlayParts parts{false, false, false, false, false};
    if (list == "none") {
        return parts;
    }
    // The words are split at commas. An empty word, as from "" or a trailing comma, matches
    // nothing and is refused, and a repeated word only sets its switch again.
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // For the last word `comma` is npos, and substr clamps the too-large count to the end of
        // the list.
        const std::string_view word = list.substr(start, comma - start);
        if (word == "time") {
            parts.clock = true;
        } else if (word == "speed") {
            parts.speed = true;
        } else if (word == "place") {
            parts.place = true;
        } else if (word == "g") {
            parts.gForce = true;
        } else if (word == "route") {
            parts.route = true;
        } else {
            return Error{ErrorCode::InvalidArgument,
                         "the overlay's parts are time, speed, place, g and route (or all or "
                         "none), not \"" +
                             std::string(word) + "\""};
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return parts;
}

// The time is turned into a fraction of the recording's length, which is what MomentAt takes: 30 s
// of a 60 s recording gives 0.5. Times outside the recording clamp to its ends, and a recording of
// no length reads at 0.
Readout ReadoutAt(const CRecordingInfo& recording, double seconds) {
    const double length = recording.durationSeconds;
    const float position =
        length > 0.0 ? static_cast<float>(std::clamp(seconds / length, 0.0, 1.0)) : 0.0f;
    const Moment moment = MomentAt(recording, position);
    Readout readout;
    readout.clock = AddSeconds(recording.createdTime, moment.second);
    // Position and speed are taken only from a sample that is a fix, and a negative speed is left
    // absent, so it is drawn as "-".
    if (moment.gps && moment.gps->IsFix()) {
        readout.fix = moment.gps;
        if (moment.gps->speedKmh >= 0.0) {
            readout.speedKmh = moment.gps->speedKmh;
        }
    }
    readout.gForce = moment.gSensor;
    return readout;
}

// `unitSize_` is a 36th of the smaller of the height and the height a 16:9 picture of this width
// would have, and at least 8. 1920×1080 gives 30; a 3840×1080 side-by-side picture also gives 30,
// since its height is the smaller.
Overlay::Overlay(QSize canvas, QRect avoid, OverlayParts parts, SpeedUnit unit, RouteTrace route)
    : parts_(parts),
      unit_(unit),
      route_(std::move(route)),
      unitSize_(std::max(8, std::min(canvas.height(), canvas.width() * 9 / 16) / 36)) {
    panels_[kClock].shown = parts.clock;
    panels_[kSpeed].shown = parts.speed;
    panels_[kPlace].shown = parts.place;
    panels_[kGForce].shown = parts.gForce;
    panels_[kRoute].shown = parts.route;
    Place(canvas, avoid);
}

void Overlay::Place(QSize canvas, QRect avoid) {
    // Clears the lowest bit, rounding a non-negative value down to an even one. With a unit of 30
    // the margin is 30*2/3+1 = 21, rounded down to 20.
    const auto even = [](int value) { return value & ~1; };
    const int margin = even(unitSize_ * 2 / 3 + 1);
    const QSize clock = panels::ClockSize(unitSize_), speed = panels::SpeedSize(unitSize_);
    const QSize place = panels::PlaceSize(unitSize_), gForce = panels::GForceSize(unitSize_);
    const QSize route = panels::RouteSize(unitSize_);
    const int bottom = canvas.height() - margin;
    panels_[kClock].place = QRect({margin, margin}, clock);
    panels_[kRoute].place = QRect({even(canvas.width() - margin - route.width()), margin}, route);
    panels_[kSpeed].place = QRect({margin, even(bottom - speed.height())}, speed);
    // The place panel sits right of the speed panel when that is shown, and at the left margin
    // otherwise.
    const int placeLeft = parts_.speed ? margin + speed.width() + margin / 2 : margin;
    panels_[kPlace].place = QRect({even(placeLeft), even(bottom - place.height())}, place);
    panels_[kGForce].place = QRect(
        {even(canvas.width() - margin - gForce.width()), even(bottom - gForce.height())}, gForce);
    if (avoid.isEmpty()) {
        return;
    }
    // A panel that would cover the inset moves sideways to the inset's inner edge.
    const bool insetOnLeft = avoid.center().x() < canvas.width() / 2;
    for (Panel& panel : panels_) {
        if (panel.place.intersects(avoid.adjusted(-margin, -margin, margin, margin))) {
            const int x = insetOnLeft ? avoid.right() + 1 + margin
                                      : avoid.left() - margin - panel.place.width();
            panel.place.moveLeft(even(x));
        }
    }
}

void Overlay::Redraw(Panel& panel, const std::string& key, QImage picture) {
    panel.key = key;
    // The planes are made from the picture before it is moved into the panel.
    panel.planes = YuvPanel(picture);
    panel.picture = std::move(picture);
}

void Overlay::Update(const Readout& readout) {
    const int u = unitSize_;
    // A null picture forces the first drawing even when the new key equals the panel's empty
    // starting key.
    const auto changed = [](const Panel& panel, const std::string& key) {
        return panel.shown && (panel.key != key || panel.picture.isNull());
    };
    if (const std::string text = panels::ClockText(readout); changed(panels_[kClock], text)) {
        Redraw(panels_[kClock], text, panels::DrawClock(panels_[kClock].place.size(), u, text));
    }
    if (const std::string text = panels::SpeedText(readout, unit_);
        changed(panels_[kSpeed], text)) {
        Redraw(panels_[kSpeed], text,
               panels::DrawSpeed(panels_[kSpeed].place.size(), u, text, unit_));
    }
    if (const std::string text = panels::PlaceText(readout); changed(panels_[kPlace], text)) {
        Redraw(panels_[kPlace], text, panels::DrawPlace(panels_[kPlace].place.size(), u, text));
    }
    if (const std::string text = panels::GForceText(readout); changed(panels_[kGForce], text)) {
        Redraw(panels_[kGForce], text,
               panels::DrawGForce(panels_[kGForce].place.size(), u, readout, text));
    }
    if (panels_[kRoute].shown) {
        // The car moves on the drawing only when it moves by a pixel.
        const QRectF box = panels::RouteBox(panels_[kRoute].place.size(), u);
        // The car's position is truncated to whole pixels for the key, and with no fix it becomes
        // (-1,-1), so losing or regaining a fix changes the key too.
        const QPointF car = readout.fix ? route_.Place(*readout.fix, box) : QPointF(-1, -1);
        const std::string key = std::to_string(static_cast<int>(car.x())) + "," +
                                std::to_string(static_cast<int>(car.y()));
        if (changed(panels_[kRoute], key)) {
            Redraw(panels_[kRoute], key,
                   panels::DrawRoute(panels_[kRoute].place.size(), u, route_, readout));
        }
    }
}

void Overlay::BlendOnto(AVFrame* frame) const {
    for (const Panel& panel : panels_) {
        if (panel.shown && !panel.planes.IsEmpty()) {
            panel.planes.BlendOnto(frame, panel.place.topLeft());
        }
    }
}

void Overlay::DrawOnto(QImage& picture) const {
    QPainter painter(&picture);
    for (const Panel& panel : panels_) {
        if (panel.shown && !panel.picture.isNull()) {
            painter.drawImage(panel.place.topLeft(), panel.picture);
        }
    }
}

}  // namespace render
