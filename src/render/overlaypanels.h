#pragma once

#include "render/overlay.h"

#include <QImage>
#include <QRectF>
#include <QSize>

#include <string>

namespace render::panels {

// The drawings of the overlay's panels, each on a transparent picture of the size given, in
// units of `unit` pixels: white text with a real (anti-aliased) font on a dark translucent
// plate, readable on bright and on dark video. The texts they show are also their keys: a panel
// whose text is unchanged needs no redraw.

// The sizes the panels take for a measure of `unit` pixels.
QSize ClockSize(int unit);
QSize SpeedSize(int unit);
QSize PlaceSize(int unit);
QSize GForceSize(int unit);
QSize RouteSize(int unit);
// Where the route is drawn within its panel.
QRectF RouteBox(QSize size, int unit);

std::string ClockText(const Readout& readout);
std::string SpeedText(const Readout& readout, SpeedUnit unit);
std::string PlaceText(const Readout& readout);
std::string GForceText(const Readout& readout);

QImage DrawClock(QSize size, int unit, const std::string& text);
QImage DrawSpeed(QSize size, int unit, const std::string& digits, SpeedUnit speedUnit);
QImage DrawPlace(QSize size, int unit, const std::string& text);
QImage DrawGForce(QSize size, int unit, const Readout& readout, const std::string& text);
// The route, with the car where the readout's fix puts it.
QImage DrawRoute(QSize size, int unit, const RouteTrace& route, const Readout& readout);

}  // namespace render::panels
