/*
 * Handles the editor's menu clicks for the clipboard, icon, button and region commands, and the
 * button-style panel. Most commands follow one order: take the click point, press the hotspot,
 * wait for release, set a menu undo mark, run the level-1 command through Capture with playback
 * off, then hand the click point back. The panel routes each item, counted from
 * kFirstButtonPanelHotspot, to a flag toggle, a type or orientation cycle, or a colour choice;
 * each edits the chosen ButtonStyle and redraws its display. PickColour shows a 4 by 4 swatch
 * popup that holds the pointer until a left click picks a colour or a right click cancels.
 */
#include "editor/object_commands.h"

#include <string>

#include "commands/draw_state.h"
#include "context.h"
#include "editor/menu_commands.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "objects/buttons.h"
#include "objects/clipboard.h"
#include "objects/icons.h"
#include "playback/replay.h"
#include "playback/text_window.h"
#include "scene/scene.h"

namespace qm {

namespace {

constexpr int kCheckMark = 251;

// Runs a level-1 command's capture.
void Capture(Context& ctx, void (*command)(Context&)) {
    // Playback is switched off before the call and is not restored afterwards.
    ctx.playbackMode = false;
    command(ctx);
}

// Empties the key buffer so that stale keys neither close the clipboard view nor reach later
// reads.
void DiscardKeys(Context& ctx) {
    while (KeyWaiting(ctx)) ctx.machine.ReadKey();
}

// Items 0 to 11 of the panel: the flag each toggles, in flags or in the second word.
struct PanelFlag {
    // True selects flags2, false selects flags.
    bool second;
    uint16_t bit;
};
constexpr PanelFlag kPanelFlags[12] = {
    {false, kButtonChisel},   {false, kButtonBevel},      {false, kButtonSunken},     {false, kButtonMouse},
    {false, kButtonStamp},    {true, kButtonExplode},     {false, kButtonResetScreen}, {false, kButtonInvertible},
    {false, kButtonRecessed}, {false, kButtonDropshadow}, {false, kButtonUnderline},  {true, kButtonHighlight}};

// Items 0 to 5 sit in the column at x 241 and items 6 to 11 at x 321, with rows 12 pixels apart
// from y 46; item 8 gives x 321, row 2, box 321..333 by 70..78. The box is erased first, and the
// tick is drawn again only when the bit is now set.
void ToggleFlag(Context& ctx, int item) {
    GraphicsDevice& g = ctx.machine.gfx;
    ButtonStyle& s = ctx.buttons.style[kChosen];
    const int x = item < 6 ? 241 : 321;
    const int row = item < 6 ? item : item - 6;
    HidePointer(ctx);
    g.Bar(x, 12 * row + 46, x + 12, 12 * row + 54);
    uint16_t& word = kPanelFlags[item].second ? s.flags2 : s.flags;
    word = static_cast<uint16_t>(word ^ kPanelFlags[item].bit);
    if (word & kPanelFlags[item].bit) {
        g.SetColor(0);
        g.SetTextStyle(DefaultFont, HorizDir, 1);
        const char mark = static_cast<char>(kCheckMark);
        g.OutTextXY(x + 3, 12 * row + 47, std::string(1, mark));
    }
    ShowPointer(ctx);
}

// The type cycles Plain, Icon, Clip, Plain; Clip only while the clipboard holds an image.
void CycleType(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    ButtonStyle& s = ctx.buttons.style[kChosen];
    HidePointer(ctx);
    g.Bar(455, 46, 498, 54);
    g.SetColor(0);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    if (s.flags & kButtonPlain) {
        g.OutTextXY(461, 47, "Icon");
        s.flags = static_cast<uint16_t>((s.flags & ~(kButtonPlain | kButtonClip)) | kButtonIcon);
    } else if ((s.flags & kButtonIcon) && ctx.clipboard.size != 0) {
        g.OutTextXY(461, 47, "Clip");
        s.flags = static_cast<uint16_t>((s.flags & ~(kButtonPlain | kButtonIcon)) | kButtonClip);
    } else {
        g.OutTextXY(457, 47, "Plain");
        s.flags = static_cast<uint16_t>((s.flags & ~(kButtonIcon | kButtonClip)) | kButtonPlain);
    }
    ShowPointer(ctx);
}

void CycleOrientation(Context& ctx) {
    struct Label {
        int x;
        const char* text;
    };
    // Each x centres its 8-pixel default-font label on x 478: "Above" is 40 pixels wide and starts
    // at 458, and "Center" is 48 wide and starts at 454.
    static constexpr Label kLabels[5] = {{458, "Above"}, {462, "Left"}, {454, "Center"}, {458, "Right"}, {450, "Beneath"}};
    GraphicsDevice& g = ctx.machine.gfx;
    ButtonStyle& s = ctx.buttons.style[kChosen];
    HidePointer(ctx);
    g.Bar(448, 62, 506, 70);
    // A scene may leave any value here; every value outside the five starts the cycle again.
    s.orientation = static_cast<uint16_t>(s.orientation + 1 >= 5 ? 0 : s.orientation + 1);
    g.SetColor(0);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.OutTextXY(kLabels[s.orientation].x, 63, kLabels[s.orientation].text);
    ShowPointer(ctx);
}

// Items 14 to 20: the colour field and the top-left corner of its swatch.
struct ColourItem {
    // A pointer to member, so one table row picks which colour of the chosen style the item edits.
    uint16_t ButtonStyle::*field;
    int x, y;
};
constexpr ColourItem kColourItems[7] = {
    {&ButtonStyle::brightColour, 446, 78}, {&ButtonStyle::darkColour, 463, 78},  {&ButtonStyle::surfaceColour, 480, 78},
    {&ButtonStyle::cornerColour, 497, 78}, {&ButtonStyle::labelColour, 454, 90}, {&ButtonStyle::shadowColour, 471, 90},
    {&ButtonStyle::underlineColour, 488, 90}};

void ChooseColour(Context& ctx, int item) {
    // Item 14 maps to row 0, brightColour, and item 20 to row 6, underlineColour.
    const ColourItem& c = kColourItems[item - 14];
    uint16_t& field = ctx.buttons.style[kChosen].*c.field;
    PickColour(ctx, field);
    HidePointer(ctx);
    // The swatch is painted in the new colour because PickColour leaves the fill style set to
    // field & 15.
    ctx.machine.gfx.Bar(c.x, c.y, c.x + 12, c.y + 8);
    ShowPointer(ctx);
}

}  // namespace

// Waits for the left button to be released so that the opening click cannot pick a swatch. Each
// swatch gets a light edge (15) on the top and left and a dark edge (8) on the bottom and right. A
// right click leaves field unchanged.
void PickColour(Context& ctx, uint16_t& field) {
    GraphicsDevice& g = ctx.machine.gfx;
    MouseState& m = ctx.mouse;
    do PollMouse(ctx);
    while (m.left);
    HidePointer(ctx);
    DrawBevelPanel(ctx, 425, 125, 510, 173);
    SetPointerLimits(ctx, 425, 510, 125, 173);
    SetPointerPosition(ctx, 467, 149);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int x = 18 * i + 433, y = 10 * j + 131;
            g.SetFillStyle(SolidFill, 4 * j + i);
            g.Bar(x, y, x + 14, y + 6);
            g.SetFillStyle(SolidFill, 15);
            g.Bar(x - 1, y - 1, x + 15, y - 1);
            g.Bar(x - 1, y - 1, x - 1, y + 7);
            g.SetFillStyle(SolidFill, 8);
            g.Bar(x - 1, y + 7, x + 15, y + 7);
            g.Bar(x + 15, y - 1, x + 15, y + 7);
        }
    ShowPointer(ctx);
    do PollMouse(ctx);
    while (m.left);
    for (;;) {
        PollMouse(ctx);
        if (m.right) break;
        if (!m.left) continue;
        // Example: a click at (470, 150) gives i = 37 / 18 = 2 and j = 19 / 10 = 1. It lies within
        // x 483 and y 147, so field becomes 4 * 1 + 2 = 6.
        const int i = (m.x - 433) / 18, j = (m.y - 131) / 10;
        // The explicit checks against 433 and 131 are needed because division truncates toward
        // zero, so a click at x 420 would otherwise give i = 0.
        if (m.x < 433 || m.y < 131 || i > 3 || j > 3) continue;
        if (m.x > 18 * i + 447 || m.y > 10 * j + 137) continue;  // on a frame or between swatches
        field = static_cast<uint16_t>(4 * j + i);
        break;
    }
    HidePointer(ctx);
    g.SetFillStyle(SolidFill, 7);
    // This clears a margin wider than the panel, in the menu's background colour 7.
    g.Bar(420, 120, 515, 178);
    // The pointer is freed to the whole screen below row 9.
    SetPointerLimits(ctx, 0, 639, 9, 349);
    do PollMouse(ctx);
    while (m.right);
    g.SetFillStyle(SolidFill, field & 15);
    ShowPointer(ctx);
}

