// The text window, the graphics viewport and the commands that set, clear and reset them.
//
// Window arithmetic follows the 16-bit unsigned fields: differences such as right - left
// and bottom - top are taken modulo 65536, so a window whose right edge lies left of its
// left edge never wraps and one whose bottom lies above its top never scrolls. No loop
// here runs longer than the bytes of the command being printed; cells and characters
// that fall off the screen are left to the device's clipping.
#include "playback/text_window.h"

#include <algorithm>
#include <utility>

#include "context.h"
#include "editor/pointer.h"
#include "objects/clipboard.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

constexpr TextFontMetrics kFontMetrics[5] = {
    {8, 8, 79, 42},    // 0: 8 x 8 font, 80 x 43
    {7, 8, 90, 42},    // 1: 8 x 8 font in 7-pixel cells, 91 x 43
    {8, 14, 79, 24},   // 2: the video BIOS's 8 x 14 font, 80 x 25
    {7, 14, 90, 24},   // 3: small stroked font, 91 x 25
    {16, 14, 39, 24},  // 4: small stroked font, wide, 40 x 25
};

// The stroked sizes: user character size (x multiplier, x divisor; y is 3/2) and where the
// glyph is drawn relative to the cell's top left corner.
struct StrokedCell {
    int multX, divX, dx, dy;
};
constexpr StrokedCell kStrokedCells[2] = {
    {5, 4, 0, -4},  // 3
    {7, 3, 3, -4},  // 4
};

constexpr int kStrokedCharSize = 6;

uint16_t Span(uint16_t low, uint16_t high) { return static_cast<uint16_t>(high - low); }

// The row of the font size table the window uses; a size beyond the table (which "w"
// never sets) is taken as 0 throughout.
int SizeRow(const TextWindow& w) { return w.fontSize <= 4 ? w.fontSize : 0; }

TextFontMetrics MetricsOf(const TextWindow& w) { return TextMetrics(SizeRow(w)); }

void RestoreViewport(Context& ctx) {
    const GraphicsViewport& v = ctx.text.viewport;
    ctx.machine.gfx.SetViewPort(v.left, v.top, v.right, v.bottom, true);
}

void FullScreenViewport(Context& ctx) { ctx.machine.gfx.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true); }

// Draws one character in the cell at the window's cursor, as the font size asks.
void DrawCharInCell(Context& ctx, uint8_t ch) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    const TextWindow& w = ctx.text.window;
    const TextFontMetrics m = MetricsOf(w);
    const int column = int{w.left} + int{w.cursorCol};
    const int row = int{w.top} + int{w.cursorRow};
    const int x = m.cellWidth * column, y = m.cellHeight * row;

    // Clear the cell to the background (the fill is empty during text output).
    gfx.Bar(x, y, x + m.cellWidth - 1, y + m.cellHeight - 1);

    const char text[1] = {static_cast<char>(ch)};
    switch (SizeRow(w)) {
        case 2:
            gfx.BiosSetCursor(0, row, column);
            gfx.BiosWriteChar(0, ch, w.colour);
            break;
        case 3:
        case 4: {
            const StrokedCell& s = kStrokedCells[SizeRow(w) - 3];
            gfx.OutTextXY(x + s.dx, y + s.dy, {text, 1});
            break;
        }
        default:
            gfx.OutTextXY(x, y, {text, 1});
            break;
    }
}


