// The clipboard commands. Their coordinates are taken as the scene gives them: "1C" and
// "1P" relative to the graphics viewport (the device's viewport), "1G" absolute.
//
// A "1C" whose region would need an image block of 64 KB or more (the editor never
// records one; a scene from elsewhere may) copies nothing and leaves the clipboard empty,
// so that the clipboard either holds a whole block or none.
#include "objects/clipboard.h"

#include <cstdlib>
#include <utility>

#include "context.h"
#include "editor/dialogs.h"
#include "editor/pointer.h"
#include "playback/text_window.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

void ClearClipboard(Clipboard& clipboard) {
    clipboard.image.clear();
    clipboard.image.shrink_to_fit();
    clipboard.width = clipboard.height = clipboard.size = 0;
}

void CopyIntoClipboard(Context& ctx, int x0, int y0, int x1, int y1) {
    Clipboard& clipboard = ctx.clipboard;
    ClearClipboard(clipboard);
    GraphicsDevice& gfx = ctx.machine.gfx;
    const uint32_t size = gfx.ImageSize(x0, y0, x1, y1);
    if (size == 0) return;  // too large for one block: nothing copied
    std::vector<uint8_t> block(size);
    if (!gfx.GetImage(x0, y0, x1, y1, block)) return;
    clipboard.image = std::move(block);
    clipboard.size = static_cast<uint16_t>(size);
    clipboard.width = static_cast<uint16_t>(x1 - x0);
    clipboard.height = static_cast<uint16_t>(y1 - y0);
}

int ChoosePutMode(Context& ctx) {
    static constexpr Choice kModes[] = {{166, 198}, {222, 246}, {270, 286}, {310, 334}, {358, 382}};
    return ChoiceBar(ctx, "Select write mode:  [COPY] [XOR] [OR] [AND] [NOT]", 166, 382, 180, kModes, true);
}

void EnterScenePage(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetVisualPage(0);
    g.SetActivePage(0);
    SetCursorPage(ctx, 0);
    SetWriteModeTracked(ctx, XorPut);
}

void ReturnToMenuPages(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetVisualPage(1);
    g.SetActivePage(1);
    g.SetViewPort(0, 0, 639, 349, true);
    SetCursorPage(ctx, 1);
    ctx.editorMode = 1;
    SetWriteModeTracked(ctx, CopyPut);
    SetPointerLimits(ctx, 0, 639, 9, 349);
}

void ReturnToMenuScreen(Context& ctx) {
    ReturnToMenuPages(ctx);
    ShowPointer(ctx);
}

