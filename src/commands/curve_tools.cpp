#include "commands/curve_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>

#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/pointer.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

// The screen's aspect ratio as the tools use it, a hair below 0.775, and the square of
// its inverse.
constexpr double kAspect = 0.77499999999964;
constexpr double kInverseAspectSquared = 1.664932362;
// Keeps the divisions of PickAngle away from zero.
constexpr double kNudge = 0.001;
// The step budget of a rubber ellipse: angles 0 to 1.6 radians in tenths.
constexpr int kRubberSteps = 17;

constexpr uint8_t kSpace = ' ';

GraphicsDevice& Gfx(Context& ctx) { return ctx.machine.gfx; }

int MouseX(const Context& ctx) { return ctx.mouse.x; }
int MouseY(const Context& ctx) { return ctx.mouse.y; }

// Shows the pointer and polls until it leaves (x, y) or `done` holds; hides it again.
template <typename Done>
void WaitWhileStill(Context& ctx, int x, int y, Done done) {
    ShowPointer(ctx);
    do PollMouse(ctx);
    while (MouseX(ctx) == x && MouseY(ctx) == y && !done());
    HidePointer(ctx);
}

// The temporary outlines of a drag: XOR, colour 15, solid and thin, the pointer hidden.
void BeginRubberBand(Context& ctx) {
    SetWriteModeTracked(ctx, XorPut);
    Gfx(ctx).SetLineStyle(SolidLn, 0, NormWidth);
    HidePointer(ctx);
    Gfx(ctx).SetColor(15);
}

// The line style and colour in effect back on the device.
void RestoreLineAndColour(Context& ctx) {
    const DrawState& d = ctx.drawState;
    Gfx(ctx).SetLineStyle(d.lineStyle[kInEffect], d.linePattern[kInEffect], d.lineThickness[kInEffect]);
    Gfx(ctx).SetColor(d.colour[kInEffect]);
}

void AppendParams(Context& ctx, char letter, std::initializer_list<int> params) {
    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, static_cast<uint8_t>(letter));
    const int* last = params.end() - 1;
    for (const int* p = params.begin(); p != last; ++p) AppendMega2(b, static_cast<unsigned>(*p));
    AppendLastMega(b, static_cast<unsigned>(*last), ctx.settings.compactParams);
}

// --- circles, ovals, arcs and pie slices ------------------------------------------------

bool Circular(CurveTool tool) {
    return tool == CurveTool::Circle || tool == CurveTool::FilledCircle || tool == CurveTool::Arc ||
           tool == CurveTool::PieSlice;
}

bool Filled(CurveTool tool) {
    return tool == CurveTool::FilledCircle || tool == CurveTool::FilledOval || tool == CurveTool::PieSlice ||
           tool == CurveTool::OvalPieSlice;
}

bool Angled(CurveTool tool) {
    return tool == CurveTool::Arc || tool == CurveTool::PieSlice || tool == CurveTool::OvalArc ||
           tool == CurveTool::OvalPieSlice;
}

// The size of a curve: the radius r of a circle (with its outline's radii), or the two
// radii of an oval.
struct CurveSize {
    int r = 0;
    int xr = 0, yr = 0;
};

CurveSize SizeFor(CurveTool tool, int cx, int cy, int mx, int my) {
    const auto dx = static_cast<uint32_t>(std::abs(cx - mx));
    const auto dy = static_cast<uint32_t>(std::abs(cy - my));
    CurveSize s;
    if (Circular(tool)) {
        s.r = AspectRadius(dx, dy);
        s.xr = s.r;
        s.yr = CircleYRadius(s.r);
    } else {
        s.xr = static_cast<int>(dx);
        s.yr = static_cast<int>(dy);
    }
    return s;
}

