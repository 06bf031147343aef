// Drawing primitives of the software EGA device: pages, viewport, palette, lines,
// rectangles, bars, polygons, ellipses, flood fill and image blocks. Text lives in
// graphics_text.cpp.
#include "platform/graphics_device.h"
#include "platform/spread_bits.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {

const std::array<FillPatternType, 12> kFillPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // line
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slash
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // slash
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // backslash
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
}};

const PaletteType kDefaultPalette = {16, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}};

namespace {

// The library works in 16-bit integers; keeping every coordinate in that range keeps
// the arithmetic below free of overflow whatever a caller passes.
int Clamp16(int v) { return std::clamp(v, -32768, 32767); }

// Each byte with its bits in the reverse order.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k)
            if (v & (1 << k)) t[v] |= static_cast<uint8_t>(0x80 >> k);
    return t;
}();

// Aspect of the 640 x 350 screen: a circle's y radius is its x radius x 7750 / 10000.
constexpr int kXAspect = 7750;
constexpr int kYAspect = 10000;

int CircleYRadius(int r) { return static_cast<int>(static_cast<int64_t>(r) * kXAspect / kYAspect); }

// Sine and cosine of the whole degrees 0 to 720 (an arc may run on past 360 degrees),
// each computed from its own angle: where a coordinate lands exactly halfway between two
// pixels, the last bit of the result decides, as it did on the screens of the era.
constexpr int kDegreeTableSize = 721;
struct DegreeTable {
    std::array<double, kDegreeTableSize> sin{}, cos{};
};
const DegreeTable& Degrees() {
    static const DegreeTable table = [] {
        DegreeTable t;
        for (int d = 0; d < kDegreeTableSize; ++d) {
            const double rad = d * (std::numbers::pi / 180.0);
            t.sin[d] = std::sin(rad);
            t.cos[d] = std::cos(rad);
        }
        return t;
    }();
    return table;
}

// The angle at which curve outlines place a vertex, in degrees.
constexpr int kCurveStep = 3;

// The point of an ellipse with radii a (x) and b (y) at a whole-degree angle (0 to 720),
// relative to the centre (y grows downwards), each coordinate rounded to the nearest pixel.
PointType EllipsePoint(int a, int b, int degrees) {
    const DegreeTable& t = Degrees();
    const int d = std::clamp(degrees, 0, kDegreeTableSize - 1);
    return {RoundToInt(a * t.cos[d]), RoundToInt(-b * t.sin[d])};
}

// The stretch of outline an arc draws. An ellipse's outline is the polygon through its
// points every kCurveStep degrees from 0; an arc draws the run of that polygon's edges that
// covers its angles, from the vertex at or before the start angle to the one at or after
// the end angle (so two arcs meant to meet where their angles overlap do meet). The angles
// come back as those two vertices', the start in 0 to 359 and the end above it, at most
// 360 further on. False for an arc whose two angles are equal, which draws nothing; angles
// a multiple of 360 apart make the whole ellipse.
bool OutlineAngles(int& startAngle, int& endAngle) {
    if (startAngle == endAngle) return false;
    const int start = ((startAngle % 360) + 360) % 360;
    int end = ((endAngle % 360) + 360) % 360;
    if (end <= start) end += 360;
    startAngle = start / kCurveStep * kCurveStep;
    endAngle = (end + kCurveStep - 1) / kCurveStep * kCurveStep;
    return true;
}

// Where a line passes exactly halfway between two pixels it takes the one toward its end
// point, with one exception the era's screens show: a steep line whose slope is exact in
// binary (x changes by 1/2, 3/4, 5/8 ... of a pixel a row) takes the pixel toward its
// lower end, whichever way it is drawn; drawn upward, that is the one toward its start.
// The walk moves its minor coordinate when the error term reaches the value returned
// here: 0 where ties step toward the end, 1 where they stay toward the start.
inline int TieThreshold(int x0, int y0, int x1, int y1) {
    if (y1 >= y0) return 0;
    const int dx = std::abs(x1 - x0), dy = y0 - y1;
    if (dx == 0 || dx >= dy) return 0;
    // dx / dy in lowest terms has a power of two below when dy's odd part divides dx.
    const int odd = dy >> std::countr_zero(static_cast<unsigned>(dy));
    return dx % odd == 0 ? 1 : 0;
}

// Every pixel of a one-pixel line, in the order the line is drawn (the same steps as the
// device's lines).
template <typename F>
void WalkLine(int x0, int y0, int x1, int y1, F&& f) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int tie = TieThreshold(x0, y0, x1, y1);
    int err = 2 * minor - major;
    for (int i = 0, x = x0, y = y0; i <= major; ++i) {
        f(x, y);
        if (err >= tie) {
            if (xMajor) y += sy; else x += sx;
            err -= 2 * major;
        }
        err += 2 * minor;
        if (xMajor) x += sx; else y += sy;
    }
}

// A solid one-pixel line drawn over in one colour, on a page, wholly inside the clip
// rectangle (the caller has seen to that): WalkLine's steps, with nothing to test at any
// pixel and the pixel's place kept as a pointer, for the lines, curves and strokes drawn
// most.
void SolidWalk(uint8_t* page, int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? kScreenWidth : -kScreenWidth;
    const int majorDelta = xMajor ? stepX : stepY, minorDelta = xMajor ? stepY : stepX;
    const int tie = TieThreshold(x0, y0, x1, y1);
    uint8_t* p = page + y0 * kScreenWidth + x0;
    int err = 2 * minor - major;
    for (int i = 0; i <= major; ++i) {
        *p = colour;
        if (err >= tie) {
            p += minorDelta;
            err -= 2 * major;
        }
        err += 2 * minor;
        p += majorDelta;
    }
}

// An angle range in degrees, anticlockwise from 3 o'clock.
struct AngleRange {
    double start = 0, end = 360;
    bool full = true;

    // The four comparisons Contains is made of. Each is monotone in a: as a grows, it
    // changes at most once.
    static constexpr int kTests = 4;
    bool Test(int k, double a) const {
        constexpr double eps = 1e-9;
        switch (k) {
            case 0: return a >= start - eps;
            case 1: return a <= end + eps;
            case 2: return a + 360 >= start - eps;
            default: return a + 360 <= end + eps;
        }
    }

    bool Contains(double a) const {
        if (full) return true;
        return (Test(0, a) && Test(1, a)) || (Test(2, a) && Test(3, a));
    }
};

AngleRange MakeRange(int startAngle, int endAngle) {
    AngleRange r;
    if (startAngle != endAngle && (static_cast<int64_t>(endAngle) - startAngle) % 360 == 0) return r;
    r.full = false;
    r.start = ((startAngle % 360) + 360) % 360;
    r.end = ((endAngle % 360) + 360) % 360;
    if (r.end < r.start || (r.end == r.start && startAngle != endAngle)) r.end += 360;
    return r;
}

// Angle in degrees (0 to 360) of the point (dx, dy) of an ellipse with radii a, b; dy
// grows downwards on the screen. The angle is the ellipse's parameter, so that the
// point at angle t is (a cos t, -b sin t).
double PointAngle(int dx, int dy, int a, int b) {
    const double fa = a > 0 ? a : 1e-9;
    const double fb = b > 0 ? b : 1e-9;
    double t = std::atan2(-dy / fb, dx / fa) * 180.0 / std::numbers::pi;
    if (t < 0) t += 360;
    return t;
}

}  // namespace