namespace {

// A region's image block stays below 65,000 bytes: the estimate of half a byte a pixel,
// plus the header.
bool AreaFits(int x0, int y0, int x1, int y1) {
    const uint32_t area = static_cast<uint32_t>(std::abs(y1 - y0) + 1) * static_cast<uint32_t>(std::abs(x1 - x0) + 1) / 2;
    return area + 7 < 65000;
}

// The graphics viewport of the scene as the device's viewport, and the mouse held inside
// it with positions relative to its corner (as on the drawing screen).
void EnterViewport(Context& ctx) {
    const GraphicsViewport& vp = ctx.text.viewport;
    ctx.editorMode = 0;
    ctx.machine.gfx.SetViewPort(vp.left, vp.top, vp.right, vp.bottom, true);
}

// "1C" from the menu: outlines are dragged with the left button (each new drag replaces
// the last), the right button takes the last one. An outline stops growing where its
// image would no longer fit one block.
void CaptureCopyToClipboard(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const GraphicsViewport& vp = ctx.text.viewport;
    MouseState& m = ctx.mouse;
    HidePointer(ctx);
    SetPointerLimits(ctx, vp.left, vp.right, vp.top, vp.bottom);
    EnterScenePage(ctx);
    EnterViewport(ctx);
    g.SetColor(15);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    ShowPointer(ctx);

    do PollMouse(ctx);
    while (!m.left && !m.right);
    bool outline = false;
    int ax = 0, ay = 0, ox = 0, oy = 0;  // the outline: anchor to (ox, oy)
    for (;;) {
        if (m.right && outline) break;
        PollMouse(ctx);
        const int anchorX = m.x, anchorY = m.y;
        while (m.left && !m.right) {
            const int x = m.x, y = m.y;
            if (AreaFits(anchorX, anchorY, x, y)) {
                HidePointer(ctx);
                if (outline) g.Rectangle(ax, ay, ox, oy);
                ax = anchorX, ay = anchorY, ox = x, oy = y;
                g.Rectangle(ax, ay, ox, oy);
                outline = true;
                ShowPointer(ctx);
                do PollMouse(ctx);
                while (m.left && m.x == x && m.y == y);
            } else {
                PollMouse(ctx);
            }
        }
        do PollMouse(ctx);
        while (!m.left && !m.right);
    }
    HidePointer(ctx);
    g.Rectangle(ax, ay, ox, oy);
    do PollMouse(ctx);
    while (m.right);

    int x0 = ax, y0 = ay, x1 = ox, y1 = oy;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    CopyIntoClipboard(ctx, x0, y0, x1, y1);
    CommandBuffer& b = ctx.scene.buffer;
    AppendText(b, "!|1C");
    for (const int v : {x0, y0, x1, y1}) AppendMega2(b, static_cast<unsigned>(v));
    AppendByte(b, '0');
    OpenCommand(ctx.scene);
    ReturnToMenuScreen(ctx);
}

// "1P" from the menu: the clipboard's outline follows the mouse; each left click pastes
// one copy and records it; the right button ends.
void CapturePaste(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const GraphicsViewport& vp = ctx.text.viewport;
    const Clipboard& clipboard = ctx.clipboard;
    MouseState& m = ctx.mouse;
    g.SetFillStyle(SolidFill, 0);
    g.Bar(0, 0, 639, 8);
    g.SetColor(15);
    if (static_cast<uint16_t>(639 - vp.left) < clipboard.width) {
        HidePointer(ctx);
        g.OutTextXY(0, 0, "The clipboard is to wide to fit into the graphic viewport.");
        do PollMouse(ctx);
        while (m.left);
        ShowPointer(ctx);
        SetPointerLimits(ctx, 0, 639, 9, 349);
        return;
    }
    const int operation = ChoosePutMode(ctx);

    HidePointer(ctx);
    EnterScenePage(ctx);
    EnterViewport(ctx);
    const int xMax = vp.right + clipboard.width > 639 ? 639 - clipboard.width : vp.right;
    SetPointerLimits(ctx, vp.left, xMax, vp.top, vp.bottom);
    g.SetColor(15);
    g.SetLineStyle(SolidLn, 0, NormWidth);

    do PollMouse(ctx);
    while (m.left);
    while (!m.right) {
        int px = m.x, py = m.y;
        while (!m.left && !m.right && !m.middle) {
            PollMouse(ctx);
            px = m.x, py = m.y;
            g.Rectangle(px, py, px + clipboard.width, py + clipboard.height);
            do PollMouse(ctx);
            while (m.x == px && m.y == py && !m.left && !m.right && !m.middle);
            g.Rectangle(px, py, px + clipboard.width, py + clipboard.height);
        }
        do PollMouse(ctx);
        while (m.left);
        if (m.right) break;
        g.PutImage(px, py, clipboard.image, operation);
        CommandBuffer& b = ctx.scene.buffer;
        AppendText(b, "!|1P");
        for (const int v : {px, py, operation}) AppendMega2(b, static_cast<unsigned>(v));
        AppendByte(b, '0');
        OpenCommand(ctx.scene);
    }
    do PollMouse(ctx);
    while (m.right);
    ReturnToMenuScreen(ctx);
}

// "1G" from the menu: a region of whole 8-pixel columns is dragged out with the left
// button (its right edge excluded), then its copy is moved up or down and placed by a
// click; the columns stay where they are.
void CaptureCopyRegion(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    MouseState& m = ctx.mouse;
    HidePointer(ctx);
    EnterScenePage(ctx);
    g.SetColor(15);
    SetPointerLimits(ctx, 0, 639, 0, 349);
    ShowPointer(ctx);
    g.SetLineStyle(SolidLn, 0, NormWidth);

    do PollMouse(ctx);
    while (m.left);
    do PollMouse(ctx);
    while (!m.left);
    HidePointer(ctx);
    const int px = m.x, py = m.y;
    SetPointerLimits(ctx, px + 8, 640, py + 1, 349);
    const int x0 = px & ~7, y0 = py;
    const auto column = [&m] { return m.x & ~7; };
    PollMouse(ctx);  // the limits have moved the pointer

    bool outline = false;
    int mx = column(), my = m.y;
    while (m.left) {
        if (outline) g.Rectangle(x0, y0, mx - 1, my);
        mx = column();
        my = m.y;
        g.Rectangle(x0, y0, mx - 1, my);
        outline = true;
        ShowPointer(ctx);
        do PollMouse(ctx);
        while (m.left && column() == mx && m.y == my);
        HidePointer(ctx);
    }
    if (outline) g.Rectangle(x0, y0, mx - 1, my);
    const int x1 = mx, y1 = my, h = y1 - y0;

    SetPointerLimits(ctx, px + 8, 640, h, 349);
    PollMouse(ctx);
    do {
        my = m.y;
        g.Rectangle(x0, my - h, x1 - 1, my);
        do PollMouse(ctx);
        while (m.y == my && !m.left && !m.right && !m.middle);
        g.Rectangle(x0, my - h, x1 - 1, my);
    } while (!m.left && !m.right && !m.middle);
    const int destRow = my - h;
    CopyScreenRows(ctx, x0, y0, x1, y1, x0, destRow);

    CommandBuffer& b = ctx.scene.buffer;
    AppendText(b, "!|1G");
    for (const int v : {x0, y0, x1, y1, x0}) AppendMega2(b, static_cast<unsigned>(v));
    AppendLastMega(b, static_cast<unsigned>(destRow), ctx.settings.compactParams);
    OpenCommand(ctx.scene);

    do PollMouse(ctx);
    while (m.left || m.right);
    g.SetVisualPage(1);
    g.SetActivePage(1);
    SetWriteModeTracked(ctx, CopyPut);
    SetCursorPage(ctx, 1);
    ShowPointer(ctx);
}

}  // namespace

