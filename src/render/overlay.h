#pragma once

#include "core/base/expected.h"
#include "core/model/recordinginfo.h"
#include "render/avhandles.h"
#include "render/routetrace.h"
#include "render/yuvpanel.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace render {

// The parts of the overlay a rendered video shows; each can be switched off.
struct OverlayParts {
    bool clock = true;   // date and time of the frame on the recorder's clock
    bool speed = true;   // speed as large digits
    bool place = true;   // latitude and longitude
    bool gForce = true;  // a G-force dial
    bool route = true;   // the range's route with the car on it

    bool operator==(const OverlayParts&) const = default;
};

// "time,speed,place,g,route" (any of them, in any order), "all" or "none". InvalidArgument,
// naming the word, for anything else.
Expected<OverlayParts> ParseOverlayParts(std::string_view list);

enum class SpeedUnit { Kmh, Mph };

// What the overlay shows on one frame; an absent value is drawn as "-".
struct Readout {
    std::optional<DateTime> clock;
    std::optional<double> speedKmh;
    std::optional<GpsSample> fix;  // only a sample that holds a position
    std::optional<GSensorSample> gForce;
};

// The readout at `seconds` of `recording` (whose metadata has been read), through the moment
// every readout of the viewer shows.
Readout ReadoutAt(const CRecordingInfo& recording, double seconds);

// The overlay of one rendered picture: its parts as panels at fixed places (time top left, route
// top right, speed and place bottom left, G-force bottom right), each sized from the picture's
// height and moved clear of `avoid` (the inset of the picture in picture). A panel is drawn
// again only when what it shows changes, so a frame costs only the blend of the panels.
class Overlay {
public:
    Overlay(QSize canvas, QRect avoid, OverlayParts parts, SpeedUnit unit, RouteTrace route);

    // Redraws the panels whose contents `readout` changes.
    void Update(const Readout& readout);
    // Lays the panels over a YUV 4:2:0 frame of the canvas's size.
    void BlendOnto(AVFrame* frame) const;
    // Draws the panels onto a picture of the canvas's size (a preview).
    void DrawOnto(QImage& picture) const;

private:
    struct Panel {
        bool shown = false;
        QRect place;
        std::string key;  // what the panel shows now; a change means a redraw
        QImage picture;
        YuvPanel planes;
    };
    enum PanelIndex { kClock, kSpeed, kPlace, kGForce, kRoute, kPanelCount };

    void Place(QSize canvas, QRect avoid);
    void Redraw(Panel& panel, const std::string& key, QImage picture);

    OverlayParts parts_;
    SpeedUnit unit_;
    RouteTrace route_;
    int unitSize_;  // the overlay's measure in pixels: a 36th of the picture's height
    std::array<Panel, kPanelCount> panels_;
};

}  // namespace render