GraphicsDevice::GraphicsDevice() {
    for (auto& p : pages_) p.assign(kPageBytes, 0);
    // The machine starts in text mode; InitGraph opens the screen.
    GraphDefaults();
}

// --- modes and pages -------------------------------------------------------------------

void GraphicsDevice::InitGraph() {
    for (auto& p : pages_) std::fill(p.begin(), p.end(), uint8_t{0});
    activePage_ = 0;
    visualPage_ = 0;
    biosCursor_ = {};
    GraphDefaults();
    graphicsMode_ = true;
    result_ = grOk;
    ++pageVersion_[0];
    ++pageVersion_[1];
}

void GraphicsDevice::GraphDefaults() {
    viewport_ = ViewPortType{};
    UpdateClip();
    cpX_ = cpY_ = 0;
    for (int i = 0; i < 16; ++i) palette_[i] = static_cast<uint8_t>(kDefaultPalette.colors[i]);
    ++paletteVersion_;
    colour_ = kMaxColour;
    writeMode_ = CopyPut;
    line_ = LineSettingsType{};
    fill_ = FillSettingsType{};
    userPattern_.fill(0xFF);
    fillRowsValid_ = false;
    text_ = TextSettingsType{};
    userSizeActive_ = false;
    userMultX_ = userDivX_ = userMultY_ = userDivY_ = 1;
}

void GraphicsDevice::ClearDevice() {
    auto& p = pages_[activePage_];
    std::fill(p.begin(), p.end(), uint8_t{0});
    cpX_ = cpY_ = 0;
    Touch();
}

void GraphicsDevice::RestoreCrtMode() {
    graphicsMode_ = false;
    ++pageVersion_[0];
    ++pageVersion_[1];
}

void GraphicsDevice::SetGraphMode() { InitGraph(); }

void GraphicsDevice::CloseGraph() {
    graphicsMode_ = false;
    ++pageVersion_[0];
    ++pageVersion_[1];
}

int GraphicsDevice::GraphResult() {
    int r = result_;
    result_ = grOk;
    return r;
}

void GraphicsDevice::SetActivePage(int page) {
    if (page < 0 || page >= kPageCount) {
        result_ = grError;
        return;
    }
    activePage_ = page;
}

void GraphicsDevice::SetVisualPage(int page) {
    if (page < 0 || page >= kPageCount) {
        result_ = grError;
        return;
    }
    visualPage_ = page;
}

// --- viewport ----------------------------------------------------------------------------

void GraphicsDevice::SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 >= kScreenWidth || y2 >= kScreenHeight || x1 > x2 || y1 > y2) {
        result_ = grError;
        return;
    }
    viewport_ = {x1, y1, x2, y2, clip};
    UpdateClip();
    cpX_ = cpY_ = 0;
}

void GraphicsDevice::UpdateClip() {
    if (viewport_.clip)
        clip_ = {viewport_.x1, viewport_.y1, viewport_.x2, viewport_.y2};
    else
        clip_ = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
}

void GraphicsDevice::ClearViewPort() {
    auto& p = pages_[activePage_];
    for (int y = viewport_.y1; y <= viewport_.y2; ++y)
        std::memset(&p[y * kScreenWidth + viewport_.x1], 0, viewport_.x2 - viewport_.x1 + 1);
    cpX_ = cpY_ = 0;
    Touch();
}

void GraphicsDevice::MoveTo(int x, int y) {
    cpX_ = Clamp16(x);
    cpY_ = Clamp16(y);
}

void GraphicsDevice::MoveRel(int dx, int dy) { MoveTo(cpX_ + Clamp16(dx), cpY_ + Clamp16(dy)); }

void GraphicsDevice::GetAspectRatio(int& xasp, int& yasp) const {
    xasp = kXAspect;
    yasp = kYAspect;
}

// --- colours and palette -----------------------------------------------------------------

void GraphicsDevice::SetColor(int colour) { colour_ = static_cast<uint8_t>(colour & kMaxColour); }

void GraphicsDevice::SetPalette(int index, int value) {
    if (index < 0 || index > 15) {
        result_ = grError;
        return;
    }
    palette_[index] = static_cast<uint8_t>(value & 63);
    ++paletteVersion_;
}

void GraphicsDevice::SetAllPalette(const PaletteType& palette) {
    const int n = std::min<int>(palette.size, 16);
    for (int i = 0; i < n; ++i)
        if (palette.colors[i] != -1) palette_[i] = static_cast<uint8_t>(palette.colors[i] & 63);
    ++paletteVersion_;
}

PaletteType GraphicsDevice::GetPalette() const {
    PaletteType p;
    p.size = 16;
    for (int i = 0; i < 16; ++i) p.colors[i] = static_cast<int8_t>(palette_[i]);
    return p;
}

// --- attributes --------------------------------------------------------------------------

void GraphicsDevice::SetWriteMode(int mode) { writeMode_ = mode == XorPut ? XorPut : CopyPut; }

void GraphicsDevice::SetLineStyle(int style, uint16_t pattern, int thickness) {
    if (style < SolidLn || style > UserBitLn || (thickness != NormWidth && thickness != ThickWidth)) {
        result_ = grError;
        return;
    }
    line_.lineStyle = style;
    line_.pattern = style == UserBitLn ? pattern : kLinePatterns[style];
    line_.thickness = thickness;
}

void GraphicsDevice::SetFillStyle(int pattern, int colour) {
    if (pattern < EmptyFill || pattern >= UserFill) {
        result_ = grError;
        return;
    }
    fill_ = {pattern, colour & kMaxColour};
    fillRowsValid_ = false;
}

void GraphicsDevice::SetFillPattern(const FillPatternType& pattern, int colour) {
    userPattern_ = pattern;
    fill_ = {UserFill, colour & kMaxColour};
    fillRowsValid_ = false;
}

const uint8_t* GraphicsDevice::FillRow(int y) {
    if (!fillRowsValid_) {
        const FillPatternType& pat = fill_.pattern == UserFill ? userPattern_ : kFillPatterns[fill_.pattern];
        const auto c = static_cast<uint8_t>(fill_.color);
        for (int r = 0; r < 8; ++r) {
            // Eight pixels of the row: lanes of 0 or 1, times the colour (a byte: no carries).
            const uint64_t eight = kSpreadBits[pat[r]] * c;
            for (int x = 0; x < kScreenWidth; x += 8) std::memcpy(&fillRows_[r][x], &eight, 8);
        }
        fillRowsValid_ = true;
    }
    return fillRows_[y & 7].data();
}

// --- pixels ------------------------------------------------------------------------------

void GraphicsDevice::PlotAbs(int x, int y, uint8_t colour, bool xorMode) {
    if (x < clip_.x0 || x > clip_.x1 || y < clip_.y0 || y > clip_.y1) return;
    uint8_t& p = Active()[y * kScreenWidth + x];
    p = xorMode ? static_cast<uint8_t>(p ^ colour) : colour;
}

