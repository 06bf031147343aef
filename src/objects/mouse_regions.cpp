#include "objects/mouse_regions.h"

#include <algorithm>
#include <string>

#include "context.h"
#include "editor/dialogs.h"
#include "editor/pointer.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

// The text a region transmits as the command carries it: "\" before every "!", "|" and
// "\".
std::string EscapedText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '!' || c == '|' || c == '\\') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

// "1M" captured: the region dragged with the left button on the drawing page (a new drag
// replaces the outline), taken with the right button once there is one; then the two
// flags and the text to transmit asked in the status line.
void CaptureMouseRegion(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const GraphicsViewport& vp = ctx.text.viewport;
    HidePointer(ctx);
    SetPointerLimits(ctx, vp.left, vp.right, vp.top, vp.bottom);
    g.SetViewPort(vp.left, vp.top, vp.right, vp.bottom, true);
    g.SetVisualPage(0);
    g.SetActivePage(0);
    SetCursorPage(ctx, 0);
    ctx.editorMode = 0;  // positions relative to the viewport
    SetWriteModeTracked(ctx, XorPut);
    g.SetColor(15);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    ShowPointer(ctx);

    do PollMouse(ctx);
    while (!ctx.mouse.left && !ctx.mouse.right);
    bool outlined = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (;;) {
        if (ctx.mouse.right && outlined) break;
        PollMouse(ctx);
        const int ax = ctx.mouse.x, ay = ctx.mouse.y;
        while (ctx.mouse.left && !ctx.mouse.right) {
            HidePointer(ctx);
            if (outlined) g.Rectangle(x0, y0, x1, y1);
            x0 = ax, y0 = ay, x1 = ctx.mouse.x, y1 = ctx.mouse.y;
            g.Rectangle(x0, y0, x1, y1);
            outlined = true;
            ShowPointer(ctx);
            const uint16_t mx = ctx.mouse.x, my = ctx.mouse.y;
            do PollMouse(ctx);
            while (ctx.mouse.left && ctx.mouse.x == mx && ctx.mouse.y == my);
        }
        do PollMouse(ctx);
        while (!ctx.mouse.left && !ctx.mouse.right);
    }

    HidePointer(ctx);
    g.Rectangle(x0, y0, x1, y1);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    CommandBuffer& b = ctx.scene.buffer;
    AppendText(b, "!|1M00");
    AppendMega2(b, static_cast<unsigned>(x0));
    AppendMega2(b, static_cast<unsigned>(y0));
    AppendMega2(b, static_cast<unsigned>(x1));
    AppendMega2(b, static_cast<unsigned>(y1));
    AddMouseRegion(ctx.regions, vp.left + x0, vp.top + y0, vp.left + x1, vp.top + y1);

    do PollMouse(ctx);
    while (ctx.mouse.right);
    g.SetVisualPage(1);
    g.SetActivePage(1);
    SetCursorPage(ctx, 1);
    ctx.editorMode = 1;
    SetWriteModeTracked(ctx, CopyPut);
    g.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true);
    ShowPointer(ctx);

    AppendByte(b, AskYesNo(ctx, "Invert region when clicked?") ? '1' : '0');
    AppendByte(b, AskYesNo(ctx, "Clear screen after being clicked?") ? '1' : '0');
    AppendText(b, "00000");
    HidePointer(ctx);
    AppendText(b, EscapedText(PromptLine(ctx, "Text to be transmitted:")));
    OpenCommand(ctx.scene);
}

}  // namespace

bool AddMouseRegion(MouseRegionTable& table, int x0, int y0, int x1, int y1) {
    if (table.regionCount >= MouseRegionTable::kCapacity) return false;
    table.entries[table.regionCount++] = {static_cast<uint16_t>(x0), static_cast<uint16_t>(y0),
                                          static_cast<uint16_t>(x1), static_cast<uint16_t>(y1)};
    return true;
}

// "1M": number, x0, y0, x1, y1 relative to the graphics viewport, two flags, five
// reserved characters and the text to transmit. Replay enters the region in absolute
// coordinates, corners as given; the flags and the text mean nothing without a host.
void MouseRegionCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureMouseRegion(ctx);
        return;
    }
    if (ctx.regions.regionCount >= MouseRegionTable::kCapacity) return;
    CommandBuffer& buffer = ctx.scene.buffer;
    ReadMega2(buffer);  // the region number: not used
    const int x0 = ReadMega2(buffer);
    const int y0 = ReadMega2(buffer);
    const int x1 = ReadMega2(buffer);
    const int y1 = ReadMega2(buffer);
    const int vx = ctx.text.viewport.left, vy = ctx.text.viewport.top;
    AddMouseRegion(ctx.regions, vx + x0, vy + y0, vx + x1, vy + y1);
}

}  // namespace qm
