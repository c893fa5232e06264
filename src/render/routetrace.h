#pragma once

#include "core/model/recordinginfo.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace render {

// The route of a rendered range as a small drawing without map tiles: the GPS fixes in order,
// projected flat (longitude shrunk by the cosine of the mean latitude, north up) and fitted
// into a box with their proportions kept.
class RouteTrace {
public:
    RouteTrace() = default;
    // Samples that hold no position are left out.
    explicit RouteTrace(const std::vector<GpsSample>& samples);

    bool IsEmpty() const { return points_.empty(); }
    // The whole route within `box`.
    std::vector<QPointF> Path(const QRectF& box) const;
    // Where `fix` lies within `box`, on the same projection as the path.
    QPointF Place(const GpsSample& fix, const QRectF& box) const;

private:
    QPointF Flat(const GpsSample& fix) const;
    QPointF Fit(QPointF flat, const QRectF& box) const;

    std::vector<QPointF> points_;  // flat: x east, y south, in degrees of latitude
    double shrink_ = 1.0;          // cosine of the mean latitude
    QRectF bounds_;
};

}  // namespace render
