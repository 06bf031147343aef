// The menu commands driven as a user would: Load and Save through the file selector in a
// scratch directory (the saved bytes compared exactly), Undo, New and Quit with their
// questions, the window's close button, and the attribute controls and tool buttons.
#include "editor/menu_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/dos.h"
#include "scene/rip_file.h"
#include "screen_text.h"

namespace qm {
namespace {

using test::Editor;
using test::SceneText;
using test::ScratchDir;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kLineFill = QM_SOURCE_DIR "/tests/data/scenes/line_fill.rip";

// Load (shortcut L) of a typed name, then Enter.
// A load replays the scene, which takes over half a second.
std::string LoadScript(const std::string& name) { return "key L\nwait 50\ntype " + name + "\nkey Enter\nwait 2000\n"; }
std::string SaveScript(const std::string& name) { return "key S\nwait 50\ntype " + name + "\nkey Enter\nwait 100\n"; }

TEST(LoadSave, SaveThenLoadGivesTheSameScene) {
    ScratchDir dir;
    dir.Write("IN.RIP", FileBytes(kLineFill));
    Editor e(LoadScript("in") + SaveScript("out1") + LoadScript("out1") + SaveScript("out2"));
    e.Run();
    ASSERT_TRUE(dir.Exists("OUT1.rip"));
    ASSERT_TRUE(dir.Exists("OUT2.rip"));
    const std::string first = dir.Read("OUT1.rip");
    EXPECT_EQ(first, dir.Read("OUT2.rip"));
    EXPECT_EQ(first, SceneFileBytes(e.ctx.scene, kClearTextWindow | kClearGraphics | kClearMouseFields, 79));
    // The scene loaded is the file's: the same commands as a direct load, less the end
    // marks, which a replay removes.
    Scene direct;
    CreateScene(direct);
    ASSERT_TRUE(LoadScene(direct, dir.Path("OUT1.rip").string()));
    std::string directText = SceneText(direct);
    for (size_t at; (at = directText.find("!|#\n")) != std::string::npos;) directText.erase(at, 4);
    EXPECT_EQ(SceneText(e.ctx.scene), directText);
    EXPECT_GT(e.ctx.scene.NodeCount(), 3u);
    // Load names the scene; Save does not.
    EXPECT_EQ(e.ctx.sceneFileName, dos::FExpand("OUT1.rip"));
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    EXPECT_EQ(e.ctx.editorMode, 1);
}

TEST(LoadSave, LoadOfAMissingFile) {
    ScratchDir dir;
    Editor e(LoadScript("nothere"));
    e.Run();
    const std::string message = "Error:  File " + dos::FExpand("NOTHERE.rip") + " not found.";
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, message, 15, 0));
    EXPECT_EQ(e.ctx.shownHint, 2);  // the message stays while the pointer rests on Load
    EXPECT_EQ(e.ctx.scene.NodeCount(), 1u);
    // Moving to another button brings its hint back.
    Editor moved(LoadScript("nothere") + "move 18 30\nwait 50\n");
    moved.Run();
    EXPECT_EQ(moved.ctx.shownHint, 3);
}

TEST(LoadSave, LoadFindsNamesInAnyCaseAndFilesWithoutExtension) {
    ScratchDir dir;
    dir.Write("scene.rip", "!|c04\r\n");
    dir.Write("PLAIN", "!|c02\r\n");
    Editor e(LoadScript("SCENE"));
    e.Run();
    EXPECT_EQ(SceneText(e.ctx.scene), "!|c4\n\n");
    // "PLAIN." names the file without extension; "PLAIN" would try PLAIN.rip.
    Editor plain(LoadScript("plain."));
    plain.Run();
    EXPECT_EQ(SceneText(plain.ctx.scene), "!|c2\n\n");
    Editor noExt(LoadScript("plain"));
    noExt.Run();
    EXPECT_EQ(noExt.ctx.scene.NodeCount(), 1u);
}

TEST(LoadSave, LoadShowsTheSceneStateOnTheMenu) {
    // A scene ending with colour 4 and fill colour 2: those swatches sunken, the others
    // raised, and they are the chosen values.
    ScratchDir dir;
    dir.Write("COLOURS.RIP", "!|c04\r\n!|S0102\r\n");
    Editor e(LoadScript("colours"));
    e.Run();
    const DrawState& d = e.ctx.drawState;
    EXPECT_EQ(d.colour[kChosen], 4);
    EXPECT_EQ(d.fillColour[kChosen], 2);
    for (int c = 0; c < 16; ++c) {
        const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(6 + c)];
        const Hotspot& f = e.ctx.hotspots.entries[static_cast<size_t>(113 + c)];
        EXPECT_EQ(e.g.PixelAt(1, h.x1, h.y1), c == 4 ? 8 : 15) << c;
        EXPECT_EQ(e.g.PixelAt(1, f.x1, f.y1), c == 2 ? 8 : 15) << c;
    }
    EXPECT_EQ(e.g.PixelAt(1, 90, 60), 4);  // the colour preview
}