// One angle of an arc or pie slice, pointed at with the button up: a radius line
// follows the pointer until the button goes down. The line stays on the page; `at` is
// the point it was drawn toward, so that it can be taken away later.
int PickAnglePhase(Context& ctx, int cx, int cy, const CurveSize& size, PointType& at) {
    int px = MouseX(ctx), py = MouseY(ctx);
    int angle = PickAngle(ctx, cx, cy, px, py, size.xr, size.yr);
    for (;;) {
        WaitWhileStill(ctx, px, py, [&] { return ctx.mouse.left; });
        if (ctx.mouse.left) break;
        // The new line first, then the old one taken away.
        angle = PickAngle(ctx, cx, cy, MouseX(ctx), MouseY(ctx), size.xr, size.yr);
        PickAngle(ctx, cx, cy, px, py, size.xr, size.yr);
        px = MouseX(ctx);
        py = MouseY(ctx);
    }
    at = {px, py};
    return angle;
}

// --- the curve tool -----------------------------------------------------------------------

// The handles of the four control points: rectangles about each point, sized from the
// chord when they are drawn.
struct Handles {
    int halfWidth = 0, halfHeight = 0;

    bool Holds(PointType p, int x, int y) const {
        return x >= p.x - halfWidth && x <= p.x + halfWidth && y >= p.y - halfHeight && y <= p.y + halfHeight;
    }
};

// The handle scale from the chord P0 to P3: full size for a chord of 80 pixels or more.
Handles HandlesFor(PointType p0, PointType p3) {
    const double dy = std::abs(p0.y - p3.y) / 10.0;
    const double dx = std::abs(p0.x - p3.x) / 10.0;
    const double d = std::sqrt(dy * dy + dx * dx);
    const double s = d >= 8 ? 1.0 : d >= 4 ? 0.8 : d / 10 + 0.18;
    return {RoundToInt(8 * s), RoundToInt(6 * s)};
}

void DrawHandle(Context& ctx, const Handles& h, PointType p) {
    Gfx(ctx).Rectangle(p.x - h.halfWidth, p.y - h.halfHeight, p.x + h.halfWidth, p.y + h.halfHeight);
}

void DrawHandles(Context& ctx, const Handles& h, const PointType (&p)[4]) {
    for (PointType q : p) DrawHandle(ctx, h, q);
}

// Reads a pending key, if any; true when it was the space bar.
bool SpaceRead(Context& ctx) { return KeyWaiting(ctx) && ctx.machine.ReadKey() == kSpace; }

bool AnyButton(const Context& ctx) { return ctx.mouse.left || ctx.mouse.right || ctx.mouse.middle; }

// The space bar takes the handles away so that the curve can be seen alone; they come
// back at the next movement (when `untilMove`), key or button.
void HandlesAwayForAMoment(Context& ctx, const Handles& h, const PointType (&p)[4], bool untilMove) {
    HidePointer(ctx);
    DrawHandles(ctx, h, p);
    ShowPointer(ctx);
    const int x = MouseX(ctx), y = MouseY(ctx);
    do PollMouse(ctx);
    while (!(untilMove && (MouseX(ctx) != x || MouseY(ctx) != y)) && !KeyWaiting(ctx) && !AnyButton(ctx));
    if (KeyWaiting(ctx)) ctx.machine.ReadKey();
    HidePointer(ctx);
    DrawHandles(ctx, h, p);
    ShowPointer(ctx);
}

