/*
 * Menu screen commands for viewports, text windows, mouse regions, text import, the overlay
 * options and sound effects. Most take a ClickPoint before pressing the hotspot and waiting for
 * its release, do their work (often clearing playbackMode and handing off to a drawing-side
 * command), then call Return or ReturnWithLimits on the ClickPoint to put the pointer back.
 * ShowRegionsCommand draws the region outlines in XOR on page 0 and restores page 1 and CopyPut
 * afterwards.
 */
#include "editor/window_commands.h"

#include <filesystem>
#include <optional>
#include <string>

#include "context.h"
#include "editor/dialogs.h"
#include "editor/main_loop.h"
#include "editor/menu_commands.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "objects/mouse_regions.h"
#include "objects/text_variables.h"
#include "platform/dos.h"
#include "playback/text_blocks.h"
#include "playback/text_window.h"
#include "scene/scene.h"
#include "sound/adlib.h"

namespace qm {

namespace {

// Drawn by OverlayOptionCommand beside an option that is on.
constexpr char kCheckMark = static_cast<char>(251);

// The sound variables of the sound bar, in the order of its choices.
constexpr const char* kSoundVariables[] = {"$BEEP$", "$BLIP$", "$MUSIC$", "$ALARM$", "$PHASER$", "$REVPHASER$"};

// Emptying the key buffer before the flashing loop stops a pending key from ending it at once;
// emptying it afterwards stops the key that ended it from being read again.
void DiscardKeys(Context& ctx) {
    while (KeyWaiting(ctx)) ctx.machine.ReadKey();
}

void AwaitBothButtonsUp(Context& ctx) {
    // Polls at least once, so a release already made ends the wait at once.
    do PollMouse(ctx);
    while (ctx.mouse.left || ctx.mouse.right);
}

// The file an import names: an existing ordinary file, found without regard to case.
std::optional<std::string> FindTextFile(const std::string& name) {
    const std::optional<std::string> path = dos::ResolvePath(name);
    std::error_code ec;
    // The error_code form makes a file system error count as not found instead of throwing.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
    return path;
}

}  // namespace

void DrawInvisibleRegions(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const MouseRegionTable& table = ctx.regions;
    for (int i = 0; i < table.regionCount; ++i) {
        const MouseRegion& r = table.entries[static_cast<size_t>(i)];
        // Drawn in the device's current colour and write mode; under XorPut a second call erases
        // what the first drew.
        g.Rectangle(r.x0, r.y0, r.x1, r.y1);
    }
    const TextWindowState& t = ctx.text;
    if (t.viewportDefined) g.Rectangle(t.viewport.left, t.viewport.top, t.viewport.right, t.viewport.bottom);
    if (t.textWindowDefined) {
        const TextWindow& w = t.window;
        const TextFontMetrics m = TextMetrics(w.fontSize);
        // Text cells become pixels: with cellWidth 8, left 2 and right 5 the box spans x 16 to 47.
        g.Rectangle(w.left * m.cellWidth, w.top * m.cellHeight, (w.right + 1) * m.cellWidth - 1,
                    (w.bottom + 1) * m.cellHeight - 1);
    }
}

void ViewportMenuCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    ctx.playbackMode = false;
    ViewportCommand(ctx);
    click.Return(ctx);
}

void TextWindowMenuCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    TextWindow& w = ctx.text.window;
    // The font size is the chosen index; wrap is 1 only for the first choice of the long lines
    // bar.
    w.fontSize = static_cast<uint8_t>(ChoiceBar(ctx, kScreenSizeBar, 174, 470, 324, kScreenSizeChoices, true));
    w.wrap = ChoiceBar(ctx, kLongLinesBar, 104, 192, 120, kLongLinesChoices, false) == 0 ? 1 : 0;
    SetPointerLimits(ctx, 0, 639, 9, 349);
    ctx.playbackMode = false;
    TextWindowCommand(ctx);
    click.Return(ctx);
    ctx.shownHint = kNoHint;  // the choice bars leave the status line
}

void ShowRegionsCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    // With nothing to outline the command ends here, without hiding the pointer.
    if (ctx.regions.regionCount == 0 && !ctx.text.viewportDefined && !ctx.text.textWindowDefined) return;
    Machine& m = ctx.machine;
    GraphicsDevice& g = m.gfx;
    HidePointer(ctx);
    g.SetVisualPage(0);
    g.SetActivePage(0);
    SetWriteModeTracked(ctx, XorPut);
    g.SetColor(15);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    DiscardKeys(ctx);
    // Drawn twice between looks at the mouse: on for 100 ms, off for 100 ms.
    do {
        // Each pass draws the outlines an even number of times, so they are gone whenever the loop
        // ends.
        for (int i = 0; i < 2; ++i) {
            DrawInvisibleRegions(ctx);
            m.CalibratedDelay(100);
        }
        PollMouse(ctx);
    } while (!ctx.mouse.left && !ctx.mouse.right && !KeyWaiting(ctx));
    DiscardKeys(ctx);
    // Set through the tracked call so that the own cross keeps restoring CopyPut.
    SetWriteModeTracked(ctx, CopyPut);
    g.SetColor(0);
    g.SetVisualPage(1);
    g.SetActivePage(1);
    click.Return(ctx);
    // Waiting for both buttons to come up keeps the ending click from firing a hotspot.
    AwaitBothButtonsUp(ctx);
    ShowPointer(ctx);
}

void MouseRegionMenuCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    // A full region table makes the command do nothing after the press.
    if (ctx.regions.regionCount >= MouseRegionTable::kCapacity) return;
    SetMenuUndoMark(ctx);
    ctx.playbackMode = false;
    MouseRegionCommand(ctx);
    click.ReturnWithLimits(ctx);
    ShowPointer(ctx);
    ctx.shownHint = kNoHint;  // the questions leave the status line
}

void ImportTextCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    HidePointer(ctx);
    // The name is expanded before the search, so the messages show the expanded name.
    const std::string name = dos::FExpand(PromptLine(ctx, "Filename:"));
    const std::optional<std::string> path = FindTextFile(name);
    if (!path) {
        StatusMessage(ctx, "Error:  File " + name + " not found.");
        ErrorSound(ctx.machine, ctx.settings.adlibInUse);
    } else {
        StatusMessage(ctx, "Loading file " + name);
        ctx.playbackMode = false;
        if (ImportTextFile(ctx, *path)) {
            StatusMessage(ctx, "");
            ctx.shownHint = kNoHint;
        } else {
            StatusMessage(ctx, "Error:  File " + name + " could not be read.");
            ErrorSound(ctx.machine, ctx.settings.adlibInUse);
        }
    }
    AwaitBothButtonsUp(ctx);
    click.Return(ctx);
    ShowPointer(ctx);
}

void OverlayOptionCommand(Context& ctx, int index) {
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    GraphicsDevice& g = ctx.machine.gfx;
    const bool zoom = index == kZoomHotspot;
    bool& option = zoom ? ctx.pointer.zoomOn : ctx.pointer.showCoordinates;
    // Hiding before the toggle puts back the zoom box or coordinate box background while its flag
    // is still on; the ShowPointer after it grabs a background only if the option is now on.
    HidePointer(ctx);
    option = !option;
    if (!option) {
        // Turning the option off clears the check box area with a grey bar; turning it on writes
        // the check mark in black.
        g.SetFillStyle(SolidFill, 7);
        if (zoom)
            g.Bar(11, 227, 24, 236);
        else
            g.Bar(11, 211, 24, 219);
    } else {
        g.SetColor(0);
        g.SetTextStyle(DefaultFont, HorizDir, 1);
        g.OutTextXY(14, zoom ? 228 : 211, std::string(1, kCheckMark));
    }
    ShowPointer(ctx);
}

void SoundEffectCommand(Context& ctx, int index) {
    const ClickPoint click(ctx);
    PressHotspot(ctx, index);
    AwaitRelease(ctx, index);
    SetMenuUndoMark(ctx);
    const int choice = ChoiceBar(ctx, kSoundBar, 128, 512, 260, kSoundChoices, true);
    // The choice picks the sound variable by position in kSoundVariables.
    const std::string variable = kSoundVariables[choice];
    Machine& m = ctx.machine;
    HidePointer(ctx);
    // The scene records a text command holding only the variable, which plays the sound
    // whenever it is replayed; it plays once now, over the drawing page.
    AppendText(ctx.scene.buffer, "!|T" + variable);
    m.gfx.SetVisualPage(0);
    // The drawing page is shown for half a second before the sound plays.
    m.CalibratedDelay(500);
    std::string played = variable;
    ExpandTextVariables(ctx, played);
    OpenCommand(ctx.scene);
    m.gfx.SetVisualPage(1);
    AwaitBothButtonsUp(ctx);
    click.ReturnWithLimits(ctx);
    ShowPointer(ctx);
    ctx.shownHint = kNoHint;  // the choice bar leaves the status line
}

}  // namespace qm