TEST(LoadSave, SaveRefusesReadOnlyAndDirectoryTargets) {
    ScratchDir dir;
    dir.Write("RO.RIP", "old");
    chmod(dir.Path("RO.RIP").c_str(), 0444);
    std::filesystem::create_directory(dir.Path("D.RIP"));
    for (const char* name : {"ro", "d"}) {
        Editor e(SaveScript(name));
        e.Run();
        const std::string path = dos::FExpand(std::string(name == std::string("ro") ? "RO" : "D") + ".rip");
        EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Error saving file " + path, 15, 0)) << name;
        EXPECT_EQ(e.ctx.shownHint, 3) << name;
    }
    EXPECT_EQ(dir.Read("RO.RIP"), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("D.RIP")));
    // A directory that does not exist.
    Editor e(SaveScript("nowhere\\x"));
    e.Run();
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Error saving file " + dos::FExpand("NOWHERE/X.rip"), 15, 0));
    // A wildcard.
    Editor wild(SaveScript("*.rip"));
    wild.Run();
    EXPECT_EQ(wild.ctx.shownHint, 3);
    EXPECT_FALSE(dir.Exists("*.rip"));
    EXPECT_FALSE(dir.Exists("*.RIP"));
}

TEST(LoadSave, SaveAsksBeforeOverwriting) {
    ScratchDir dir;
    dir.Write("old.rip", "old");
    Editor no(SaveScript("old") + "key n\nwait 50\n");
    no.Run();
    EXPECT_EQ(dir.Read("old.rip"), "old");
    // The question was asked (and answered): the pointer is free again.
    EXPECT_EQ(no.ctx.machine.mouse.Y(), 30);
    Editor asking(SaveScript("old"));
    asking.Run();
    EXPECT_TRUE(test::ShowsText(asking.g, 1, 0, 0, "File already exists, overwrite?  [Y/N]", 15, 0));
    Editor yes(SaveScript("old") + "key y\nwait 50\n");
    yes.Run();
    EXPECT_EQ(dir.Read("old.rip"), SceneFileBytes(yes.ctx.scene, 7, 79));
    // The file of that name in another case was replaced; no second file appeared.
    EXPECT_FALSE(dir.Exists("OLD.rip"));
    // "PLAIN." names the file PLAIN.
    dir.Write("PLAIN", "old");
    Editor plain(SaveScript("plain.") + "key y\nwait 50\n");
    plain.Run();
    EXPECT_EQ(dir.Read("PLAIN"), SceneFileBytes(plain.ctx.scene, 7, 79));
    EXPECT_FALSE(dir.Exists("PLAIN."));
}

TEST(LoadSave, SaveInPlaceWhereTheDirectoryTakesNoNewFile) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: a directory without write permission still takes files";
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path("locked"));
    {
        std::ofstream(dir.Path("locked") / "S.RIP") << "old";
    }
    chmod(dir.Path("locked").c_str(), 0555);
    Editor e(SaveScript("locked\\s") + "key y\nwait 50\n");
    e.Run();
    chmod(dir.Path("locked").c_str(), 0755);
    EXPECT_EQ(FileBytes(dir.Path("locked/S.RIP")), SceneFileBytes(e.ctx.scene, 7, 79));
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Save RIP scene file to disk.", 15, 0));  // no error
    // A new file there cannot be written at all.
    chmod(dir.Path("locked").c_str(), 0555);
    Editor fresh(SaveScript("locked\\new"));
    fresh.Run();
    chmod(dir.Path("locked").c_str(), 0755);
    EXPECT_TRUE(test::ShowsText(fresh.g, 1, 0, 0, "Error saving file " + dos::FExpand("LOCKED/NEW.rip"), 15, 0));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("locked/NEW.rip")));
}

