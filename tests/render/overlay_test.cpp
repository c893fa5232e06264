/*
 * Tests two overlay pieces. ParseOverlayParts turns a comma-separated list of part names into five
 * on/off flags. YuvPanel blends an ARGB picture onto a YUV 4:2:0 frame at a given point.
 * PlainFrame builds the uniform frames the blend is checked against, so any changed sample can be
 * traced to the panel.
 */
#include "render/overlay.h"

#include "render/yuvpanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using render::OverlayParts;

TEST(OverlayParts, ListsNameThePartsShown) {
    struct Case {
        const char* list;
        OverlayParts parts;  // clock, speed, place, g-force, route
    };
    for (const Case& c : {
             // Names may come in any order and may repeat; "time" switches on the clock and "g"
             // the g-force.
             Case{"all", {true, true, true, true, true}},
             Case{"none", {false, false, false, false, false}},
             Case{"speed", {false, true, false, false, false}},
             Case{"route,time,g", {true, false, false, true, true}},
             Case{"place,speed,place", {false, true, true, false, false}},
         }) {
        SCOPED_TRACE(c.list);
        const Expected<OverlayParts> parts = render::ParseOverlayParts(c.list);
        ASSERT_TRUE(parts);
        EXPECT_EQ(*parts, c.parts);
    }
    // An empty item, as after a trailing comma, an unknown name, a name in the wrong case and an
    // empty list are each refused.
    for (const char* wrong : {"speed,", "speed,weather", "Speed", ""}) {
        SCOPED_TRACE(wrong);
        const Expected<OverlayParts> parts = render::ParseOverlayParts(wrong);
        ASSERT_FALSE(parts);
        EXPECT_EQ(parts.error().code, ErrorCode::InvalidArgument);
    }
}

// A YUV 4:2:0 frame of one colour.
render::Frame PlainFrame(int width, int height, int y) {
    render::Frame frame = render::NewFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    // Rows are stepped by linesize, which can exceed the width through padding, so only the
    // visible bytes are set.
    for (int row = 0; row < height; ++row) {
        std::memset(frame->data[0] + row * frame->linesize[0], y, width);
    }
    // Both chroma planes are half size each way; 128 is neutral chroma, so the frame is a grey of
    // luma y.
    for (int row = 0; row < height / 2; ++row) {
        std::memset(frame->data[1] + row * frame->linesize[1], 128, width / 2);
        std::memset(frame->data[2] + row * frame->linesize[2], 128, width / 2);
    }
    return frame;
}

TEST(YuvPanel, BlendsByOpacityWithinItsPlaceOnly) {
    struct Case {
        QColor colour;
        int ground;  // the frame's luma
        int luma;    // inside the panel, within 2
        int blue;    // chroma inside, within 2
    };
    for (const Case& c : {
             // Expected values follow limited-range BT.601: white is 235 and black 16. Half white
             // over black is 16 + 219*128/255 ≈ 126. Pure blue has luma about 41 with Cb 240. A
             // fully transparent colour leaves the ground as it is.
             Case{QColor(255, 255, 255), 16, 235, 128},       // opaque white
             Case{QColor(0, 0, 0), 235, 16, 128},             // opaque black
             Case{QColor(255, 255, 255, 128), 16, 126, 128},  // half white over black
             Case{QColor(0, 0, 255), 16, 41, 240},            // opaque blue
             Case{QColor(0, 0, 0, 0), 100, 100, 128},         // nothing
         }) {
        // The ARGB form puts the alpha in the trace, so the half-transparent and transparent cases
        // can be told apart.
        SCOPED_TRACE(c.colour.name(QColor::HexArgb).toStdString());
        QImage picture(8, 6, QImage::Format_ARGB32);
        picture.fill(c.colour);
        const render::Frame frame = PlainFrame(32, 16, c.ground);
        // The 8x6 panel at (4,2) covers luma columns 4 to 11 and rows 2 to 7, and chroma columns 2
        // to 5 and rows 1 to 3.
        render::YuvPanel(picture).BlendOnto(frame.get(), QPoint(4, 2));
        // Luma (6,3) lies inside the panel, and so does Cb (3,2), which covers luma columns 6-7
        // and rows 4-5.
        EXPECT_NEAR(frame->data[0][3 * frame->linesize[0] + 6], c.luma, 2);
        EXPECT_NEAR(frame->data[1][2 * frame->linesize[1] + 3], c.blue, 2);
        // Outside the panel's place the frame is unchanged.
        EXPECT_EQ(frame->data[0][3 * frame->linesize[0] + 12], c.ground);
        // Luma row 8 is the first below the panel, as column 12 above is the first to its right.
        EXPECT_EQ(frame->data[0][8 * frame->linesize[0] + 6], c.ground);
        // Cb column 6 stands for luma columns 12-13, just right of the panel.
        EXPECT_EQ(frame->data[1][2 * frame->linesize[1] + 6], 128);
    }
    // A panel partly off the frame is clipped, not written past it.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const render::Frame frame = PlainFrame(16, 16, 16);
    // At (12,-4) the 8x8 panel covers only luma columns 12 to 15 and rows 0 to 3 of the 16x16
    // frame, so row 0 turns white while row 4 stays at 16.
    render::YuvPanel(picture).BlendOnto(frame.get(), QPoint(12, -4));
    EXPECT_EQ(frame->data[0][0 * frame->linesize[0] + 15], 235);
    EXPECT_EQ(frame->data[0][4 * frame->linesize[0] + 15], 16);
}

}  // namespace
