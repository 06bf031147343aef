#include "commands/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "commands/curve_tools.h"
#include "commands/polygon_capture.h"
#include "commands/text_capture.h"
#include "context.h"
#include "editor/main_loop.h"
#include "editor/pointer.h"
#include "objects/text_variables.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

constexpr size_t kMaxCommandText = 255;

// Full lengths of the fixed-size commands: the position of the last byte when every
// parameter has both digits ("!|" and the letter, then two digits a parameter).
constexpr uint32_t FullLength(uint32_t params) { return 3 + 2 * params; }

int Read(Context& ctx) { return ReadMega2(ctx.scene.buffer); }

void Normalise(Context& ctx, uint32_t fullLength) {
    NormaliseLastParam(ctx.scene, fullLength, ctx.settings.compactParams);
}

GraphicsDevice& Gfx(Context& ctx) { return ctx.machine.gfx; }

// The curved shapes are drawn in copy mode whatever write mode the scene has set; the
// scene's mode is put back afterwards.
template <typename Draw>
void InCopyMode(Context& ctx, Draw draw) {
    SetWriteModeTracked(ctx, CopyPut);
    draw();
    SetWriteModeTracked(ctx, ctx.drawState.writeMode[kInEffect]);
}

// The text of "T" and "@" as it is drawn: its text variables ("$DATE$" and the like)
// expanded at every drawing; the command keeps the text as written.
std::string DrawnText(Context& ctx, std::string text) {
    ExpandTextVariables(ctx, text);
    return text;
}

// Reads the vertex list of "P", "p" and "l": the count n, then pairs while the text
// holds them and fewer than n have been read. A pair needs at least three bytes after
// the cursor (two digits of x and one of y, a final y may have one digit); a pair that
// would have to be read from beyond the end of the command is not read, so a command
// cut short anywhere draws nothing. Our device has no fixed vertex buffer, so a command
// declaring more vertices than the classic 512 is drawn whole; the count read can never
// exceed what the command text holds.
struct VertexList {
    int declared = 0;
    std::vector<PointType> points;
    bool Complete() const { return declared > 0 && static_cast<int>(points.size()) == declared; }
};

VertexList ReadVertices(Context& ctx) {
    CommandBuffer& b = ctx.scene.buffer;
    VertexList list;
    list.declared = Read(ctx);
    const auto remaining = [&b] { return b.cursor < b.length ? b.length - b.cursor : 0u; };
    list.points.reserve(std::min<size_t>(static_cast<size_t>(list.declared), remaining() / 4 + 1));
    while (HasMore(b) && static_cast<int>(list.points.size()) < list.declared && remaining() >= 3) {
        PointType p;
        p.x = Read(ctx);
        p.y = Read(ctx);
        list.points.push_back(p);
    }
    return list;
}

uint32_t PolyFullLength(const VertexList& list) { return 4 * static_cast<uint32_t>(list.declared) + 5; }

}  // namespace

// --- lines, rectangles, bars and pixels ------------------------------------------------

// --- capture: the dot tool and the rubber-band tools ----------------------------------

namespace {

// The shape a rubber band shows while it is dragged: a line, or an outline rectangle
// (the rectangle and bar tools).
enum class Band { Line, Box };

void DrawBand(GraphicsDevice& g, Band band, int x0, int y0, int x1, int y1) {
    if (band == Band::Line)
        g.Line(x0, y0, x1, y1);
    else
        g.Rectangle(x0, y0, x1, y1);
}

// The state commands of the line and rectangle tools: colour, line style, write mode.
void ColourCommandIfCapturing(Context& ctx) {
    if (ctx.playbackMode) return;
    ColourCommand(ctx);
    LineStyleCommand(ctx);
    WriteModeCommand(ctx);
}

// The dot tool: the dot is recorded, drawn in the colour in effect, and the tool waits
// for the button to come up.
void CapturePixel(Context& ctx) {
    ColourCommand(ctx);
    const int x = ctx.mouse.x, y = ctx.mouse.y;
    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, 'X');
    AppendMega2(b, static_cast<unsigned>(x));
    AppendLastMega(b, static_cast<unsigned>(y), ctx.settings.compactParams);
    OpenCommand(ctx.scene);
    HidePointer(ctx);
    Gfx(ctx).PutPixel(x, y, ctx.drawState.colour[kInEffect]);
    ShowPointer(ctx);
    while (ctx.mouse.left) PollMouse(ctx);
}