TEST(Undo, RemovesWhatWasRecordedSinceTheDrawingScreenWasEntered) {
    // Colour 1's red raised, then a visit to the drawing screen records the palette change
    // and sets the undo mark; Undo removes it, a second Undo changes nothing.
    const std::string visit = "move 28 50\nwait 20\nclick left\nwait 20\nmove 114 49\nwait 20\nclick left\nwait 50\n"
                              "key T\nwait 50\nkey T\nwait 50\n";
    Editor recorded(visit);
    recorded.Run();
    EXPECT_EQ(SceneText(recorded.ctx.scene), "!|a01X\n\n");
    Editor e(visit + "key U\nwait 1000\n");
    e.Run();
    EXPECT_EQ(SceneText(e.ctx.scene), "\n");
    EXPECT_EQ(e.ctx.scene.undoMark, e.ctx.scene.current);
    EXPECT_EQ(e.ctx.scene.head->length, 0u);
    Editor twice(visit + "key U\nwait 1000\nkey U\nwait 1000\n");
    twice.Run();
    EXPECT_EQ(SceneText(twice.ctx.scene), "\n");
    EXPECT_EQ(twice.ctx.pointer.hideCount, 0);
}

TEST(Undo, KeepsWhatCameBeforeTheMark) {
    ScratchDir dir;
    dir.Write("COLOURS.RIP", "!|c04\r\n!|S0102\r\n");
    Editor loaded(LoadScript("colours"));
    loaded.Run();
    const std::string before = SceneText(loaded.ctx.scene);
    EXPECT_EQ(before, "!|c4\n!|S012\n\n");
    Editor e(LoadScript("colours") +
             "move 28 50\nwait 20\nclick left\nwait 20\nmove 114 49\nwait 20\nclick left\nwait 50\n"
             "key T\nwait 50\nkey T\nwait 50\nkey U\nwait 1000\n");
    e.Run();
    EXPECT_EQ(SceneText(e.ctx.scene), before);
    // Saved, it is the loaded scene's file.
    EXPECT_EQ(SceneFileBytes(e.ctx.scene, 7, 79), SceneFileBytes(loaded.ctx.scene, 7, 79));
}

TEST(NewScene, AsksAndClears) {
    ScratchDir dir;
    dir.Write("IN.RIP", FileBytes(kLineFill));
    Editor asking(LoadScript("in") + "key N\nwait 50\n");
    asking.Run();
    EXPECT_TRUE(test::ShowsText(asking.g, 1, 0, 0, "Clear RIP scene?  [Y/N]", 15, 0));
    Editor no(LoadScript("in") + "key N\nwait 50\nkey n\nwait 50\n");
    no.Run();
    EXPECT_GT(no.ctx.scene.NodeCount(), 3u);
    Editor yes(LoadScript("in") + "key N\nwait 50\nkey y\nwait 1000\n");
    yes.Run();
    EXPECT_EQ(SceneText(yes.ctx.scene), "\n");
    EXPECT_EQ(yes.ctx.sceneFileName, "");
    EXPECT_EQ(yes.ctx.scene.undoMark, nullptr);
    int lit = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) lit += yes.g.PixelAt(0, x, y) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(yes.ctx.machine.mouse.Y(), 18);
    EXPECT_EQ(yes.ctx.pointer.hideCount, 0);
}

TEST(Quit, AnsweredBothWays) {
    Editor no("key Q\nwait 50\nkey n\nwait 50\nkey T\nwait 50\n");
    no.Run();
    EXPECT_TRUE(no.g.InGraphicsMode());
    EXPECT_EQ(no.ctx.editorMode, 0);  // the editor went on
    Editor yes("move 128 30\nwait 20\nclick left\nwait 50\nkey y\nwait 50\nkey T\nwait 50\n");
    yes.Run();
    EXPECT_FALSE(yes.g.InGraphicsMode());
    EXPECT_EQ(yes.ctx.editorMode, 1);  // ended at the answer
}

TEST(Quit, TheCloseButtonAsksTheSameQuestion) {
    // Answered no, the editor goes on (T switches; had the question not been asked, "n"
    // would have been New's shortcut).
    Editor no("wait 50\nkey n\nwait 50\nkey T\nwait 50\n");
    InstallQuitQuestion(no.ctx);
    no.ctx.machine.onQuitRequest();  // the close button
    no.Run();
    EXPECT_TRUE(no.ctx.pendingUndoMark);  // the drawing screen was entered after the answer

    // From the drawing screen the question comes on the menu screen; yes ends the program.
    Editor yes("wait 50\nkey y\nwait 50\nkey T\nwait 50\n");
    InstallQuitQuestion(yes.ctx);
    SwitchScreens(yes.ctx);
    ASSERT_EQ(yes.ctx.editorMode, 0);
    yes.ctx.machine.onQuitRequest();
    yes.Run();
    EXPECT_EQ(yes.ctx.editorMode, 1);
    EXPECT_FALSE(yes.g.InGraphicsMode());
    EXPECT_TRUE(test::ShowsText(yes.g, 1, 0, 0, "Quit Quillmap?  [Y/N]", 15, 0));

    // A second close while the question is open ends the program (here the script's end).
    Editor twice("wait 50\n");
    InstallQuitQuestion(twice.ctx);
    twice.ctx.machine.onQuitRequest();
    twice.Run();
    EXPECT_FALSE(twice.g.InGraphicsMode());

    // Ctrl-C asks too.
    Editor interrupted("wait 50\n");
    InstallQuitQuestion(interrupted.ctx);
    interrupted.ctx.machine.onInterrupt(SIGINT);
    EXPECT_TRUE(interrupted.ctx.quitRequested);
    // SIGTERM ends the editor without a question.
    EXPECT_THROW(interrupted.ctx.machine.onInterrupt(SIGTERM), ProgramExit);
}

