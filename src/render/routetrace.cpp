/*
 * Builds a small drawing of a route from GPS samples. The constructor keeps only the fixes and
 * projects each one with Flat, using the cosine of their mean latitude. It then records the
 * bounding rectangle of the flat points. Path and Place both map flat points into a caller's box
 * through Fit, so a fix placed later lands on the drawn path.
 */
#include "render/routetrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render {

RouteTrace::RouteTrace(const std::vector<GpsSample>& samples) {
    double latitudes = 0.0;
    std::vector<const GpsSample*> fixes;
    for (const GpsSample& sample : samples) {
        if (sample.IsFix()) {
            fixes.push_back(&sample);
            latitudes += sample.latitude;
        }
    }
    if (fixes.empty()) {
        return;
    }
    // The mean latitude in degrees is turned to radians. For example, fixes at 50 and 52 give
    // cos(51°) ≈ 0.629, so one degree of longitude counts as 0.629 of a degree of latitude.
    shrink_ = std::cos(latitudes / fixes.size() * std::numbers::pi / 180.0);
    for (const GpsSample* fix : fixes) {
        points_.push_back(Flat(*fix));
    }
    const auto [left, right] = std::minmax_element(
        points_.begin(), points_.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    const auto [top, bottom] = std::minmax_element(
        points_.begin(), points_.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    bounds_ = QRectF(QPointF(left->x(), top->y()), QPointF(right->x(), bottom->y()));
}

QPointF RouteTrace::Flat(const GpsSample& fix) const {
    return {fix.longitude * shrink_, -fix.latitude};
}

QPointF RouteTrace::Fit(QPointF flat, const QRectF& box) const {
    // The larger side of the bounds sets the scale, so the route fits the box's smaller side with
    // its proportions kept. A single fix, fixes all at one point, or no fixes at all give zero
    // extent, and the point is put at the box's centre.
    const double extent = std::max(bounds_.width(), bounds_.height());
    if (extent <= 0.0) {
        return box.center();
    }
    const double scale = std::min(box.width(), box.height()) / extent;
    return box.center() + (flat - bounds_.center()) * scale;
}

QPointF RouteTrace::Place(const GpsSample& fix, const QRectF& box) const {
    return Fit(Flat(fix), box);
}

std::vector<QPointF> RouteTrace::Path(const QRectF& box) const {
    std::vector<QPointF> path;
    path.reserve(points_.size());
    for (const QPointF point : points_) {
        path.push_back(Fit(point, box));
    }
    return path;
}

}  // namespace render
