// Circles, ellipses, arcs, pie slices, polygons, fill patterns and flood fill.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <utility>

#include "graphics_test_util.h"
#include "platform/graphics_device.h"

namespace qm {
namespace {

using test::Box;
using test::LitPixels;
using test::Pixel;

int Neighbours(const std::set<Pixel>& set, Pixel p) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && set.count({p.first + dx, p.second + dy})) ++n;
    return n;
}

// A closed curve: one connected run of pixels without loose ends (every pixel touches at
// least two others).
void ExpectClosedCurve(const std::set<Pixel>& lit, const std::string& what) {
    ASSERT_FALSE(lit.empty()) << what;
    for (Pixel p : lit) EXPECT_GE(Neighbours(lit, p), 2) << what << " at " << p.first << "," << p.second;
    std::set<Pixel> seen{*lit.begin()};
    std::vector<Pixel> todo{*lit.begin()};
    while (!todo.empty()) {
        const Pixel p = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Pixel q{p.first + dx, p.second + dy};
                if (lit.count(q) && seen.insert(q).second) todo.push_back(q);
            }
    }
    EXPECT_EQ(seen.size(), lit.size()) << what;
}

TEST(Circles, UseTheScreenAspectForTheYRadius) {
    struct Case {
        int r, yr;
    };
    // A y radius that comes out 0 is drawn as 1.
    for (Case c : {Case{40, 31}, Case{10, 7}, Case{1, 1}, Case{100, 77}, Case{3, 2}}) {
        GraphicsDevice g;
        g.Circle(320, 175, c.r);
        EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{320 - c.r, 175 - c.yr, 320 + c.r, 175 + c.yr})) << "r " << c.r;
    }
}

// The tiny curves of the screens of the era, row by row from the top.
TEST(Circles, TinyCurvesAreTheRingsOfTheEra) {
    struct Case {
        const char* what;
        void (*draw)(GraphicsDevice&);
        std::vector<const char*> rows;  // x 17..23 from y 172 down, '.' dark, 'F' lit
    };
    const Case cases[] = {
        {"circle r 0", [](GraphicsDevice& g) { g.Circle(20, 175, 0); }, {}},
        {"circle r 1", [](GraphicsDevice& g) { g.Circle(20, 175, 1); }, {"..FFF..", "..F.F..", "..FFF.."}},
        {"circle r 2", [](GraphicsDevice& g) { g.Circle(20, 175, 2); }, {".FFFFF.", ".F...F.", ".FFFFF."}},
        {"circle r 3", [](GraphicsDevice& g) { g.Circle(20, 175, 3); },
         {".FFFFF.", "FF...FF", "F.....F", "FF...FF", ".FFFFF."}},
        {"oval 0 x 0", [](GraphicsDevice& g) { g.Ellipse(20, 175, 0, 360, 0, 0); }, {"..FFF..", "..F.F..", "..FFF.."}},
        {"oval 2 x 2", [](GraphicsDevice& g) { g.Ellipse(20, 175, 0, 360, 2, 2); },
         {"..FFF..", ".FF.FF.", ".F...F.", ".FF.FF.", "..FFF.."}},
        {"oval 0 x 2", [](GraphicsDevice& g) { g.Ellipse(20, 175, 0, 360, 0, 2); },
         {"..FFF..", "..F.F..", "..F.F..", "..F.F..", "..FFF.."}},
        {"oval 3 x 1", [](GraphicsDevice& g) { g.Ellipse(20, 175, 0, 360, 3, 1); }, {"FFFFFFF", "F.....F", "FFFFFFF"}},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        c.draw(g);
        const int h = static_cast<int>(c.rows.size());
        for (int i = 0; i < h; ++i) EXPECT_EQ(test::RowText(g, 175 - h / 2 + i, 17, 23), c.rows[i]) << c.what << " row " << i;
        EXPECT_EQ(LitPixels(g).size(), [&] {
            size_t n = 0;
            for (const char* r : c.rows)
                for (const char* p = r; *p; ++p) n += *p == 'F';
            return n;
        }()) << c.what;
    }
}

