/*
 * One pass of the editor's main loop. It reads a key and the mouse, turns keys into pointer
 * gestures (T, and Escape on the drawing screen, act as a right click, and the menu letters act as
 * a left click on their button), and then dispatches. On the menu screen a click goes to the
 * command of the hotspot under it, looked up by MenuCommandFor. On the drawing screen a left press
 * starts the current tool through ToolFor. The context carries the state between passes:
 * lastHotspot keeps a held button from repeating a command, and shownHint and lastMemoryText keep
 * the status line from being redrawn needlessly.
 */
#include "editor/main_loop.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "commands/curve_tools.h"
#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/help_title.h"
#include "editor/menu_commands.h"
#include "editor/menu_screen.h"
#include "editor/object_commands.h"
#include "editor/pointer.h"
#include "editor/window_commands.h"
#include "platform/keyboard.h"

namespace qm {

namespace {

// Escape's key code, and F1's second byte as an extended key.
constexpr uint8_t kEscape = 27;
constexpr uint8_t kF1Scan = 59;

// The menu's shortcut keys and the point of the button each one clicks.
struct Shortcut {
    char key;
    int x, y;
};
// Each point lies on the button its letter clicks.
constexpr Shortcut kShortcuts[] = {
    {'L', 18, 18}, {'S', 18, 30}, {'E', 55, 18},  {'U', 55, 30},
    {'V', 91, 18}, {'H', 91, 30}, {'N', 128, 18}, {'Q', 128, 30},
};

// Letters match in either case, and Escape counts as Q.
const Shortcut* ShortcutFor(uint8_t key) {
    const char upper = key == kEscape ? 'Q' : static_cast<char>(std::toupper(key));
    for (const Shortcut& s : kShortcuts)
        if (s.key == upper) return &s;
    return nullptr;
}

// The free memory in bytes, as a 32-bit count.
uint32_t FreeMemory() {
    // Available physical pages times the page size, clamped to the 32-bit maximum; 0 when either
    // query fails. For example, 1,000,000 pages of 4096 bytes is 4,096,000,000 bytes, which still
    // fits.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

// Runs the current tool on the drawing screen.
void StartTool(Context& ctx) {
    // Only a tool with a capture function runs. It ends playback, sets a pending undo mark once,
    // and appends "!|" to the scene buffer before the gesture. Afterwards it waits for the release
    // and discards one waiting key byte.
    const ToolEntry tool = ToolFor(ctx.currentTool, ctx.settings.floodFillOption);
    if (tool.capture) {
        ctx.playbackMode = false;
        if (ctx.pendingUndoMark) {
            SetUndoMark(ctx.scene);
            ctx.pendingUndoMark = false;
        }
        AppendText(ctx.scene.buffer, "!|");
        tool.capture(ctx);
    }
    do PollMouse(ctx);
    while (ctx.mouse.left);
    if (KeyWaiting(ctx)) ctx.machine.ReadKey();
}

}  // namespace

// Out-of-range tools give an empty entry with no capture. With the flood fill option on, the flood
// fill tool is replaced by the "F" entry. Letters repeat: 12 and 13 both give "o", and 11 and 17
// both give "p".
ToolEntry ToolFor(int tool, bool floodFillOption) {
    // The letters of the ToolId table, and the command function that captures each tool's
    // gesture.
    static constexpr std::array<std::string_view, kToolCount> kLetters = {
        "L", "R", "P", "O", "C", "A", "V", "X", "@", "l", "B", "p", "o", "o", "I", "i", "Z", "p"};
    if (tool < 0 || tool >= kToolCount) return {};
    if (tool == kFloodFillTool && floodFillOption) return {"F", FloodFillCommand};
    void (*capture)(Context&) = nullptr;
    switch (tool) {
        case 0: capture = LineCommand; break;
        case 1: capture = RectangleCommand; break;
        case 2: capture = PolygonCommand; break;
        case 3: capture = OvalArcCommand; break;
        case 4: capture = CircleCommand; break;
        case 5: capture = ArcCommand; break;
        case 6: capture = EllipseArcCommand; break;
        case 7: capture = PixelCommand; break;
        case 8: capture = TextXYCommand; break;
        case 9: capture = PolylineCommand; break;
        case 10: capture = BarCommand; break;
        case 11: capture = FilledPolygonCommand; break;
        case 12: capture = FilledOvalCommand; break;
        case 13: capture = FilledCircleTool; break;
        case 14: capture = PieSliceCommand; break;
        case 15: capture = OvalPieSliceCommand; break;
        case 16: capture = BezierCommand; break;
        case 17: capture = FilledPolygonCommand; break;  // the shaped filled object
        default: break;
    }
    return {kLetters[static_cast<size_t>(tool)], capture};
}

// Exact indices are checked first, then the ranges in order, and the first match wins. No command
// (nullptr) means the click does nothing.
MenuCommand MenuCommandFor(int index) {
    // The menu commands register here by hotspot index as they are built.
    switch (index) {
        case 0: return LoadCommand;
        case 1: return SaveCommand;
        case 2: return EditCommand;
        case 3: return UndoCommand;
        case 4: return NewCommand;
        case 5: return QuitCommand;
        case 151: return ViewportMenuCommand;
        case 152: return TextWindowMenuCommand;
        case 153: return CopyToClipboardMenuCommand;
        case 154: return PasteClipboardMenuCommand;
        case 155: return LoadIconMenuCommand;
        case 156: return WriteIconMenuCommand;
        case 157: return ViewClipboardCommand;
        case 158: return ShowRegionsCommand;
        case 159: return MouseRegionMenuCommand;
        case 160: return CreateButtonCommand;
        case 161: return ImportTextCommand;
        case 162: return CopyRegionMenuCommand;
        case kShowXYHotspot: return OverlayOptionCommand;
        case kZoomHotspot: return OverlayOptionCommand;
        case 186: return SoundEffectCommand;
        default: break;
    }
    if (index >= kFirstColourHotspot && index < kFirstColourHotspot + 16) return DrawingColourCommand;
    if (index >= 22 && index <= 27) return PaletteLevelCommand;
    if (index >= 28 && index <= 112) return LineFillTextCommand;
    if (index >= kFirstFillColourHotspot && index < kFirstFillColourHotspot + 16) return FillColourCommand;
    if (index >= kFontHotspot && index <= kDirectionHotspot) return LineFillTextCommand;
    if (index >= kFirstToolHotspot && index <= kLastToolHotspot) return ToolCommand;
    if (index >= kFirstButtonPanelHotspot && index <= kLastButtonPanelHotspot) return ButtonPanelCommand;
    return nullptr;
}

// Takes the first hotspot containing the point, skipping the one handled last, so a held button
// does not repeat a command. The hotspot is recorded even when it has no command.
void HandleMenuClick(Context& ctx, int x, int y) {
    for (int i = 0; i < ctx.hotspots.count; ++i) {
        const Hotspot& h = ctx.hotspots.entries[static_cast<size_t>(i)];
        if (x < h.x1 || x > h.x2 || y < h.y1 || y > h.y2 || i == ctx.lastHotspot) continue;
        ctx.lastHotspot = static_cast<uint16_t>(i);
        if (MenuCommand command = MenuCommandFor(h.index)) command(ctx, h.index);
        return;
    }
}

// The free memory is redrawn only when its text changes. When several hotspots contain the point,
// each with a new hint is drawn in turn, and the last one stays. Moving off all hotspots brings
// back hint 0, but only if another hint was shown.
void UpdateStatusLine(Context& ctx, int x, int y) {
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    if (ctx.settings.memoryDisplay) {
        const std::string text = std::to_string(FreeMemory());
        if (text != ctx.lastMemoryText) {
            g.SetColor(0);
            g.SetFillStyle(SolidFill, 7);
            HidePointer(ctx);
            g.Bar(200, 20, 250, 28);
            g.OutTextXY(200, 20, text);
            ShowPointer(ctx);
            ctx.lastMemoryText = text;
        }
    }
    g.SetColor(15);
    g.SetFillStyle(SolidFill, 0);
    const uint16_t old = ctx.shownHint;
    bool onHotspot = false;
    for (int i = 0; i < ctx.hotspots.count; ++i) {
        const Hotspot& h = ctx.hotspots.entries[static_cast<size_t>(i)];
        if (x < h.x1 || x > h.x2 || y < h.y1 || y > h.y2) continue;
        onHotspot = true;
        if (h.hint == ctx.shownHint) continue;
        HideOwnCursor(ctx);
        g.Bar(0, 0, 639, 8);
        g.OutTextXY(0, 0, HintText(h.hint));
        ctx.shownHint = h.hint;
        ShowOwnCursor(ctx);
    }
    if (!onHotspot && old != 0) {
        HideOwnCursor(ctx);
        g.Bar(0, 0, 639, 8);
        g.OutTextXY(kTitleLineX, 0, HintText(0));
        ctx.shownHint = 0;
        ShowOwnCursor(ctx);
    }
}

// The title changes only when the scene's file name changes; it shows the name after the last
// slash or backslash.
void MainLoopPass(Context& ctx) {
    Machine& m = ctx.machine;
    // The window's title names the scene being edited.
    if (ctx.windowTitleFor != ctx.sceneFileName) {
        ctx.windowTitleFor = ctx.sceneFileName;
        const std::string& path = ctx.sceneFileName;
        const size_t slash = path.find_last_of("/\\");
        m.backend().SetTitle(path.empty() ? "Quillmap" : "Quillmap - " + path.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    // The window's close button (or Ctrl-C) asks Quit's question.
    if (ctx.quitRequested) AskToQuit(ctx);
    uint8_t key = ' ';
    // The key buffer alone: the mouse poll below reads the host's events (keys too), so
    // the pass looks at the host once and a short click is never split between two
    // looks, its press seen by the one and its release by the other.
    if (KeyWaiting(ctx)) key = m.ReadKey();
    PollMouse(ctx);
    const bool menu = ctx.editorMode == 1;
    // On the menu screen Escape is left to ShortcutFor, where it acts as Q.
    if (key == 'T' || key == 't' || (key == kEscape && !menu)) ctx.mouse.right = true;
    // After a 0 byte comes an extended key: F1 opens the help on the menu screen, and every
    // extended key is then dropped.
    if (key == 0 && KeyWaiting(ctx)) {
        key = m.ReadKey();
        if (key == kF1Scan && menu) ShowHelp(ctx);
        key = ' ';  // an extended key is no shortcut
    }
    // A shortcut moves the pointer to its button and presses it there within this pass.
    if (menu && key != ' ') {
        if (const Shortcut* s = ShortcutFor(key)) {
            ctx.mouse.left = true;
            SetPointerPosition(ctx, s->x, s->y);
            ctx.mouse.x = static_cast<uint16_t>(s->x);
            ctx.mouse.y = static_cast<uint16_t>(s->y);
        }
    }
    // Releasing the button clears lastHotspot, so the next press may use the same hotspot again.
    if (!ctx.mouse.left)
        ctx.lastHotspot = kNoHotspot;
    else if (menu)
        HandleMenuClick(ctx, ctx.mouse.x, ctx.mouse.y);
    else
        StartTool(ctx);
    // The editor mode is checked again because a command or a screen switch in this pass may have
    // changed it.
    if (ctx.mouse.right && !ctx.mouse.left) SwitchScreens(ctx);
    if (ctx.editorMode == 1) UpdateStatusLine(ctx, ctx.mouse.x, ctx.mouse.y);
}

// Each pass returns to this loop, which never ends.
void RunMainLoop(Context& ctx) {
    for (;;) MainLoopPass(ctx);
}

}  // namespace qm
