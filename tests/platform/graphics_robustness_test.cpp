// Whatever numbers a scene hands the device, it must neither crash nor write outside
// its pages; these calls run under the sanitizers in the sanitizer build.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iomanip>
#include <random>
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

// Rounding of computed coordinates agrees with std::lround everywhere, the halves (away
// from zero), the doubles just beside them and values beyond the fast path included.
TEST(Robustness, RoundToIntAgreesWithLround) {
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                  -0.49999999999999994, 4503599627370495.5, 1e9 - 0.5, -1e9 + 0.5, 1e9, -1e9,
                                  2147483647.0, -2147483648.0, 1234.4999, -1234.5001, 1e-300, -1e-300};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(-70000.0, 70000.0);
    for (int i = 0; i < 100000; ++i) values.push_back(any(rng));
    for (int i = -2000; i <= 2000; ++i) {
        const double half = i + 0.5;
        values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)});
    }
    for (const double v : values) {
        const long expected = std::lround(v);
        if (expected < INT_MIN || expected > INT_MAX) continue;  // not an int either way
        ASSERT_EQ(RoundToInt(v), static_cast<int>(expected)) << std::setprecision(17) << v;
    }
}

}  // namespace
}  // namespace qm
