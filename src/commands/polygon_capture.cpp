#include "commands/polygon_capture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/pointer.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

// Room for every vertex a tool can capture and the closing duplicate of the last one.
constexpr size_t kVertexSlots = 512;

using Vertices = std::vector<PointType>;

PointType Pointer(const Context& ctx) { return {ctx.mouse.x, ctx.mouse.y}; }

bool At(const Context& ctx, PointType p) { return ctx.mouse.x == p.x && ctx.mouse.y == p.y; }

void Edge(GraphicsDevice& g, PointType a, PointType b) { g.Line(a.x, a.y, b.x, b.y); }

// The outlines of the tools while they are being built: XOR, solid and thin, so that
// drawing one again takes it away and the scene under it is never disturbed.
void SetRubberMode(Context& ctx) {
    SetWriteModeTracked(ctx, XorPut);
    ctx.machine.gfx.SetLineStyle(SolidLn, 0, NormWidth);
}

// The line style and colour in effect, and the given write mode.
void SetEdgeAttributes(Context& ctx, int writeMode) {
    const DrawState& d = ctx.drawState;
    SetWriteModeTracked(ctx, writeMode);
    ctx.machine.gfx.SetLineStyle(d.lineStyle[kInEffect], d.linePattern[kInEffect], d.lineThickness[kInEffect]);
    ctx.machine.gfx.SetColor(d.colour[kInEffect]);
}

// The write mode of the edges of a filled shape while it is built: with drawing colour 0
// they are drawn in XOR, which shows nothing, so that the fill drawn at the end is not
// spoiled by black edges left inside it.
int FilledEdgeMode(const Context& ctx) {
    const DrawState& d = ctx.drawState;
    return d.colour[kInEffect] == 0 ? int{XorPut} : int{d.writeMode[kInEffect]};
}

// One key from the keyboard, both bytes of an extended key (an arrow key must not leave
// its second byte behind to end the next edge as well).
int ReadOneKey(Context& ctx) {
    const int key = ctx.machine.ReadKey();
    if (key == 0 && KeyWaiting(ctx)) return 256 + ctx.machine.ReadKey();
    return key;
}

void DiscardKeys(Context& ctx) {
    while (KeyWaiting(ctx)) ctx.machine.ReadKey();
}

PointType ChordMidpoint(PointType a, PointType b) { return {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2}; }

// --- the curve segment of the shaped filled object --------------------------------------

// A quadratic Bezier curve from p0 (the vertex before) to p2 (the vertex just added)
// bent by the control point c. Its points take the vertex slots from p2's slot on: the
// first is p0 again, the last p2.
struct CurveSegment {
    Context& ctx;
    Vertices& v;
    size_t slot;  // the slot of the vertex the curve starts at
    PointType p0, c, p2;
    double scale = 1.0;

    CurveSegment(Context& context, Vertices& vertices)
        : ctx(context), v(vertices), slot(vertices.size() - 1), p0(vertices[slot - 1]), p2(vertices[slot]) {
        c = ChordMidpoint(p0, p2);
        scale = HandleScale(p0, p2);
    }

    GraphicsDevice& Gfx() { return ctx.machine.gfx; }

    // The curve's points from the slot on, afresh from p0, c and p2: 1 to 20 steps as
    // far as the control point is from the chord's midpoint.
    void Compute() {
        const PointType m = ChordMidpoint(p0, p2);
        const int steps = std::clamp((std::abs(c.x - m.x) + std::abs(c.y - m.y)) / 3, 1, kMaxCurveSteps);
        const double dt = 1.0 / steps;
        v.resize(slot);
        for (int i = 0; i < steps; ++i) {
            const double t = i * dt;
            const double a = 1 - 2 * t + t * t, b = 2 * t - 2 * t * t, e = t * t;
            v.push_back({RoundToInt(p0.x * a + c.x * b + p2.x * e), RoundToInt(p0.y * a + c.y * b + p2.y * e)});
        }
        v.push_back(p2);
    }

