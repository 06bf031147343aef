// Lines, rectangles, bars, write modes, line styles and the viewport.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "graphics_test_util.h"
#include "platform/graphics_device.h"

namespace qm {
namespace {

using test::Box;
using test::LitPixels;
using test::Pixel;
using test::RowText;

TEST(Lines, IncludeBothEndPointsInEveryDirection) {
    struct Case {
        int x0, y0, x1, y1;
        size_t pixels;
    };
    const Case cases[] = {
        {10, 10, 20, 10, 11}, {20, 10, 10, 10, 11}, {10, 10, 10, 30, 21}, {10, 30, 10, 10, 21},
        {10, 10, 20, 15, 11}, {20, 15, 10, 10, 11}, {10, 10, 15, 30, 21}, {5, 5, 5, 5, 1},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.Line(c.x0, c.y0, c.x1, c.y1);
        const auto lit = LitPixels(g);
        EXPECT_EQ(lit.size(), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_TRUE(lit.count({c.x0, c.y0}));
        EXPECT_TRUE(lit.count({c.x1, c.y1}));
    }
}

TEST(Lines, DiagonalStepsOnePixelAtATime) {
    GraphicsDevice g;
    g.Line(0, 0, 9, 3);
    const auto lit = LitPixels(g);
    ASSERT_EQ(lit.size(), 10u);
    for (int x = 0; x <= 9; ++x) {
        int count = 0;
        for (int y = 0; y <= 3; ++y) count += lit.count({x, y}) ? 1 : 0;
        EXPECT_EQ(count, 1) << "column " << x;
    }
}

TEST(Lines, PatternsAreReadFromTheLeastSignificantBitAtTheStartPoint) {
    struct Case {
        int style;
        uint16_t user;
        const char* row;  // pixels 0..31 of a line drawn from x 0 to x 31
    };
    const Case cases[] = {
        {SolidLn, 0, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {DottedLn, 0, "..FF..FF..FF..FF..FF..FF..FF..FF"},
        {CenterLn, 0, "...FFFFFF...FFFF...FFFFFF...FFFF"},
        {DashedLn, 0, "...FFFFF...FFFFF...FFFFF...FFFFF"},
        {UserBitLn, 0x0001, "F...............F..............."},
        {UserBitLn, 0x0007, "FFF.............FFF............."},
        {UserBitLn, 0x0510, "....F...F.F.........F...F.F....."},
        {UserBitLn, 0x8000, "...............F...............F"},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.SetLineStyle(c.style, c.user, NormWidth);
        g.Line(0, 0, 31, 0);
        EXPECT_EQ(RowText(g, 0, 0, 31), c.row) << "style " << c.style << " pattern " << c.user;
    }
}

TEST(Lines, PatternRestartsAtEveryLineAndRunsFromTheStartPoint) {
    GraphicsDevice g;
    g.SetLineStyle(UserBitLn, 0x0003, NormWidth);
    g.Line(20, 0, 0, 0);  // drawn right to left: the set bits land at x 20 and 19
    EXPECT_EQ(RowText(g, 0, 0, 20), "...FF..............FF");
    g.Line(0, 2, 20, 2);
    EXPECT_EQ(RowText(g, 2, 0, 20), "FF..............FF...");
}

// Where a line passes exactly halfway between two pixels it takes the one toward its end
// point, in every direction.
TEST(Lines, HalfwayStepsGoTowardTheEndPointButExactSteepSlopesTowardTheLowerEnd) {
    struct Case {
        int x0, y0, x1, y1;
        int x, y;      // the pixel lit at the halfway step
        int ox, oy;    // the pixel left dark there
    };
    const Case cases[] = {
        {20, 220, 21, 260, 21, 240, 20, 240},  // steep, down and right
        {21, 260, 20, 220, 20, 240, 21, 240},  // the same line drawn back
        {21, 220, 20, 260, 20, 240, 21, 240},  // down and left
        {20, 260, 21, 220, 21, 240, 20, 240},  // up and right
        {100, 50, 140, 51, 120, 51, 120, 50},  // flat, right and down
        {140, 51, 100, 50, 120, 50, 120, 51},  // left and up
        {100, 51, 140, 50, 120, 50, 120, 51},  // right and up
        {140, 50, 100, 51, 120, 51, 120, 50},  // left and down
        {66, 62, 86, 76, 71, 66, 71, 65},      // a ray of 20 by 14: 3.5 down after 5 across
        // Steep lines whose slope is exact in binary take the pixel toward their lower end,
        // whichever way they are drawn.
        {20, 220, 21, 222, 21, 221, 20, 221},  // half a pixel a row, down and right
        {21, 222, 20, 220, 21, 221, 20, 221},  // drawn back, up and left
        {21, 220, 20, 222, 20, 221, 21, 221},  // down and left
        {20, 222, 21, 220, 20, 221, 21, 221},  // up and right
        {371, 207, 348, 161, 353, 170, 352, 170},  // up and left, half a pixel a row
        {237, 230, 234, 234, 235, 232, 236, 232},  // down and left, three quarters a row
        {100, 208, 103, 200, 101, 204, 102, 204},  // up and right, 3/8 a row
        // Flat lines keep to the end point, exact slopes too.
        {100, 50, 104, 51, 102, 51, 102, 50},
        {104, 51, 100, 50, 102, 50, 102, 51},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.Line(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(g.PixelAt(0, c.x, c.y), 15) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_EQ(g.PixelAt(0, c.ox, c.oy), 0) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(Lines, ThickLinesAreThreeParallelLines) {
    GraphicsDevice g;
    g.SetLineStyle(SolidLn, 0, ThickWidth);
    g.Line(10, 10, 30, 14);  // closer to horizontal: offset up and down
    for (int x = 10; x <= 30; ++x) {
        int count = 0;
        for (int y = 0; y < 30; ++y) count += g.PixelAt(0, x, y) != 0;
        EXPECT_EQ(count, 3) << "column " << x;
    }
    GraphicsDevice v;
    v.SetLineStyle(SolidLn, 0, ThickWidth);
    v.Line(50, 10, 54, 40);  // closer to vertical: offset left and right
    for (int y = 10; y <= 40; ++y) {
        int count = 0;
        for (int x = 40; x < 70; ++x) count += v.PixelAt(0, x, y) != 0;
        EXPECT_EQ(count, 3) << "row " << y;
    }
    EXPECT_TRUE(test::LitPixels(v).count({49, 10}));
    EXPECT_TRUE(test::LitPixels(v).count({51, 10}));
    GraphicsDevice d;
    d.SetLineStyle(SolidLn, 0, ThickWidth);
    d.Line(100, 100, 140, 140);  // an exact diagonal counts as steep: offset left and right
    const auto lit = test::LitPixels(d);
    EXPECT_TRUE(lit.count({99, 100}));
    EXPECT_TRUE(lit.count({101, 100}));
    EXPECT_FALSE(lit.count({100, 99}));
    EXPECT_EQ(lit.size(), 3u * 41u);
    GraphicsDevice r;
    r.SetLineStyle(SolidLn, 0, ThickWidth);
    r.Line(100, 140, 140, 100);  // one rising to the right counts as flat: offset up and down
    const auto rising = test::LitPixels(r);
    EXPECT_TRUE(rising.count({100, 139}));
    EXPECT_TRUE(rising.count({100, 141}));
    EXPECT_FALSE(rising.count({99, 140}));
    EXPECT_EQ(rising.size(), 3u * 41u);
}

TEST(Lines, InvalidLineSettingsAreRefusedAndChangeNothing) {
    GraphicsDevice g;
    g.SetLineStyle(DashedLn, 0, ThickWidth);
    g.GraphResult();
    g.SetLineStyle(5, 0, NormWidth);
    EXPECT_EQ(g.GraphResult(), grError);
    g.SetLineStyle(SolidLn, 0, 2);
    EXPECT_EQ(g.GraphResult(), grError);
    EXPECT_EQ(g.GetLineSettings().lineStyle, DashedLn);
    EXPECT_EQ(g.GetLineSettings().pattern, kLinePatterns[DashedLn]);
    EXPECT_EQ(g.GetLineSettings().thickness, ThickWidth);
}

// A line laid one step at a time from its start point, every step tested against the
// clip rectangle (absolute, inclusive): what the device must draw, however it gets there.
void WalkedLine(std::vector<uint8_t>& page, int x0, int y0, int x1, int y1, uint16_t pattern, uint8_t colour,
                bool xorMode, const ViewPortType& clip) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // A steep line drawn upward whose slope in lowest terms has a power of two below keeps
    // its halfway steps toward its start.
    const bool upwardExact = !xMajor && minor != 0 && y1 < y0 &&
                             std::has_single_bit(static_cast<unsigned>(major / std::gcd(minor, major)));
    int err = 2 * minor - major;
    int x = x0, y = y0;
    for (int i = 0; i <= major; ++i) {
        if (((pattern >> (i & 15)) & 1) && x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2) {
            uint8_t& p = page[static_cast<size_t>(y) * kScreenWidth + x];
            p = xorMode ? static_cast<uint8_t>(p ^ colour) : colour;
        }
        if (upwardExact ? err > 0 : err >= 0) {  // a halfway step, err 0, toward the end point
            if (xMajor)
                y += sy;
            else
                x += sx;
            err -= 2 * major;
        }
        err += 2 * minor;
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}

TEST(Lines, LinesReachingFarOffTheScreenDrawWhatTheWalkFromTheirStartDraws) {
    std::mt19937 rng(350);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        GraphicsDevice g;
        ViewPortType view{pick(0, 200), pick(0, 100), pick(300, 639), pick(200, 349), true};
        if (round % 4 == 0) view = ViewPortType{};
        g.SetViewPort(view.x1, view.y1, view.x2, view.y2, true);
        g.SetWriteMode(round % 2 ? XorPut : CopyPut);
        std::vector<uint8_t> expected(kPageBytes, 0);
        for (int n = 0; n < 200; ++n) {
            const int reach = n % 3 == 0 ? 700 : n % 3 == 1 ? 5000 : 32000;
            const int x0 = pick(-reach, reach), y0 = pick(-reach, reach);
            const int x1 = n % 5 == 0 ? x0 : pick(-reach, reach), y1 = n % 7 == 0 ? y0 : pick(-reach, reach);
            const auto pattern = static_cast<uint16_t>(n % 2 ? 0xFFFF : rng());
            const auto colour = static_cast<uint8_t>(pick(1, 15));
            g.SetColor(colour);
            g.SetLineStyle(UserBitLn, pattern, NormWidth);
            g.Line(x0, y0, x1, y1);
            WalkedLine(expected, view.x1 + x0, view.y1 + y0, view.x1 + x1, view.y1 + y1, pattern, colour,
                       round % 2 == 1, view);
        }
        ASSERT_EQ(test::PageCopy(g), expected) << "round " << round;
    }
}

// Drawing a shape twice in XOR leaves the page exactly as it was.
TEST(WriteMode, XorTwiceRestoresThePage) {
    struct Case {
        const char* name;
        int style, thickness;
        void (*draw)(GraphicsDevice&);
    };
    const Case cases[] = {
        {"line", SolidLn, NormWidth, [](GraphicsDevice& g) { g.Line(3, 7, 200, 90); }},
        {"thick dashed line", DashedLn, ThickWidth, [](GraphicsDevice& g) { g.Line(300, 10, 100, 200); }},
        {"rectangle", SolidLn, NormWidth, [](GraphicsDevice& g) { g.Rectangle(20, 20, 120, 80); }},
        {"thick rectangle", DottedLn, ThickWidth, [](GraphicsDevice& g) { g.Rectangle(120, 80, 20, 20); }},
        {"thin thick rectangle", SolidLn, ThickWidth, [](GraphicsDevice& g) { g.Rectangle(50, 50, 52, 51); }},
        {"polyline", CenterLn, NormWidth,
         [](GraphicsDevice& g) {
             const PointType pts[] = {{10, 10}, {100, 40}, {30, 90}, {10, 10}};
             g.DrawPoly(pts);
         }},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.SetFillStyle(InterleaveFill, 5);
        g.Bar(0, 0, 639, 349);  // a busy background
        const auto before = test::PageCopy(g);
        g.SetWriteMode(XorPut);
        g.SetColor(15);
        g.SetLineStyle(c.style, 0, c.thickness);
        c.draw(g);
        EXPECT_NE(test::PageCopy(g), before) << c.name;
        c.draw(g);
        EXPECT_EQ(test::PageCopy(g), before) << c.name;
    }
}

TEST(WriteMode, XorRectangleShowsEveryCorner) {
    GraphicsDevice g;
    g.SetWriteMode(XorPut);
    g.Rectangle(10, 10, 20, 15);
    for (Pixel p : {Pixel{10, 10}, Pixel{20, 10}, Pixel{10, 15}, Pixel{20, 15}})
        EXPECT_EQ(g.PixelAt(0, p.first, p.second), 15) << p.first << "," << p.second;
    EXPECT_EQ(LitPixels(g).size(), 2u * 11 + 2u * 4);
}

TEST(WriteMode, AppliesToLinesButNotToBarsOrPixels) {
    GraphicsDevice g;
    g.SetColor(3);
    g.PutPixel(5, 5, 6);
    g.SetWriteMode(XorPut);
    g.PutPixel(5, 5, 1);
    EXPECT_EQ(g.PixelAt(0, 5, 5), 1);
    g.SetFillStyle(SolidFill, 2);
    g.Bar(0, 0, 3, 3);
    g.Bar(0, 0, 3, 3);
    EXPECT_EQ(g.PixelAt(0, 1, 1), 2);
}

TEST(Rectangles, OutlineAndBarIncludeBothCorners) {
    GraphicsDevice g;
    g.Rectangle(10, 20, 30, 40);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{10, 20, 30, 40}));
    EXPECT_EQ(g.PixelAt(0, 20, 30), 0);  // hollow
    GraphicsDevice b;
    b.Bar(30, 40, 10, 20);  // corners in either order
    EXPECT_EQ(test::BoundsOf(LitPixels(b)), (Box{10, 20, 30, 40}));
    EXPECT_EQ(LitPixels(b).size(), 21u * 21u);
}

TEST(Rectangles, ThickOutlineIsThreePixelsWide) {
    GraphicsDevice g;
    g.SetLineStyle(SolidLn, 0, ThickWidth);
    g.Rectangle(10, 10, 30, 30);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{9, 9, 31, 31}));
    EXPECT_EQ(RowText(g, 20, 8, 32), ".FFF.................FFF.");
    EXPECT_EQ(g.PixelAt(0, 12, 12), 0);
}

TEST(Rectangles, Bar3DOutlinesTheFaceAndItsDepth) {
    GraphicsDevice g;
    g.SetColor(4);
    g.SetFillStyle(SolidFill, 2);
    g.Bar3D(100, 100, 140, 120, 8, true);
    EXPECT_EQ(g.PixelAt(0, 120, 110), 2);  // face
    EXPECT_EQ(g.PixelAt(0, 100, 110), 4);  // outline
    EXPECT_EQ(g.PixelAt(0, 148, 110), 4);  // receding right side
    EXPECT_EQ(g.PixelAt(0, 120, 94), 4);   // top, 3/4 of the depth up
}

TEST(Viewport, OriginAndClipping) {
    GraphicsDevice g;
    g.SetViewPort(100, 50, 199, 99, true);
    g.Line(-20, 10, 300, 10);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{100, 60, 199, 60}));
    g.PutPixel(0, 0, 3);
    EXPECT_EQ(g.PixelAt(0, 100, 50), 3);
    EXPECT_EQ(g.GetPixel(0, 0), 3);
    g.SetFillStyle(SolidFill, 1);
    g.Bar(-5, -5, 5, 5);
    EXPECT_EQ(g.PixelAt(0, 99, 50), 0);
    EXPECT_EQ(g.PixelAt(0, 105, 55), 1);
    EXPECT_EQ(g.PixelAt(0, 106, 55), 0);
}

