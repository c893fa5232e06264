#pragma once

#include "core/base/expected.h"

#include <QRect>
#include <QSize>

#include <optional>
#include <string_view>

namespace render {

// How the two cameras share the picture of a rendered video.
enum class Layout {
    Front,       // the front camera alone
    Rear,        // the rear camera alone
    SideBySide,  // front left, rear right, at the front's height
    Stacked,     // front above, rear below, at the front's width
    Pip,         // the front, with the rear inset in a corner at a quarter of its width
};

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

std::optional<Layout> ParseLayout(std::string_view name);  // "front", "side-by-side", ...
std::string_view LayoutName(Layout layout);
std::optional<Corner> ParseCorner(std::string_view name);  // "top-left", ...
bool UsesRear(Layout layout);

// Where each camera goes in the picture. Every edge is on an even pixel, as the encoder's
// half-size colour planes need.
struct Placement {
    QSize canvas;
    QRect front;  // empty for Rear
    QRect rear;   // empty for Front
};

// The placement of `layout` for cameras of the sizes given. At `width` 0 the front keeps its own
// size (the rear alone its own); another width scales the whole picture to exactly that width
// (an odd one rounded to even), the height following. InvalidArgument for a width the encoder
// cannot take (below 64 or above 8192).
Expected<Placement> PlanLayout(Layout layout, QSize front, QSize rear, Corner corner,
                               int width = 0);

}  // namespace render