// The outline of a window or viewport being dragged, drawn in XOR: drawing it again
// takes it away and leaves the page as it was.
class Outline {
public:
    void Show(GraphicsDevice& g, int x1, int y1, int x2, int y2) {
        if (shown_ && x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
        Hide(g);
        x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
        g.Rectangle(x1_, y1_, x2_, y2_);
        shown_ = true;
    }
    void Hide(GraphicsDevice& g) {
        if (shown_) g.Rectangle(x1_, y1_, x2_, y2_);
        shown_ = false;
    }

private:
    bool shown_ = false;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// The start of both captures: the drawing page shown and active with the pointer on it,
// the whole screen open to the pointer, outlines in XOR white.
void BeginWindowCapture(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    SetPointerLimits(ctx, 0, kScreenWidth - 1, 0, kScreenHeight - 1);
    EnterScenePage(ctx);
    g.SetColor(15);
    g.SetLineStyle(SolidLn, 0, NormWidth);
}

// The end of both captures: the menu screen back.
void EndWindowCapture(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetActivePage(1);
    g.SetVisualPage(1);
    SetCursorPage(ctx, 1);
    SetWriteModeTracked(ctx, CopyPut);
}

// PollMouse with the position in character cells: the nearest cell boundary (halves
// away from zero), at most one past the screen's last column and row.
void GridPoll(Context& ctx, const TextFontMetrics& m) {
    PollMouse(ctx);
    auto boundary = [](int v, int size, int limit) { return std::min((2 * v + size) / (2 * size), limit); };
    ctx.mouse.x = static_cast<uint16_t>(boundary(ctx.mouse.x, m.cellWidth, m.lastColumn + 1));
    ctx.mouse.y = static_cast<uint16_t>(boundary(ctx.mouse.y, m.cellHeight, m.lastRow + 1));
}

// "w" captured: the window dragged cell by cell with the left button, as often as the
// user likes; the right button takes the last one.
void CaptureTextWindow(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    TextWindow& w = ctx.text.window;
    BeginWindowCapture(ctx);
    const TextFontMetrics m = MetricsOf(w);
    const int cw = m.cellWidth, ch = m.cellHeight;
    w.left = w.top = 0;
    w.right = static_cast<uint16_t>(m.lastColumn);
    w.bottom = static_cast<uint16_t>(m.lastRow);

    do PollMouse(ctx);
    while (ctx.mouse.left);
    Outline outline;
    outline.Show(g, 0, 0, (w.right + 1) * cw - 1, (w.bottom + 1) * ch - 1);
    ShowPointer(ctx);
    do GridPoll(ctx, m);
    while (!ctx.mouse.left && !ctx.mouse.right);

    while (!ctx.mouse.right) {
        if (ctx.mouse.left) {
            HidePointer(ctx);
            outline.Hide(g);
            const int ax = ctx.mouse.x, ay = ctx.mouse.y;
            SetUndoMark(ctx.scene);
            int cx = ax, cy = ay;
            while (ctx.mouse.left) {
                // The window grows right and down from the anchor only.
                cx = std::max<int>(ctx.mouse.x, ax);
                cy = std::max<int>(ctx.mouse.y, ay);
                outline.Show(g, ax * cw, ay * ch, cx * cw - 1, cy * ch - 1);
                GridPoll(ctx, m);
            }
            w.left = static_cast<uint16_t>(ax);
            w.top = static_cast<uint16_t>(ay);
            w.right = static_cast<uint16_t>(cx - 1);
            w.bottom = static_cast<uint16_t>(cy - 1);
            ShowPointer(ctx);
        }
        GridPoll(ctx, m);
    }
    HidePointer(ctx);
    while (ctx.mouse.right) PollMouse(ctx);
    outline.Hide(g);

    // An empty drag (or one from the screen's edge) leaves a window one cell wide or high.
    if (w.right < w.left || w.right > 20000) w.right = w.left;
    if (w.bottom < w.top || w.bottom > 20000) w.bottom = w.top;
    EndWindowCapture(ctx);

    CommandBuffer& b = ctx.scene.buffer;
    AppendText(b, "!|w");
    AppendMega2(b, w.left);
    AppendMega2(b, w.top);
    AppendMega2(b, w.right);
    AppendMega2(b, w.bottom);
    AppendByte(b, static_cast<uint8_t>('0' + w.wrap));
    AppendByte(b, static_cast<uint8_t>('0' + w.fontSize));
    ctx.text.textWindowDefined = w.right > 0 && w.bottom > 0;
    OpenCommand(ctx.scene);
    SetPointerLimits(ctx, 0, kScreenWidth - 1, 9, kScreenHeight - 1);
    ShowPointer(ctx);
}

// "v" captured: as the text window, in plain pixels and in any direction from the
// anchor. The device takes the new viewport when the drawing screen is next entered.
void CaptureViewport(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    GraphicsViewport v = ctx.text.viewport;
    BeginWindowCapture(ctx);

    do PollMouse(ctx);
    while (ctx.mouse.left);
    Outline outline;
    outline.Show(g, v.left, v.top, v.right, v.bottom);
    ShowPointer(ctx);
    do PollMouse(ctx);
    while (!ctx.mouse.left && !ctx.mouse.right);

    while (!ctx.mouse.right) {
        if (ctx.mouse.left) {
            HidePointer(ctx);
            outline.Hide(g);
            const uint16_t ax = ctx.mouse.x, ay = ctx.mouse.y;
            SetUndoMark(ctx.scene);
            uint16_t ex = ax, ey = ay;
            while (ctx.mouse.left) {
                ex = ctx.mouse.x;
                ey = ctx.mouse.y;
                outline.Show(g, ax, ay, ex, ey);
                PollMouse(ctx);
            }
            v = {ax, ay, ex, ey};
            ShowPointer(ctx);
        }
        PollMouse(ctx);
    }
    HidePointer(ctx);
    while (ctx.mouse.right) PollMouse(ctx);
    outline.Hide(g);

    if (v.right < v.left) std::swap(v.left, v.right);
    if (v.bottom < v.top) std::swap(v.top, v.bottom);
    EndWindowCapture(ctx);

    ctx.text.viewport = v;
    CommandBuffer& b = ctx.scene.buffer;
    AppendText(b, "!|v");
    AppendMega2(b, v.left);
    AppendMega2(b, v.top);
    AppendMega2(b, v.right);
    AppendLastMega(b, v.bottom, ctx.settings.compactParams);
    ctx.text.viewportDefined = true;
    OpenCommand(ctx.scene);
    SetPointerLimits(ctx, 0, kScreenWidth - 1, 9, kScreenHeight - 1);
    ShowPointer(ctx);
}

}  // namespace

TextFontMetrics TextMetrics(int fontSize) {
    if (fontSize < 0 || fontSize > 4) fontSize = 0;
    return kFontMetrics[fontSize];
}

void ResetTextWindow(Context& ctx) {
    ctx.text.window = TextWindow{};
    ctx.text.viewport = GraphicsViewport{};
    ctx.text.textWindowDefined = false;
    ctx.text.viewportDefined = false;
    RestoreViewport(ctx);
}

void TextOutput(Context& ctx) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    TextWindow& w = ctx.text.window;
    CommandBuffer& buffer = ctx.scene.buffer;