    // The preview in XOR, drawn twice to take it away: each point plotted, the segments
    // between them and the closing segment back to the first vertex.
    void DrawPreview() {
        Compute();
        GraphicsDevice& g = Gfx();
        for (size_t i = slot; i + 1 < v.size(); ++i) Edge(g, v[i], v[i]);
        for (size_t i = slot + 1; i < v.size(); ++i) Edge(g, v[i - 1], v[i]);
        Edge(g, v.back(), v.front());
    }

    void DrawHandles() {
        DrawHandle(Gfx(), c, scale);
        DrawHandle(Gfx(), p2, scale);
    }

    // Drags one of the two points with the pointer while the left button is held; the
    // handle of the point dragged goes along alone, the curve follows.
    void Drag(PointType& point) {
        GraphicsDevice& g = Gfx();
        HidePointer(ctx);
        DrawHandles();
        DrawHandle(g, point, scale);
        int lastX = ctx.mouse.x, lastY = ctx.mouse.y;
        while (ctx.mouse.left && !ctx.mouse.right) {
            DrawHandle(g, point, scale);
            DrawPreview();
            point.x = std::max(0, point.x + ctx.mouse.x - lastX);
            point.y = std::max(0, point.y + ctx.mouse.y - lastY);
            lastX = ctx.mouse.x;
            lastY = ctx.mouse.y;
            DrawHandle(g, point, scale);
            DrawPreview();
            do PollMouse(ctx);
            while (ctx.mouse.x == lastX && ctx.mouse.y == lastY && ctx.mouse.left && !ctx.mouse.right);
        }
        DrawHandle(g, point, scale);
        scale = HandleScale(p0, p2);
        DrawHandles();
        ShowPointer(ctx);
        PollMouse(ctx);
    }

    // Entered with the pointer hidden and the device in the rubber mode, colour 15; ends
    // with the curve's edges drawn as the shape's edges and p2 the last vertex.
    void Run() {
        DrawHandles();
        DrawPreview();
        ShowPointer(ctx);
        DiscardKeys(ctx);
        while (ctx.mouse.middle) PollMouse(ctx);

        bool space = false;
        while (!ctx.mouse.right && !space && !ctx.mouse.middle) {
            if (ctx.mouse.left && WithinHandle(c, scale, ctx.mouse.x, ctx.mouse.y)) Drag(c);
            if (ctx.mouse.left && WithinHandle(p2, scale, ctx.mouse.x, ctx.mouse.y)) Drag(p2);
            PollMouse(ctx);
            if (KeyWaiting(ctx)) space = ReadOneKey(ctx) == ' ';
        }

        HidePointer(ctx);
        DrawHandles();
        DrawPreview();
        // The edges from the vertex before (p0 to its repeat, then along the curve), as
        // the edges of the shape: exactly what the end of the shape draws again.
        SetEdgeAttributes(ctx, FilledEdgeMode(ctx));
        GraphicsDevice& g = Gfx();
        for (size_t i = slot; i < v.size(); ++i) Edge(g, v[i - 1], v[i]);
        if (KeyWaiting(ctx)) ReadOneKey(ctx);
        while (ctx.mouse.middle) PollMouse(ctx);
    }
};

// --- the vertex tools ---------------------------------------------------------------------

void RunStateCommands(Context& ctx, VertexTool tool) {
    ColourCommand(ctx);
    LineStyleCommand(ctx);
    if (tool == VertexTool::FilledPolygon || tool == VertexTool::ShapedObject) FillStyleCommand(ctx);
    WriteModeCommand(ctx);
}

char LetterOf(VertexTool tool) {
    switch (tool) {
        case VertexTool::Polygon: return 'P';
        case VertexTool::Polyline: return 'l';
        default: return 'p';
    }
}

}  // namespace