// The rubber band of the line, rectangle and bar tools: drawn in XOR, colour 15, solid
// and thin from the anchor (where the button went down) to the pointer, and drawn again
// to take it away, so the scene under it is never disturbed. The final shape goes from
// the anchor to the last end point the band showed, with the attributes in effect, and
// is recorded in drag order (anchor first).
template <typename Final>
void CaptureDrag(Context& ctx, char letter, Band band, Final drawFinal) {
    GraphicsDevice& g = Gfx(ctx);
    const int ax = ctx.mouse.x, ay = ctx.mouse.y;
    int ex = ax, ey = ay;
    bool bandShown = false;
    SetWriteModeTracked(ctx, XorPut);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    HidePointer(ctx);
    g.SetColor(15);
    while (ctx.mouse.left) {
        if (bandShown) DrawBand(g, band, ax, ay, ex, ey);
        ex = ctx.mouse.x;
        ey = ctx.mouse.y;
        DrawBand(g, band, ax, ay, ex, ey);
        bandShown = true;
        ShowPointer(ctx);
        do {
            PollMouse(ctx);
        } while (ctx.mouse.left && ctx.mouse.x == ex && ctx.mouse.y == ey);
        HidePointer(ctx);
    }
    if (bandShown) DrawBand(g, band, ax, ay, ex, ey);

    const DrawState& d = ctx.drawState;
    SetWriteModeTracked(ctx, d.writeMode[kInEffect]);
    g.SetLineStyle(d.lineStyle[kInEffect], d.linePattern[kInEffect], d.lineThickness[kInEffect]);
    g.SetColor(d.colour[kInEffect]);
    drawFinal(ax, ay, ex, ey);

    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, static_cast<uint8_t>(letter));
    AppendMega2(b, static_cast<unsigned>(ax));
    AppendMega2(b, static_cast<unsigned>(ay));
    AppendMega2(b, static_cast<unsigned>(ex));
    AppendLastMega(b, static_cast<unsigned>(ey), ctx.settings.compactParams);
    OpenCommand(ctx.scene);
    ShowPointer(ctx);
}

}  // namespace

void PixelCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CapturePixel(ctx);
        return;
    }
    const int x = Read(ctx);
    const int y = Read(ctx);
    Gfx(ctx).PutPixel(x, y, ctx.drawState.colour[kInEffect]);
    Normalise(ctx, FullLength(2));
}

namespace {

// "L", "R" and "B": four coordinates and one drawing call; as tools, a rubber band
// dragged from where the button went down.
template <typename Draw>
void FourCoordinateCommand(Context& ctx, char letter, Band band, Draw draw) {
    if (!ctx.playbackMode) {
        CaptureDrag(ctx, letter, band, [&](int x0, int y0, int x1, int y1) { draw(Gfx(ctx), x0, y0, x1, y1); });
        return;
    }
    const int x0 = Read(ctx);
    const int y0 = Read(ctx);
    const int x1 = Read(ctx);
    const int y1 = Read(ctx);
    draw(Gfx(ctx), x0, y0, x1, y1);
    Normalise(ctx, FullLength(4));
}

}  // namespace

void LineCommand(Context& ctx) {
    ColourCommandIfCapturing(ctx);
    FourCoordinateCommand(ctx, 'L', Band::Line,
                          [](GraphicsDevice& g, int x0, int y0, int x1, int y1) { g.Line(x0, y0, x1, y1); });
}

