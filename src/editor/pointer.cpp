/*
 * Reads the mouse driver into MouseState and keeps the pointer's visible parts in step: the
 * driver's cursor, or with the mouse compatibility setting an XOR cross drawn here, plus the
 * coordinate and zoom boxes of the drawing screen. HidePointer and ShowPointer nest through
 * hideCount, so only the outermost hide puts back the saved backgrounds of the boxes and only the
 * last show grabs fresh ones, before the cursor reappears. PollMouse moves the own cross, flips
 * each box between top and bottom to keep it away from the pointer, and redraws the boxes,
 * restoring the device settings it changes. The own cross has its own count, ownHideCount, changed
 * only through HideOwnCursor and ShowOwnCursor.
 */
#include "editor/pointer.h"

#include <string>
#include <utility>

#include "context.h"

namespace qm {

namespace {

// Each drawing cursor pairs this all-ones array with its own picture and shares the hot spot 7, 6,
// which matches the 7 pixels left and right and 6 up and down of the own cross.
constexpr std::array<uint16_t, 16> kAllOnes = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                               0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

constexpr CursorShape Cross(std::array<uint16_t, 16> picture) { return CursorShape{7, 6, kAllOnes, picture}; }

// Mode 0 is the drawing screen: only there are positions relative to the viewport and the two
// boxes shown.
bool OnDrawingScreen(const Context& ctx) { return ctx.editorMode == 0; }

// Runs body with the viewport set to the whole screen (clipping on), then puts the
// viewport back.
template <typename F>
void OnWholeScreen(GraphicsDevice& g, F body) {
    // The clip flag is saved with the corners so that restoring it returns the exact viewport.
    const ViewPortType saved = g.GetViewSettings();
    g.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true);
    body();
    g.SetViewPort(saved.x1, saved.y1, saved.x2, saved.y2, saved.clip);
}

// The own cursor, drawn in XOR so that drawing it twice removes it; the device's write
// mode, line style, colour and viewport are left as they were.
void DrawOwnCross(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const LineSettingsType line = g.GetLineSettings();
    const int colour = g.GetColor();
    const int cx = ctx.pointer.ownX, cy = ctx.pointer.ownY;
    OnWholeScreen(g, [&] {
        g.SetWriteMode(XorPut);
        g.SetLineStyle(SolidLn, 0, NormWidth);
        g.SetColor(15);
        // Only the left and top ends are clamped at 0; for cx = 3 the horizontal stroke runs from
        // 0 to 10.
        g.Line(cx - 7 < 0 ? 0 : cx - 7, cy, cx + 7, cy);
        g.Line(cx, cy - 6 < 0 ? 0 : cy - 6, cx, cy + 6);
    });
    // The write mode cannot be read back from the device here, so the one recorded by
    // SetWriteModeTracked is restored; a mode set directly on the device would be replaced by the
    // tracked one.
    g.SetWriteMode(ctx.pointer.trackedWriteMode);
    g.SetLineStyle(line.lineStyle, line.pattern, line.thickness);
    g.SetColor(colour);
}

// Placed at the bottom, each box ends on row 349: 341 + 9 - 1 for the coordinates and 291 + 59 - 1
// for the zoom.
int CoordBoxTop(const PointerState& p) { return p.coordAtTop ? 0 : kCoordBoxBottomTop; }
int ZoomBoxTop(const PointerState& p) { return p.zoomAtTop ? 0 : kZoomBoxBottomTop; }

// The coordinate box at its place: the position in decimal, white on black.
void DrawCoordinateBox(Context& ctx) {
    PointerState& p = ctx.pointer;
    GraphicsDevice& g = ctx.machine.gfx;
    const MouseState& m = ctx.mouse;
    const int top = CoordBoxTop(p);
    // The viewport is left at the whole screen; PollMouse puts its saved viewport back afterwards.
    g.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true);
    // The fill is the EmptyFill that PollMouse sets, so the bar clears the box before the white
    // text is written.
    g.Bar(0, top, kCoordBoxWidth - 1, top + kCoordBoxHeight - 1);
    const int row = top + 1;
    g.OutTextXY(1, row, "X=" + std::to_string(m.x));
    g.OutTextXY(42, row, " Y=" + std::to_string(m.y));
}