void CopyToClipboardMenuCommand(Context& ctx, int index) {
    // The click point is taken before the hotspot is pressed and handed back through Return once
    // the command has run.
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    SetMenuUndoMark(ctx);
    Capture(ctx, CopyToClipboardCommand);
    ctx.pendingUndoMark = true;
    click.Return(ctx);
}

void PasteClipboardMenuCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    // With an empty clipboard the press is shown, but no undo mark is set and nothing is captured.
    if (ctx.clipboard.size == 0) return;
    SetMenuUndoMark(ctx);
    Capture(ctx, PasteClipboardCommand);
    click.Return(ctx);
    ctx.pendingUndoMark = true;
}

void LoadIconMenuCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    // The pointer stays hidden through the capture and reappears only after the click point is
    // returned.
    HidePointer(ctx);
    SetMenuUndoMark(ctx);
    Capture(ctx, LoadIconCommand);
    click.Return(ctx);
    ShowPointer(ctx);
}

void WriteIconMenuCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    if (ctx.clipboard.size == 0) return;
    SetMenuUndoMark(ctx);
    Capture(ctx, WriteIconCommand);
    click.Return(ctx);
}

// The clipboard's image alone on the drawing page until a key or a click; then the scene
// is replayed to put the page back. The click that opened the view must be over first,
// or the view would close as soon as it opened.
void ViewClipboardCommand(Context& ctx, int /*index*/) {
    if (ctx.clipboard.size == 0) return;
    const ClickPoint click(ctx);
    GraphicsDevice& g = ctx.machine.gfx;
    MouseState& m = ctx.mouse;
    HidePointer(ctx);
    // The image is drawn on page 0 and shown there, while page 1 holds the menu screen.
    g.SetActivePage(0);
    g.ClearDevice();
    ctx.machine.CalibratedDelay(100);
    g.SetVisualPage(0);
    g.PutImage(0, 0, ctx.clipboard.image, CopyPut);
    ShowPointer(ctx);
    DiscardKeys(ctx);
    do PollMouse(ctx);
    while (m.left || m.right);
    do PollMouse(ctx);
    while (!KeyWaiting(ctx) && !m.left && !m.right);
    HidePointer(ctx);
    g.SetActivePage(1);
    Replay(ctx);
    // Keys pressed to close the view are dropped so that they do not reach the editor.
    DiscardKeys(ctx);
    click.Return(ctx);
    ShowPointer(ctx);
    PollMouse(ctx);
}

void CreateButtonCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    SetMenuUndoMark(ctx);
    ctx.playbackMode = false;
    ButtonState& buttons = ctx.buttons;
    // StyleDiffers normalises the chosen style, so it is asked only once a style is out.
    if (!buttons.styleIssued || StyleDiffers(buttons)) ButtonStyleCommand(ctx);
    // Here the release is awaited after the button is made, not before as in the other commands.
    ButtonCommand(ctx);
    AwaitRelease(ctx, index);
    click.Return(ctx);
}

void CopyRegionMenuCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    SetMenuUndoMark(ctx);
    Capture(ctx, CopyRegionCommand);
    click.ReturnWithLimits(ctx);
}

void ButtonPanelCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    // Items 0 to 11 are flags, 12 is the type, 13 is the orientation, and 14 to 20 are colours.
    const int item = index - kFirstButtonPanelHotspot;
    // Fill colour 7 is the background that ToggleFlag, CycleType and CycleOrientation erase with;
    // PickColour replaces it for ChooseColour.
    ctx.machine.gfx.SetFillStyle(SolidFill, 7);
    if (item < 12)
        ToggleFlag(ctx, item);
    else if (item == 12)
        CycleType(ctx);
    else if (item == 13)
        CycleOrientation(ctx);
    else
        ChooseColour(ctx, item);
    click.Return(ctx);
    AwaitRelease(ctx, index);
}

}  // namespace qm
