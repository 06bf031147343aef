// The text window, the graphics viewport and the commands that set, clear and reset them.
//
// Window arithmetic follows the 16-bit unsigned fields: differences such as right - left
// and bottom - top are taken modulo 65536, so a window whose right edge lies left of its
// left edge never wraps and one whose bottom lies above its top never scrolls. No loop
// here runs longer than the bytes of the command being printed; cells and characters
// that fall off the screen are left to the device's clipping.
#include "playback/text_window.h"

#include "context.h"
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
    if (!ctx.playbackMode) return;  // captured from the menu by the editor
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
    if (!ctx.playbackMode) return;  // captured from the menu by the editor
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