TEST(EditButton, PressesAndReleases) {
    Editor e("move 55 18\nwait 20\npress left\nwait 50\n");
    e.Run();
    EXPECT_EQ(e.g.PixelAt(1, 37, 11), 8);  // sunken while held
    Editor released("move 55 18\nwait 20\nclick left\nwait 50\n");
    released.Run();
    EXPECT_EQ(released.g.PixelAt(1, 37, 11), 15);
    EXPECT_EQ(released.ctx.scene.NodeCount(), 1u);
}

TEST(Attributes, DraggingAcrossColourSwatches) {
    Editor e("move 10 49\nwait 20\npress left\nwait 20\nmove 28 49\nwait 20\nmove 46 49\nwait 20\nmove 64 49\nwait 20\n"
             "release left\nwait 20\n");
    e.Run();
    const DrawState& d = e.ctx.drawState;
    EXPECT_EQ(d.colour[kChosen], 3);
    EXPECT_EQ(d.colour[kInEffect], 15);
    for (int c = 0; c < 16; ++c) {
        const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(6 + c)];
        EXPECT_EQ(e.g.PixelAt(1, h.x1, h.y1), c == 3 ? 8 : 15) << c;
    }
    EXPECT_EQ(e.g.PixelAt(1, 90, 60), 3);  // the colour preview
}

TEST(Attributes, ClickSoundOnlyWhenTheColourChanges) {
    // Every sound of the card is 60 register writes.
    struct Case {
        const char* script;
        size_t sounds;
    };
    const Case cases[] = {
        {"move 64 79\nwait 20\nclick left\nwait 20\n", 0},  // colour 15, already chosen
        {"move 10 49\nwait 20\npress left\nwait 20\nmove 28 49\nwait 20\nmove 28 50\nwait 20\nrelease left\nwait 20\n",
         2},
        {"move 64 194\nwait 20\nclick left\nwait 20\n", 0},  // fill colour 15
        {"move 10 164\nwait 20\nclick left\nwait 20\n", 1},
    };
    for (const Case& c : cases) {
        Editor e(c.script);
        if (!e.ctx.machine.sound.HasCard()) GTEST_SKIP() << "no AdLib card (QUILMAP_NO_ADLIB)";
        e.ctx.machine.sound.SetLogging(true);
        e.Run();
        EXPECT_EQ(e.ctx.machine.sound.Log().size(), 60 * c.sounds) << c.script;
    }
}

TEST(Attributes, DraggingAcrossPatternCells) {
    // Line pattern cells 0 to 3, each toggled once on entering it.
    Editor e("move 4 110\nwait 20\npress left\nwait 20\nmove 5 110\nwait 20\nmove 10 110\nwait 20\nmove 16 110\n"
             "wait 20\nmove 22 110\nwait 20\nrelease left\nwait 20\n");
    e.Run();
    EXPECT_EQ(e.ctx.drawState.lineStyle[kChosen], 4);
    EXPECT_EQ(e.ctx.drawState.linePattern[kChosen], 0x000F);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(e.g.PixelAt(1, 6 * i + 4, 110), i < 4 ? 0 : 7) << i;
    // Fill pattern: the leftmost cell of row 0 is bit 7.
    Editor fill("move 52 125\nwait 20\nclick left\nwait 20\n");
    fill.Run();
    EXPECT_EQ(fill.ctx.drawState.fillStyle[kChosen], 12);
    EXPECT_EQ(fill.ctx.drawState.fillPattern[kChosen][0], 0x80);
}

