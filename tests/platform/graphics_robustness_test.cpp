// Whatever numbers a scene hands the device, it must neither crash nor write outside
// its pages; these calls run under the sanitizers in the sanitizer build.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "graphics_test_util.h"
#include "platform/graphics_device.h"

namespace qm {
namespace {

TEST(Robustness, ExtremeArgumentsAreClippedSafely) {
    const int values[] = {INT_MIN, -32769, -32768, -1296, -1, 0, 1, 639, 640, 1295, 32767, 32768, INT_MAX};
    GraphicsDevice g;
    g.SetViewPort(10, 10, 600, 300, true);
    for (int a : values)
        for (int b : values) {
            g.Line(a, b, b, a);
            g.Rectangle(a, b, b, a);
            g.Bar(a, b, b / 2, a);
            g.PutPixel(a, b, a);
            (void)g.GetPixel(a, b);
            g.MoveTo(a, b);
            g.LineRel(b, a);
            g.OutTextXY(a, b, "Ab");
        }
    for (int r : {-5, 0, 1, 1295, 32767, INT_MAX}) {
        g.Circle(320, 175, r);
        g.Arc(0, 0, -400, 1295, r);
        g.Ellipse(INT_MAX, 5, 10, 5, r, r);
        g.FillEllipse(100, 100, r, 3);
        g.PieSlice(100, 100, 1295, 0, r);
        g.Sector(100, 100, 0, 359, r, r / 2);
    }
    const std::vector<PointType> poly{{INT_MIN, 0}, {INT_MAX, INT_MAX}, {0, INT_MIN}, {5, 5}};
    g.FillPoly(poly);
    g.DrawPoly(poly);
    g.FillPoly({});
    g.DrawPoly({});
    g.FloodFill(INT_MAX, INT_MIN, 3);
    g.SetTextStyle(BoldFont, VertDir, 10);
    g.OutTextXY(INT_MAX, INT_MIN, "extreme");
    g.SetUserCharSize(1000, 1, 1000, 1);
    g.OutTextXY(0, 0, "x");
    for (int x : {INT_MIN, -20, 0, 630, INT_MAX}) {
        const int x2 = x > 0 ? x - 15 : x + 15;
        std::vector<uint8_t> block(GraphicsDevice::ImageBytes(x, x, x2, x2));
        EXPECT_TRUE(g.GetImage(x, x, x2, x2, block)) << x;
        g.PutImage(x, x, block, x & 7);
    }
    g.BiosSetCursor(0, INT_MAX, -1);
    g.BiosWriteChar(0, 'A', 15);
    g.CopyPage0Rows(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    g.SetActivePage(7);
    EXPECT_EQ(g.GraphResult(), grError);
    EXPECT_EQ(g.GetActivePage(), 0);
}

}  // namespace
}  // namespace qm
