#include "commands/text_capture.h"

#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/pointer.h"
#include "objects/text_variables.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

// The outline box of the text and, for the stroked fonts, the guide line at the height
// where a bitmap text would end; both drawn in XOR, so drawing them again takes them away.
struct TextOutline {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool guide = false;
    int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;

    void Draw(GraphicsDevice& g) const {
        if (guide) g.Line(gx0, gy0, gx1, gy1);
        g.Rectangle(x0, y0, x1, y1);
    }
};

// The box of a text w pixels wide and h high placed at (mx, my).
TextOutline OutlineAt(const DrawState& d, int mx, int my, int w, int h) {
    TextOutline o;
    const bool stroked = d.font[kInEffect] > 0;
    if (d.textDirection[kInEffect] == HorizDir) {
        o.x0 = mx;
        o.x1 = mx + w;
        if (!stroked) {
            o.y0 = my;
            o.y1 = my + h;
        } else {
            o.y0 = RoundToInt(my + 0.25 * h);
            o.y1 = RoundToInt(my + 1.25 * h);
            o.guide = true;
            o.gx0 = o.x0, o.gy0 = my + h, o.gx1 = o.x1, o.gy1 = my + h;
        }
    } else {
        o.y0 = my + w;
        o.y1 = my;
        if (!stroked) {
            o.x0 = h < mx ? mx - h : 0;
            o.x1 = mx;
        } else {
            o.x0 = RoundToInt(mx + 0.25 * h);
            o.x1 = RoundToInt(mx + 1.25 * h);
            o.guide = true;
            o.gx0 = mx + h, o.gy0 = o.y0, o.gx1 = mx + h, o.gy1 = o.y1;
        }
    }
    return o;
}

}  // namespace

std::string EscapeCommandText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '!' || c == '|' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

void CaptureText(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const DrawState& d = ctx.drawState;
    ColourCommand(ctx);
    WriteModeCommand(ctx);
    FontStyleCommand(ctx);
    HidePointer(ctx);  // hidden to the end: the outline box is the cursor

    const std::string recorded = EscapeCommandText(ctx.placeText);
    std::string drawn = ctx.placeText;
    ExpandTextVariables(ctx, drawn);
    const int w = g.TextWidth(drawn), h = g.TextHeight(drawn);

    SetWriteModeTracked(ctx, XorPut);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    g.SetColor(15);
    TextOutline shown;
    bool boxShown = false;
    while (ctx.mouse.left) {
        PollMouse(ctx);
        const int mx = ctx.mouse.x, my = ctx.mouse.y;
        if (boxShown) shown.Draw(g);
        shown = OutlineAt(d, mx, my, w, h);
        shown.Draw(g);
        boxShown = true;
        while (ctx.mouse.left && ctx.mouse.x == mx && ctx.mouse.y == my) PollMouse(ctx);
    }
    if (boxShown) shown.Draw(g);

    SetWriteModeTracked(ctx, d.writeMode[kInEffect]);
    g.SetLineStyle(d.lineStyle[kInEffect], d.linePattern[kInEffect], d.lineThickness[kInEffect]);
    g.SetColor(d.colour[kInEffect]);
    const int mx = ctx.mouse.x, my = ctx.mouse.y;
    g.OutTextXY(mx, my, drawn);

    CommandBuffer& b = ctx.scene.buffer;
    AppendByte(b, '@');
    AppendMega2(b, static_cast<unsigned>(mx));
    AppendMega2(b, static_cast<unsigned>(my));
    AppendText(b, recorded);
    OpenCommand(ctx.scene);
    ShowPointer(ctx);
}

}  // namespace qm
