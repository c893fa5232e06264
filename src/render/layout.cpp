/*
 * Turns a layout, two camera sizes and a corner into a Placement: a canvas size plus a rectangle
 * for each camera shown. Natural sizes the canvas from the front camera (from the rear alone for
 * Rear). It fits the rear to the front's height, to its width or to a quarter of its width.
 * PlanLayout checks a requested width and, when that width differs from the natural one, scales
 * both camera sizes and plans again. Every size is even, so the halved chroma planes line up.
 */
#include "render/layout.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace render {

namespace {

constexpr std::array<std::pair<std::string_view, Layout>, 5> kLayouts{{
    {"front", Layout::Front},
    {"rear", Layout::Rear},
    {"side-by-side", Layout::SideBySide},
    {"stacked", Layout::Stacked},
    {"pip", Layout::Pip},
}};

constexpr std::array<std::pair<std::string_view, Corner>, 4> kCorners{{
    {"top-left", Corner::TopLeft},
    {"top-right", Corner::TopRight},
    {"bottom-left", Corner::BottomLeft},
    {"bottom-right", Corner::BottomRight},
}};

// The even number nearest to `value`, at least 2.
int Even(double value) {
    // lround rounds halves away from zero, so 7 becomes 8, 5 becomes 6, and anything up to 1
    // becomes 2.
    const int even = 2 * static_cast<int>(std::lround(value / 2.0));
    return even < 2 ? 2 : even;
}

// `size` scaled to `width`, its height following.
QSize ToWidth(QSize size, int width) {
    // For example, a 1280x720 rear scaled to width 640 comes out 640x360.
    return {width, Even(static_cast<double>(size.height()) * width / size.width())};
}

QSize ToHeight(QSize size, int height) {
    return {Even(static_cast<double>(size.width()) * height / size.height()), height};
}

Placement Natural(Layout layout, QSize front, QSize rear, Corner corner) {
    front = {Even(front.width()), Even(front.height())};
    switch (layout) {
        case Layout::Front:
            return {front, QRect({0, 0}, front), {}};
        case Layout::Rear: {
            const QSize own{Even(rear.width()), Even(rear.height())};
            return {own, {}, QRect({0, 0}, own)};
        }
        case Layout::SideBySide: {
            // A 1920x1080 front beside a 1280x720 rear gets a right half 1920 wide, on a 3840x1080
            // canvas.
            const QSize right = ToHeight(rear, front.height());
            return {{front.width() + right.width(), front.height()},
                    QRect({0, 0}, front),
                    QRect({front.width(), 0}, right)};
        }
        case Layout::Stacked: {
            const QSize below = ToWidth(rear, front.width());
            return {{front.width(), front.height() + below.height()},
                    QRect({0, 0}, front),
                    QRect({0, front.height()}, below)};
        }
        case Layout::Pip:
            // Pip leaves the switch for the inset code below.
            break;
    }
    // The inset is a quarter of the front's width, and the margin is a 64th. For a 1920x1080 front
    // and a 1280x720 rear, the inset is 480x270 with a margin of 30. At the bottom right it sits
    // at (1410, 780).
    const QSize inset = ToWidth(rear, Even(front.width() / 4.0));
    const int margin = Even(front.width() / 64.0);
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    const bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    const int x = left ? margin : front.width() - margin - inset.width();
    const int y = top ? margin : front.height() - margin - inset.height();
    return {front, QRect({0, 0}, front), QRect({x, y}, inset)};
}

}  // namespace

std::optional<Layout> ParseLayout(std::string_view name) {
    for (const auto& [text, layout] : kLayouts) {
        if (text == name) {
            return layout;
        }
    }
    return std::nullopt;
}

std::string_view LayoutName(Layout layout) {
    for (const auto& [text, value] : kLayouts) {
        if (value == layout) {
            return text;
        }
    }
    return {};
}

std::optional<Corner> ParseCorner(std::string_view name) {
    for (const auto& [text, corner] : kCorners) {
        if (text == name) {
            return corner;
        }
    }
    return std::nullopt;
}

bool UsesRear(Layout layout) {
    return layout != Layout::Front;
}

Expected<Placement> PlanLayout(Layout layout, QSize front, QSize rear, Corner corner, int width) {
    // 0 asks for the natural width. Other widths are checked before rounding to even, so 8191
    // passes and becomes 8192.
    if (width != 0 && (width < 64 || width > 8192)) {
        return Error{ErrorCode::InvalidArgument,
                     "the width must be from 64 to 8192 pixels, not " + std::to_string(width)};
    }
    width = width == 0 ? 0 : Even(width);
    const Placement natural = Natural(layout, front, rear, corner);
    if (width == 0 || width == natural.canvas.width()) {
        return natural;
    }
    // Scale the cameras' own sizes so that the natural picture comes out `width` wide.
    const double scale = static_cast<double>(width) / natural.canvas.width();
    const auto scaled = [scale](QSize size) {
        return QSize(Even(size.width() * scale), Even(size.height() * scale));
    };
    Placement placement = Natural(layout, scaled(front), scaled(rear), corner);
    if (layout == Layout::SideBySide) {
        // The two halves round on their own; the rear takes up the last pixels either way.
        placement.rear.setWidth(width - placement.front.width());
        placement.canvas.setWidth(width);
    }
    return placement;
}

}  // namespace render