void GraphicsDevice::FillSpanAbs(int y, int x0, int x1) {
    if (y < clip_.y0 || y > clip_.y1) return;
    x0 = std::max(x0, clip_.x0);
    x1 = std::min(x1, clip_.x1);
    if (x0 > x1) return;
    std::memcpy(Active() + y * kScreenWidth + x0, FillRow(y) + x0, x1 - x0 + 1);
}

void GraphicsDevice::PutPixel(int x, int y, int colour) {
    PlotAbs(viewport_.x1 + Clamp16(x), viewport_.y1 + Clamp16(y), static_cast<uint8_t>(colour & kMaxColour), false);
    Touch();
}

int GraphicsDevice::GetPixel(int x, int y) const {
    const int ax = viewport_.x1 + Clamp16(x), ay = viewport_.y1 + Clamp16(y);
    if (ax < 0 || ax >= kScreenWidth || ay < 0 || ay >= kScreenHeight) return 0;
    return Active()[ay * kScreenWidth + ax];
}

// The vertices of a curve outline from startAngle to endAngle (degrees anticlockwise
// from 3 o'clock), as OutlineAngles places them; the outline is the straight segments
// between them. The points of an ellipse are kept for the last few radii: scenes draw
// many curves of a few sizes.
std::span<const PointType> GraphicsDevice::CurveVertices(int a, int b, int startAngle, int endAngle) {
    if (!OutlineAngles(startAngle, endAngle)) return {};
    auto known = std::find_if(curveTables_.begin(), curveTables_.end(),
                              [a, b](const CurveTable& t) { return t.a == a && t.b == b; });
    if (known == curveTables_.end()) {
        if (curveTables_.size() >= kCurveTables) curveTables_.erase(curveTables_.begin());
        curveTables_.push_back(CurveTable{a, b, {}});
        known = curveTables_.end() - 1;
    }
    std::vector<PointType>& points = known->points;  // points[k] at 3k degrees
    const auto first = static_cast<size_t>(startAngle / kCurveStep), last = static_cast<size_t>(endAngle / kCurveStep);
    while (points.size() <= last) points.push_back(EllipsePoint(a, b, static_cast<int>(points.size()) * kCurveStep));
    return std::span<const PointType>(points).subspan(first, last - first + 1);
}

uint8_t GraphicsDevice::PixelAt(int page, int x, int y) const {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
    return pages_[page & 1][y * kScreenWidth + x];
}

// --- lines -------------------------------------------------------------------------------

void GraphicsDevice::PatternLineAbs(int x0, int y0, int x1, int y1, uint16_t pattern, uint8_t colour,
                                    bool xorMode) {
    // Nothing to do when the line's bounding box misses the clip rectangle.
    if (std::max(x0, x1) < clip_.x0 || std::min(x0, x1) > clip_.x1 || std::max(y0, y1) < clip_.y0 ||
        std::min(y0, y1) > clip_.y1)
        return;
    const bool inside = std::min(x0, x1) >= clip_.x0 && std::max(x0, x1) <= clip_.x1 &&
                        std::min(y0, y1) >= clip_.y0 && std::max(y0, y1) <= clip_.y1;
    uint8_t* page = Active();
    if (pattern == 0xFFFF && !xorMode && inside) {  // the common case
        SolidWalk(page, x0, y0, x1, y1, colour);
        return;
    }
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // The minor coordinate moves where the line is nearer the next pixel, and where it
    // passes exactly halfway as TieThreshold says (t = 0: toward the end point, 1: toward
    // the start).
    const int tie = TieThreshold(x0, y0, x1, y1);
    // Only the steps whose major coordinate lies inside the clip rectangle can plot, so
    // the walk covers those alone: a line thousands of pixels long costs what it shows.
    // Step i is reached with the minor coordinate moved n(i) = floor((2 minor i + major -
    // t) / (2 major)) times and the error term 2 minor - major + 2 minor i - 2 major n(i),
    // exactly as walking there one step at a time leaves them; the pattern keeps
    // counting from the start point.
    const int majorStart = xMajor ? x0 : y0, majorStep = xMajor ? sx : sy;
    const int clipLow = xMajor ? clip_.x0 : clip_.y0, clipHigh = xMajor ? clip_.x1 : clip_.y1;
    const int first = std::max(0, majorStep > 0 ? clipLow - majorStart : majorStart - clipHigh);
    const int last = std::min(major, majorStep > 0 ? clipHigh - majorStart : majorStart - clipLow);
    if (first > last) return;
    const int64_t twoMinor = 2 * static_cast<int64_t>(minor), twoMajor = 2 * static_cast<int64_t>(major);
    // (A line that starts inside the clip rectangle has moved no times: the division is
    // spared.)
    const int64_t moved = major == 0 || first == 0 ? 0 : (twoMinor * first + major - tie) / twoMajor;
    int err = static_cast<int>(twoMinor - major + twoMinor * first - twoMajor * moved);
    int x = x0, y = y0;
    if (xMajor) {
        x += sx * first;
        y += sy * static_cast<int>(moved);
    } else {
        y += sy * first;
        x += sx * static_cast<int>(moved);
    }
    for (int i = first; i <= last; ++i) {
        if ((pattern >> (i & 15)) & 1) {
            if (inside || (x >= clip_.x0 && x <= clip_.x1 && y >= clip_.y0 && y <= clip_.y1)) {
                uint8_t& p = page[y * kScreenWidth + x];
                p = xorMode ? static_cast<uint8_t>(p ^ colour) : colour;
            }
        }
        if (err >= tie) {
            if (xMajor) y += sy; else x += sx;
            err -= 2 * major;
        }
        err += 2 * minor;
        if (xMajor) x += sx; else y += sy;
    }
}

// A thick line is offset up and down when it is closer to horizontal, left and right when
// closer to vertical. Of the exact diagonals, one falling to the right counts as vertical
// and one rising to the right as horizontal.
namespace {
bool ThickLineIsFlat(int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0;
    if (std::abs(dx) != std::abs(dy)) return std::abs(dx) > std::abs(dy);
    return dx != 0 && (dx > 0) != (dy > 0);
}
}  // namespace

void GraphicsDevice::StyledLineAbs(int x0, int y0, int x1, int y1, bool xorMode) {
    if (line_.thickness != ThickWidth) {
        PatternLineAbs(x0, y0, x1, y1, line_.pattern, colour_, xorMode);
        return;
    }
    const bool flat = ThickLineIsFlat(x0, y0, x1, y1);
    for (int o = -1; o <= 1; ++o) {
        if (flat)
            PatternLineAbs(x0, y0 + o, x1, y1 + o, line_.pattern, colour_, xorMode);
        else
            PatternLineAbs(x0 + o, y0, x1 + o, y1, line_.pattern, colour_, xorMode);
    }
}

void GraphicsDevice::SolidLineAbs(int x0, int y0, int x1, int y1, int thickness) {
    if (thickness != ThickWidth) {
        PatternLineAbs(x0, y0, x1, y1, 0xFFFF, colour_, false);
        return;
    }
    const bool flat = ThickLineIsFlat(x0, y0, x1, y1);
    for (int o = -1; o <= 1; ++o) {
        if (flat)
            PatternLineAbs(x0, y0 + o, x1, y1 + o, 0xFFFF, colour_, false);
        else
            PatternLineAbs(x0 + o, y0, x1 + o, y1, 0xFFFF, colour_, false);
    }
}