    // 1. The device set up for the window's font.
    const int savedX = gfx.GetX(), savedY = gfx.GetY();
    gfx.SetColor(w.colour);
    gfx.SetFillStyle(EmptyFill, 0);
    if (SizeRow(w) <= 2) {
        gfx.SetTextStyle(DefaultFont, HorizDir, 1);
    } else {
        const StrokedCell& s = kStrokedCells[SizeRow(w) - 3];
        gfx.SetTextStyle(SmallFont, HorizDir, kStrokedCharSize);
        gfx.SetUserCharSize(s.multX, s.divX, 3, 2);
    }
    FullScreenViewport(ctx);

    // 2. The open command (the last node) never prints.
    const bool lastNode = ctx.scene.current == nullptr || ctx.scene.current->next == nullptr;
    if (w.right > 0 && w.bottom > 0 && !lastNode && !ctx.settings.noTextOutput) {
        // 3. A new row from column 0, inside the window.
        w.cursorCol = 0;
        for (int i = 0; i < 2; ++i)
            if (Span(w.top, w.bottom) < w.cursorRow) ScrollTextWindow(ctx);

        // 4. The bytes, one cell each.
        while (HasMore(buffer)) {
            DrawCharInCell(ctx, CurrentByte(buffer));
            ++w.cursorCol;
            AdvanceCursor(buffer);
            if (Span(w.left, w.right) < w.cursorCol) {
                if (w.wrap == 1) {
                    ++w.cursorRow;
                    w.cursorCol = 0;
                    if (Span(w.top, w.bottom) < w.cursorRow) ScrollTextWindow(ctx);
                } else {
                    while (HasMore(buffer)) AdvanceCursor(buffer);
                }
            }
        }
        ++w.cursorRow;
    }