// The zoom box: 21 x 15 pixels around the hot spot, each as a 3 x 3 block on a 4-pixel
// pitch, black outside the screen.
void DrawZoomBox(Context& ctx) {
    PointerState& p = ctx.pointer;
    GraphicsDevice& g = ctx.machine.gfx;
    const MouseState& m = ctx.mouse;
    const GraphicsViewport& vp = ctx.text.viewport;
    const int t = ZoomBoxTop(p);
    g.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true);
    // The frame is drawn only after HidePointer has put the background back and set this flag
    // again.
    if (p.zoomFrameNeeded) {
        p.zoomFrameNeeded = false;
        g.Bar(kZoomBoxLeft, t, kScreenWidth - 1, t + kZoomBoxHeight - 1);  // the empty fill: black
        // The grey guides bracket the centre block: for j = 10 it covers x 597 to 599, between the
        // bars at 596 and 600, and for i = 7 it covers t + 28 to t + 30, between the bars at t +
        // 27 and t + 31.
        g.SetFillStyle(SolidFill, 7);
        g.Bar(567, t + 27, 629, t + 27);
        g.Bar(567, t + 31, 629, t + 31);
        g.Bar(600, t + 5, 600, t + 53);
        g.Bar(596, t + 5, 596, t + 53);
    }
    // While set, the nested HidePointer and ShowPointer skip restoring and grabbing the box
    // backgrounds, so the half-drawn box is neither erased nor saved as background.
    p.zoomRefreshing = true;
    HidePointer(ctx);  // only the cursor: the box is redrawn in place
    for (int i = 0; i <= 14; ++i) {
        for (int j = 0; j <= 20; ++j) {
            // The viewport offset is added back because m holds viewport-relative positions; j -
            // 10 and i - 7 centre the 21 by 15 grid on the hot spot.
            const int32_t a = static_cast<int32_t>(m.x) + j - 10 + vp.left;
            const int32_t b = static_cast<int32_t>(m.y) + i - 7 + vp.top;
            // Outside the screen the empty fill gives a black block.
            if (a >= 0 && a < kScreenWidth && b >= 0 && b < kScreenHeight)
                g.SetFillStyle(SolidFill, g.GetPixel(a, b));
            else
                g.SetFillStyle(EmptyFill, 0);
            // For j = 0 the block spans x 557 to 559 and for j = 20 it spans 637 to 639, the last
            // column of the box.
            g.Bar(kZoomBoxLeft + 4 * j, t + 4 * i, kZoomBoxLeft + 2 + 4 * j, t + 4 * i + 2);
        }
    }
    ShowPointer(ctx);
    // Recording the position stops PollMouse from redrawing until the pointer moves, and with
    // restCount at 0 the pointer must then rest more than kZoomRestPolls polls again.
    p.lastZoomX = m.x;
    p.lastZoomY = m.y;
    p.restCount = 0;
}

}  // namespace

const CursorShape kMenuCursor = {
    0, 0,
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x007F, 0x01FF, 0x10FF, 0xB0FF, 0xF87F,
     0xF87F, 0xFC7F},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7E00, 0x7C00, 0x5600, 0x0600, 0x0300,
     0x0300, 0x0000}};