// Drags control point j with the left button: its handle alone follows the pointer (and
// the curve with it on a fast processor); a coordinate pushed below 0 stays at 0.
void DragControlPoint(Context& ctx, PointType (&p)[4], int j, Handles& h, int previewCount) {
    PointType& point = p[j];
    const bool fast = ctx.fastProcessor;
    HidePointer(ctx);
    if (fast) DrawBezier(ctx, p, previewCount, true);
    DrawHandles(ctx, h, p);
    DrawHandle(ctx, h, point);
    int lx = MouseX(ctx), ly = MouseY(ctx);
    while (ctx.mouse.left && !ctx.mouse.right) {
        DrawHandle(ctx, h, point);
        if (fast) DrawBezier(ctx, p, previewCount, true);
        point.x = std::max(0, point.x + MouseX(ctx) - lx);
        point.y = std::max(0, point.y + MouseY(ctx) - ly);
        lx = MouseX(ctx);
        ly = MouseY(ctx);
        DrawHandle(ctx, h, point);
        if (fast) DrawBezier(ctx, p, previewCount, true);
        WaitWhileStill(ctx, lx, ly, [&] { return !ctx.mouse.left || ctx.mouse.right; });
    }
    DrawHandle(ctx, h, point);
    if (fast) DrawBezier(ctx, p, previewCount, true);
    h = HandlesFor(p[0], p[3]);
    DrawHandles(ctx, h, p);
    ShowPointer(ctx);
}

}  // namespace

int CircleYRadius(int r) { return static_cast<int>(r * kAspect); }

uint16_t AspectRadius(uint32_t dx, uint32_t dy) {
    const uint32_t dx2 = dx * dx;
    const uint32_t dy2 = dy * dy;
    return static_cast<uint16_t>(RoundToInt(std::sqrt(dx2 + kInverseAspectSquared * dy2)));
}

void RubberEllipse(Context& ctx, int cx, int cy, int xr, int yr) {
    GraphicsDevice& g = Gfx(ctx);
    if (xr == 0) xr = 1;
    if (yr == 0) yr = 1;
    const auto line = [&g](PointType a, PointType b) { g.Line(a.x, a.y, b.x, b.y); };
    // The trailing points of the four quadrants, all starting at the ends of the
    // horizontal diameter.
    PointType trail[4] = {{cx + xr, cy}, {cx - xr, cy}, {cx + xr, cy}, {cx - xr, cy}};
    line(trail[0], trail[0]);
    line(trail[1], trail[1]);
    int i = 0;
    while (i < kRubberSteps) {
        const int dx = RoundToInt(xr * ctx.cosTable[static_cast<size_t>(i)]);
        const int dy = RoundToInt(yr * ctx.sinTable[static_cast<size_t>(i)]);
        const PointType quadrant[4] = {{cx + dx, cy + dy}, {cx - dx, cy - dy}, {cx + dx, cy - dy}, {cx - dx, cy + dy}};
        for (int k = 0; k < 4; ++k) {
            line(quadrant[k], trail[k]);
            line(quadrant[k], quadrant[k]);  // the joint once more, so XOR keeps it lit
            trail[k] = quadrant[k];
        }
        // Small ellipses take fewer, wider steps.
        i = xr + yr > 0 ? RoundToInt(i + static_cast<double>(kRubberSteps) / (xr + yr)) + 1 : 20;
    }
    // The last steps reach a little past the quarter: close the bottom and the top.
    line(trail[0], trail[3]);
    line(trail[1], trail[2]);
}

int PickAngle(Context& ctx, int cx, int cy, int px, int py, int xr, int yr) {
    constexpr double pi = std::numbers::pi;
    const double q = (static_cast<double>(px - cx) / (static_cast<double>(py - cy) + kNudge)) * yr / (xr + kNudge);
    const double t = std::atan(q);
    const double a = py - cy < 0 ? t + pi / 2 : t + 3 * pi / 2;
    Gfx(ctx).Line(cx, cy, cx + RoundToInt(xr * std::cos(a)), cy - RoundToInt(yr * std::sin(a)));
    return RoundToInt(a / (2 * pi) * 360);
}

int segmentCount(const PointType (&p)[4]) {
    const auto distance = [](PointType a, PointType b) {
        const double dx = a.x - b.x, dy = a.y - b.y;
        return RoundToInt(std::sqrt(dx * dx + dy * dy));
    };
    return std::clamp((distance(p[0], p[3]) + distance(p[1], p[2])) / 10, 5, 500);
}