TEST(Circles, OutlinesAreClosedCurvesThatReachTheirRadii) {
    for (int r : {2, 5, 10, 17, 40, 99, 160}) {
        GraphicsDevice g;
        g.Circle(320, 175, r);
        ExpectClosedCurve(LitPixels(g), "circle r " + std::to_string(r));
    }
    struct E {
        int xr, yr;
    };
    for (E e : {E{60, 20}, E{20, 60}, E{7, 5}, E{200, 170}, E{90, 12}}) {
        GraphicsDevice g;
        g.Ellipse(320, 175, 0, 360, e.xr, e.yr);
        ExpectClosedCurve(LitPixels(g), "ellipse " + std::to_string(e.xr) + "x" + std::to_string(e.yr));
        EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{320 - e.xr, 175 - e.yr, 320 + e.xr, 175 + e.yr}));
    }
}

// Very flat ellipses end in short straight runs at their tips; they must still reach
// their full radius without a gap.
TEST(Circles, FlatEllipsesReachTheirTipsWithoutGaps) {
    struct E {
        int xr, yr;
    };
    for (E e : {E{150, 3}, E{3, 150}, E{200, 1}, E{1, 100}}) {
        GraphicsDevice g;
        g.Ellipse(320, 175, 0, 360, e.xr, e.yr);
        const auto lit = LitPixels(g);
        EXPECT_EQ(test::BoundsOf(lit), (Box{320 - e.xr, 175 - e.yr, 320 + e.xr, 175 + e.yr}));
        // Connected: a walk from one pixel reaches all of them.
        std::set<Pixel> seen{*lit.begin()};
        std::vector<Pixel> todo{*lit.begin()};
        while (!todo.empty()) {
            const Pixel p = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Pixel q{p.first + dx, p.second + dy};
                    if (lit.count(q) && seen.insert(q).second) todo.push_back(q);
                }
        }
        EXPECT_EQ(seen.size(), lit.size()) << e.xr << "x" << e.yr;
    }
}

TEST(Circles, AnOvalRadiusOfZeroIsTakenAsOne) {
    GraphicsDevice g;
    g.Ellipse(100, 100, 0, 360, 0, 10);
    GraphicsDevice one;
    one.Ellipse(100, 100, 0, 360, 1, 10);
    EXPECT_EQ(LitPixels(g), LitPixels(one));
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{99, 90, 101, 110}));
    GraphicsDevice h;
    h.Ellipse(100, 100, 0, 360, 10, 0);
    EXPECT_EQ(test::BoundsOf(LitPixels(h)), (Box{90, 99, 110, 101}));
}

TEST(Circles, IgnoreLinePatternAndWriteModeButHonourThickness) {
    GraphicsDevice g;
    g.SetLineStyle(DottedLn, 0, NormWidth);
    g.SetWriteMode(XorPut);
    g.Circle(320, 175, 30);
    const auto thin = LitPixels(g);
    g.Circle(320, 175, 30);  // copy mode: drawing again changes nothing
    EXPECT_EQ(LitPixels(g), thin);
    GraphicsDevice plain;
    plain.Circle(320, 175, 30);
    EXPECT_EQ(LitPixels(plain), thin);  // solid despite the dotted style

    GraphicsDevice thick;
    thick.SetLineStyle(SolidLn, 0, ThickWidth);
    thick.Circle(320, 175, 30);
    EXPECT_EQ(test::BoundsOf(LitPixels(thick)), (Box{289, 175 - 24, 351, 175 + 24}));
    // Three pixels across the curve at the four extremes.
    EXPECT_EQ(test::RowText(thick, 175, 287, 293), "..FFF..");
    for (int y : {175 - 24, 175 - 23, 175 - 22}) EXPECT_EQ(thick.PixelAt(0, 320, y), 15) << y;
    EXPECT_EQ(thick.PixelAt(0, 320, 175 - 21), 0);
}