GraphicsDevice::ClipRect GraphicsDevice::BoundsOf(const std::vector<Segment>& segments) {
    ClipRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Segment& s : segments) {
        r.x0 = std::min({r.x0, s.x0, s.x1});
        r.y0 = std::min({r.y0, s.y0, s.y1});
        r.x1 = std::max({r.x1, s.x0, s.x1});
        r.y1 = std::max({r.y1, s.y0, s.y1});
    }
    return r;
}

void GraphicsDevice::SolidSegmentsAbs(const std::vector<Segment>& segments) {
    if (segments.empty()) return;
    const ClipRect box = BoundsOf(segments);
    if (box.x0 >= clip_.x0 && box.x1 <= clip_.x1 && box.y0 >= clip_.y0 && box.y1 <= clip_.y1) {
        // All inside the clip rectangle (the usual case): walked straight onto the page.
        for (const Segment& s : segments) SolidWalk(Active(), s.x0, s.y0, s.x1, s.y1, colour_);
        return;
    }
    for (const Segment& s : segments) PatternLineAbs(s.x0, s.y0, s.x1, s.y1, 0xFFFF, colour_, false);
}

void GraphicsDevice::Line(int x1, int y1, int x2, int y2) {
    const int ox = viewport_.x1, oy = viewport_.y1;
    StyledLineAbs(ox + Clamp16(x1), oy + Clamp16(y1), ox + Clamp16(x2), oy + Clamp16(y2), writeMode_ == XorPut);
    Touch();
}

void GraphicsDevice::LineTo(int x, int y) {
    Line(cpX_, cpY_, x, y);
    MoveTo(x, y);
}

void GraphicsDevice::LineRel(int dx, int dy) { LineTo(cpX_ + Clamp16(dx), cpY_ + Clamp16(dy)); }

void GraphicsDevice::Rectangle(int x1, int y1, int x2, int y2) {
    int l = viewport_.x1 + Clamp16(std::min(x1, x2)), r = viewport_.x1 + Clamp16(std::max(x1, x2));
    int t = viewport_.y1 + Clamp16(std::min(y1, y2)), b = viewport_.y1 + Clamp16(std::max(y1, y2));
    const bool xorMode = writeMode_ == XorPut;
    Touch();
    if (l == r || t == b) {
        StyledLineAbs(l, t, r, b, xorMode);
        return;
    }
    const uint16_t pat = line_.pattern;
    if (line_.thickness != ThickWidth) {
        // Each pixel of the outline once, so that XOR draws show the corners.
        PatternLineAbs(l, t, r, t, pat, colour_, xorMode);
        PatternLineAbs(l, b, r, b, pat, colour_, xorMode);
        if (b - t >= 2) {
            PatternLineAbs(l, t + 1, l, b - 1, static_cast<uint16_t>(pat >> 1 | pat << 15), colour_, xorMode);
            PatternLineAbs(r, t + 1, r, b - 1, static_cast<uint16_t>(pat >> 1 | pat << 15), colour_, xorMode);
        }
        return;
    }
    // Thick: bands of three pixels along each side, the corner blocks belonging to the
    // horizontal bands; a pixel covered by two bands is drawn once.
    auto band = [&](int ax, int ay, int bx, int by, uint16_t p) { PatternLineAbs(ax, ay, bx, by, p, colour_, xorMode); };
    const int top0 = t - 1, top1 = std::min(t + 1, b - 2);
    const int bot0 = std::max(b - 1, top1 + 1), bot1 = b + 1;
    for (int y = top0; y <= top1; ++y) band(l, y, r, y, pat);
    for (int y = bot0; y <= bot1; ++y) band(l, y, r, y, pat);
    if (bot0 - top1 > 1) {
        const auto vpat = static_cast<uint16_t>(pat >> 2 | pat << 14);
        for (int x = l - 1; x <= l + 1; ++x) band(x, top1 + 1, x, bot0 - 1, vpat);
        for (int x = std::max(r - 1, l + 2); x <= r + 1; ++x) band(x, top1 + 1, x, bot0 - 1, vpat);
    }
}

void GraphicsDevice::Bar(int x1, int y1, int x2, int y2) {
    const int l = viewport_.x1 + Clamp16(std::min(x1, x2)), r = viewport_.x1 + Clamp16(std::max(x1, x2));
    const int t = viewport_.y1 + Clamp16(std::min(y1, y2)), b = viewport_.y1 + Clamp16(std::max(y1, y2));
    const int y0 = std::max(t, clip_.y0), yEnd = std::min(b, clip_.y1);
    for (int y = y0; y <= yEnd; ++y) FillSpanAbs(y, l, r);
    Touch();
}

void GraphicsDevice::Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
    Bar(x1, y1, x2, y2);
    const int l = viewport_.x1 + Clamp16(std::min(x1, x2)), r = viewport_.x1 + Clamp16(std::max(x1, x2));
    const int t = viewport_.y1 + Clamp16(std::min(y1, y2)), b = viewport_.y1 + Clamp16(std::max(y1, y2));
    const int d = Clamp16(depth), dy = d * 3 / 4;
    // The outline: the face, then the top and the right side receding by (d, -dy).
    StyledLineAbs(l, t, r, t, false);
    StyledLineAbs(r, t, r, b, false);
    StyledLineAbs(r, b, l, b, false);
    StyledLineAbs(l, b, l, t, false);
    if (d != 0) {
        if (top) {
            StyledLineAbs(l, t, l + d, t - dy, false);
            StyledLineAbs(l + d, t - dy, r + d, t - dy, false);
        }
        StyledLineAbs(r + d, t - dy, r + d, b - dy, false);
        StyledLineAbs(r + d, b - dy, r, b, false);
        if (top) StyledLineAbs(r, t, r + d, t - dy, false);
    }
    Touch();
}

void GraphicsDevice::DrawPoly(std::span<const PointType> points) {
    const int ox = viewport_.x1, oy = viewport_.y1;
    const bool xorMode = writeMode_ == XorPut;
    if (points.size() == 1)
        StyledLineAbs(ox + Clamp16(points[0].x), oy + Clamp16(points[0].y), ox + Clamp16(points[0].x),
                      oy + Clamp16(points[0].y), xorMode);
    for (size_t i = 1; i < points.size(); ++i)
        StyledLineAbs(ox + Clamp16(points[i - 1].x), oy + Clamp16(points[i - 1].y), ox + Clamp16(points[i].x),
                      oy + Clamp16(points[i].y), xorMode);
    Touch();
}