TEST(Attributes, ControlsChangeTheChosenHalf) {
    struct Case {
        std::string clicks;  // "x y" points clicked in turn
        int writeMode, lineStyle, thickness, fillStyle, font, size, direction;
    };
    const Case cases[] = {
        {"130 100", 1, 0, 1, 1, 0, 1, 0},
        {"20 100;20 100;20 100;20 100;20 100;20 100", 0, 1, 1, 1, 0, 1, 0},  // 5 becomes 0
        {"70 100;70 100;70 100", 0, 0, 3, 1, 0, 1, 0},
        {"10 150;10 150;25 150", 0, 0, 1, 1, 0, 1, 0},
        {"190 60", 0, 0, 1, 1, 1, 1, 0},
        {"195 80;195 80;162 80", 0, 0, 1, 1, 0, 2, 0},
        {"162 80", 0, 0, 1, 1, 0, 1, 0},
        {"215 80", 0, 0, 1, 1, 0, 1, 1},
        {"190 60;190 60;190 60;190 60;190 60;190 60;190 60;190 60;190 60;190 60;190 60", 0, 0, 1, 1, 0, 1, 0},
        {"190 60;190 60;190 60;190 60;190 60;190 60;190 60;190 60;190 60;190 60", 0, 0, 1, 1, 10, 1, 0},
        {"195 80;195 80;195 80;195 80;195 80;195 80;195 80;195 80;195 80;195 80", 0, 0, 1, 1, 0, 10, 0},
        {"25 150;25 150;25 150;25 150;25 150;25 150;25 150;25 150;25 150;25 150;25 150;25 150", 0, 0, 1, 12, 0, 1, 0},
    };
    for (const Case& c : cases) {
        std::string script;
        size_t from = 0;
        while (from < c.clicks.size()) {
            const size_t end = std::min(c.clicks.find(';', from), c.clicks.size());
            script += "move " + c.clicks.substr(from, end - from) + "\nwait 20\nclick left\nwait 30\n";
            from = end + 1;
        }
        Editor e(script);
        e.Run();
        const DrawState& d = e.ctx.drawState;
        EXPECT_EQ(d.writeMode[kChosen], c.writeMode) << c.clicks;
        EXPECT_EQ(d.lineStyle[kChosen], c.lineStyle) << c.clicks;
        EXPECT_EQ(d.lineThickness[kChosen], c.thickness) << c.clicks;
        EXPECT_EQ(d.fillStyle[kChosen], c.fillStyle) << c.clicks;
        EXPECT_EQ(d.font[kChosen], c.font) << c.clicks;
        EXPECT_EQ(d.charSize[kChosen], c.size) << c.clicks;
        EXPECT_EQ(d.textDirection[kChosen], c.direction) << c.clicks;
        EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    }
}

TEST(Attributes, PaletteLevels) {
    // Colour 1 (EGA value 1: blue at level 2): blue up gives 3 (value 9), again stays.
    Editor e("move 28 50\nwait 20\nclick left\nwait 20\nmove 146 49\nwait 20\nclick left\nwait 50\nclick left\n"
             "wait 50\n");
    e.Run();
    EXPECT_EQ(e.g.PaletteEntry(1), 9);
    EXPECT_EQ(e.ctx.drawState.palette[1][kChosen], 9);
    EXPECT_EQ(e.ctx.drawState.palette[1][kInEffect], 1);
    // Down from 2: 1 (value 8), 0 (value 0).
    Editor down("move 28 50\nwait 20\nclick left\nwait 20\nmove 146 71\nwait 20\nclick left\nwait 50\nclick left\n"
                "wait 50\nclick left\nwait 50\n");
    down.Run();
    EXPECT_EQ(down.g.PaletteEntry(1), 0);
    // The meter of blue shows level 0: all black.
    EXPECT_EQ(down.g.PixelAt(1, 145, 64), 0);
}

TEST(Tools, ButtonsAndTheTextPrompt) {
    Editor e("move 20 290\nwait 20\nclick left\nwait 30\n");
    e.Run();
    EXPECT_EQ(e.ctx.currentTool, 0);
    EXPECT_EQ(e.g.PixelAt(1, 5, 280), 8);    // the line tool sunken
    EXPECT_EQ(e.g.PixelAt(1, 60, 315), 15);  // the bar tool raised
    Editor text("move 465 290\nwait 20\nclick left\nwait 30\ntype Hello\nkey Enter\nwait 30\n");
    text.Run();
    EXPECT_EQ(text.ctx.currentTool, 8);
    EXPECT_EQ(text.ctx.placeText, "Hello");
    // Clicking it again asks nothing.
    Editor again("move 465 290\nwait 20\nclick left\nwait 30\nkey Enter\nwait 30\nclick left\nwait 30\ntype abc\n"
                 "wait 30\n");
    again.Run();
    EXPECT_EQ(again.ctx.placeText, "");
}

}  // namespace
}  // namespace qm
