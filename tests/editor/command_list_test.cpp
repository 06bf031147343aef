// The command list editor driven as a user would, by key and by mouse: stepping, deleting,
// what its two fields show, closing, and View with the replay that stops at the chosen
// command.
#include "editor/command_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "editor_fixture.h"
#include "platform/png_writer.h"
#include "scene/meganum.h"
#include "screen_text.h"

namespace qm {
namespace {

using test::Editor;
using test::SceneText;

// Records the commands as a drawing session would have left them.
void Record(Scene& scene, std::initializer_list<std::string> commands) {
    for (const std::string& c : commands) {
        AppendText(scene.buffer, c);
        OpenCommand(scene);
    }
}

// A horizontal line at row y, from x 100 to 300.
std::string LineAt(int y) {
    return "!|L" + EncodeMega2(100) + EncodeMega2(static_cast<unsigned>(y)) + EncodeMega2(300) +
           EncodeMega2(static_cast<unsigned>(y));
}

// What the two fields show, on the menu page.
bool ShowsData(const Editor& e, const std::string& text) { return test::ShowsText(e.g, 1, 211, 140, text, 0, 7); }
bool ShowsName(const Editor& e, const std::string& name) { return test::ShowsText(e.g, 1, 211, 160, name, 0, 7); }

// The Edit command through its shortcut, then the editor's keys.
std::string EditScript(const std::string& keys) { return "key E\nwait 50\n" + keys; }

// Clicks at a point with the left button.
std::string ClickAt(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\nclick left\nwait 20\n";
}

TEST(CommandFunctionName, NamesByLetter) {
    struct Case {
        const char* command;
        const char* name;
    };
    const Case cases[] = {
        {"!|L00001122", "Draw a line"},      {"!|c04", "Set drawing color"},
        {"!|w0000140F12", "Text Window"},    {"!|#", "End of RIP command"},
        {"!|1M00", "Mouse hot region"},      {"!|1t0abc", "Text block"},
        {"!|1\x1b" "0000", "Query a text variable"},
        {"!|9\x1b", "Enter block mode"},     {"!|9x", ""},
        {"!|1Z", ""},                        {"!|1", ""},
        {"!|k", "Unknown command"},          {"!|", "Unknown command"},
        {"Hello", "Non-RIP text"},           {"", "Non-RIP text"},
        {"!x", "Non-RIP text"},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandFunctionName(c.command), c.name) << c.command;
}

TEST(CommandList, OpensOnTheLastCommand) {
    Editor e(EditScript("wait 50\n"));
    Record(e.ctx.scene, {LineAt(40), "!|c04"});
    e.Run();  // the script ends with the editor open
    EXPECT_TRUE(ShowsData(e, "|c04"));
    EXPECT_TRUE(ShowsName(e, "Set drawing color"));
    EXPECT_TRUE(test::ShowsText(e.g, 1, 280, 130, "Command Data", 0, 7));
    EXPECT_TRUE(test::ShowsText(e.g, 1, 227, 202, "Bottom", 0, 7));
}

TEST(CommandList, WithOneCommandOnlyDeleteActs) {
    Editor e(EditScript("key T\nwait 20\nkey p\nwait 20\nkey B\nwait 20\nkey n\nwait 20\n"));
    if (!e.ctx.machine.sound.HasCard()) GTEST_SKIP() << "no AdLib card (QUILMAP_NO_ADLIB)";
    Record(e.ctx.scene, {LineAt(40)});
    e.ctx.machine.sound.SetLogging(true);
    e.Run();
    EXPECT_EQ(e.ctx.machine.sound.Log().size(), 60u);  // the Edit button's click only
    EXPECT_TRUE(ShowsData(e, LineAt(40).substr(1)));
    EXPECT_EQ(SceneText(e.ctx.scene), LineAt(40) + "\n\n");

    // Delete removes it and closes the editor; the scene is replayed.
    Editor del(EditScript("key d\nwait 1000\n"));
    Record(del.ctx.scene, {LineAt(40)});
    del.g.SetActivePage(0);
    del.g.PutPixel(5, 5, 4);
    del.g.SetActivePage(1);
    del.Run();
    EXPECT_EQ(SceneText(del.ctx.scene), "\n");
    EXPECT_EQ(del.g.PixelAt(0, 5, 5), 0);  // page 0 was replayed (cleared)
    EXPECT_EQ(del.g.PixelAt(1, 300, 185), 7);  // the panel is gone
    EXPECT_EQ(del.ctx.pointer.hideCount, 0);
    EXPECT_EQ(del.ctx.scene.current, del.ctx.scene.Last());
}

TEST(CommandList, DeletingShowsTheNeighbour) {
    struct Case {
        const char* keys;       // typed in the editor (it opens on the third command)
        int shownY;             // the line shown after the deletion
        std::string remaining;  // the scene after closing
    };
    const Case cases[] = {
        // The first command: the one that followed it is shown.
        {"key T\nwait 20\nkey D\nwait 20\n", 50, LineAt(50) + "\n" + LineAt(60) + "\n\n"},
        // A middle command: the one before it.
        {"key P\nwait 20\nkey D\nwait 20\n", 40, LineAt(40) + "\n" + LineAt(60) + "\n\n"},
        // The last: the one before it.
        {"key D\nwait 20\n", 50, LineAt(40) + "\n" + LineAt(50) + "\n\n"},
    };
    for (const Case& c : cases) {
        Editor open(EditScript(c.keys));
        Record(open.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
        open.Run();
        EXPECT_TRUE(ShowsData(open, LineAt(c.shownY).substr(1))) << c.keys;

        Editor closed(EditScript(std::string(c.keys) + "key Escape\nwait 1000\n"));
        Record(closed.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
        closed.Run();
        EXPECT_EQ(SceneText(closed.ctx.scene), c.remaining) << c.keys;
        EXPECT_EQ(closed.ctx.scene.stopNode, nullptr);
    }
}

TEST(CommandList, ButtonsStepThroughTheScene) {
    // Top, Next, Next, Previous by mouse: the second command is shown.
    Editor e(EditScript(ClickAt(250, 185) + ClickAt(330, 205) + ClickAt(330, 205) + ClickAt(330, 185)));
    Record(e.ctx.scene, {LineAt(40), LineAt(50), LineAt(60), LineAt(70)});
    e.Run();
    EXPECT_TRUE(ShowsData(e, LineAt(50).substr(1)));
    EXPECT_TRUE(ShowsName(e, "Draw a line"));
    // Bottom: the last one.
    Editor bottom(EditScript("key T\nwait 20\n" + ClickAt(250, 205)));
    Record(bottom.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
    bottom.Run();
    EXPECT_TRUE(ShowsData(bottom, LineAt(60).substr(1)));
}

TEST(CommandList, HoldingNextMovesOnceAndKeepsTheHighlight) {
    const std::string hold = "key T\nwait 20\nmove 330 205\nwait 20\npress left\nwait 500\n";
    Editor held(EditScript(hold));
    Record(held.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
    held.Run();
    // The XOR highlight turns the white top edge of Next black while the button is held.
    EXPECT_EQ(held.g.PixelAt(1, 330, 200), 0);
    EXPECT_EQ(held.g.PixelAt(1, 250, 200), 15);  // Bottom is not highlighted
    EXPECT_TRUE(ShowsData(held, LineAt(40).substr(1)));

    Editor released(EditScript(hold + "release left\nwait 500\n"));
    Record(released.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
    released.Run();
    EXPECT_TRUE(ShowsData(released, LineAt(50).substr(1)));
    EXPECT_EQ(released.g.PixelAt(1, 330, 200), 15);
}

TEST(CommandList, LongCommandsAndPlainText) {
    const std::string long40 = "!|T" + std::string(37, 'x').replace(0, 10, "0123456789");
    ASSERT_EQ(long40.size(), 40u);
    Editor e(EditScript("wait 20\n"));
    Record(e.ctx.scene, {long40});
    e.Run();
    EXPECT_TRUE(ShowsData(e, long40.substr(1, 27) + "..."));
    EXPECT_TRUE(ShowsName(e, "Display text"));

    // Thirty characters after the "!" fit; thirty-one do not.
    const std::string long31 = "!|T" + std::string(28, 'y');
    Editor e31(EditScript("wait 20\n"));
    Record(e31.ctx.scene, {long31});
    e31.Run();
    EXPECT_TRUE(ShowsData(e31, long31.substr(1, 27) + "..."));

    Editor plain(EditScript("wait 20\n"));
    Record(plain.ctx.scene, {"Hello, world"});
    plain.Run();
    EXPECT_TRUE(ShowsData(plain, "Hello, world"));
    EXPECT_TRUE(ShowsName(plain, "Non-RIP text"));
}

TEST(CommandList, EscapeAndTheRightButtonCloseWithoutViewing) {
    for (const char* close : {"key Escape\n", "click right\n"}) {
        Editor e(EditScript(std::string("key P\nwait 20\n") + close + "wait 200\n"));
        Record(e.ctx.scene, {LineAt(40), LineAt(50)});
        e.g.SetActivePage(0);
        e.g.PutPixel(5, 5, 4);  // not replayed: page 0 keeps it
        e.g.SetActivePage(1);
        e.Run();
        EXPECT_EQ(e.ctx.scene.stopNode, nullptr) << close;
        EXPECT_EQ(e.g.PixelAt(0, 5, 5), 4) << close;
        EXPECT_EQ(e.g.PixelAt(1, 300, 185), 7) << close;  // the panel is gone
        EXPECT_EQ(e.ctx.scene.current, e.ctx.scene.Last()) << close;
        EXPECT_EQ(SceneText(e.ctx.scene), LineAt(40) + "\n" + LineAt(50) + "\n\n") << close;
        EXPECT_EQ(e.ctx.editorMode, 1) << close;  // the right button did not switch screens
        EXPECT_EQ(e.ctx.pointer.hideCount, 0) << close;
    }
}

TEST(CommandList, ViewReplaysUpToTheChosenCommand) {
    // The editor opens on the third line; Previous, then View: the replay stops after the
    // second and the picture stays until a key.
    Editor e(EditScript("key P\nwait 20\nkey V\nwait 2000\n"));
    Record(e.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
    e.Run();
    ASSERT_NE(e.ctx.scene.stopNode, nullptr);
    EXPECT_EQ(e.ctx.scene.stopNode, e.ctx.scene.head->next->next);
    EXPECT_EQ(e.g.GetVisualPage(), 0);
    EXPECT_EQ(e.g.PixelAt(0, 200, 40), 15);
    EXPECT_EQ(e.g.PixelAt(0, 200, 50), 15);
    EXPECT_EQ(e.g.PixelAt(0, 200, 60), 0);

    // A key brings the editor back (on the last command); Escape closes it and the whole
    // scene is replayed.
    Editor back(EditScript("key P\nwait 20\nkey V\nwait 2000\nkey x\nwait 200\n"));
    Record(back.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
    back.Run();
    EXPECT_EQ(back.g.GetVisualPage(), 1);
    EXPECT_TRUE(ShowsData(back, LineAt(60).substr(1)));

    Editor done(EditScript("key P\nwait 20\nkey V\nwait 2000\nclick left\nwait 200\nkey Escape\nwait 2000\n"));
    Record(done.ctx.scene, {LineAt(40), LineAt(50), LineAt(60)});
    done.Run();
    EXPECT_EQ(done.ctx.scene.stopNode, nullptr);
    EXPECT_EQ(done.g.PixelAt(0, 200, 60), 15);
    EXPECT_EQ(done.g.GetVisualPage(), 1);
    EXPECT_EQ(done.ctx.pointer.hideCount, 0);
    EXPECT_EQ(SceneText(done.ctx.scene), LineAt(40) + "\n" + LineAt(50) + "\n" + LineAt(60) + "\n\n");
    EXPECT_FALSE(done.ctx.settings.viewMode);
}

TEST(CommandList, EditOnAnEmptySceneOnlyPresses) {
    Editor e(EditScript("wait 100\n"));
    e.Run();
    EXPECT_EQ(e.g.PixelAt(1, 300, 185), 7);  // no panel
    EXPECT_EQ(e.ctx.scene.NodeCount(), 1u);
}

TEST(CommandList, PanelPicture) {
    Editor e(EditScript("key P\nwait 20\n"));
    Record(e.ctx.scene, {LineAt(40), "Some plain text", LineAt(60)});
    e.Run();
    const std::string path = QM_TEST_OUTPUT_DIR "/command_list_panel.png";
    std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
    EXPECT_TRUE(WritePagePng(e.g, 1, path));
}

}  // namespace
}  // namespace qm