void GraphicsDevice::FillPoly(std::span<const PointType> points) {
    if (points.empty()) return;
    const int ox = viewport_.x1, oy = viewport_.y1;
    std::vector<PointType> v;
    v.reserve(points.size() + 1);
    for (const auto& p : points) v.push_back({ox + Clamp16(p.x), oy + Clamp16(p.y)});
    if (v.front().x != v.back().x || v.front().y != v.back().y) v.push_back(v.front());

    // Interior: even-odd rule, pixel centres on integer coordinates.
    int ymin = v[0].y, ymax = v[0].y;
    for (const auto& p : v) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    ymin = std::max(ymin, clip_.y0);
    ymax = std::min(ymax, clip_.y1);
    // The edges that cross a row are those whose lower end lies at or above it and whose
    // upper end lies below it: taken in order of their lower ends, each joins the active
    // edges at its first row and leaves after its last, so a row looks only at the edges
    // that cross it.
    struct Edge {
        PointType lo, hi;
    };
    std::vector<Edge> edges;
    edges.reserve(v.size());
    for (size_t i = 1; i < v.size(); ++i) {
        const PointType a = v[i - 1], b = v[i];
        if (a.y == b.y) continue;
        edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo.y < b.lo.y; });
    std::vector<Edge> active;
    size_t next = 0;
    std::vector<double> xs;
    for (int y = ymin; y <= ymax; ++y) {
        std::erase_if(active, [y](const Edge& e) { return e.hi.y <= y; });
        for (; next < edges.size() && edges[next].lo.y <= y; ++next)
            if (edges[next].hi.y > y) active.push_back(edges[next]);
        xs.clear();
        for (const Edge& e : active)
            xs.push_back(e.lo.x + static_cast<double>(y - e.lo.y) * (e.hi.x - e.lo.x) / (e.hi.y - e.lo.y));
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            FillSpanAbs(y, RoundToInt(xs[i]), RoundToInt(xs[i + 1]));
    }
    // Outline in the drawing colour, line style and thickness.
    for (size_t i = 1; i < v.size(); ++i) StyledLineAbs(v[i - 1].x, v[i - 1].y, v[i].x, v[i].y, false);
    Touch();
}

// --- ellipses ----------------------------------------------------------------------------

void GraphicsDevice::DrawEllipseArc(int cx, int cy, int start, int end, int xr, int yr, bool pie) {
    // Each segment is drawn from its upper end down. A thick outline is three parallel
    // segments each, side by side across a steep segment and one above the other along a
    // flat or diagonal one; its first segment reaches one pixel back past the start.
    const std::span<const PointType> v = CurveVertices(xr, yr, start, end);
    const int thick = line_.thickness;
    // An outline wholly inside the clip rectangle (the usual case) is walked straight onto
    // the page; one reaching out of it goes through the clipped line.
    const int reach = thick == ThickWidth ? 1 : 0;
    const bool inside = cx - std::abs(xr) - reach >= clip_.x0 && cx + std::abs(xr) + reach <= clip_.x1 &&
                        cy - std::abs(yr) - reach >= clip_.y0 && cy + std::abs(yr) + reach <= clip_.y1;
    auto segment = [&](int x0, int y0, int x1, int y1) {
        if (inside)
            SolidWalk(Active(), x0, y0, x1, y1, colour_);
        else
            PatternLineAbs(x0, y0, x1, y1, 0xFFFF, colour_, false);
    };
    for (size_t i = 1; i < v.size(); ++i) {
        PointType p = v[i - 1], q = v[i];
        if (p.y > q.y) std::swap(p, q);
        if (thick != ThickWidth) {
            // A segment that starts and ends on the pixel the one before it ended on adds
            // nothing (the outline is drawn over, never in XOR).
            if (i > 1 && p.x == q.x && p.y == q.y) continue;
            segment(cx + p.x, cy + p.y, cx + q.x, cy + q.y);
            continue;
        }
        const bool flat = std::abs(q.x - p.x) >= std::abs(q.y - p.y);
        for (int o = -1; o <= 1; ++o) {
            if (flat)
                segment(cx + p.x, cy + p.y + o, cx + q.x, cy + q.y + o);
            else
                segment(cx + p.x + o, cy + p.y, cx + q.x + o, cy + q.y);
        }
    }
    if (thick == ThickWidth && v.size() >= 2 && (v[0].x != v[1].x || v[0].y != v[1].y)) {
        const int dx = v[1].x - v[0].x, dy = v[1].y - v[0].y;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        PlotAbs(cx + v[0].x - (xMajor ? (dx > 0 ? 1 : -1) : 0), cy + v[0].y - (xMajor ? 0 : (dy > 0 ? 1 : -1)),
                colour_, false);
    }
    if (pie) {
        const PointType s = v.empty() ? EllipsePoint(xr, yr, ((start % 360) + 360) % 360) : v.front();
        const PointType e = v.empty() ? s : v.back();
        SolidLineAbs(cx, cy, cx + s.x, cy + s.y, thick);
        SolidLineAbs(cx, cy, cx + e.x, cy + e.y, thick);
    }
}

void GraphicsDevice::FillEllipseSpans(int cx, int cy, int xr, int yr, int start, int end, bool wedge) {
    // The interior of each row reaches the outermost pixels of the (one-pixel) outline
    // in that row, so that fill and outline meet without a gap.
    const int top = std::max(-yr, clip_.y0 - cy), bottom = std::min(yr, clip_.y1 - cy);
    if (top > bottom) return;
    const std::span<const PointType> v = CurveVertices(xr, yr, 0, 360);
    std::vector<int> left(static_cast<size_t>(bottom - top + 1), INT_MAX);
    std::vector<int> right(left.size(), INT_MIN);
    for (size_t i = 1; i < v.size(); ++i) {
        PointType p = v[i - 1], q = v[i];
        if (p.y > q.y) std::swap(p, q);
        if (q.y < top || p.y > bottom) continue;
        WalkLine(p.x, p.y, q.x, q.y, [&](int x, int y) {
            if (y < top || y > bottom) return;
            const auto k = static_cast<size_t>(y - top);
            left[k] = std::min(left[k], x);
            right[k] = std::max(right[k], x);
        });
    }
    // The wedge spans the angles its outline reaches (see OutlineAngles), so that fill and
    // outline meet.
    int wedgeStart = start, wedgeEnd = end;
    if (wedge) OutlineAngles(wedgeStart, wedgeEnd);  // equal angles stay as they are
    const AngleRange range = wedge ? MakeRange(wedgeStart, wedgeEnd) : AngleRange{};
    uint8_t* page = Active();
    for (int dy = top; dy <= bottom; ++dy) {
        const auto k = static_cast<size_t>(dy - top);
        if (left[k] > right[k]) continue;
        const int y = cy + dy;
        if (range.full) {
            FillSpanAbs(y, cx + left[k], cx + right[k]);
            continue;
        }
        const int x0 = std::max(cx + left[k], clip_.x0), x1 = std::min(cx + right[k], clip_.x1);
        if (x0 > x1) continue;
        // Along a row the angle of a pixel only falls (on the centre's row and above it)
        // or only rises (below it), so each of the range's comparisons changes at most
        // once along the row. The row is cut where one changes (found by halving) and
        // around the centre; each piece is then wholly in the wedge or wholly out of it,
        // as its first pixel is. The same pixels as testing every one, for a few dozen
        // angles a row instead of one a pixel.
        auto angle = [&](int x) { return PointAngle(x - cx, dy, xr, yr); };
        std::array<int, 3 + AngleRange::kTests> cuts{};
        size_t cutCount = 0;
        cuts[cutCount++] = x0;
        if (dy == 0 && cx > x0 && cx <= x1) cuts[cutCount++] = cx;
        if (dy == 0 && cx >= x0 && cx < x1) cuts[cutCount++] = cx + 1;
        const double a0 = angle(x0), a1 = angle(x1);
        for (int t = 0; t < AngleRange::kTests; ++t) {
            const bool atStart = range.Test(t, a0);
            if (range.Test(t, a1) == atStart) continue;
            int lo = x0, hi = x1;  // the test gives atStart at lo and not at hi
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                (range.Test(t, angle(mid)) == atStart ? lo : hi) = mid;
            }
            cuts[cutCount++] = hi;
        }
        for (size_t i = 1; i < cutCount; ++i)  // a handful: in order by insertion
            for (size_t j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
        const uint8_t* row = FillRow(y);
        for (size_t i = 0; i < cutCount; ++i) {
            const int from = cuts[i], to = i + 1 < cutCount ? cuts[i + 1] - 1 : x1;
            if (from > to) continue;  // two cuts at one place
            if ((from == cx && dy == 0) || range.Contains(angle(from)))
                std::memcpy(page + y * kScreenWidth + from, row + from, static_cast<size_t>(to - from + 1));
        }
    }
}