void CaptureCurve(Context& ctx, CurveTool tool) {
    ColourCommand(ctx);
    LineStyleCommand(ctx);
    if (Filled(tool)) FillStyleCommand(ctx);
    GraphicsDevice& g = Gfx(ctx);
    const int cx = MouseX(ctx), cy = MouseY(ctx);
    BeginRubberBand(ctx);

    // The size, dragged with the button held; it is the size of the last outline shown,
    // whatever the point of release.
    CurveSize size;
    bool outlineShown = false;
    while (ctx.mouse.left) {
        if (outlineShown) RubberEllipse(ctx, cx, cy, size.xr, size.yr);
        const int mx = MouseX(ctx), my = MouseY(ctx);
        size = SizeFor(tool, cx, cy, mx, my);
        RubberEllipse(ctx, cx, cy, size.xr, size.yr);
        outlineShown = true;
        WaitWhileStill(ctx, mx, my, [&] { return !ctx.mouse.left; });
    }

    // Arcs and pie slices: the outline stays as a guide while the start and the end
    // angle are pointed at, each taken by a press.
    int start = 0, end = 360;
    PointType startAt{}, endAt{};
    if (Angled(tool)) {
        start = PickAnglePhase(ctx, cx, cy, size, startAt);
        ShowPointer(ctx);
        while (ctx.mouse.left) PollMouse(ctx);
        HidePointer(ctx);
        end = PickAnglePhase(ctx, cx, cy, size, endAt);
    }

    if (outlineShown) RubberEllipse(ctx, cx, cy, size.xr, size.yr);
    if (Angled(tool)) {
        PickAngle(ctx, cx, cy, startAt.x, startAt.y, size.xr, size.yr);
        PickAngle(ctx, cx, cy, endAt.x, endAt.y, size.xr, size.yr);
    }

    // The curve itself, in copy mode with the attributes in effect.
    SetWriteModeTracked(ctx, CopyPut);
    RestoreLineAndColour(ctx);
    const int r = size.r, xr = size.xr, yr = size.yr;
    switch (tool) {
        case CurveTool::Circle: g.Circle(cx, cy, r); break;
        case CurveTool::FilledCircle: g.FillEllipse(cx, cy, r, yr); break;
        case CurveTool::Oval: g.Ellipse(cx, cy, 0, 360, xr, yr); break;
        case CurveTool::FilledOval: g.FillEllipse(cx, cy, xr, yr); break;
        case CurveTool::Arc: g.Arc(cx, cy, start, end, r); break;
        case CurveTool::PieSlice: g.PieSlice(cx, cy, start, end, r); break;
        case CurveTool::OvalArc: g.Ellipse(cx, cy, start, end, xr, yr); break;
        case CurveTool::OvalPieSlice: g.Sector(cx, cy, start, end, xr, yr); break;
    }
    SetWriteModeTracked(ctx, ctx.drawState.writeMode[kInEffect]);

    switch (tool) {
        case CurveTool::Circle: AppendParams(ctx, 'C', {cx, cy, r}); break;
        case CurveTool::FilledCircle: AppendParams(ctx, 'o', {cx, cy, r, yr}); break;
        case CurveTool::Oval: AppendParams(ctx, 'O', {cx, cy, 0, 360, xr, yr}); break;
        case CurveTool::FilledOval: AppendParams(ctx, 'o', {cx, cy, xr, yr}); break;
        case CurveTool::Arc: AppendParams(ctx, 'A', {cx, cy, start, end, r}); break;
        case CurveTool::PieSlice: AppendParams(ctx, 'I', {cx, cy, start, end, r}); break;
        case CurveTool::OvalArc: AppendParams(ctx, 'V', {cx, cy, start, end, xr, yr}); break;
        case CurveTool::OvalPieSlice: AppendParams(ctx, 'i', {cx, cy, start, end, xr, yr}); break;
    }
    OpenCommand(ctx.scene);
    ShowPointer(ctx);
}