// "1C": x0, y0, x1, y1 and a reserved digit, which is not read.
void CopyToClipboardCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureCopyToClipboard(ctx);
        return;
    }
    CommandBuffer& buffer = ctx.scene.buffer;
    uint16_t x0 = ReadMega2(buffer);
    uint16_t y0 = ReadMega2(buffer);
    uint16_t x1 = ReadMega2(buffer);
    uint16_t y1 = ReadMega2(buffer);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    CopyIntoClipboard(ctx, x0, y0, x1, y1);
}

// "1P": x, y, the operation and a reserved digit, which is not read. An operation the
// device does not know draws as COPY.
void PasteClipboardCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CapturePaste(ctx);
        return;
    }
    CommandBuffer& buffer = ctx.scene.buffer;
    const int x = ReadMega2(buffer);
    const int y = ReadMega2(buffer);
    const int operation = ReadMega2(buffer);
    const Clipboard& clipboard = ctx.clipboard;
    if (clipboard.size == 0) return;
    ctx.machine.gfx.PutImage(x, y, clipboard.image, operation);
}

// "1G": x0, y0, x1, y1, a fifth value the copy does not use, and the row that receives
// the region's top row. CopyScreenRows refuses a region it cannot copy.
void CopyRegionCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureCopyRegion(ctx);
        return;
    }
    CommandBuffer& buffer = ctx.scene.buffer;
    const int x0 = ReadMega2(buffer);
    const int y0 = ReadMega2(buffer);
    const int x1 = ReadMega2(buffer);
    const int y1 = ReadMega2(buffer);
    const int column = ReadMega2(buffer);
    const int destRow = ReadMega2(buffer);
    CopyScreenRows(ctx, x0, y0, x1, y1, column, destRow);
    NormaliseLastParam(ctx.scene, 16, ctx.settings.compactParams);
}

}  // namespace qm