// Pixel angle about a centre, in degrees anticlockwise from 3 o'clock, on the circle's
// own (aspect-corrected) scale.
double AngleOf(Pixel p, int cx, int cy, double xr, double yr) {
    double a = std::atan2(-(p.second - cy) / yr, (p.first - cx) / xr) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
}

TEST(Arcs, CoverExactlyTheirAngleRange) {
    struct Case {
        int start, end;
        double lo, hi;  // accepted pixel angles (hi may pass 360)
    };
    const Case cases[] = {
        {0, 90, 0, 90}, {90, 180, 90, 180}, {45, 135, 45, 135}, {300, 60, 300, 420}, {180, 360, 180, 360},
        {10, 370, 0, 360},
    };
    const int cx = 320, cy = 175, r = 80, yr = 62;
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.Arc(cx, cy, c.start, c.end, r);
        const auto lit = LitPixels(g);
        ASSERT_FALSE(lit.empty());
        for (Pixel p : lit) {
            double a = AngleOf(p, cx, cy, r, yr);
            if (a < c.lo - 1) a += 360;
            EXPECT_GE(a, c.lo - 1.0) << c.start << "-" << c.end << " at " << p.first << "," << p.second;
            EXPECT_LE(a, c.hi + 1.0) << c.start << "-" << c.end << " at " << p.first << "," << p.second;
        }
        // The arc reaches both of its end points.
        for (int angle : {c.start, c.end}) {
            const double t = angle * M_PI / 180;
            const Pixel end{cx + static_cast<int>(std::lround(r * std::cos(t))),
                            cy - static_cast<int>(std::lround(yr * std::sin(t)))};
            bool near = false;
            for (Pixel p : lit) near |= std::abs(p.first - end.first) <= 1 && std::abs(p.second - end.second) <= 1;
            EXPECT_TRUE(near) << c.start << "-" << c.end << " misses angle " << angle;
        }
    }
}

TEST(Arcs, FullArcEqualsCircleAndQuartersMakeTheWhole) {
    GraphicsDevice circle;
    circle.Circle(200, 150, 45);
    GraphicsDevice arc;
    arc.Arc(200, 150, 0, 360, 45);
    EXPECT_EQ(LitPixels(arc), LitPixels(circle));
    GraphicsDevice quarters;
    for (int a = 0; a < 360; a += 90) quarters.Arc(200, 150, a, a + 90, 45);
    EXPECT_EQ(LitPixels(quarters), LitPixels(circle));
    GraphicsDevice ellipse;
    ellipse.Ellipse(200, 150, 0, 360, 45, 34);
    EXPECT_EQ(LitPixels(ellipse), LitPixels(circle));
}

// An outline is the polygon through the ellipse's points every 3 degrees from 0; an arc
// whose angles fall between two of them runs on to the vertices around them. So two arcs
// of a real scene (a row of heads whose outline a fill must not cross) meet: the small one
// ends at 104 degrees, at (491.6, 185.2), and reaches the 105-degree vertex at (491, 185),
// which closes the one-pixel gap to the big one at (490, 185).
TEST(Arcs, RunOnToTheVerticesAroundTheirAngles) {
    GraphicsDevice g;
    g.SetColor(1);
    g.Ellipse(476, 189, 310, 194, 15, 10);
    g.Ellipse(494, 190, 11, 104, 10, 5);
    EXPECT_EQ(test::RowText(g, 185, 489, 493), ".1111");
    EXPECT_EQ(test::RowText(g, 186, 489, 493), ".1...");
    // An arc between two vertices is the edge between them: 1 to 2 degrees draws 0 to 3.
    GraphicsDevice small;
    small.Ellipse(100, 100, 1, 2, 30, 20);
    EXPECT_EQ(test::RowText(small, 99, 128, 131), "..F.");
    EXPECT_EQ(test::RowText(small, 100, 128, 131), "..F.");
    EXPECT_EQ(LitPixels(small).size(), 2u);
}