void CaptureVertices(Context& ctx, VertexTool tool) {
    GraphicsDevice& g = ctx.machine.gfx;
    const DrawState& d = ctx.drawState;
    const bool filled = tool == VertexTool::FilledPolygon || tool == VertexTool::ShapedObject;
    const bool shaped = tool == VertexTool::ShapedObject;
    const bool closed = tool != VertexTool::Polyline;

    RunStateCommands(ctx, tool);
    Vertices v;
    v.reserve(kVertexSlots);
    v.push_back(Pointer(ctx));  // the anchor

    // The right button ends the shape, but not while only the anchor exists.
    const auto rightEnds = [&] { return ctx.mouse.right && v.size() >= 2; };

    while (v.size() < static_cast<size_t>(kMaxCapturedVertices) && !rightEnds()) {
        SetRubberMode(ctx);
        while (ctx.mouse.left) PollMouse(ctx);
        HidePointer(ctx);
        g.SetColor(15);

        // The rubber edge from the last vertex to the pointer, and for the closed shapes
        // (from the second vertex on) the closing edge from the pointer back to the first.
        const PointType last = v.back();
        PointType end = Pointer(ctx);
        bool edgeShown = false;
        const auto edgeGoesOn = [&] {
            if (ctx.mouse.left || rightEnds()) return false;
            return !(shaped && (ctx.mouse.middle || (edgeShown && KeyWaiting(ctx))));
        };
        while (edgeGoesOn()) {
            if (edgeShown) Edge(g, last, end);
            end = Pointer(ctx);
            Edge(g, last, end);
            edgeShown = true;
            const bool closing = closed && v.size() >= 2;
            if (closing) Edge(g, end, v.front());
            ShowPointer(ctx);
            do PollMouse(ctx);
            while (At(ctx, end) && !ctx.mouse.left && !rightEnds() && !(shaped && KeyWaiting(ctx)));
            HidePointer(ctx);
            if (closing) Edge(g, end, v.front());
        }

        // The new vertex is where the rubber edge ended (where the pointer is, if the
        // button came before any edge was shown).
        v.push_back(end);
        if (edgeShown) Edge(g, last, end);

        bool curve = false;
        if (shaped) {
            const int key = KeyWaiting(ctx) ? ReadOneKey(ctx) : -1;
            curve = (key == ' ' || ctx.mouse.middle) && v.size() < static_cast<size_t>(kLastCurveVertex);
        }
        if (curve) {
            CurveSegment(ctx, v).Run();
        } else {
            SetEdgeAttributes(ctx, filled ? FilledEdgeMode(ctx) : d.writeMode[kInEffect]);
            Edge(g, last, v.back());
        }

        while (ctx.mouse.left) PollMouse(ctx);
        ShowPointer(ctx);
    }

    const size_t count = v.size();
    v.push_back(v.back());  // the closing duplicate

    HidePointer(ctx);
    if (tool == VertexTool::Polygon) {
        SetEdgeAttributes(ctx, d.writeMode[kInEffect]);
        Edge(g, v[count - 1], v.front());
    } else if (filled) {
        // Edges drawn in XOR while the shape was built are taken away before the fill.
        if (d.writeMode[kInEffect] == XorPut || d.colour[kInEffect] == 0) {
            SetEdgeAttributes(ctx, XorPut);
            for (size_t i = 1; i < count; ++i) Edge(g, v[i - 1], v[i]);
        }
        SetEdgeAttributes(ctx, d.writeMode[kInEffect]);
        g.FillPoly(v);
    }

    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, static_cast<uint8_t>(LetterOf(tool)));
    AppendMega2(b, static_cast<unsigned>(count));
    for (size_t i = 0; i < count; ++i) {
        AppendMega2(b, static_cast<unsigned>(v[i].x));
        if (i + 1 < count)
            AppendMega2(b, static_cast<unsigned>(v[i].y));
        else
            AppendLastMega(b, static_cast<unsigned>(v[i].y), ctx.settings.compactParams);
    }
    OpenCommand(ctx.scene);
    ShowPointer(ctx);

    while (ctx.mouse.right) PollMouse(ctx);
}

void CaptureFloodFill(Context& ctx) {
    FillStyleCommand(ctx);
    const int x = ctx.mouse.x, y = ctx.mouse.y;
    // The border is the chosen drawing colour: the fill records no "c" of its own.
    const int border = ctx.drawState.colour[kChosen];
    HidePointer(ctx);
    ctx.machine.gfx.FloodFill(x, y, border);
    ShowPointer(ctx);
    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, 'F');
    AppendMega2(b, static_cast<unsigned>(x));
    AppendMega2(b, static_cast<unsigned>(y));
    AppendLastMega(b, static_cast<unsigned>(border), ctx.settings.compactParams);
    OpenCommand(ctx.scene);
}

}  // namespace qm