void RectangleCommand(Context& ctx) {
    ColourCommandIfCapturing(ctx);
    FourCoordinateCommand(ctx, 'R', Band::Box,
                          [](GraphicsDevice& g, int x0, int y0, int x1, int y1) { g.Rectangle(x0, y0, x1, y1); });
}

void BarCommand(Context& ctx) {
    if (!ctx.playbackMode) FillStyleCommand(ctx);
    FourCoordinateCommand(ctx, 'B', Band::Box,
                          [](GraphicsDevice& g, int x0, int y0, int x1, int y1) { g.Bar(x0, y0, x1, y1); });
}

// --- circles, ovals, arcs and pie slices ----------------------------------------------

namespace {

// The curved shapes: N parameters and one drawing call, made in copy mode; as tools,
// the size dragged from the centre (and the angles pointed at).
template <size_t N, typename Draw>
void CurveCommand(Context& ctx, CurveTool tool, Draw draw) {
    if (!ctx.playbackMode) {
        CaptureCurve(ctx, tool);
        return;
    }
    InCopyMode(ctx, [&] {
        std::array<int, N> p{};
        for (int& v : p) v = Read(ctx);
        draw(Gfx(ctx), p);
    });
    Normalise(ctx, FullLength(N));
}

// "O" and "V" are the same drawing: an elliptical arc. As tools they differ: the oval
// tool records the whole ellipse, the oval arc tool has its angles pointed at.
void EllipseArc(Context& ctx, CurveTool tool) {
    CurveCommand<6>(ctx, tool, [](GraphicsDevice& g, const auto& p) { g.Ellipse(p[0], p[1], p[2], p[3], p[4], p[5]); });
}

}  // namespace

void CircleCommand(Context& ctx) {
    CurveCommand<3>(ctx, CurveTool::Circle, [](GraphicsDevice& g, const auto& p) { g.Circle(p[0], p[1], p[2]); });
}

void OvalArcCommand(Context& ctx) { EllipseArc(ctx, CurveTool::Oval); }

void EllipseArcCommand(Context& ctx) { EllipseArc(ctx, CurveTool::OvalArc); }

void FilledOvalCommand(Context& ctx) {
    CurveCommand<4>(ctx, CurveTool::FilledOval,
                    [](GraphicsDevice& g, const auto& p) { g.FillEllipse(p[0], p[1], p[2], p[3]); });
}

void ArcCommand(Context& ctx) {
    CurveCommand<5>(ctx, CurveTool::Arc, [](GraphicsDevice& g, const auto& p) { g.Arc(p[0], p[1], p[2], p[3], p[4]); });
}

void PieSliceCommand(Context& ctx) {
    CurveCommand<5>(ctx, CurveTool::PieSlice,
                    [](GraphicsDevice& g, const auto& p) { g.PieSlice(p[0], p[1], p[2], p[3], p[4]); });
}

void OvalPieSliceCommand(Context& ctx) {
    CurveCommand<6>(ctx, CurveTool::OvalPieSlice,
                    [](GraphicsDevice& g, const auto& p) { g.Sector(p[0], p[1], p[2], p[3], p[4], p[5]); });
}

// --- polygons, polylines and fills ------------------------------------------------------

void PolygonCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureVertices(ctx, VertexTool::Polygon);
        return;
    }
    VertexList list = ReadVertices(ctx);
    if (list.Complete()) {
        list.points.push_back(list.points.front());  // closed by the first vertex again
        Gfx(ctx).DrawPoly(list.points);
    }
    Normalise(ctx, PolyFullLength(list));
}

void FilledPolygonCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        // Tool 17 (without /F) records its shaped filled objects as "p" as well.
        CaptureVertices(ctx, ctx.currentTool == kFloodFillTool ? VertexTool::ShapedObject : VertexTool::FilledPolygon);
        return;
    }
    VertexList list = ReadVertices(ctx);
    if (list.Complete()) {
        list.points.push_back(list.points.front());
        Gfx(ctx).FillPoly(list.points);
    }
    Normalise(ctx, PolyFullLength(list));
}

void PolylineCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureVertices(ctx, VertexTool::Polyline);
        return;
    }
    const VertexList list = ReadVertices(ctx);
    if (list.Complete()) Gfx(ctx).DrawPoly(list.points);
    Normalise(ctx, PolyFullLength(list));
}

void FloodFillCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureFloodFill(ctx);
        return;
    }
    const int x = Read(ctx);
    const int y = Read(ctx);
    const int border = Read(ctx);
    // Filling from a point that is already the border colour would flood nothing useful.
    if (Gfx(ctx).GetPixel(x, y) != border) Gfx(ctx).FloodFill(x, y, border);
    Normalise(ctx, FullLength(3));
}

// --- Bezier curves ----------------------------------------------------------------------

void DrawBezier(Context& ctx, const PointType (&p)[4], int count, bool jointReplots) {
    if (count <= 0) count = 100;
    const double dt = 1.0 / count;

    // Points at t = 0, dt, 2 dt, ... while t < 1, with t accumulated as it goes: the
    // rounding of the sum decides whether a last point lands just short of t = 1.
    std::vector<PointType> pts;
    pts.reserve(static_cast<size_t>(count) + 2);
    for (double t = 0.0; t < 1.0; t += dt) {
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double b0 = 1 - 3 * t + 3 * t2 - t3;
        const double b1 = 3 * t - 6 * t2 + 3 * t3;
        const double b2 = 3 * t2 - 3 * t3;
        const double b3 = t3;
        pts.push_back({static_cast<int>(p[0].x * b0 + p[1].x * b1 + p[2].x * b2 + p[3].x * b3),
                       static_cast<int>(p[0].y * b0 + p[1].y * b1 + p[2].y * b2 + p[3].y * b3)});
    }

    GraphicsDevice& g = Gfx(ctx);
    const auto same = [](PointType a, PointType b) { return a.x == b.x && a.y == b.y; };
    const auto plot = [&g](PointType a) { g.Line(a.x, a.y, a.x, a.y); };
    const size_t m = pts.size();

    // A segment from a point to the same point again lights only the pixel the segment
    // before it ended on; drawn over with a solid thin line, that changes nothing, and
    // short curves have many of them.
    const LineSettingsType line = g.GetLineSettings();
    const bool overdrawn = !jointReplots && g.GetWriteMode() == CopyPut && line.pattern == 0xFFFF &&
                           line.thickness == NormWidth;
    // With joint re-plots every joint is toggled three times, so in XOR it stays lit.
    for (size_t i = 1; i < m; ++i) {
        if (overdrawn && i > 1 && same(pts[i - 1], pts[i])) continue;
        g.Line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
        if (jointReplots && !same(pts[i - 1], pts[i])) plot(pts[i - 1]);
    }
    // The curve always ends exactly at P3, whatever the last evaluation truncated to.
    g.Line(pts[m - 1].x, pts[m - 1].y, p[3].x, p[3].y);
    if (jointReplots && m >= 2) {
        if (!same(pts[m - 1], pts[m - 2])) plot(pts[m - 1]);
        if (!same(pts[0], pts[1])) plot(pts[0]);
    }
}

double HandleScale(PointType a, PointType b) {
    const double dy = std::abs(a.y - b.y) / 10.0;
    const double dx = std::abs(a.x - b.x) / 10.0;
    const double d = std::sqrt(dy * dy + dx * dx);
    if (d >= 8) return 1.0;
    if (d >= 4) return 0.8;
    return d / 10 + 0.18;
}

namespace {

int HandleHalfWidth(double scale) { return RoundToInt(8 * scale); }
int HandleHalfHeight(double scale) { return RoundToInt(6 * scale); }

}  // namespace