namespace {

// Radii as curves take them: at most 16 bits, and an ellipse radius of 0 drawn as 1
// (an oval of radii 0 is a 3 x 3 ring, like one of radii 1).
int EllipseRadius(int r) { return std::clamp(std::abs(Clamp16(r)), 1, 32767); }
int CircleRadius(int r) { return std::min(std::abs(Clamp16(r)), 32767); }

}  // namespace

// Circles, arcs and pie slices of radius 0 draw nothing; from radius 1 on their y radius
// is at least 1.
void GraphicsDevice::Circle(int x, int y, int radius) {
    const int r = CircleRadius(radius);
    if (r > 0)
        DrawEllipseArc(viewport_.x1 + Clamp16(x), viewport_.y1 + Clamp16(y), 0, 360, r,
                       std::max(1, CircleYRadius(r)), false);
    Touch();
}

void GraphicsDevice::Arc(int x, int y, int startAngle, int endAngle, int radius) {
    const int r = CircleRadius(radius);
    if (r > 0)
        DrawEllipseArc(viewport_.x1 + Clamp16(x), viewport_.y1 + Clamp16(y), startAngle, endAngle, r,
                       std::max(1, CircleYRadius(r)), false);
    Touch();
}

void GraphicsDevice::Ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
    DrawEllipseArc(viewport_.x1 + Clamp16(x), viewport_.y1 + Clamp16(y), startAngle, endAngle,
                   EllipseRadius(xRadius), EllipseRadius(yRadius), false);
    Touch();
}

void GraphicsDevice::FillEllipse(int x, int y, int xRadius, int yRadius) {
    const int cx = viewport_.x1 + Clamp16(x), cy = viewport_.y1 + Clamp16(y);
    const int xr = EllipseRadius(xRadius), yr = EllipseRadius(yRadius);
    FillEllipseSpans(cx, cy, xr, yr, 0, 360, false);
    DrawEllipseArc(cx, cy, 0, 360, xr, yr, false);
    Touch();
}

void GraphicsDevice::PieSlice(int x, int y, int startAngle, int endAngle, int radius) {
    const int r = CircleRadius(radius);
    if (r > 0) Sector(x, y, startAngle, endAngle, r, std::max(1, CircleYRadius(r)));
    Touch();
}

void GraphicsDevice::Sector(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
    const int cx = viewport_.x1 + Clamp16(x), cy = viewport_.y1 + Clamp16(y);
    const int xr = EllipseRadius(xRadius), yr = EllipseRadius(yRadius);
    FillEllipseSpans(cx, cy, xr, yr, startAngle, endAngle, true);
    DrawEllipseArc(cx, cy, startAngle, endAngle, xr, yr, true);
    Touch();
}

// --- flood fill --------------------------------------------------------------------------

namespace {

static_assert(kScreenWidth % 64 == 0, "a row is a whole number of 64-pixel words");

// Bits first..last (pixels) of a row of words.
void SetBits(uint64_t* row, int first, int last) {
    for (int w = first / 64; w <= last / 64; ++w) {
        const int lo = w == first / 64 ? first % 64 : 0, hi = w == last / 64 ? last % 64 : 63;
        row[w] |= (hi == 63 ? ~uint64_t{0} : (uint64_t{1} << (hi + 1)) - 1) & (~uint64_t{0} << lo);
    }
}

// A bit for each of the 64 pixels at p that has colour c.
inline uint64_t BorderBits(const uint8_t* p, uint8_t c) {
#if defined(__SSE2__)
    const __m128i lanes = _mm_set1_epi8(static_cast<char>(c));
    uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lanes)))) << (16 * k);
    }
    return bits;
#else
    uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits |= static_cast<uint64_t>(p[i] == c) << i;
    return bits;
#endif
}

// Pixel k of the 64 at dst becomes pixel k of src where bit k of mask is set.
inline void BlendPixels64(uint8_t* dst, const uint8_t* src, uint64_t mask) {
#if defined(__SSE2__)
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    for (int k = 0; k < 4; ++k, mask >>= 16) {
        const auto m = static_cast<uint16_t>(mask);
        if (m == 0) continue;
        // Byte i of sel is all ones where bit i of the sixteen is set.
        const __m128i spread = _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(m & 0xFF)),
                                                  _mm_set1_epi8(static_cast<char>(m >> 8)));
        const __m128i sel = _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
        auto* d = reinterpret_cast<__m128i*>(dst + 16 * k);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * k));
        _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(sel, s), _mm_andnot_si128(sel, _mm_loadu_si128(d))));
    }
#else
    for (int i = 0; i < 64; ++i)
        if ((mask >> i) & 1) dst[i] = src[i];
#endif
}

}  // namespace