void FilledCircleTool(Context& ctx) { CaptureCurve(ctx, CurveTool::FilledCircle); }

void CaptureBezier(Context& ctx) {
    ColourCommand(ctx);
    LineStyleCommand(ctx);
    WriteModeCommand(ctx);
    GraphicsDevice& g = Gfx(ctx);

    // The chord, dragged as the line tool drags its line.
    const int ax = MouseX(ctx), ay = MouseY(ctx);
    int ex = ax, ey = ay;
    bool chordShown = false;
    BeginRubberBand(ctx);
    while (ctx.mouse.left) {
        if (chordShown) g.Line(ax, ay, ex, ey);
        ex = MouseX(ctx);
        ey = MouseY(ctx);
        g.Line(ax, ay, ex, ey);
        chordShown = true;
        WaitWhileStill(ctx, ex, ey, [&] { return !ctx.mouse.left; });
    }
    if (chordShown) g.Line(ax, ay, ex, ey);

    // The inner control points a third of the chord from each end (the thirds truncated
    // toward zero).
    const int thirdX = (ex - ax) / 3, thirdY = (ey - ay) / 3;
    PointType p[4] = {{ax, ay}, {ax + thirdX, ay + thirdY}, {ex - thirdX, ey - thirdY}, {ex, ey}};
    Handles handles = HandlesFor(p[0], p[3]);
    DrawHandles(ctx, handles, p);
    ShowPointer(ctx);

    // Shaping: the handles are dragged with the left button; between drags the curve is
    // previewed in XOR. The right button ends the curve.
    const auto previewCount = [&ctx, &p] { return segmentCount(p) * (ctx.fastProcessor ? 2 : 1); };
    int preview = previewCount();
    // The right button ends the curve, also when a quick click is seen down by one look
    // at the mouse and already up by the next.
    bool ending = ctx.mouse.right;
    const auto noteRight = [&ctx, &ending] { ending = ending || ctx.mouse.right; };
    while (!ending) {
        while (ctx.mouse.left && !ctx.mouse.right) {
            for (int j = 0; j < 4; ++j)
                if (ctx.mouse.left && handles.Holds(p[j], MouseX(ctx), MouseY(ctx)))
                    DragControlPoint(ctx, p, j, handles, preview);
            noteRight();
            PollMouse(ctx);
        }
        noteRight();
        HidePointer(ctx);
        preview = previewCount();
        DrawBezier(ctx, p, preview, true);
        ShowPointer(ctx);
        while (!AnyButton(ctx)) {
            PollMouse(ctx);
            if (SpaceRead(ctx)) HandlesAwayForAMoment(ctx, handles, p, true);
        }
        noteRight();
        PollMouse(ctx);
        noteRight();
        HidePointer(ctx);
        DrawBezier(ctx, p, preview, true);
        ShowPointer(ctx);
        if (SpaceRead(ctx)) {
            HandlesAwayForAMoment(ctx, handles, p, false);
            noteRight();
        }
    }

    // The curve itself, with the attributes in effect, and twice the count.
    HidePointer(ctx);
    DrawHandles(ctx, handles, p);
    const DrawState& d = ctx.drawState;
    g.SetLineStyle(d.lineStyle[kInEffect], d.linePattern[kInEffect], d.lineThickness[kInEffect]);
    SetWriteModeTracked(ctx, d.writeMode[kInEffect]);
    g.SetColor(d.colour[kInEffect]);
    const int count = std::min(2 * segmentCount(p), 500);
    DrawBezier(ctx, p, count, false);
    AppendParams(ctx, 'Z', {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, count});
    OpenCommand(ctx.scene);
    do PollMouse(ctx);
    while (ctx.mouse.right);
    ShowPointer(ctx);
}

}  // namespace qm