// A thick outline is three parallel segments and reaches one pixel back past its start.
TEST(Arcs, ThickOutlinesReachOnePixelBackPastTheirStart) {
    GraphicsDevice thin;
    thin.Arc(100, 100, 0, 288, 29);
    EXPECT_EQ(thin.PixelAt(0, 129, 100), 15);  // the start vertex
    EXPECT_EQ(thin.PixelAt(0, 129, 101), 0);
    GraphicsDevice thick;
    thick.SetLineStyle(SolidLn, 0, ThickWidth);
    thick.Arc(100, 100, 0, 288, 29);
    EXPECT_EQ(test::RowText(thick, 100, 126, 132), "..FFF..");
    EXPECT_EQ(test::RowText(thick, 101, 126, 132), "...F...");  // back past the start
    EXPECT_EQ(test::RowText(thick, 102, 126, 132), ".......");
    // The end vertex at 288 degrees: (9, 21) from the centre, no pixel beyond it.
    EXPECT_EQ(thin.PixelAt(0, 109, 121), 15);
    EXPECT_EQ(thin.PixelAt(0, 110, 121), 0);
}

TEST(PieSlices, FillOnlyTheirWedgeAndOutlineItsRadii) {
    GraphicsDevice g;
    g.SetColor(4);
    g.SetFillStyle(SolidFill, 2);
    g.PieSlice(320, 175, 0, 90, 60);  // y radius 46
    EXPECT_EQ(g.PixelAt(0, 340, 165), 2);  // inside the wedge
    EXPECT_EQ(g.PixelAt(0, 300, 165), 0);  // left of it
    EXPECT_EQ(g.PixelAt(0, 340, 185), 0);  // below it
    for (int i = 0; i <= 60; ++i) EXPECT_EQ(g.PixelAt(0, 320 + i, 175), 4) << "x radius at " << i;
    for (int i = 0; i <= 46; ++i) EXPECT_EQ(g.PixelAt(0, 320, 175 - i), 4) << "y radius at " << i;
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{320, 175 - 46, 380, 175}));
}

TEST(PieSlices, SectorWrapsThroughZero) {
    GraphicsDevice g;
    g.SetColor(4);
    g.SetFillStyle(SolidFill, 2);
    g.Sector(320, 175, 315, 45, 50, 30);
    EXPECT_EQ(g.PixelAt(0, 350, 175), 2);
    EXPECT_EQ(g.PixelAt(0, 350, 172), 2);
    EXPECT_EQ(g.PixelAt(0, 350, 178), 2);
    EXPECT_EQ(g.PixelAt(0, 300, 175), 0);
    EXPECT_EQ(g.PixelAt(0, 322, 160), 0);  // straight up is outside
}

// The angle of a pixel and the range test, as the wedge is defined: the ellipse's
// parameter angle in degrees, anticlockwise from 3 o'clock, within the range give or take
// a billionth of a degree.
double ParameterAngle(int dx, int dy, int a, int b) {
    const double fa = a > 0 ? a : 1e-9, fb = b > 0 ? b : 1e-9;
    double t = std::atan2(-dy / fb, dx / fa) * 180.0 / std::numbers::pi;
    if (t < 0) t += 360;
    return t;
}

bool InRange(double a, int startAngle, int endAngle) {
    if (startAngle != endAngle && (static_cast<int64_t>(endAngle) - startAngle) % 360 == 0) return true;
    const double start = ((startAngle % 360) + 360) % 360;
    double end = ((endAngle % 360) + 360) % 360;
    if (end < start || (end == start && startAngle != endAngle)) end += 360;
    constexpr double eps = 1e-9;
    return (a >= start - eps && a <= end + eps) || (a + 360 >= start - eps && a + 360 <= end + eps);
}

// The angles a wedge reaches: its outline runs between vertices every 3 degrees from 0,
// from the one at or before the start to the one at or after the end.
std::pair<int, int> OutlineRange(int startAngle, int endAngle) {
    if (startAngle == endAngle) return {startAngle, endAngle};
    const int start = ((startAngle % 360) + 360) % 360;
    int end = ((endAngle % 360) + 360) % 360;
    if (end <= start) end += 360;
    return {start / 3 * 3, (end + 2) / 3 * 3};
}

