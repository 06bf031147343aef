/*
 * Runs a modal panel over the menu screen that walks the scene's linked command nodes from the
 * first recorded command to the one just before the open command at the end. EditCommandList
 * commits the command buffer, finds the last node, and on each move sets scene.current and reloads
 * the buffer, so that ShowCommand can print the command and the name CommandFunctionName gives for
 * it. Buttons are hit-tested through ButtonAt and highlighted in XOR by FlashButton, so each
 * highlight needs a second call to take it off. On closing, the pointer limits are restored, the
 * panel is erased and the open command is made current again.
 */
#include "editor/command_list.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "context.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "scene/scene.h"
#include "sound/adlib.h"

namespace qm {

namespace {

// The Escape key byte, which also ends the editor loop when View is chosen; after "!|1" or "!|9"
// the same byte names the text-variable query and block mode.
constexpr uint8_t kEscape = 27;

// The panel and its two display fields (the text and the function name).
constexpr int kPanelLeft = 200, kPanelTop = 125, kPanelRight = 460, kPanelBottom = 220;
constexpr int kFieldLeft = 210, kFieldRight = 450;
// Each field is a bar 8 pixels high from its top, framed one pixel outside it; the sunken edges
// are drawn at kFieldRight + 1 and at top + 9.
constexpr int kDataFieldTop = 139, kNameFieldTop = 159;
// The characters the data field holds; longer commands end in "...".
constexpr size_t kShownChars = 30;

// The buttons: column c (0 to 2) and row r (0 to 1).
struct ButtonRect {
    int x1, y1, x2, y2;
};
// Buttons are 66 by 10 pixels on an 80 by 20 grid: ButtonAt(1, 0) is (297, 180)-(363, 190) and
// ButtonAt(2, 1) is (377, 200)-(443, 210).
constexpr ButtonRect ButtonAt(int c, int r) { return {80 * c + 217, 20 * r + 180, 80 * c + 283, 20 * r + 190}; }

// The command names by the letter after "!|".
std::string_view Level0Name(uint8_t letter) {
    // Any letter not listed gives "Unknown command", including the byte 0 that CommandFunctionName
    // passes for a bare "!|".
    switch (letter) {
        case 'w': return "Text Window";
        case 'v': return "Graphics Viewport";
        case '*': return "Reset screen";
        case 'e': return "Erase text window";
        case 'E': return "Erase graphics window";
        case 'g': return "Move text cursor";
        case 'H': return "Home text cursor";
        case '>': return "Erase text line";
        case 'c': return "Set drawing color";
        case 'Q': return "Set entire palette";
        case 'a': return "Set one palette";
        case 'W': return "Set write mode";
        case 'm': return "Move drawing position";
        case 'T': return "Display text";
        case '@': return "Display text at a set location";
        case 'Y': return "Change font style";
        case 'X': return "Draw a pixel";
        case 'L': return "Draw a line";
        case 'R': return "Draw a rectangle";
        case 'B': return "Draw a bar";
        case 'C': return "Draw a circle";
        case 'O': return "Draw a oval";
        case 'o': return "Draw a filled oval";
        case 'A': return "Draw a circular arc";
        case 'V': return "Draw a oval arc";
        case 'I': return "Draw a circular pie slice";
        case 'i': return "Draw a oval pie slice";
        case 'Z': return "Draw a Bezier curve";
        case 'P': return "Draw a polygon";
        case 'p': return "Draw a filled polygon";
        case 'l': return "Draw connected lines";
        case 'F': return "Flood fill";
        case '=': return "Set a line style";
        case 'S': return "Set a fill style";
        case 's': return "Set a fill pattern";
        case '#': return "End of RIP command";
        default: return "Unknown command";
    }
}

// The level-1 names by the character after "!|1".
std::string_view Level1Name(uint8_t letter) {
    // Unlike level 0, an unlisted letter gives an empty name, which ShowCommand prints as a blank
    // field.
    switch (letter) {
        case 'M': return "Mouse hot region";
        case 'K': return "Kill mouse fields";
        case 'T': return "begin text block";
        case 't': return "Text block";
        case 'E': return "End text block";
        case 'C': return "Copy to clipboard";
        case 'P': return "Paste from clipboard";
        case 'W': return "Write icon to disk";
        case 'I': return "Load_icon from disk";
        case 'B': return "Set button style";
        case 'U': return "Display a button";
        case 'D': return "Define a text variable";
        case kEscape: return "Query a text variable";
        case 'G': return "copy region";
        case 'R': return "Read a RIP file";
        case 'F': return "File query";
        default: return {};
    }
}

bool Inside(const MouseState& m, const ButtonRect& b) {
    // The bounds are inclusive on all four sides, like the rectangle the button is drawn with.
    return m.x >= b.x1 && m.x <= b.x2 && m.y >= b.y1 && m.y <= b.y2;
}

// Highlights button (c, r) in XOR and waits while the left button holds it down; a
// second call takes the highlight off.
void FlashButton(Context& ctx, int c, int r) {
    GraphicsDevice& g = ctx.machine.gfx;
    const ButtonRect b = ButtonAt(c, r);
    g.SetColor(15);
    SetWriteModeTracked(ctx, XorPut);
    HidePointer(ctx);
    // The outline is XORed over the button's own border, so a second call with the same rectangle
    // restores it; the two one-pixel lines toggle the top-left and bottom-right corner pixels once
    // more.
    g.Rectangle(b.x1, b.y1, b.x2, b.y2);
    g.Line(b.x1, b.y1, b.x1, b.y1);
    g.Line(b.x2, b.y2, b.x2, b.y2);
    ShowPointer(ctx);
    // Polls at least once, then waits until the button comes up or the pointer leaves the button.
    do PollMouse(ctx);
    while (ctx.mouse.left && Inside(ctx.mouse, b));
    // The panel's text drawing expects copy mode and colour 0; the modes in force before the call
    // are not restored.
    SetWriteModeTracked(ctx, CopyPut);
    g.SetColor(0);
}

// Shows the command in the buffer: its text (from the "|" of a RIP command) and the name
// of its function.
void ShowCommand(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const std::string_view text = ctx.scene.buffer.View();
    // The bar blanks the field with the fill style DrawPanel set (solid, colour 7) before the text
    // is redrawn.
    g.Bar(kFieldLeft, kDataFieldTop, kFieldRight, kDataFieldTop + 8);
    g.SetColor(0);
    g.MoveTo(kFieldLeft + 1, kDataFieldTop + 1);
    // A RIP command is shown from its "|", dropping the "!"; any other text is shown from its
    // first byte.
    const size_t first = text.size() >= 2 && text[0] == '!' && text[1] == '|' ? 1 : 0;
    for (size_t shown = 0; shown < kShownChars && first + shown < text.size(); ++shown) {
        // The test is on the full length, so any text over 30 bytes shows 27 characters and then
        // "...": a 40-byte "!|L..." shows bytes 1 to 27 and three dots.
        const bool dotted = text.size() > kShownChars && shown >= kShownChars - 3;
        const char ch = dotted ? '.' : text[first + shown];
        // Characters go out one at a time, each OutText advancing the position that MoveTo set.
        g.OutText(std::string_view(&ch, 1));
    }
    g.Bar(kFieldLeft, kNameFieldTop, kFieldRight, kNameFieldTop + 8);
    g.MoveTo(kFieldLeft + 1, kNameFieldTop + 1);
    g.OutText(CommandFunctionName(text));
}

void DrawPanel(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    DrawBevelPanel(ctx, kPanelLeft, kPanelTop, kPanelRight, kPanelBottom);
    // The pointer stays confined to the panel until the editor closes and resets the limits.
    SetPointerLimits(ctx, kPanelLeft, kPanelRight, kPanelTop, kPanelBottom);
    SetPointerPosition(ctx, 330, 170);

    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    g.SetColor(0);
    g.OutTextXY(280, 130, "Command Data");
    // Every later Bar in the editor that blanks a field uses the fill set here.
    g.SetFillStyle(SolidFill, 7);
    g.Bar(kFieldLeft, kDataFieldTop, kFieldRight, kDataFieldTop + 8);
    g.Rectangle(kFieldLeft - 1, kDataFieldTop - 1, kFieldRight + 1, kDataFieldTop + 9);
    g.OutTextXY(265, 150, "Command function");
    g.Bar(kFieldLeft, kNameFieldTop, kFieldRight, kNameFieldTop + 8);
    g.Rectangle(kFieldLeft - 1, kNameFieldTop - 1, kFieldRight + 1, kNameFieldTop + 9);
    // White on the bottom and right edges: both fields look sunken.
    g.SetColor(15);
    // x 451 is one past kFieldRight, and y 148 and 168 are each field's top plus 9, so these lines
    // lie on the right and bottom sides of the frames.
    g.Line(451, 159, 451, 168);
    g.Line(209, 168, 451, 168);
    g.Line(451, 139, 451, 148);
    g.Line(209, 148, 451, 148);

    // Raised buttons: white outlines, black on the bottom and right edges.
    for (int c = 0; c < 3; ++c) {
        g.SetColor(15);
        for (int r = 0; r < 2; ++r) {
            const ButtonRect b = ButtonAt(c, r);
            g.Rectangle(b.x1, b.y1, b.x2, b.y2);
        }
        g.SetColor(0);
        for (int r = 0; r < 2; ++r) {
            const ButtonRect b = ButtonAt(c, r);
            g.Line(b.x1, b.y2, b.x2, b.y2);
            g.Line(b.x2, b.y1, b.x2, b.y2);
        }
    }
    // The labels are placed by hand over the grid; the second and third columns share one string,
    // with spaces between the words.
    g.OutTextXY(240, 182, "Top");
    g.OutTextXY(299, 182, "Previous   Delete");
    g.OutTextXY(227, 202, "Bottom     Next      View");
}

}  // namespace

std::string_view CommandFunctionName(std::string_view command) {
    // Anything shorter than two bytes, or not starting with "!|", counts as plain text.
    if (command.size() < 2 || command[0] != '!' || command[1] != '|') return "Non-RIP text";
    // Bytes past the end read as 0, so a truncated command such as "!|1" gets the default name
    // instead of being read out of range.
    auto at = [&](size_t i) { return i < command.size() ? static_cast<uint8_t>(command[i]) : uint8_t{0}; };
    const uint8_t letter = at(2);
    if (letter == '1') return Level1Name(at(3));
    // After "!|9" only Escape has a name; any other byte there gives an empty name.
    if (letter == '9') return at(3) == kEscape ? "Enter block mode" : std::string_view{};
    return Level0Name(letter);
}

void EditCommandList(Context& ctx, bool& deleted) {
    Scene& scene = ctx.scene;
    HidePointer(ctx);
    deleted = false;
    // Cleared first, so that a close without View reports no node.
    scene.stopNode = nullptr;
    DrawPanel(ctx);

    // The buffer goes back into its node first: storing it may move the node.
    CommitBuffer(scene);
    // last is the open command at the end of the list; the walk starts wherever current was.
    SceneNode* last = scene.current;
    while (last->next) last = last->next;
    uint8_t key = 0;
    // The editor opens on the node before the open command; this is why the scene must hold at
    // least one recorded command.
    scene.current = last->prev;
    LoadBuffer(scene);
    ShowCommand(ctx);
    ShowPointer(ctx);

    // Moves to another command and shows it, with the button flashed on and off.
    auto step = [&](int c, int r, SceneNode* to) {
        ClickSound(ctx.machine, ctx.settings.adlibInUse);
        FlashButton(ctx, c, r);
        HidePointer(ctx);
        scene.current = to;
        LoadBuffer(scene);
        ShowCommand(ctx);
        FlashButton(ctx, c, r);
        ShowPointer(ctx);
    };
    // A command fires on its initial letter (keys are uppercased below) or on a left press inside
    // its button.
    auto pressed = [&](char letter, int c, int r) {
        return key == letter || (ctx.mouse.left && Inside(ctx.mouse, ButtonAt(c, r)));
    };

    // The loop also ends once head->next is last, that is, when Delete has removed every recorded
    // command.
    while (!ctx.mouse.right && key != kEscape && scene.head->next != last) {
        key = 0;
        PollMouse(ctx);
        if (KeyWaiting(ctx)) {
            key = ctx.machine.ReadKey();
            // An extended key (an arrow, a function key) is no letter: both bytes go.
            if (key == 0) {
                if (KeyWaiting(ctx)) ctx.machine.ReadKey();
            } else {
                // Uppercased so that lowercase letters work the buttons too.
                key = static_cast<uint8_t>(std::toupper(key));
            }
        }
        // Top and Previous are ignored on the first command, so current never steps back onto the
        // head node.
        if (pressed('T', 0, 0) && scene.current != scene.head->next) step(0, 0, scene.head->next);
        if (pressed('P', 1, 0) && scene.current != scene.head->next) step(1, 0, scene.current->prev);
        if (pressed('D', 2, 0)) {
            ClickSound(ctx.machine, ctx.settings.adlibInUse);
            FlashButton(ctx, 2, 0);
            HidePointer(ctx);
            // If the deletion leaves current on the head node, the first command becomes current.
            DeleteCurrent(scene);
            if (scene.current == scene.head) scene.current = scene.head->next;
            deleted = true;
            // With commands left, the next one is shown and the highlight is taken off; when the
            // last recorded command is gone, the loop ends and the closing bar covers the
            // highlight.
            if (scene.head->next != last) {
                LoadBuffer(scene);
                ShowCommand(ctx);
                FlashButton(ctx, 2, 0);
            }
            ShowPointer(ctx);
        }
        // Bottom and Next stop one node short of last, so the open command is never shown or
        // deleted; the current == last test covers a current that is already at the end.
        auto nearEnd = [&] { return scene.current == last || scene.current->next == last; };
        if (pressed('B', 0, 1) && !nearEnd()) step(0, 1, last->prev);
        if (pressed('N', 1, 1) && !nearEnd()) step(1, 1, scene.current->next);
        if (pressed('V', 2, 1)) {
            ClickSound(ctx.machine, ctx.settings.adlibInUse);
            FlashButton(ctx, 2, 1);
            // Flashed on and off at once; the first call has already waited for the release.
            FlashButton(ctx, 2, 1);
            // The loop exits through key = kEscape, with stopNode marking the command up to which
            // the scene is to be viewed.
            scene.stopNode = scene.current;
            key = kEscape;
        }
    }

    HidePointer(ctx);
    // The limits go back to the whole width and to rows 9 to 349, below the status line.
    SetPointerLimits(ctx, 0, 639, 9, 349);
    // Waits for the right button to come up, so the press that closed the panel is not seen by the
    // caller.
    do PollMouse(ctx);
    while (ctx.mouse.right);
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetFillStyle(SolidFill, 7);
    // Erases a box a little larger than the panel on every side, with the grey solid fill.
    g.Bar(194, 120, 466, 226);
    // The open command is made current and reloaded again, whether or not anything was deleted.
    scene.current = last;
    LoadBuffer(scene);
    ShowPointer(ctx);
}

}  // namespace qm
