// The main loop without menu commands: the screen switch by the right button, T and
// Escape, help on F1, the shortcut keys' points, clicks that start nothing yet.
#include "editor/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/graphics_test_util.h"
#include "editor/help_title.h"
#include "editor/menu_screen.h"
#include "playback/replay.h"
#include "scene/meganum.h"
#include "scene/rip_file.h"
#include "editor_fixture.h"

namespace qm {
namespace {

using test::Editor;

TEST(MainLoop, RightButtonTAndEscapeSwitchScreens) {
    struct Case {
        std::string script;
        int mode;  // editorMode at the end
    };
    const Case cases[] = {
        {"key T\nwait 20\n", 0},
        {"key t\nwait 20\nkey T\nwait 20\n", 1},
        {"key T\nwait 20\nkey Escape\nwait 20\n", 1},
        {"press right\nwait 20\nrelease right\nwait 20\n", 0},
        {"press right\nwait 20\nrelease right\nwait 20\npress right\nwait 20\nrelease right\nwait 20\n", 1},
        {"key Escape\nwait 20\n", 1},  // Escape on the menu is Quit's key, not a switch
        {"key x\nwait 20\n", 1},
    };
    for (const Case& c : cases) {
        Editor e(c.script);
        e.Run();
        EXPECT_EQ(e.ctx.editorMode, c.mode) << c.script;
        EXPECT_EQ(e.g.GetVisualPage(), c.mode) << c.script;
        EXPECT_EQ(e.g.GetActivePage(), c.mode) << c.script;
        EXPECT_EQ(e.ctx.machine.mouse.CursorPage(), c.mode) << c.script;
        EXPECT_EQ(e.ctx.pointer.hideCount, 0) << c.script;
    }
}

TEST(MainLoop, LeftHandedSwapsTheButtons) {
    for (bool leftHanded : {false, true}) {
        Editor e("press left\nwait 20\nrelease left\nwait 20\n", test::EditorOptions{.leftHanded = leftHanded});
        e.Run();
        EXPECT_EQ(e.ctx.editorMode, leftHanded ? 0 : 1);
    }
}

TEST(MainLoop, ShortcutKeysPointAtTheirButtons) {
    // Each key clicks its button; a command that asks something is answered so that it
    // puts the pointer back where the click was.
    struct Case {
        const char* key;
        int x, y, hotspot;
        const char* answer;
    };
    const Case cases[] = {{"L", 18, 18, 0, "key Escape\n"},  {"s", 18, 30, 1, "key Escape\n"},
                          {"E", 55, 18, 2, ""},                {"u", 55, 30, 3, ""},
                          {"V", 91, 18, 157, ""},              {"h", 91, 30, 158, ""},
                          {"N", 128, 18, 4, "key n\n"},        {"q", 128, 30, 5, "key n\n"},
                          {"Escape", 128, 30, 5, "key n\n"}};
    for (const Case& c : cases) {
        Editor e(std::string("key ") + c.key + "\nwait 20\n" + c.answer + "wait 20\n");
        e.Run();
        EXPECT_EQ(e.ctx.machine.mouse.X(), c.x) << c.key;
        EXPECT_EQ(e.ctx.machine.mouse.Y(), c.y) << c.key;
        EXPECT_EQ(FindHotspot(e.ctx, c.x, c.y), c.hotspot) << c.key;
        EXPECT_EQ(e.ctx.editorMode, 1) << c.key;
    }
}

TEST(MainLoop, HelpOnF1OnlyOnTheMenuScreen) {
    // On the menu screen the panel waits for a key, which closes it and does nothing else
    // (L would otherwise be Load's shortcut); the page is as it was.
    Editor e("move 400 200\nwait 20\n");
    e.Run();
    const std::vector<uint8_t> before = test::PageCopy(e.g, 1);
    const uint64_t start = e.ctx.machine.Micros();
    Editor help("move 400 200\nwait 20\nkey F1\nwait 2000\nkey L\nwait 20\n");
    help.Run();
    EXPECT_EQ(test::PageCopy(help.g, 1), before);
    EXPECT_GT(help.ctx.machine.Micros(), start + 2000000);
    EXPECT_EQ(help.ctx.machine.mouse.X(), 400);
    // A click closes it too, and the click is not taken by the menu underneath.
    Editor click("move 400 200\nwait 20\nkey F1\nwait 200\nmove 18 18\nwait 20\npress left\nwait 20\nrelease left\n");
    click.Run();
    EXPECT_EQ(click.ctx.lastHotspot, kNoHotspot);
    // On the drawing screen F1 does nothing.
    Editor drawing("key T\nwait 20\nkey F1\nwait 20\n");
    drawing.Run();
    EXPECT_EQ(drawing.ctx.editorMode, 0);
    int lit = 0;
    for (uint8_t p : test::PageCopy(drawing.g, 0)) lit += p != 0;
    EXPECT_EQ(lit, 0);
}

TEST(MainLoop, HelpPanelText) {
    Editor e;
    e.g.SetActivePage(1);
    const std::vector<uint8_t> before = test::PageCopy(e.g, 1);
    DrawHelpPanel(e.ctx);
    // The bevel reaches five pixels beyond the panel; the panel's inside is light grey
    // with black text.
    EXPECT_EQ(e.g.PixelAt(1, 195, 130), 15);
    EXPECT_EQ(e.g.PixelAt(1, 465, 130), 8);
    EXPECT_EQ(e.g.PixelAt(1, 200, 180), 0);
    int black = 0;
    for (int y = 126; y < 230; ++y)
        for (int x = 201; x < 460; ++x) black += e.g.PixelAt(1, x, y) == 0;
    EXPECT_GT(black, 500);
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    EXPECT_NE(test::PageCopy(e.g, 1), before);
}

TEST(MainLoop, EveryToolHasItsCapture) {
    // The ToolId table: each tool's letter and the command function that captures it; with
    // /F the last tool is the flood fill.
    static constexpr const char* kLetters[kToolCount] = {"L", "R", "P", "O", "C", "A", "V", "X", "@",
                                                         "l", "B", "p", "o", "o", "I", "i", "Z", "p"};
    for (int tool = 0; tool < kToolCount; ++tool) {
        const ToolEntry entry = ToolFor(tool, false);
        EXPECT_EQ(entry.letter, kLetters[tool]) << tool;
        EXPECT_NE(entry.capture, nullptr) << tool;
    }
    EXPECT_EQ(ToolFor(kFloodFillTool, true).letter, "F");
    EXPECT_NE(ToolFor(kFloodFillTool, true).capture, nullptr);
    EXPECT_EQ(ToolFor(-1, false).capture, nullptr);
    EXPECT_EQ(ToolFor(kToolCount, false).capture, nullptr);
}

// A drag on the drawing screen with the bar tool (the tool at start): the undo mark set
// first, the fill style forced once, the bar recorded and drawn.
TEST(MainLoop, TheBarToolRecordsADrag) {
    Editor e("key T\nwait 20\nmove 200 200\nwait 20\npress left\nwait 20\nmove 220 210\nwait 20\n"
             "move 250 230\nwait 20\nrelease left\nwait 20\n");
    e.Run();
    ASSERT_EQ(e.ctx.currentTool, 10);
    std::vector<std::string> nodes;
    for (SceneNode* n = e.ctx.scene.head->next; n; n = n->next) nodes.emplace_back(n->View());
    EXPECT_EQ(nodes, (std::vector<std::string>{"!|S01F", "!|B5K5K6Y6E", ""}));
    EXPECT_FALSE(e.ctx.pendingUndoMark);
    EXPECT_EQ(e.ctx.scene.undoMark, e.ctx.scene.head->next);
    EXPECT_EQ(e.g.PixelAt(0, 225, 215), 15);
    EXPECT_EQ(e.g.PixelAt(0, 251, 215), 0);
}

// After a replay in the editor the menu shows, as its chosen values, the state the scene
// ended in: the next shape records only what it changes.
TEST(MainLoop, ReplayHandsTheScenesStateToTheMenu) {
    Editor e;
    const std::string file = "!|c04|S0102|L00001010\r\n";
    LoadSceneFromBytes(e.ctx.scene, {reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    Replay(e.ctx);
    const DrawState& d = e.ctx.drawState;
    EXPECT_EQ(d.colour[kChosen], 4);
    EXPECT_EQ(d.fillColour[kChosen], 2);
    EXPECT_EQ(e.g.GetActivePage(), 1);
    // The swatch of colour 4 is sunk (its top edge dark), white's raised again (top edge white).
    const Hotspot& red = e.ctx.hotspots.entries[static_cast<size_t>(kFirstColourHotspot + 4)];
    const Hotspot& white = e.ctx.hotspots.entries[static_cast<size_t>(kFirstColourHotspot + 15)];
    EXPECT_EQ(e.g.PixelAt(1, red.x1 + 2, red.y1), 8);
    EXPECT_EQ(e.g.PixelAt(1, white.x1 + 2, white.y1), 15);
}

// As a user draws: the line tool chosen on the menu, then lines dragged on the drawing
// screen; the state commands are recorded once, the first time they differ.
TEST(MainLoop, LinesDrawnAsAUserDrawsThem) {
    const std::string lineTool = "move 27 295\nwait 20\nclick left\nwait 20\n";
    const std::string red = "move 10 59\nwait 20\nclick left\nwait 20\n";
    const std::string drawing = "key T\nwait 20\n";
    auto drag = [](int x0, int y0, int x1, int y1) {
        return "move " + std::to_string(x0) + " " + std::to_string(y0) + "\nwait 20\npress left\nwait 20\nmove " +
               std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2) + "\nwait 20\nmove " +
               std::to_string(x1) + " " + std::to_string(y1) + "\nwait 20\nrelease left\nwait 20\n";
    };
    auto recorded = [](const Editor& e) {
        std::vector<std::string> nodes;
        for (SceneNode* n = e.ctx.scene.head->next; n; n = n->next)
            if (n->length) nodes.emplace_back(n->View());
        return nodes;
    };
    auto M = [](int v) { return EncodeMega2(static_cast<unsigned>(v)); };
    {
        // A line straight after start-up: every state command forced once.
        Editor e(lineTool + drawing + drag(100, 100, 200, 150));
        e.Run();
        EXPECT_EQ(recorded(e), (std::vector<std::string>{"!|cF", "!|=0000001", "!|W0",
                                                         "!|L" + M(100) + M(100) + M(200) + "46"}));
    }
    {
        // Two red lines record one "c".
        Editor e(lineTool + red + drawing + drag(100, 100, 200, 150) + drag(100, 200, 300, 250));
        e.Run();
        EXPECT_EQ(recorded(e), (std::vector<std::string>{"!|c4", "!|=0000001", "!|W0",
                                                         "!|L" + M(100) + M(100) + M(200) + "46",
                                                         "!|L" + M(100) + M(200) + M(300) + "6Y"}));
        EXPECT_EQ(e.g.PixelAt(0, 150, 125), 4);
    }
}

TEST(MainLoop, HeldButtonFiresAHotspotOnce) {
    // The colour swatches, whose commands never wait.
    Editor e;
    HandleMenuClick(e.ctx, 10, 49);
    EXPECT_EQ(e.ctx.lastHotspot, 6);
    HandleMenuClick(e.ctx, 12, 50);
    EXPECT_EQ(e.ctx.lastHotspot, 6);
    HandleMenuClick(e.ctx, 28, 49);
    EXPECT_EQ(e.ctx.lastHotspot, 7);
    HandleMenuClick(e.ctx, 400, 200);  // on no hotspot
    EXPECT_EQ(e.ctx.lastHotspot, 7);
}

TEST(MainLoop, ToolTable) {
    EXPECT_EQ(ToolFor(0, false).letter, "L");
    EXPECT_EQ(ToolFor(13, false).letter, "o");
    EXPECT_EQ(ToolFor(17, false).letter, "p");
    EXPECT_EQ(ToolFor(17, true).letter, "F");
    EXPECT_EQ(ToolFor(18, true).letter, "");
    EXPECT_EQ(ToolFor(-1, true).letter, "");
}

}  // namespace
}  // namespace qm