TEST(Viewport, WithoutClippingDrawsAnywhereOnTheScreen) {
    GraphicsDevice g;
    g.SetViewPort(100, 50, 199, 99, false);
    g.Line(-20, 0, 300, 0);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{80, 50, 400, 50}));
    g.Line(-200, 5, 700, 5);  // off the screen on both sides: cut at the screen
    EXPECT_EQ(g.PixelAt(0, 0, 55), 15);
    EXPECT_EQ(g.PixelAt(0, 639, 55), 15);
}

TEST(Viewport, InvalidViewportIsRefusedAndSettingOneHomesThePosition) {
    GraphicsDevice g;
    g.SetViewPort(10, 10, 100, 100, true);
    g.MoveTo(40, 40);
    g.SetViewPort(0, 0, 640, 349, true);
    EXPECT_EQ(g.GraphResult(), grError);
    EXPECT_EQ(g.GetViewSettings().x2, 100);
    EXPECT_EQ(g.GetX(), 40);
    g.SetViewPort(20, 20, 30, 30, true);
    EXPECT_EQ(g.GetX(), 0);
    EXPECT_EQ(g.GetY(), 0);
}

TEST(Viewport, ClearViewPortClearsOnlyTheViewport) {
    GraphicsDevice g;
    g.SetFillStyle(SolidFill, 9);
    g.Bar(0, 0, 639, 349);
    g.SetViewPort(10, 10, 19, 19, true);
    g.MoveTo(5, 5);
    g.ClearViewPort();
    EXPECT_EQ(test::CountColour(g, 0), 100);
    EXPECT_EQ(g.PixelAt(0, 9, 9), 9);
    EXPECT_EQ(g.GetX(), 0);
}