void GraphicsDevice::FloodFill(int x, int y, int border) {
    const int sx = viewport_.x1 + Clamp16(x), sy = viewport_.y1 + Clamp16(y);
    const ClipRect c = clip_;
    if (sx < c.x0 || sx > c.x1 || sy < c.y0 || sy > c.y1) return;
    const auto b = static_cast<uint8_t>(border & kMaxColour);
    const uint8_t* page = Active();
    if (page[sy * kScreenWidth + sx] == b) return;
    const FillPatternType& rows = fill_.pattern == UserFill ? userPattern_ : kFillPatterns[fill_.pattern];
    // Filling the region just filled again, the same way, changes nothing: the region's
    // edge is still the border colour, so the search cannot get out of it, and every
    // pixel in it already holds what the fill would write. (Scenes often fill one region
    // from several seeds in a row.)
    const LastFill& prev = lastFill_;
    if (prev.valid && prev.page == activePage_ && prev.version == pageVersion_[activePage_] && prev.border == b &&
        prev.clip.x0 == c.x0 && prev.clip.y0 == c.y0 && prev.clip.x1 == c.x1 && prev.clip.y1 == c.y1 &&
        prev.colour == fill_.color && prev.rows == rows && fillRowState_[sy].stamp == fillGeneration_ &&
        ((fillRegion_[static_cast<size_t>(sy) * kFillWords + sx / 64] >> (sx % 64)) & 1))
        return;

    // Find the region first (every pixel reachable through the four neighbours without
    // crossing the border colour or leaving the clip rectangle), then paint it, so that
    // the pattern's own pixels never stop or feed the search. Rows are bit sets, 64
    // pixels a word, the region growing by whole runs of open pixels (below). Each row
    // keeps the words its region spans, so a narrow region costs a word or two a row.
    if (fillOpen_.empty()) {
        fillOpen_.assign(static_cast<size_t>(kScreenHeight) * kFillWords, 0);
        fillRegion_.assign(fillOpen_.size(), 0);
        fillRowState_.assign(kScreenHeight, FillRowState{});
    }
    if (++fillGeneration_ == 0) {
        for (FillRowState& r : fillRowState_) r.stamp = 0;
        fillGeneration_ = 1;
    }
    const uint32_t gen = fillGeneration_;
    std::array<uint64_t, kFillWords> clipMask{};  // the clip rectangle's columns
    SetBits(clipMask.data(), c.x0, c.x1);
    const int w0 = c.x0 / 64, w1 = c.x1 / 64;  // the words the clip rectangle covers

    auto regionOf = [&](int ry) { return &fillRegion_[static_cast<size_t>(ry) * kFillWords]; };
    auto openOf = [&](int ry) { return &fillOpen_[static_cast<size_t>(ry) * kFillWords]; };
    // Row ry's state, made the first time this fill looks at the row: its region empty
    // and none of its open pixels worked out yet.
    auto state = [&](int ry) -> FillRowState& {
        FillRowState& r = fillRowState_[ry];
        if (r.stamp != gen) {
            r = FillRowState{gen, kFillWords, -1, 0};
            std::fill_n(regionOf(ry), kFillWords, uint64_t{0});
        }
        return r;
    };
    // Row ry's open pixels (not the border colour, inside the clip rectangle), once the
    // row's state is this fill's, are worked out a word at a time as the search first
    // reaches each, so a narrow region never looks at the rest of its rows: open gives
    // word w, known makes sure of words wa to wb.
    auto work = [&](int ry, int w) { return ~BorderBits(page + ry * kScreenWidth + w * 64, b) & clipMask[w]; };
    auto open = [&](int ry, int w) {
        FillRowState& r = fillRowState_[ry];
        uint64_t& word = openOf(ry)[w];
        if (!((r.known >> w) & 1)) {
            word = work(ry, w);
            r.known |= uint32_t{1} << w;
        }
        return word;
    };
    auto known = [&](int ry, int wa, int wb) {
        FillRowState& r = fillRowState_[ry];
        const uint32_t span = (uint32_t{2} << wb) - (uint32_t{1} << wa);
        uint64_t* row = openOf(ry);
        for (uint32_t need = span & ~r.known; need; need &= need - 1) {
            const int w = std::countr_zero(need);
            row[w] = work(ry, w);
        }
        r.known |= span;
    };
    // The first and last pixel of the run of open pixels of row ry that holds pixel px.
    auto runStart = [&](int ry, int px) {
        int w = px / 64;
        uint64_t closed = ~open(ry, w) & ((uint64_t{1} << (px % 64)) - 1);
        while (closed == 0 && w > w0) closed = ~open(ry, --w);
        return closed == 0 ? w * 64 : w * 64 + 64 - std::countl_zero(closed);
    };
    auto runEnd = [&](int ry, int px) {
        int w = px / 64;
        uint64_t closed = ~open(ry, w) & (~uint64_t{0} << (px % 64));
        while (closed == 0 && w < w1) closed = ~open(ry, ++w);
        return closed == 0 ? w * 64 + 63 : w * 64 + std::countr_zero(closed) - 1;
    };

    // The search goes span by span: a run of open pixels found on a row joins the region
    // whole; then the row beyond it (in the direction the search came from) is looked at
    // under the run, and the row it came from under the parts of the run that reach past
    // the span that found it. Each open pixel joins the region once, so a fill costs about
    // as many steps as its region has runs, however the region winds.
    std::vector<FillSpan>& spans = fillSpans_;
    spans.clear();
    auto push = [&](int ry, int first, int last, int dy) {
        if (ry >= c.y0 && ry <= c.y1 && first <= last) spans.push_back({ry, first, last, dy});
    };
    // Adds the run of row ry that holds pixel px to the region; returns its ends.
    auto addRun = [&](int ry, int px) {
        const int first = runStart(ry, px), last = runEnd(ry, px);
        SetBits(regionOf(ry), first, last);
        FillRowState& r = fillRowState_[ry];
        r.lo = std::min(r.lo, first / 64);
        r.hi = std::max(r.hi, last / 64);
        return std::pair{first, last};
    };
    {
        state(sy);
        const auto [first, last] = addRun(sy, sx);
        push(sy - 1, first, last, -1);
        push(sy + 1, first, last, +1);
    }
    while (!spans.empty()) {
        const FillSpan span = spans.back();
        spans.pop_back();
        state(span.y);
        const uint64_t* region = regionOf(span.y);
        const uint64_t* openRow = openOf(span.y);
        known(span.y, span.first / 64, span.last / 64);
        // Every open pixel under the span not yet in the region starts a run.
        int px = span.first;
        while (px <= span.last) {
            int w = px / 64;
            uint64_t fresh = openRow[w] & ~region[w] & (~uint64_t{0} << (px % 64));
            while (!fresh && ++w <= span.last / 64) fresh = openRow[w] & ~region[w];
            if (!fresh) break;
            const int hit = w * 64 + std::countr_zero(fresh);
            if (hit > span.last) break;
            const auto [first, last] = addRun(span.y, hit);
            push(span.y + span.dy, first, last, span.dy);
            push(span.y - span.dy, first, span.first - 1, -span.dy);
            push(span.y - span.dy, span.last + 1, last, -span.dy);
            px = last + 2;  // the pixel after a run is closed
        }
    }

    // Paint the region, row by row (it lies inside the clip rectangle), 64 pixels at a
    // time: the pattern's pixels where the region's bits are set, the page's elsewhere.
    uint8_t* out = Active();
    for (int ry = c.y0; ry <= c.y1; ++ry) {
        const FillRowState& r = fillRowState_[ry];
        if (r.stamp != gen) continue;
        const uint64_t* region = regionOf(ry);
        const uint8_t* pattern = FillRow(ry);
        uint8_t* row = out + ry * kScreenWidth;
        for (int w = r.lo; w <= r.hi; ++w) {
            if (region[w] == ~uint64_t{0})
                std::memcpy(row + w * 64, pattern + w * 64, 64);
            else if (region[w])
                BlendPixels64(row + w * 64, pattern + w * 64, region[w]);
        }
    }
    Touch();
    lastFill_ = {true, activePage_, pageVersion_[activePage_], b, c, rows, fill_.color};
}

// --- image blocks ------------------------------------------------------------------------

uint32_t GraphicsDevice::ImageBytes(int x1, int y1, int x2, int y2) {
    const int64_t w = std::abs(static_cast<int64_t>(Clamp16(x2)) - Clamp16(x1)) + 1;
    const int64_t h = std::abs(static_cast<int64_t>(Clamp16(y2)) - Clamp16(y1)) + 1;
    const int64_t bytesPerPlane = (w - 1) / 8 + 1;
    return static_cast<uint32_t>(6 + 4 * bytesPerPlane * h);
}

uint32_t GraphicsDevice::ImageSize(int x1, int y1, int x2, int y2) {
    const uint32_t n = ImageBytes(x1, y1, x2, y2);
    if (n >= 65536) {
        result_ = grError;
        return 0;
    }
    return n;
}