// The first eight picture rows are shared by every cross except the dot.
#define QM_CROSS_TOP 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0xFEFE, 0x0100
// Indexed by the current tool, as SetDrawingCursor picks it.
const std::array<CursorShape, 19> kDrawingCursors = {
    Cross({QM_CROSS_TOP, 0x0100, 0x0101, 0x0102, 0x0104, 0x0108, 0x0010, 0x0020, 0x0040}),  // line
    Cross({QM_CROSS_TOP, 0x0100, 0x0100, 0x0100, 0x010F, 0x0109, 0x0009, 0x0009, 0x000F}),  // rectangle
    Cross({QM_CROSS_TOP, 0x0100, 0x0100, 0x0109, 0x0117, 0x0121, 0x0022, 0x0042, 0x007F}),  // polygon
    Cross({QM_CROSS_TOP, 0x0100, 0x0108, 0x0136, 0x0141, 0x0141, 0x0036, 0x0008, 0x0000}),  // oval
    Cross({QM_CROSS_TOP, 0x0100, 0x011C, 0x0122, 0x0141, 0x0122, 0x001C, 0x0000, 0x0000}),  // circle
    Cross({QM_CROSS_TOP, 0x0100, 0x0118, 0x0120, 0x0140, 0x0120, 0x001C, 0x0000, 0x0000}),  // circular arc
    Cross({QM_CROSS_TOP, 0x0100, 0x0108, 0x0130, 0x0140, 0x0140, 0x0034, 0x0008, 0x0000}),  // oval arc
    Cross({0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0380, 0x0380, 0x0380, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
           0x0000, 0x0000, 0x0000}),                                                        // dot
    Cross({QM_CROSS_TOP, 0x0100, 0x013E, 0x0108, 0x0108, 0x0108, 0x0008, 0x0008, 0x0000}),  // text
    Cross({QM_CROSS_TOP, 0x0101, 0x0102, 0x013C, 0x0120, 0x0120, 0x0020, 0x0040, 0x0080}),  // connected lines
    Cross({QM_CROSS_TOP, 0x0100, 0x0100, 0x0100, 0x010F, 0x010F, 0x000F, 0x000F, 0x000F}),  // filled rectangle
    Cross({QM_CROSS_TOP, 0x0100, 0x0109, 0x0109, 0x011F, 0x013F, 0x003E, 0x007E, 0x007F}),  // filled polygon
    Cross({QM_CROSS_TOP, 0x0100, 0x0108, 0x013E, 0x017F, 0x017F, 0x003E, 0x0008, 0x0000}),  // filled oval
    Cross({QM_CROSS_TOP, 0x0100, 0x011C, 0x013E, 0x017F, 0x013E, 0x011C, 0x0000, 0x0000}),  // filled circle
    Cross({QM_CROSS_TOP, 0x0100, 0x0108, 0x0138, 0x0178, 0x013C, 0x001E, 0x0000, 0x0000}),  // circular pie slice
    Cross({QM_CROSS_TOP, 0x0100, 0x0108, 0x0138, 0x0178, 0x017C, 0x003E, 0x0008, 0x0000}),  // oval pie slice
    Cross({QM_CROSS_TOP, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0030, 0x0049, 0x0086}),  // smooth curve
    Cross({QM_CROSS_TOP, 0x0100, 0x011E, 0x0110, 0x0110, 0x011C, 0x0010, 0x0010, 0x0010}),  // flood fill
    Cross({QM_CROSS_TOP, 0x0100, 0x0106, 0x010F, 0x013F, 0x013F, 0x003E, 0x003E, 0x003F}),  // shaped filled object
};
#undef QM_CROSS_TOP

void InitMouse(Context& ctx) {
    int buttons = 0;
    // The reset reports the number of buttons; only a three-button driver enables the middle
    // button.
    ctx.machine.MouseReset(buttons);
    if (buttons == 3) ctx.threeButtonMouse = true;
    // With the own cursor, the driver's cursor is hidden for good and the cross starts hidden, so
    // the first ShowOwnCursor draws it.
    if (ctx.settings.mouseCompatibility) {
        ctx.machine.MouseHide();
        ctx.pointer.ownHideCount = 1;
    }
    // Starting at 1 makes the first ShowPointer the outermost one, which grabs the box
    // backgrounds.
    ctx.pointer.hideCount = 1;
}

void HideOwnCursor(Context& ctx) {
    if (!ctx.settings.mouseCompatibility) return;
    // Only the change from 0 to 1 erases the cross, by drawing it again in XOR; deeper hides only
    // count.
    if (ctx.pointer.ownHideCount == 0) DrawOwnCross(ctx);
    ++ctx.pointer.ownHideCount;
}

void ShowOwnCursor(Context& ctx) {
    if (!ctx.settings.mouseCompatibility) return;
    if (ctx.pointer.ownHideCount > 0) --ctx.pointer.ownHideCount;
    if (ctx.pointer.ownHideCount == 0) DrawOwnCross(ctx);
}

void HidePointer(Context& ctx) {
    PointerState& p = ctx.pointer;
    // The count is raised first, so a value of 1 below marks the outermost hide.
    ++p.hideCount;
    if (!ctx.settings.mouseCompatibility)
        ctx.machine.MouseHide();
    else
        HideOwnCursor(ctx);
    if (p.hideCount != 1 || !OnDrawingScreen(ctx) || p.zoomRefreshing) return;
    GraphicsDevice& g = ctx.machine.gfx;
    if (p.showCoordinates) {
        // The image saved by the last outermost ShowPointer removes the box from the page.
        OnWholeScreen(g, [&] { g.PutImage(0, CoordBoxTop(p), p.coordBackground, CopyPut); });
        p.lastCoordX = static_cast<uint16_t>(p.lastCoordX + 700);  // the next poll redraws the box
    }
    if (p.zoomOn) {
        OnWholeScreen(g, [&] {
            // The restored background covers the frame, so the next DrawZoomBox draws it again.
            p.zoomFrameNeeded = true;
            g.PutImage(kZoomBoxLeft, ZoomBoxTop(p), p.zoomBackground, CopyPut);
        });
        // As with the coordinates, the shifted value forces a redraw, and resetting restCount
        // makes the box wait for a new rest.
        p.lastZoomX = static_cast<uint16_t>(p.lastZoomX + 700);
        p.restCount = 0;
    }
}