TEST(PieSlices, TheWedgeIsEveryPixelOfTheEllipseWhoseAngleIsInTheRange) {
    std::mt19937 rng(1995);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 150; ++n) {
        const int cx = pick(-150, 790), cy = pick(-150, 500);
        const int xr = n % 10 == 0 ? pick(0, 3) : pick(0, n % 3 == 0 ? 1300 : 300);
        const int yr = n % 10 == 1 ? pick(0, 3) : pick(0, n % 3 == 0 ? 1300 : 300);
        int start = pick(-720, 720), end = pick(-720, 720);
        if (n % 7 == 0) end = start;
        if (n % 11 == 0) start = pick(0, 3) * 90, end = start + 90 * pick(0, 4);
        ViewPortType view;
        if (n % 4 == 0) view = {pick(0, 300), pick(0, 150), pick(320, 639), pick(180, 349), true};
        auto device = [&](int fillStyle) {
            auto g = std::make_unique<GraphicsDevice>();
            g->SetViewPort(view.x1, view.y1, view.x2, view.y2, true);
            g->SetColor(2);
            g->SetFillStyle(fillStyle, 1);
            return g;
        };
        // The filled ellipse, outline and fill in one colour: every pixel a wedge may take.
        auto region = device(SolidFill);
        region->SetColor(1);
        region->FillEllipse(cx - view.x1, cy - view.y1, xr, yr);
        // The outline and radii alone (an empty fill on a clear page draws nothing).
        auto outline = device(EmptyFill);
        outline->Sector(cx - view.x1, cy - view.y1, start, end, xr, yr);
        auto slice = device(SolidFill);
        slice->Sector(cx - view.x1, cy - view.y1, start, end, xr, yr);
        const auto reach = OutlineRange(start, end);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                int expected = 0;
                if (outline->PixelAt(0, x, y) != 0)
                    expected = 2;
                else if (region->PixelAt(0, x, y) != 0 &&
                         ((x == cx && y == cy) ||
                          InRange(ParameterAngle(x - cx, y - cy, std::max(xr, 1), std::max(yr, 1)), reach.first,
                                  reach.second)))
                    expected = 1;
                ASSERT_EQ(slice->PixelAt(0, x, y), expected)
                    << "sector at " << cx << "," << cy << " radii " << xr << "," << yr << " from " << start << " to "
                    << end << ": pixel " << x << "," << y;
            }
        }
    }
}

TEST(Fills, FillEllipseFillsInsideItsOutline) {
    GraphicsDevice g;
    g.SetColor(14);
    g.SetFillStyle(SolidFill, 1);
    g.FillEllipse(100, 100, 30, 20);
    EXPECT_EQ(g.PixelAt(0, 100, 100), 1);
    EXPECT_EQ(g.PixelAt(0, 129, 100), 1);
    EXPECT_EQ(g.PixelAt(0, 130, 100), 14);
    EXPECT_EQ(g.PixelAt(0, 100, 80), 14);
    EXPECT_EQ(g.PixelAt(0, 131, 100), 0);
    EXPECT_EQ(g.PixelAt(0, 129, 119), 0);  // corner of the bounding box
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{70, 80, 130, 120}));
}