TEST(Pages, ActiveAndVisualPagesAreIndependent) {
    GraphicsDevice g;
    g.SetActivePage(1);
    g.PutPixel(1, 1, 7);
    EXPECT_EQ(g.GetVisualPage(), 0);
    EXPECT_EQ(g.PixelAt(1, 1, 1), 7);
    EXPECT_EQ(g.PixelAt(0, 1, 1), 0);
    const auto v0 = g.PageVersion(0);
    g.ClearDevice();
    EXPECT_EQ(g.PixelAt(1, 1, 1), 0);
    EXPECT_EQ(g.PageVersion(0), v0);
    g.SetVisualPage(1);
    EXPECT_EQ(g.GetActivePage(), 1);
}

TEST(Defaults, GraphDefaultsResetsTheDrawingState) {
    GraphicsDevice g;
    g.SetViewPort(5, 5, 50, 50, false);
    g.SetColor(3);
    g.SetWriteMode(XorPut);
    g.SetLineStyle(DottedLn, 0, ThickWidth);
    g.SetFillStyle(HatchFill, 4);
    g.SetTextStyle(TriplexFont, VertDir, 5);
    g.SetTextJustify(CenterText, CenterText);
    g.SetPalette(3, 9);
    g.GraphDefaults();
    EXPECT_EQ(g.GetViewSettings().x1, 0);
    EXPECT_EQ(g.GetViewSettings().x2, 639);
    EXPECT_TRUE(g.GetViewSettings().clip);
    EXPECT_EQ(g.GetColor(), 15);
    EXPECT_EQ(g.GetWriteMode(), CopyPut);
    EXPECT_EQ(g.GetLineSettings().lineStyle, SolidLn);
    EXPECT_EQ(g.GetLineSettings().thickness, NormWidth);
    EXPECT_EQ(g.GetFillSettings().pattern, SolidFill);
    EXPECT_EQ(g.GetFillSettings().color, 15);
    EXPECT_EQ(g.GetTextSettings().font, DefaultFont);
    EXPECT_EQ(g.GetTextSettings().charSize, 1);
    EXPECT_EQ(g.GetTextSettings().horiz, LeftText);
    EXPECT_EQ(g.GetTextSettings().vert, TopText);
    EXPECT_EQ(g.PaletteEntry(3), 3);
    EXPECT_EQ(g.PaletteEntry(6), 20);
}

}  // namespace
}  // namespace qm