void ShowPointer(Context& ctx) {
    PointerState& p = ctx.pointer;
    // Extra shows do not drive the count below 0.
    if (p.hideCount > 0) {
        --p.hideCount;
        // The backgrounds are grabbed before the cursor is shown below, so the saved images never
        // hold the cursor.
        if (p.hideCount == 0 && OnDrawingScreen(ctx) && !p.zoomRefreshing) {
            GraphicsDevice& g = ctx.machine.gfx;
            if (p.showCoordinates) {
                const int top = CoordBoxTop(p);
                OnWholeScreen(g, [&] {
                    g.GetImage(0, top, kCoordBoxWidth - 1, top + kCoordBoxHeight - 1, p.coordBackground);
                });
            }
            if (p.zoomOn) {
                const int top = ZoomBoxTop(p);
                OnWholeScreen(g, [&] {
                    g.GetImage(kZoomBoxLeft, top, kScreenWidth - 1, top + kZoomBoxHeight - 1, p.zoomBackground);
                });
            }
        }
    }
    if (!ctx.settings.mouseCompatibility)
        ctx.machine.MouseShow();
    else
        ShowOwnCursor(ctx);
}

void PollMouse(Context& ctx) {
    PointerState& p = ctx.pointer;
    MouseState& m = ctx.mouse;
    GraphicsDevice& g = ctx.machine.gfx;
    const GraphicsViewport& vp = ctx.text.viewport;
    const bool drawing = OnDrawingScreen(ctx);

    int cx = 0, cy = 0, buttons = 0;
    ctx.machine.MouseGetState(cx, cy, buttons);
    // On the drawing screen the driver's position becomes viewport-relative; one left of or above
    // the viewport wraps around, for example cx = 5 with left = 10 gives 65531.
    if (drawing) {
        m.x = static_cast<uint16_t>(cx - vp.left);
        m.y = static_cast<uint16_t>(cy - vp.top);
    } else {
        m.x = static_cast<uint16_t>(cx);
        m.y = static_cast<uint16_t>(cy);
    }
    m.left = (buttons & kMouseLeft) != 0;
    m.right = (buttons & kMouseRight) != 0;
    // A middle press from a driver that reported fewer than three buttons is ignored.
    m.middle = (buttons & kMouseMiddle) != 0 && ctx.threeButtonMouse;
    if (ctx.settings.leftHanded) std::swap(m.left, m.right);

    if (ctx.settings.mouseCompatibility) {
        // The own cross is kept in screen coordinates, so the viewport offset is added back.
        const int tx = drawing ? m.x + vp.left : m.x;
        const int ty = drawing ? m.y + vp.top : m.y;
        // The cross is erased at its old place by a second XOR draw and drawn at the new place,
        // only while it is visible.
        if ((tx != p.ownX || ty != p.ownY) && p.ownHideCount == 0) {
            DrawOwnCross(ctx);
            p.ownX = tx;
            p.ownY = ty;
            DrawOwnCross(ctx);
        }
    }

    // The device state is saved and changed only when a box may be drawn on this poll.
    const bool overlays = drawing && (p.zoomOn || p.showCoordinates);
    int savedColour = 0;
    FillSettingsType savedFill;
    FillPatternType savedPattern{};
    TextSettingsType savedText;
    ViewPortType savedViewport;
    if (overlays) {
        savedColour = g.GetColor();
        savedFill = g.GetFillSettings();
        savedPattern = g.GetFillPattern();
        savedText = g.GetTextSettings();
        savedViewport = g.GetViewSettings();
        g.SetColor(15);
        g.SetFillStyle(EmptyFill, 0);
        g.SetTextStyle(DefaultFont, HorizDir, 1);
    }

    // Movement is measured against the previous poll, not against the last drawn box.
    const bool moved = m.x != p.previousX || m.y != p.previousY;
    if (drawing && p.hideCount == 0 && p.showCoordinates && (m.x != p.lastCoordX || m.y != p.lastCoordY)) {
        // The box flips to the other end when the pointer nears it; with vp.top = 20 and m.y = 60,
        // 60 < 70 moves it to the bottom. The hide and show pair puts back the old place's
        // background and grabs the new place's.
        if (p.coordAtTop && m.y < vp.top + 50u) {
            HidePointer(ctx);
            p.coordAtTop = false;
            ShowPointer(ctx);
        } else if (!p.coordAtTop && m.y > vp.top + 300u) {
            HidePointer(ctx);
            p.coordAtTop = true;
            ShowPointer(ctx);
        }
        DrawCoordinateBox(ctx);
    }

    // restCount counts still polls while the pointer is visible, and stops at 100 so the byte
    // cannot overflow.
    if (moved) p.restCount = 0;
    if (p.hideCount == 0 && p.restCount < 100) ++p.restCount;

    // The zoom box waits for more than kZoomRestPolls still polls and uses its own thresholds, 80
    // and 270.
    if (drawing && p.hideCount == 0 && p.zoomOn && p.restCount > kZoomRestPolls &&
        (m.x != p.lastZoomX || m.y != p.lastZoomY)) {
        if (p.zoomAtTop && m.y < vp.top + 80u) {
            HidePointer(ctx);
            p.zoomAtTop = false;
            ShowPointer(ctx);
        } else if (!p.zoomAtTop && m.y > vp.top + 270u) {
            HidePointer(ctx);
            p.zoomAtTop = true;
            ShowPointer(ctx);
        }
        DrawZoomBox(ctx);
    }

    p.previousX = m.x;
    p.previousY = m.y;
    // The flag is cleared on every poll, so it only covers one DrawZoomBox.
    p.zoomRefreshing = false;

    if (overlays) {
        // The position is recorded whenever either box is on, so the next coordinate redraw waits
        // for a move.
        p.lastCoordX = m.x;
        p.lastCoordY = m.y;
        g.SetColor(savedColour);
        // A user pattern must be restored with its saved bits; the built-in styles need only the
        // style and colour.
        if (savedFill.pattern >= UserFill)
            g.SetFillPattern(savedPattern, savedFill.color);
        else
            g.SetFillStyle(savedFill.pattern, savedFill.color);
        g.SetTextStyle(savedText.font, savedText.direction, savedText.charSize);
        g.SetTextJustify(savedText.horiz, savedText.vert);
        g.SetViewPort(savedViewport.x1, savedViewport.y1, savedViewport.x2, savedViewport.y2, savedViewport.clip);
    }
}