    // 5. Every setting changed above back as the scene left it.
    gfx.SetUserCharSize(1, 1, 1, 1);
    RestoreFillInEffect(ctx);
    const DrawState& ds = ctx.drawState;
    gfx.SetColor(ds.colour[kInEffect]);
    gfx.SetTextStyle(ds.font[kInEffect], ds.textDirection[kInEffect], ds.charSize[kInEffect]);
    RestoreViewport(ctx);
    gfx.MoveTo(savedX, savedY);
}

void ScrollTextWindow(Context& ctx) {
    TextWindow& w = ctx.text.window;
    const TextFontMetrics m = MetricsOf(w);
    const int cw = m.cellWidth, ch = m.cellHeight;
    const int left = w.left * cw, right = (w.right + 1) * cw - 1;
    CopyScreenRows(ctx, left, (w.top + 1) * ch, right, (w.bottom + 1) * ch - 1, left, w.top * ch);
    ctx.machine.gfx.Bar(left, w.bottom * ch, right, (w.bottom + 1) * ch - 1);
    w.cursorCol = 0;
    // Called when the cursor has gone below the window, so the row is at least 1; a
    // cursor already on row 0 stays there rather than wrapping to 65535.
    if (w.cursorRow > 0) --w.cursorRow;
}

void CopyScreenRows(Context& ctx, int left, int top, int right, int bottom, int /*destColumn*/, int destRow) {
    // Whole bytes of 8 pixels: the right edge goes up to the next byte boundary, and the
    // byte it lands on is the first one not copied.
    if (left < 0 || top < 0 || destRow < 0 || right > kScreenWidth || destRow > kScreenHeight) return;
    if (right % 8 != 0) right = (right / 8 + 1) * 8;
    if (right <= left || bottom <= top || right > kScreenWidth || bottom >= kScreenHeight) return;
    const int firstByte = left / 8;
    const int width = right / 8 - firstByte;
    const int height = bottom - top + 1;
    if (destRow + height > kScreenHeight) return;
    // The device copies from the top down when the block moves up and from the bottom up
    // otherwise, so overlapping blocks come out whole.
    ctx.machine.gfx.CopyPage0Rows(firstByte, width, top, height, destRow);
}

void TextWindowCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureTextWindow(ctx);
        return;
    }
    CommandBuffer& buffer = ctx.scene.buffer;
    TextWindow& w = ctx.text.window;
    w.left = ReadMega2(buffer);
    w.top = ReadMega2(buffer);
    w.right = ReadMega2(buffer);
    w.bottom = ReadMega2(buffer);
    AdvanceCursor(buffer);
    w.wrap = static_cast<uint8_t>(CurrentByte(buffer) - '0');
    AdvanceCursor(buffer);
    const uint8_t size = CurrentByte(buffer);
    w.fontSize = size >= '0' && size <= '4' ? static_cast<uint8_t>(size - '0') : 0;
    ctx.text.textWindowDefined = w.right > 0 && w.bottom > 0;
}

void ViewportCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureViewport(ctx);
        return;
    }
    CommandBuffer& buffer = ctx.scene.buffer;
    const uint16_t left = ReadMega2(buffer);
    const uint16_t top = ReadMega2(buffer);
    const uint16_t right = ReadMega2(buffer);
    const uint16_t bottom = ReadMega2(buffer);
    GraphicsDevice& gfx = ctx.machine.gfx;
    gfx.SetViewPort(left, top, right, bottom, true);
    // The device refuses a viewport that is reversed or leaves the screen and keeps the
    // one it had. The recorded viewport follows the device, so that whoever puts "the
    // graphics viewport" back later never asks for one the device would refuse.
    const ViewPortType now = gfx.GetViewSettings();
    if (now.x1 == left && now.y1 == top && now.x2 == right && now.y2 == bottom)
        ctx.text.viewport = {left, top, right, bottom};
    ctx.text.viewportDefined = true;
    NormaliseLastParam(ctx.scene, 11, ctx.settings.compactParams);
}

void ResetWindowsCommand(Context& ctx) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    ctx.text.viewport = GraphicsViewport{};
    RestoreViewport(ctx);
    TextWindow& w = ctx.text.window;
    w.left = w.top = w.right = w.bottom = 0;
    gfx.SetAllPalette(kDefaultPalette);
    gfx.SetFillStyle(SolidFill, 0);
    gfx.Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    RestoreFillInEffect(ctx);
    ClearClipboard(ctx.clipboard);
    ctx.regions.regionCount = 0;
}

void EraseTextWindowCommand(Context& ctx) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    TextWindow& w = ctx.text.window;
    FullScreenViewport(ctx);
    gfx.SetFillStyle(EmptyFill, 0);
    if (w.right > 0) {
        const TextFontMetrics m = MetricsOf(w);
        gfx.Bar(w.left * m.cellWidth, w.top * m.cellHeight, (w.right + 1) * m.cellWidth - 1,
                (w.bottom + 1) * m.cellHeight - 1);
    }
    w.cursorCol = w.cursorRow = 0;
    RestoreFillInEffect(ctx);
    RestoreViewport(ctx);
}

void EraseViewportCommand(Context& ctx) {
    ctx.machine.gfx.ClearViewPort();
    RestoreFillInEffect(ctx);
}

void GotoXYCommand(Context& ctx) {
    CommandBuffer& buffer = ctx.scene.buffer;
    TextWindow& w = ctx.text.window;
    const uint16_t column = ReadMega2(buffer);
    const uint16_t row = ReadMega2(buffer);
    const uint16_t lastRow = Span(w.top, w.bottom);
    w.cursorCol = column;
    w.cursorRow = row > lastRow ? lastRow : row;
    NormaliseLastParam(ctx.scene, 7, ctx.settings.compactParams);
}

void HomeCommand(Context& ctx) { ctx.text.window.cursorCol = ctx.text.window.cursorRow = 0; }

void EraseEolCommand(Context& ctx) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    const TextWindow& w = ctx.text.window;
    const TextFontMetrics m = MetricsOf(w);
    const int cw = m.cellWidth, ch = m.cellHeight;
    // The row last printed: the one above the cursor.
    const int r = w.cursorRow > 0 ? w.cursorRow - 1 : 0;
    const int x0 = cw * (w.left + w.cursorCol), x1 = (w.right + 1) * cw - 1;
    FullScreenViewport(ctx);
    gfx.SetFillStyle(SolidFill, 0);
    // A cursor right of the window's edge has nothing left to erase on its row (Bar
    // would otherwise turn the reversed rectangle round and erase outside the window).
    if (x0 <= x1) gfx.Bar(x0, ch * (w.top + r), x1, ch * (w.top + r + 1) - 1);
    RestoreFillInEffect(ctx);
    RestoreViewport(ctx);
}

void MoveCommand(Context& ctx) {
    if (!ctx.playbackMode) return;
    CommandBuffer& buffer = ctx.scene.buffer;
    const uint16_t x = ReadMega2(buffer);
    const uint16_t y = ReadMega2(buffer);
    ctx.machine.gfx.MoveTo(x, y);
    NormaliseLastParam(ctx.scene, 7, ctx.settings.compactParams);
}

void KillRegionsCommand(Context& ctx) {
    if (!ctx.playbackMode) return;
    ctx.regions.regionCount = 0;
}

}  // namespace qm