TEST(Fills, PatternsAreAlignedToTheScreenNotTheShape) {
    for (int style = EmptyFill; style < UserFill; ++style) {
        GraphicsDevice g;
        g.SetViewPort(5, 3, 200, 200, true);
        g.SetFillStyle(style, 9);
        g.Bar(1, 2, 40, 30);
        for (int y = 5; y <= 33; ++y)
            for (int x = 6; x <= 45; ++x) {
                const bool on = (kFillPatterns[style][y % 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(g.PixelAt(0, x, y), on ? 9 : 0) << "style " << style << " at " << x << "," << y;
            }
    }
}

TEST(Fills, UserPatternAndTheRefusedStyleTwelve) {
    GraphicsDevice g;
    const FillPatternType checker{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    g.SetFillPattern(checker, 3);
    EXPECT_EQ(g.GetFillSettings().pattern, UserFill);
    g.SetFillStyle(UserFill, 6);  // refused: the user pattern stays in force, colour 3
    EXPECT_EQ(g.GraphResult(), grError);
    EXPECT_EQ(g.GetFillSettings().pattern, UserFill);
    EXPECT_EQ(g.GetFillSettings().color, 3);
    EXPECT_EQ(g.GetFillPattern(), checker);
    g.Bar(0, 0, 3, 1);
    EXPECT_EQ(test::RowText(g, 0, 0, 3), "3.3.");
    EXPECT_EQ(test::RowText(g, 1, 0, 3), ".3.3");
    g.SetFillStyle(SolidFill, 6);
    EXPECT_EQ(g.GetFillSettings().pattern, SolidFill);
    EXPECT_EQ(g.GetFillPattern(), checker);  // the user pattern is remembered
}

TEST(Fills, FillPolyFillsTheInteriorAndOutlinesIt) {
    GraphicsDevice g;
    g.SetColor(12);
    g.SetFillStyle(SolidFill, 2);
    // A U shape: the notch between the arms stays empty.
    const PointType u[] = {{10, 10}, {20, 10}, {20, 40}, {40, 40}, {40, 10}, {50, 10}, {50, 50}, {10, 50}};
    g.FillPoly(u);
    EXPECT_EQ(g.PixelAt(0, 15, 30), 2);
    EXPECT_EQ(g.PixelAt(0, 45, 30), 2);
    EXPECT_EQ(g.PixelAt(0, 30, 45), 2);
    EXPECT_EQ(g.PixelAt(0, 30, 30), 0);  // the notch
    EXPECT_EQ(g.PixelAt(0, 10, 30), 12);  // outline, closed by itself
    EXPECT_EQ(g.PixelAt(0, 30, 50), 12);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (Box{10, 10, 50, 50}));
}

TEST(Fills, FillPolyTriangleHasNoStrayPixels) {
    GraphicsDevice g;
    g.SetColor(15);
    g.SetFillStyle(SolidFill, 15);
    const PointType tri[] = {{100, 10}, {150, 90}, {50, 90}, {100, 10}};
    g.FillPoly(tri);
    // Each row is one unbroken run.
    for (int y = 10; y <= 90; ++y) {
        int runs = 0;
        for (int x = 40; x < 160; ++x) runs += g.PixelAt(0, x, y) && !g.PixelAt(0, x - 1, y);
        EXPECT_EQ(runs, 1) << "row " << y;
    }
}

TEST(FloodFill, StopsAtTheBorderColour) {
    GraphicsDevice g;
    g.SetColor(4);
    g.Rectangle(10, 10, 50, 40);
    g.SetColor(6);
    g.Line(11, 25, 49, 25);  // another colour inside: not a border
    g.SetFillStyle(SolidFill, 2);
    g.FloodFill(30, 20, 4);
    EXPECT_EQ(g.PixelAt(0, 11, 11), 2);
    EXPECT_EQ(g.PixelAt(0, 49, 39), 2);
    EXPECT_EQ(g.PixelAt(0, 30, 25), 2);  // the colour-6 line was filled over
    EXPECT_EQ(g.PixelAt(0, 10, 20), 4);
    EXPECT_EQ(g.PixelAt(0, 9, 20), 0);
    EXPECT_EQ(g.PixelAt(0, 60, 60), 0);
}

TEST(FloodFill, SeedOnTheBorderDoesNothing) {
    GraphicsDevice g;
    g.SetColor(4);
    g.Rectangle(10, 10, 50, 40);
    const auto before = test::PageCopy(g);
    g.FloodFill(10, 10, 4);
    EXPECT_EQ(test::PageCopy(g), before);
}

TEST(FloodFill, PatternedFillOfTheWholeScreen) {
    GraphicsDevice g;
    g.SetFillStyle(XHatchFill, 5);
    g.FloodFill(320, 175, 15);
    for (int y = 0; y < kScreenHeight; y += 7)
        for (int x = 0; x < kScreenWidth; x += 3) {
            const bool on = (kFillPatterns[XHatchFill][y % 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(g.PixelAt(0, x, y), on ? 5 : 0) << x << "," << y;
        }
}

TEST(FloodFill, FillingWithTheBorderColourOrAMazeTerminates) {
    GraphicsDevice g;
    // A maze of vertical walls with alternating gaps: a long winding region.
    g.SetColor(1);
    for (int x = 4; x < 640; x += 4) {
        if ((x / 4) % 2)
            g.Line(x, 0, x, 340);
        else
            g.Line(x, 10, x, 349);
    }
    g.SetFillStyle(SolidFill, 1);
    g.FloodFill(1, 1, 1);
    EXPECT_EQ(g.PixelAt(0, 638, 100), 1);
    EXPECT_EQ(g.PixelAt(0, 1, 349), 1);
}

TEST(FloodFill, StaysInsideTheViewport) {
    GraphicsDevice g;
    g.SetViewPort(100, 100, 149, 149, true);
    g.SetFillStyle(SolidFill, 3);
    g.FloodFill(10, 10, 15);
    EXPECT_EQ(test::CountColour(g, 3), 50 * 50);
    EXPECT_EQ(g.PixelAt(0, 99, 120), 0);
    g.FloodFill(60, 10, 15);  // seed outside the viewport
    EXPECT_EQ(test::CountColour(g, 3), 50 * 50);
}

// The active page as a fill from (x, y) with the device's fill settings would leave it,
// worked out a pixel at a time over a copy: the four-connected pixels that are not the
// border colour, inside the viewport when it clips.
std::vector<uint8_t> ReferenceFill(const GraphicsDevice& g, int x, int y, int border) {
    auto page = test::PageCopy(g, g.GetActivePage());
    const ViewPortType v = g.GetViewSettings();
    const int x0 = v.clip ? v.x1 : 0, y0 = v.clip ? v.y1 : 0;
    const int x1 = v.clip ? v.x2 : kScreenWidth - 1, y1 = v.clip ? v.y2 : kScreenHeight - 1;
    const FillSettingsType f = g.GetFillSettings();
    const FillPatternType rows = f.pattern == UserFill ? g.GetFillPattern() : kFillPatterns[f.pattern];
    const int sx = v.x1 + x, sy = v.y1 + y;
    if (sx < x0 || sx > x1 || sy < y0 || sy > y1 || page[sy * kScreenWidth + sx] == border) return page;
    std::vector<bool> seen(page.size());
    std::vector<std::pair<int, int>> todo{{sx, sy}}, region;
    seen[sy * kScreenWidth + sx] = true;
    while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        region.push_back({px, py});
        for (const auto& [nx, ny] : {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
            if (nx < x0 || nx > x1 || ny < y0 || ny > y1) continue;
            const int i = ny * kScreenWidth + nx;
            if (seen[i] || page[i] == border) continue;
            seen[i] = true;
            todo.push_back({nx, ny});
        }
    }
    for (const auto& [px, py] : region)
        page[py * kScreenWidth + px] = (rows[py % 8] >> (7 - px % 8)) & 1 ? static_cast<uint8_t>(f.color) : 0;
    return page;
}

// Filling a region again from another seed inside it changes nothing, and the device
// may skip it; but anything that can make the second fill differ must be seen: drawing
// in between, another fill, another border, another page, a wider viewport.
TEST(FloodFill, FillingTheSameRegionAgainSeesWhatChangedSince) {
    using Step = void (*)(GraphicsDevice&);
    struct Case {
        const char* name;
        Step before;   // before the first fill
        Step between;  // after it, before the second
        int border;    // of the second fill (the first stops at 15)
    };
    const Step none = [](GraphicsDevice&) {};
    const Case cases[] = {
        {"a bar drawn inside", none,
         [](GraphicsDevice& g) {
             g.SetFillStyle(SolidFill, 2);
             g.Bar(20, 20, 30, 30);
             g.SetFillStyle(SolidFill, 4);
         },
         15},
        {"a pixel put inside", none, [](GraphicsDevice& g) { g.PutPixel(45, 45, 7); }, 15},
        {"text drawn inside", none,
         [](GraphicsDevice& g) {
             g.SetColor(7);
             g.OutTextXY(20, 20, "Aa");
         },
         15},
        {"another fill pattern", none, [](GraphicsDevice& g) { g.SetFillStyle(HatchFill, 4); }, 15},
        {"another fill colour", none, [](GraphicsDevice& g) { g.SetFillStyle(SolidFill, 5); }, 15},
        {"a user pattern", none,
         [](GraphicsDevice& g) { g.SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 4); }, 15},
        {"another border", none, none, 0},
        {"a wider viewport", [](GraphicsDevice& g) { g.SetViewPort(0, 0, 60, 60, true); },
         [](GraphicsDevice& g) { g.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true); }, 15},
        {"the other page", none,
         [](GraphicsDevice& g) {
             g.SetActivePage(1);
             g.Rectangle(10, 10, 100, 100);
             g.PutPixel(300, 300, 1);  // two drawings, as many as page 0 has had
         },
         15},
        {"nothing", none, none, 15},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.SetColor(15);
        g.Rectangle(10, 10, 100, 100);
        g.SetFillStyle(SolidFill, 4);
        c.before(g);
        g.FloodFill(50, 50, 15);
        c.between(g);
        const int page = g.GetActivePage();
        const auto expected = ReferenceFill(g, 40, 40, c.border);
        g.FloodFill(40, 40, c.border);
        EXPECT_EQ(test::PageCopy(g, page), expected) << c.name;
    }
}

// The region search works on words of 64 pixels; a plain pixel-by-pixel search is the
// reference. Random pictures of border pixels at several densities (sparse ones make
// big winding regions, dense ones many small ones), random clip rectangles whose edges
// fall anywhere within a word, random seeds.
TEST(FloodFill, FillsExactlyTheFourConnectedRegionInsideTheClipRectangle) {
    std::mt19937 rng(1234);
    constexpr uint8_t kBorder = 4, kFill = 9;
    for (int round = 0; round < 60; ++round) {
        GraphicsDevice g;
        const double density = std::array{0.2, 0.4, 0.5, 0.6}[round % 4];
        std::bernoulli_distribution wall(density);
        std::uniform_int_distribution<int> other(0, 3);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) g.PutPixel(x, y, wall(rng) ? kBorder : other(rng));
        int x0 = 0, y0 = 0, x1 = kScreenWidth - 1, y1 = kScreenHeight - 1;
        if (round % 3) {
            x0 = std::uniform_int_distribution<int>(0, 300)(rng);
            x1 = std::uniform_int_distribution<int>(x0, kScreenWidth - 1)(rng);
            y0 = std::uniform_int_distribution<int>(0, 150)(rng);
            y1 = std::uniform_int_distribution<int>(y0, kScreenHeight - 1)(rng);
            g.SetViewPort(x0, y0, x1, y1, true);
        }
        const int sx = std::uniform_int_distribution<int>(x0, x1)(rng);
        const int sy = std::uniform_int_distribution<int>(y0, y1)(rng);
        g.SetFillStyle(SolidFill, kFill);
        const auto expected = ReferenceFill(g, sx - x0, sy - y0, kBorder);
        g.FloodFill(sx - x0, sy - y0, kBorder);
        ASSERT_EQ(test::PageCopy(g), expected) << "round " << round << ", density " << density << ", clip " << x0
                                               << "," << y0 << "-" << x1 << "," << y1 << ", seed " << sx << ","
                                               << sy;
    }
}

}  // namespace
}  // namespace qm