void SetPointerPosition(Context& ctx, int x, int y) {
    // The cross is redrawn at its recorded place; the next PollMouse moves it to the new position.
    HideOwnCursor(ctx);
    ctx.machine.MouseSetPosition(x, y);
    ShowOwnCursor(ctx);
}

void SetPointerLimits(Context& ctx, int xMin, int xMax, int yMin, int yMax) {
    ctx.machine.MouseSetHorizontalLimits(xMin, xMax);
    ctx.machine.MouseSetVerticalLimits(yMin, yMax);
}

void SetCursorPage(Context& ctx, int page) {
    // The own cross is drawn by the editor, so it has no driver page to set.
    if (!ctx.settings.mouseCompatibility) ctx.machine.MouseSetCursorPage(page);
}

void SetDrawingCursor(Context& ctx) {
    // The own cross has a single shape, so the tool pictures are used only with the driver's
    // cursor.
    if (ctx.settings.mouseCompatibility) return;
    int shape = ctx.currentTool;
    // Tool 17 shows picture 18 when the flood fill option is off, and any tool out of range shows
    // picture 0.
    if (shape == 17 && !ctx.settings.floodFillOption) shape = 18;
    if (shape < 0 || shape > 18) shape = 0;
    ctx.machine.MouseSetGraphicsCursor(kDrawingCursors[static_cast<size_t>(shape)]);
}

void SetMenuCursor(Context& ctx) {
    if (!ctx.settings.mouseCompatibility) ctx.machine.MouseSetGraphicsCursor(kMenuCursor);
}

bool KeyWaiting(Context& ctx) { return ctx.machine.keys.KeyPressed(); }

void SetWriteModeTracked(Context& ctx, int mode) {
    ctx.machine.gfx.SetWriteMode(mode);
    // DrawOwnCross restores this value, so modes that must survive the cross are set here.
    ctx.pointer.trackedWriteMode = static_cast<uint16_t>(mode);
}

}  // namespace qm
