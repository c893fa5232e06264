/*
 * Checks render::PlanLayout, which turns a layout, the front and rear picture sizes, a corner and
 * an optional output width into a canvas size and a rectangle for each camera. The first test
 * traces fixed placements from a 1920x1080 front. The second checks that a requested width scales
 * every rectangle to even pixels inside the canvas, and that widths out of range are refused.
 */
#include "render/layout.h"

#include <gtest/gtest.h>

namespace {

using render::Corner;
using render::Layout;

TEST(PlanLayout, PlacesTheCamerasOfEachLayout) {
    struct Case {
        Layout layout;
        Corner corner;
        QSize rear;
        QSize canvas;
        QRect front;
        QRect rearPlace;
    };
    const QSize front(1920, 1080);
    const QSize small(1280, 720);
    // Worked numbers: side by side scales the 1280x720 rear to height 1080, so it is 1920 wide and
    // the canvas is 3840x1080. Stacked scales 640x480 to width 1920, so it is 1440 high, placed
    // below the front at y 1080, and the canvas is 2520 high. Picture in picture makes the rear
    // 1920/4 = 480 wide and 270 high with a 1920/64 = 30 margin, so top right lands at x
    // 1920-30-480 = 1410 and bottom left at y 1080-30-270 = 780.
    for (const Case& c : {
             // A camera the layout does not show gets an empty rectangle, and the canvas takes the
             // size of the one that is shown.
             Case{Layout::Front, Corner::TopRight, small, {1920, 1080}, {0, 0, 1920, 1080}, {}},
             Case{Layout::Rear, Corner::TopRight, small, {1280, 720}, {}, {0, 0, 1280, 720}},
             // The rear is scaled to the front's height, or width.
             Case{Layout::SideBySide,
                  Corner::TopRight,
                  small,
                  {3840, 1080},
                  {0, 0, 1920, 1080},
                  {1920, 0, 1920, 1080}},
             Case{Layout::Stacked,
                  Corner::TopRight,
                  {640, 480},
                  {1920, 2520},
                  {0, 0, 1920, 1080},
                  {0, 1080, 1920, 1440}},
             // A quarter of the front's width, a 64th of it from the edges.
             Case{Layout::Pip,
                  Corner::TopRight,
                  small,
                  {1920, 1080},
                  {0, 0, 1920, 1080},
                  {1410, 30, 480, 270}},
             Case{Layout::Pip,
                  Corner::BottomLeft,
                  small,
                  {1920, 1080},
                  {0, 0, 1920, 1080},
                  {30, 780, 480, 270}},
         }) {
        SCOPED_TRACE(std::string(render::LayoutName(c.layout)));
        const Expected<render::Placement> placement =
            render::PlanLayout(c.layout, front, c.rear, c.corner);
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->canvas, c.canvas);
        EXPECT_EQ(placement->front, c.front);
        EXPECT_EQ(placement->rear, c.rearPlace);
    }
}

TEST(PlanLayout, AWidthScalesThePictureToItOnEvenPixels) {
    for (const Layout layout :
         {Layout::Front, Layout::Rear, Layout::SideBySide, Layout::Stacked, Layout::Pip}) {
        SCOPED_TRACE(std::string(render::LayoutName(layout)));
        // The front and rear sizes are swapped from the first test, so the rear is the larger
        // picture, and every layout is asked for a 1000-pixel-wide canvas.
        const Expected<render::Placement> placement =
            render::PlanLayout(layout, {1280, 720}, {1920, 1080}, Corner::BottomRight, 1000);
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->canvas.width(), 1000);
        for (const QRect place : {placement->front, placement->rear}) {
            // The sum is zero only when x, y, width and height are all even.
            EXPECT_EQ(place.x() % 2 + place.y() % 2 + place.width() % 2 + place.height() % 2, 0)
                << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
            // An empty rectangle is allowed for the camera that a single-camera layout leaves out.
            EXPECT_TRUE(QRect(QPoint(0, 0), placement->canvas).contains(place) || place.isEmpty());
        }
    }
    const Expected<render::Placement> odd =
        render::PlanLayout(Layout::SideBySide, {1280, 720}, {1280, 720}, Corner::TopLeft, 1001);
    ASSERT_TRUE(odd);
    // An odd width is not refused; it is rounded to an even canvas width.
    EXPECT_EQ(odd->canvas.width() % 2, 0);
    // Both widths lie outside what PlanLayout accepts, and each yields InvalidArgument.
    for (const int width : {62, 8194}) {
        const Expected<render::Placement> refused =
            render::PlanLayout(Layout::Front, {1280, 720}, {1280, 720}, Corner::TopLeft, width);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, ErrorCode::InvalidArgument);
    }
}

}  // namespace