bool GraphicsDevice::GetImage(int x1, int y1, int x2, int y2, std::span<uint8_t> block) {
    const int l = viewport_.x1 + Clamp16(std::min(x1, x2)), t = viewport_.y1 + Clamp16(std::min(y1, y2));
    const int w = std::abs(Clamp16(x2) - Clamp16(x1)) + 1, h = std::abs(Clamp16(y2) - Clamp16(y1)) + 1;
    const uint32_t total = ImageBytes(x1, y1, x2, y2);
    if (block.size() < total - 2) {
        result_ = grError;
        return false;
    }
    const int bpp = (w - 1) / 8 + 1;
    block[0] = static_cast<uint8_t>((w - 1) & 0xFF);
    block[1] = static_cast<uint8_t>((w - 1) >> 8);
    block[2] = static_cast<uint8_t>((h - 1) & 0xFF);
    block[3] = static_cast<uint8_t>((h - 1) >> 8);
    const uint8_t* page = Active();
    size_t at = 4;
    for (int row = 0; row < h; ++row) {
        const int y = t + row;
        uint8_t* planes[4];
        for (int p = 0; p < 4; ++p) planes[p] = &block[at + static_cast<size_t>(p) * bpp];  // plane 3 first
        std::memset(&block[at], 0, static_cast<size_t>(4) * bpp);
        if (y >= 0 && y < kScreenHeight) {
            const uint8_t* src = page + y * kScreenWidth;
            int col = 0;
#if defined(__SSE2__)
            // Sixteen pixels at a time where they lie on the screen: bit n of each pixel
            // moved to the top of its byte and gathered, then each byte's bits reversed
            // so that the leftmost pixel lands in bit 7.
            for (; col + 16 <= w && l + col >= 0 && l + col + 16 <= kScreenWidth; col += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + l + col));
                for (int p = 0; p < 4; ++p) {
                    const int bits = _mm_movemask_epi8(_mm_slli_epi16(v, 4 + p));  // bit 3 - p on top
                    planes[p][col >> 3] = kReversedBits[bits & 0xFF];
                    planes[p][(col >> 3) + 1] = kReversedBits[(bits >> 8) & 0xFF];
                }
            }
#endif
            for (; col < w; col += 8) {
                const int x = l + col;
                uint64_t lanes = 0;  // eight pixels, the leftmost in the lowest byte
                if (x >= 0 && x + 8 <= kScreenWidth && col + 8 <= w) {
                    std::memcpy(&lanes, src + x, 8);
                } else {
                    uint8_t eight[8] = {};
                    for (int k = 0; k < 8 && col + k < w; ++k)
                        if (x + k >= 0 && x + k < kScreenWidth) eight[k] = src[x + k];
                    std::memcpy(&lanes, eight, 8);
                }
                // Bit n of each pixel gathered into one byte, the leftmost pixel in bit 7.
                for (int p = 0; p < 4; ++p) {
                    const uint64_t bits = (lanes >> (3 - p)) & 0x0101010101010101ull;
                    planes[p][col >> 3] = static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
                }
            }
        }
        at += static_cast<size_t>(4) * bpp;
    }
    for (size_t i = at; i < total && i < block.size(); ++i) block[i] = 0;  // padding
    return true;
}

namespace {

// One row of an image block put onto the page: the w pixels from the four planes (plane 3
// first, bpp bytes each), combined with the page's pixels by the operation.
template <int Op>
void PutImageRow(uint8_t* dst, const uint8_t* planes, int bpp, int w) {
    // Eight pixels from the four planes at once, the leftmost in the lowest byte.
    auto eight = [&](int byte) {
        return kSpreadBits[planes[byte]] << 3 | kSpreadBits[planes[bpp + byte]] << 2 |
               kSpreadBits[planes[2 * bpp + byte]] << 1 | kSpreadBits[planes[3 * bpp + byte]];
    };
    auto combine = [](uint64_t d, uint64_t c) -> uint64_t {
        if constexpr (Op == XorPut) return d ^ c;
        if constexpr (Op == OrPut) return d | c;
        if constexpr (Op == AndPut) return d & c;
        if constexpr (Op == NotPut) return ~c & 0x0F0F0F0F0F0F0F0Full;
        return c;
    };
    int col = 0;
    for (; col + 8 <= w; col += 8) {  // whole groups of eight: one word each
        uint64_t d;
        std::memcpy(&d, dst + col, 8);
        d = combine(d, eight(col >> 3));
        std::memcpy(dst + col, &d, 8);
    }
    if (col < w) {  // the last few pixels of the row
        const auto n = static_cast<size_t>(w - col);
        uint64_t d = 0;
        std::memcpy(&d, dst + col, n);
        d = combine(d, eight(col >> 3));
        std::memcpy(dst + col, &d, n);
    }
}

}  // namespace

void GraphicsDevice::PutImage(int x, int y, std::span<const uint8_t> block, int op) {
    if (block.size() < 4) return;
    const int w = (block[0] | block[1] << 8) + 1, h = (block[2] | block[3] << 8) + 1;
    const int left = viewport_.x1 + Clamp16(x), top = viewport_.y1 + Clamp16(y);
    if (left < 0 || left + w > kScreenWidth) return;  // no room to the right: not drawn at all
    const int bpp = (w - 1) / 8 + 1;
    const size_t rowBytes = static_cast<size_t>(4) * bpp;
    const int rowsHeld = static_cast<int>(std::min<size_t>(h, (block.size() - 4) / rowBytes));
    void (*putRow)(uint8_t*, const uint8_t*, int, int) = op == XorPut  ? PutImageRow<XorPut>
                                                         : op == OrPut  ? PutImageRow<OrPut>
                                                         : op == AndPut ? PutImageRow<AndPut>
                                                         : op == NotPut ? PutImageRow<NotPut>
                                                                        : PutImageRow<CopyPut>;
    uint8_t* page = Active();
    for (int row = 0; row < rowsHeld; ++row) {
        const int sy = top + row;
        if (sy < 0) continue;
        if (sy >= kScreenHeight) break;
        putRow(page + sy * kScreenWidth + left, &block[4 + row * rowBytes], bpp, w);
    }
    Touch();
}

// --- video BIOS text and raw copies ------------------------------------------------------

void GraphicsDevice::BiosSetCursor(int page, int row, int column) {
    if (page < 0 || page >= kPageCount) return;
    biosCursor_[page] = {row, column};
}

void GraphicsDevice::CopyPage0Rows(int firstByte, int byteCount, int top, int height, int destTop) {
    const int64_t first = firstByte, count = byteCount, rows = height, from = top, to = destTop;
    if (count <= 0 || rows <= 0 || first < 0 || first + count > kScreenWidth / 8 || from < 0 || to < 0 ||
        from + rows > kScreenHeight || to + rows > kScreenHeight)
        return;
    uint8_t* page = pages_[0].data();
    const size_t n = static_cast<size_t>(byteCount) * 8;
    const int x = firstByte * 8;
    if (destTop < top) {
        for (int r = 0; r < height; ++r)
            std::memmove(page + (destTop + r) * kScreenWidth + x, page + (top + r) * kScreenWidth + x, n);
    } else {
        for (int r = height - 1; r >= 0; --r)
            std::memmove(page + (destTop + r) * kScreenWidth + x, page + (top + r) * kScreenWidth + x, n);
    }
    ++pageVersion_[0];
}

}  // namespace qm
