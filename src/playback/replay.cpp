/*
 * Replays a scene by sending each node to the handler for its command letter, or to text output
 * when it carries no known command. A table built once maps each byte to a level-0 handler, and a
 * second table maps the byte after a "1" prefix to a level-1 handler. Replay rewinds the scene,
 * clears page 0 and resets the draw state. It then dispatches node after node until the last node
 * or the stop node has run. If view mode is off, page 1 (the menu) is shown again afterwards, with
 * the state the scene ended in.
 */
#include "playback/replay.h"

#include <array>

#include "context.h"
#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "objects/buttons.h"
#include "objects/clipboard.h"
#include "objects/icons.h"
#include "objects/mouse_regions.h"
#include "objects/text_variables.h"
#include "playback/text_blocks.h"
#include "playback/text_window.h"

namespace qm {

namespace {

// Two arrays of 256 handlers each, indexed by the command byte. The `{}` initialisers leave every
// entry that no `set` call fills as null, which the lookups report as "not a command".
struct CommandTable {
    std::array<CommandFunction, 256> level0{};
    std::array<CommandFunction, 256> level1{};

    CommandTable() {
        // The cast to uint8_t keeps bytes above 127 inside 0..255 instead of turning them into
        // negative indices.
        auto set0 = [this](char c, CommandFunction f) { level0[static_cast<uint8_t>(c)] = f; };
        auto set1 = [this](char c, CommandFunction f) { level1[static_cast<uint8_t>(c)] = f; };
        set0('w', TextWindowCommand);
        set0('v', ViewportCommand);
        set0('*', ResetWindowsCommand);
        set0('e', EraseTextWindowCommand);
        set0('E', EraseViewportCommand);
        set0('g', GotoXYCommand);
        set0('H', HomeCommand);
        set0('>', EraseEolCommand);
        set0('m', MoveCommand);
        set0('c', ColourCommand);
        set0('W', WriteModeCommand);
        set0('=', LineStyleCommand);
        set0('S', FillStyleCommand);
        set0('s', FillPatternCommand);
        set0('a', PaletteEntryCommand);
        set0('Q', PaletteCommand);
        set0('X', PixelCommand);
        set0('L', LineCommand);
        set0('R', RectangleCommand);
        set0('B', BarCommand);
        set0('C', CircleCommand);
        set0('O', OvalArcCommand);
        set0('o', FilledOvalCommand);
        set0('A', ArcCommand);
        set0('V', EllipseArcCommand);
        set0('I', PieSliceCommand);
        set0('i', OvalPieSliceCommand);
        set0('P', PolygonCommand);
        set0('p', FilledPolygonCommand);
        set0('l', PolylineCommand);
        set0('F', FloodFillCommand);
        set0('Z', BezierCommand);
        set0('T', TextCommand);
        set0('@', TextXYCommand);
        set0('Y', FontStyleCommand);
        set0('#', EndMarkCommand);
        set1('K', KillRegionsCommand);
        set1('M', MouseRegionCommand);
        set1('C', CopyToClipboardCommand);
        set1('P', PasteClipboardCommand);
        set1('G', CopyRegionCommand);
        set1('W', WriteIconCommand);
        set1('I', LoadIconCommand);
        set1('B', ButtonStyleCommand);
        set1('U', ButtonCommand);
        set1('T', TextBlockCommand);
        set1('t', TextBlockLineCommand);
        set1('E', TextBlockEndCommand);
        set1(0x1B, QueryCommand);
        set1('D', DefineCommand);
        set1('R', IgnoredCommand);
        set1('F', IgnoredCommand);
    }
};

const CommandTable& Table() {
    // A function-local static, so the table is built on the first lookup and shared by every later
    // one.
    static const CommandTable table;
    return table;
}

}  // namespace

CommandFunction Level0Command(uint8_t letter) { return Table().level0[letter]; }
CommandFunction Level1Command(uint8_t letter) { return Table().level1[letter]; }

void IgnoredCommand(Context&) {}

void EndMarkCommand(Context& ctx) {
    // The scene keeps no end marks: the node goes, and the one before it is loaded
    // without committing anything, so that replay moves on to what followed the mark.
    DeleteCurrent(ctx.scene);
    LoadBuffer(ctx.scene);
}

void DispatchCurrent(Context& ctx) {
    CommandBuffer& b = ctx.scene.buffer;
    // Buffer bytes count from index 1, so a command node starts with "!|" at bytes 1 and 2. Its
    // letter sits at byte 3, which the cursor reaches by starting at 1 and advancing twice.
    if (b.length >= 2 && b.bytes[1] == '!' && b.bytes[2] == '|') {
        // An empty command ("!|" and nothing after it) does nothing: there is no letter to
        // look up, and the byte past its end belongs to whatever the buffer held before.
        if (b.length == 2) return;
        b.cursor = 1;
        AdvanceCursor(b);
        AdvanceCursor(b);
        const uint8_t letter = CurrentByte(b);
        // For "!|1" of length 3 there is no second byte, so 0 is looked up. No level-1 entry is
        // set for 0, so nothing runs. An unknown level-1 letter is likewise dropped rather than
        // printed.
        if (letter == '1' && b.length >= 3) {
            AdvanceCursor(b);
            const uint8_t second = b.length >= 4 ? CurrentByte(b) : 0;
            if (CommandFunction f = Level1Command(second)) f(ctx);
            return;
        }
        if (CommandFunction f = Level0Command(letter)) {
            f(ctx);
            return;
        }
        // Level-0 letters with no entry are not commands, so the node's bytes from the letter
        // onwards are written as text.
        TextOutput(ctx);  // starting at the letter
        return;
    }
    // A node without the "!|" prefix is plain text from its first byte.
    b.cursor = 1;
    TextOutput(ctx);
}

void Replay(Context& ctx) {
    Machine& m = ctx.machine;
    GraphicsDevice& g = m.gfx;
    Scene& scene = ctx.scene;
    Rewind(scene);
    ctx.playbackMode = true;
    HidePointer(ctx);
    g.SetVisualPage(0);
    if (!ctx.settings.viewMode) {
        // The menu (page 1, still active) shows the defaults as the chosen values while
        // the scene replays: the selection frames come off the swatches first.
        const DrawState& d = ctx.drawState;
        RaiseHotspot(ctx, d.colour[kChosen] + kFirstColourHotspot);
        RaiseHotspot(ctx, d.colour[kInEffect] + kFirstColourHotspot);
        RaiseHotspot(ctx, d.fillColour[kChosen] + kFirstFillColourHotspot);
        RaiseHotspot(ctx, d.fillColour[kInEffect] + kFirstFillColourHotspot);
        ResetDrawState(ctx, kInEffect);
        RefreshMenuState(ctx);
    }
    g.SetActivePage(0);
    // In view mode the menu branch above was skipped, so the in-effect state is reset here
    // instead.
    if (ctx.settings.viewMode) ResetDrawState(ctx, kInEffect);
    g.ClearDevice();
    m.Delay(400);
    ResetDrawState(ctx, kChosen);
    g.GraphDefaults();
    m.Delay(200);

    for (;;) {
        // The per-command delay is skipped while a key is pressed, letting replay run at full
        // speed.
        if (ctx.settings.viewDelay > 0 && !m.KeyPressed()) m.CalibratedDelay(ctx.settings.viewDelay);
        DispatchCurrent(ctx);
        // The last node has just been dispatched, so the loop stops before MoveNext.
        if (!scene.current->next) break;
        MoveNext(scene);
        // Reaching the stop node pauses for 500 before it runs. On the next pass, once MoveNext
        // has stepped past it, the check below ends the loop. So the stop node is the final node
        // drawn.
        if (scene.stopNode && scene.stopNode == scene.current) m.CalibratedDelay(500);
        if (scene.stopNode && scene.stopNode->next == scene.current) break;
    }

    if (!ctx.settings.viewMode) {
        g.SetActivePage(1);
        // The menu page gets the full 640x350 viewport back, with clipping on, whatever viewport
        // the scene left set.
        g.SetViewPort(0, 0, 639, 349, true);
        // The menu takes over the state the scene ended in, as its chosen values.
        RefreshMenuState(ctx);
        g.SetVisualPage(1);
        ShowPointer(ctx);
    }
    // Turned off only after the menu is restored, because handlers such as the text-block commands
    // act only while it is true.
    ctx.playbackMode = false;
}

}  // namespace qm