void DrawHandle(GraphicsDevice& g, PointType p, double scale) {
    const int w = HandleHalfWidth(scale), h = HandleHalfHeight(scale);
    g.Rectangle(p.x - w, p.y - h, p.x + w, p.y + h);
}

bool WithinHandle(PointType p, double scale, int x, int y) {
    const int w = HandleHalfWidth(scale), h = HandleHalfHeight(scale);
    return x >= p.x - w && x <= p.x + w && y >= p.y - h && y <= p.y + h;
}

void BezierCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureBezier(ctx);
        return;
    }
    PointType p[4];
    for (PointType& q : p) {
        q.x = Read(ctx);
        q.y = Read(ctx);
    }
    const int count = Read(ctx);
    DrawBezier(ctx, p, count, false);
    Normalise(ctx, FullLength(9));
}

// --- graphics text and the font style ---------------------------------------------------

std::string ReadCommandText(Context& ctx) {
    CommandBuffer& b = ctx.scene.buffer;
    std::string text;
    AdvanceCursor(b);
    while (HasMore(b)) {
        if (CurrentByte(b) == '\\') {
            AdvanceCursor(b);
            // A backslash as the very last byte has nothing to make literal: it adds
            // nothing to the text.
            if (!HasMore(b)) break;
        }
        if (text.size() < kMaxCommandText) text.push_back(static_cast<char>(CurrentByte(b)));
        AdvanceCursor(b);
    }
    return text;
}

void TextCommand(Context& ctx) {
    if (!ctx.playbackMode) return;  // "T" is recorded only by the sound effects
    const std::string text = DrawnText(ctx, ReadCommandText(ctx));
    Gfx(ctx).OutText(text);
}

void TextXYCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureText(ctx);
        return;
    }
    const int x = Read(ctx);
    const int y = Read(ctx);
    const std::string text = DrawnText(ctx, ReadCommandText(ctx));
    Gfx(ctx).OutTextXY(x, y, text);
}

void FontStyleCommand(Context& ctx) {
    DrawState& ds = ctx.drawState;
    if (ctx.playbackMode) {
        int font = Read(ctx);
        int direction = Read(ctx);
        int size = Read(ctx);
        // The fourth parameter is reserved and not read.
        if (font > 10) font = DefaultFont;
        if (direction > 1) direction = HorizDir;
        if (size == 0 || size > 10) size = 1;
        ds.font[kInEffect] = static_cast<uint8_t>(font);
        ds.textDirection[kInEffect] = static_cast<uint8_t>(direction);
        ds.charSize[kInEffect] = static_cast<uint8_t>(size);
        ds.forceText = false;
        Gfx(ctx).SetTextStyle(font, direction, size);
        // No normalisation: every parameter of "Y" is always written with two digits.
        return;
    }

    // Capture: recorded only when the chosen style differs from the one in effect, or
    // when no "Y" has set it since the last reset. No device call: the chosen style was
    // put on the device when the drawing screen was entered.
    const bool due = ds.font[kChosen] != ds.font[kInEffect] ||
                     ds.textDirection[kChosen] != ds.textDirection[kInEffect] ||
                     ds.charSize[kChosen] != ds.charSize[kInEffect] || ds.forceText;
    if (!due) return;
    ds.font[kInEffect] = ds.font[kChosen];
    ds.textDirection[kInEffect] = ds.textDirection[kChosen];
    ds.charSize[kInEffect] = ds.charSize[kChosen];
    ds.forceText = false;
    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, 'Y');
    AppendMega2(b, ds.font[kInEffect]);
    AppendMega2(b, ds.textDirection[kInEffect]);
    AppendMega2(b, ds.charSize[kInEffect]);
    AppendMega2(b, 0);
    OpenCommand(ctx.scene);
    AppendText(b, "!|");
}

}  // namespace qm
