// The window and object commands of the menu driven as a user would: the text window and
// the graphics viewport dragged on the drawing page, a mouse region with its questions,
// importing a text file, the sound bar, showing the invisible regions and the two overlay
// options. The recorded commands are compared exactly, and the drawing page is checked to
// be left as it was wherever only outlines were drawn on it.
#include "editor/window_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/dos.h"
#include "platform/png_writer.h"
#include "scene/meganum.h"
#include "screen_text.h"

namespace qm {
namespace {

using test::Editor;
using test::SceneText;
using test::ScratchDir;

std::string M2(unsigned v) { return EncodeMega2(v); }

// A click on the middle of a menu hotspot, by index.
std::string ClickHotspot(int index) {
    static Editor probe;
    const Hotspot& h = probe.ctx.hotspots.entries[static_cast<size_t>(index)];
    return "move " + std::to_string((h.x1 + h.x2) / 2) + " " + std::to_string((h.y1 + h.y2) / 2) +
           "\nwait 20\nclick left\nwait 50\n";
}

std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n"; }

// A drag with the left button, then the right button to take it.
std::string DragThenRight(int x0, int y0, int x1, int y1) {
    return Move(x0, y0) + "press left\nwait 20\n" + Move((x0 + x1) / 2, (y0 + y1) / 2) + Move(x1, y1) +
           "release left\nwait 20\nclick right\nwait 50\n";
}

// Something on the drawing page, to see that outlines leave it as it was.
void PaintPage0(Editor& e) {
    e.g.SetActivePage(0);
    e.g.SetFillStyle(SolidFill, 4);
    e.g.Bar(50, 60, 400, 300);
    e.g.SetActivePage(1);
    e.g.SetFillStyle(SolidFill, 0);  // as the status-line update leaves it
}

std::vector<uint8_t> Page(const GraphicsDevice& g, int page) {
    return std::vector<uint8_t>(g.PageData(page), g.PageData(page) + kPageBytes);
}

void Snap(const Editor& e, int page, const std::string& name) {
    std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
    EXPECT_TRUE(WritePagePng(e.g, page, QM_TEST_OUTPUT_DIR "/" + name));
}

// A choice on a choice bar: the button held for a moment, as a hand holds it.
std::string Choose(int x) { return Move(x, 5) + "press left\nwait 20\nrelease left\nwait 20\n"; }
const std::string kSize80x43 = Choose(190), kSize40x25 = Choose(450), kWrap = Choose(120), kChop = Choose(170);

constexpr int kViewportHotspot = 151, kTextWindowHotspot = 152, kShowRegionsHotspot = 158;
constexpr int kMouseRegionHotspot = 159, kImportHotspot = 161, kSoundHotspot = 186;

TEST(TextWindowCapture, DraggedOnTheGrid) {
    struct Case {
        std::string size;       // the choice on the screen size bar
        std::string lines;      // the choice on the long lines bar
        int x0, y0, x1, y1;     // the drag, in pixels
        std::string expected;   // the command recorded
    };
    const Case cases[] = {
        // 80 x 43 (8 x 8 cells), wrap: from cell (10, 5) to the boundary (20, 10).
        {kSize80x43, kWrap, 80, 40, 160, 80,
         "!|w" + M2(10) + M2(5) + M2(19) + M2(9) + "10"},
        // Half a cell rounds up: 164 / 8 is 20.5, so the boundary is 21.
        {kSize80x43, kChop, 83, 43, 164, 84,
         "!|w" + M2(10) + M2(5) + M2(20) + M2(10) + "00"},
        // 40 x 25 (16 x 14 cells), chop; dragged up and left of the anchor: one cell.
        {kSize40x25, kChop, 160, 140, 40,
         20, "!|w" + M2(10) + M2(10) + M2(10) + M2(10) + "04"},
    };
    for (const Case& c : cases) {
        Editor e(ClickHotspot(kTextWindowHotspot) + c.size + c.lines + "wait 50\n" +
                 DragThenRight(c.x0, c.y0, c.x1, c.y1));
        PaintPage0(e);
        const std::vector<uint8_t> before = Page(e.g, 0);
        e.Run();
        EXPECT_EQ(SceneText(e.ctx.scene), c.expected + "\n\n") << c.expected;
        EXPECT_TRUE(Page(e.g, 0) == before) << c.expected;  // the outlines are gone
        EXPECT_TRUE(e.ctx.text.textWindowDefined);
        EXPECT_EQ(e.g.GetVisualPage(), 1);
        EXPECT_EQ(e.g.GetActivePage(), 1);
        EXPECT_EQ(e.ctx.pointer.hideCount, 0);
        EXPECT_EQ(e.ctx.pointer.trackedWriteMode, CopyPut);
    }
}

TEST(TextWindowCapture, OutlineWhileDragging) {
    // The script ends with the button held: the rubber band is on the drawing page.
    Editor e(ClickHotspot(kTextWindowHotspot) + kSize80x43 +
             kWrap + Move(80, 40) + "press left\nwait 20\n" + Move(160, 80));
    PaintPage0(e);
    e.Run();
    EXPECT_EQ(e.g.GetVisualPage(), 0);
    EXPECT_EQ(e.g.PixelAt(0, 80, 60), 4 ^ 15);   // the left edge over the red bar
    EXPECT_EQ(e.g.PixelAt(0, 159, 60), 4 ^ 15);  // the right edge, one pixel short of the boundary
    EXPECT_EQ(e.g.PixelAt(0, 160, 60), 4);
    EXPECT_EQ(e.g.PixelAt(0, 120, 79), 4 ^ 15);
    Snap(e, 0, "text_window_drag.png");
}

TEST(ViewportCapture, DraggedInPixelsAndOrdered) {
    Editor e(ClickHotspot(kViewportHotspot) + "wait 50\n" + DragThenRight(300, 200, 100, 50));
    PaintPage0(e);
    const std::vector<uint8_t> before = Page(e.g, 0);
    e.Run();
    EXPECT_EQ(SceneText(e.ctx.scene), "!|v" + M2(100) + M2(50) + M2(300) + M2(200) + "\n\n");
    EXPECT_TRUE(Page(e.g, 0) == before);
    EXPECT_TRUE(e.ctx.text.viewportDefined);
    const GraphicsViewport& v = e.ctx.text.viewport;
    EXPECT_EQ(std::vector<int>({v.left, v.top, v.right, v.bottom}), std::vector<int>({100, 50, 300, 200}));
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    // The last parameter is compacted like every other last parameter.
    Editor small(ClickHotspot(kViewportHotspot) + "wait 50\n" + DragThenRight(10, 20, 30, 30));
    small.Run();
    EXPECT_EQ(SceneText(small.ctx.scene), "!|v" + M2(10) + M2(20) + M2(30) + "U\n\n");
}

TEST(MouseRegionCapture, InAViewport) {
    // The viewport from (100, 50): a region dragged from (30, 40) to (10, 20) in it.
    Editor e(ClickHotspot(kMouseRegionHotspot) + "wait 50\n" + DragThenRight(130, 90, 110, 70) +
             "key n\nwait 50\nkey y\nwait 50\ntype a|b\nkey Enter\nwait 50\n");
    e.ctx.text.viewport = {100, 50, 639, 349};
    PaintPage0(e);
    const std::vector<uint8_t> before = Page(e.g, 0);
    e.Run();
    EXPECT_EQ(SceneText(e.ctx.scene), "!|1M00" + M2(10) + M2(20) + M2(30) + M2(40) + "0100000a\\|b\n\n");
    ASSERT_EQ(e.ctx.regions.regionCount, 1);
    const MouseRegion& r = e.ctx.regions.entries[0];
    EXPECT_EQ(std::vector<int>({r.x0, r.y0, r.x1, r.y1}), std::vector<int>({110, 70, 130, 90}));
    EXPECT_TRUE(Page(e.g, 0) == before);
    EXPECT_EQ(e.ctx.editorMode, 1);
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    EXPECT_EQ(e.ctx.scene.undoMark, e.ctx.scene.head->next);  // Undo removes the region
}

TEST(MouseRegionCapture, TheRightButtonWaitsForARegion) {
    // A right click before any drag is ignored; a second drag replaces the first.
    Editor e(ClickHotspot(kMouseRegionHotspot) + "wait 50\nclick right\nwait 50\n" + Move(200, 200) +
             "press left\nwait 20\n" + Move(250, 250) + "release left\nwait 20\n" +
             DragThenRight(20, 30, 60, 70) + "key y\nwait 50\nkey n\nwait 50\nkey Enter\nwait 50\n");
    PaintPage0(e);
    const std::vector<uint8_t> before = Page(e.g, 0);
    e.Run();
    EXPECT_EQ(SceneText(e.ctx.scene), "!|1M00" + M2(20) + M2(30) + M2(60) + M2(70) + "1000000\n\n");
    EXPECT_TRUE(Page(e.g, 0) == before);
}

TEST(MouseRegionCapture, NotWhenTheTableIsFull) {
    Editor e(ClickHotspot(kMouseRegionHotspot) + "wait 200\n");
    e.ctx.regions.regionCount = MouseRegionTable::kCapacity;
    e.Run();
    EXPECT_EQ(e.ctx.scene.NodeCount(), 1u);
    EXPECT_EQ(e.g.GetVisualPage(), 1);
    EXPECT_EQ(e.ctx.editorMode, 1);
}

TEST(ImportText, ABlockOfTwoLines) {
    ScratchDir dir;
    dir.Write("T.TXT", "a|b\r\nc\r\n");
    Editor e(ClickHotspot(kImportHotspot) + "type t.txt\nkey Enter\nwait 50\n" + Move(100, 100) +
             "click left\nwait 50\n");
    e.Run();
    const std::string text = SceneText(e.ctx.scene);
    const std::string block = "!|1T" + M2(100) + M2(100) + M2(124) + M2(122) + "11\n!|1t0a\\|b\n!|1t0c\n!|1E\n\n";
    ASSERT_GE(text.size(), block.size());
    EXPECT_EQ(text.substr(text.size() - block.size()), block);
    // Only the state commands the chosen attributes need come before it.
    for (SceneNode* n = e.ctx.scene.head->next; n && !n->View().starts_with("!|1T"); n = n->next)
        EXPECT_TRUE(n->View().starts_with("!|Y") || n->View().starts_with("!|c") || n->View().starts_with("!|W"))
            << n->View();

    // The lines on the drawing page, TextHeight("|") + 3 apart, and nothing else.
    GraphicsDevice ref;
    ref.InitGraph();
    ref.SetColor(e.ctx.drawState.colour[kInEffect]);
    ref.OutTextXY(100, 100, "a|b");
    ref.OutTextXY(100, 111, "c");
    EXPECT_TRUE(std::equal(ref.PageData(0), ref.PageData(0) + kPageBytes, e.g.PageData(0)));
    EXPECT_EQ(e.g.GetVisualPage(), 1);
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    EXPECT_EQ(e.ctx.pointer.trackedWriteMode, CopyPut);
    EXPECT_FALSE(test::ShowsText(e.g, 1, 0, 0, "Loading file", 15, 0));  // the hint is back
    EXPECT_EQ(e.ctx.scene.undoMark->View().substr(0, 3), e.ctx.scene.head->next->View().substr(0, 3));
}

TEST(ImportText, MissingFileAndFileTooBig) {
    ScratchDir dir;
    Editor missing(ClickHotspot(kImportHotspot) + "type nothere.txt\nkey Enter\nwait 50\n");
    missing.Run();
    EXPECT_TRUE(test::ShowsText(missing.g, 1, 0, 0, "Error:  File " + dos::FExpand("nothere.txt") + " not found.", 15, 0));
    EXPECT_EQ(missing.ctx.scene.NodeCount(), 1u);

    // A directory is no text file.
    std::filesystem::create_directory(dir.Path("SUB"));
    Editor directory(ClickHotspot(kImportHotspot) + "type sub\nkey Enter\nwait 50\n");
    directory.Run();
    EXPECT_TRUE(test::ShowsText(directory.g, 1, 0, 0, "Error:  File " + dos::FExpand("sub") + " not found.", 15, 0));

    // Forty lines of 8 + 3 pixels do not fit, nor does a line of 80 characters of 8
    // pixels: the message waits for the mouse.
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line\r\n";
    dir.Write("BIG.TXT", lines);
    dir.Write("WIDE.TXT", "short\r\n" + std::string(80, 'w') + "\r\n");
    for (const char* name : {"big.txt", "wide.txt"}) {
        Editor big(ClickHotspot(kImportHotspot) + "type " + name + "\nkey Enter\nwait 50\n");
        big.Run();
        EXPECT_TRUE(test::ShowsText(big.g, 1, 0, 0, "Text too big or long to fit on screen with the current font style.",
                                    15, 0))
            << name;
        EXPECT_EQ(big.ctx.scene.NodeCount(), 1u) << name;
        EXPECT_EQ(big.g.GetVisualPage(), 1) << name;
    }
}

TEST(ImportText, AnEmptyFileGivesAnEmptyBlock) {
    ScratchDir dir;
    dir.Write("EMPTY.TXT", "");
    Editor e(ClickHotspot(kImportHotspot) + "type empty.txt\nkey Enter\nwait 50\n" + Move(200, 150) +
             "click left\nwait 50\n");
    e.Run();
    const std::string text = SceneText(e.ctx.scene);
    const std::string block = "!|1T" + M2(200) + M2(150) + M2(200) + M2(150) + "11\n!|1E\n\n";
    ASSERT_GE(text.size(), block.size());
    EXPECT_EQ(text.substr(text.size() - block.size()), block);
}

TEST(SoundEffect, RecordsTheVariableAndPlaysItOnce) {
    Editor e(ClickHotspot(kSoundHotspot) + Choose(140) + "wait 1000\n");
    const bool card = e.ctx.machine.sound.HasCard();
    e.ctx.machine.sound.SetLogging(true);
    e.Run();
    EXPECT_EQ(SceneText(e.ctx.scene), "!|T$BEEP$\n\n");
    EXPECT_EQ(e.ctx.scene.undoMark, e.ctx.scene.head->next);
    EXPECT_EQ(e.g.GetVisualPage(), 1);
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    if (!card) GTEST_SKIP() << "no AdLib card (QUILMAP_NO_ADLIB): the sound itself is not checked";
    // The beep's patch has the carrier attack F6 (the menu's clicks have FC).
    size_t beeps = 0;
    for (const auto& w : e.ctx.machine.sound.Log())
        if (w.reg == 0x63 && w.value == 0xF6) ++beeps;
    EXPECT_EQ(beeps, 1u);
}

TEST(SoundEffect, EveryChoice) {
    const std::pair<int, const char*> choices[] = {{128, "$BEEP$"},   {216, "$BLIP$"},   {260, "$MUSIC$"},
                                                   {304, "$ALARM$"},  {400, "$PHASER$"}, {512, "$REVPHASER$"}};
    for (const auto& [x, variable] : choices) {
        Editor e(ClickHotspot(kSoundHotspot) + Choose(x) + "wait 3000\n");
        e.ctx.settings.adlibInUse = false;
        e.Run();
        EXPECT_EQ(SceneText(e.ctx.scene), std::string("!|T") + variable + "\n\n") << variable;
    }
}

TEST(ShowInvisibleRegions, DrawsEveryKindOnce) {
    Editor e;
    e.ctx.regions.regionCount = 0;
    AddMouseRegion(e.ctx.regions, 10, 20, 30, 40);
    e.ctx.text.viewport = {100, 50, 200, 150};
    e.ctx.text.viewportDefined = true;
    e.ctx.text.window = TextWindow{};
    e.ctx.text.window.left = 30;
    e.ctx.text.window.top = 15;
    e.ctx.text.window.right = 39;
    e.ctx.text.window.bottom = 19;
    e.ctx.text.window.fontSize = 2;  // 8 x 14 cells
    e.ctx.text.textWindowDefined = true;
    e.g.SetActivePage(0);
    SetWriteModeTracked(e.ctx, XorPut);
    e.g.SetColor(15);
    DrawInvisibleRegions(e.ctx);
    struct Corner {
        int x, y;
    };
    for (const Corner c : {Corner{10, 20}, Corner{30, 40}, Corner{100, 50}, Corner{200, 150}, Corner{240, 210},
                           Corner{319, 279}})
        EXPECT_EQ(e.g.PixelAt(0, c.x, c.y), 15) << c.x << "," << c.y;
    EXPECT_EQ(e.g.PixelAt(0, 320, 280), 0);
    // Drawn again, they are gone.
    DrawInvisibleRegions(e.ctx);
    EXPECT_TRUE(std::all_of(e.g.PageData(0), e.g.PageData(0) + kPageBytes, [](uint8_t v) { return v == 0; }));
    // Neither the viewport nor the window without their commands.
    e.ctx.text.viewportDefined = e.ctx.text.textWindowDefined = false;
    e.ctx.regions.regionCount = 0;
    DrawInvisibleRegions(e.ctx);
    EXPECT_TRUE(std::all_of(e.g.PageData(0), e.g.PageData(0) + kPageBytes, [](uint8_t v) { return v == 0; }));
}

TEST(ShowInvisibleRegions, BlinksUntilAKeyAndLeavesThePage) {
    // The waits between the blinks take the script's time: something must follow the key
    // for the loop to see it before the script ends.
    Editor e(ClickHotspot(kShowRegionsHotspot) + "wait 450\nkey x\nwait 1000\nmove 300 100\nwait 100\n");
    AddMouseRegion(e.ctx.regions, 60, 70, 90, 100);
    PaintPage0(e);
    const std::vector<uint8_t> before = Page(e.g, 0);
    e.Run();
    EXPECT_TRUE(Page(e.g, 0) == before);
    EXPECT_EQ(e.g.GetVisualPage(), 1);
    EXPECT_EQ(e.g.GetActivePage(), 1);
    EXPECT_FALSE(e.ctx.machine.keys.KeyPressed());  // the key was taken
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    EXPECT_EQ(e.ctx.pointer.trackedWriteMode, CopyPut);

    // While it blinks the drawing page is shown; with nothing to show it stays on the menu.
    Editor blinking(ClickHotspot(kShowRegionsHotspot) + "wait 450\n");
    AddMouseRegion(blinking.ctx.regions, 60, 70, 90, 100);
    blinking.Run();
    EXPECT_EQ(blinking.g.GetVisualPage(), 0);
    Editor nothing(ClickHotspot(kShowRegionsHotspot) + "wait 450\n");
    nothing.Run();
    EXPECT_EQ(nothing.g.GetVisualPage(), 1);
}

TEST(OverlayOptions, ShowXYAndZoomToggle) {
    struct Case {
        int hotspot;
        int checkX, checkY;
        bool PointerState::*option;
    };
    const Case cases[] = {{kShowXYHotspot, 14, 211, &PointerState::showCoordinates},
                          {kZoomHotspot, 14, 228, &PointerState::zoomOn}};
    for (const Case& c : cases) {
        GraphicsDevice ref;
        ref.InitGraph();
        ref.SetColor(0);
        ref.SetFillStyle(SolidFill, 7);
        ref.Bar(c.checkX, c.checkY, c.checkX + 7, c.checkY + 7);
        ref.OutTextXY(c.checkX, c.checkY, std::string(1, static_cast<char>(251)));
        auto checked = [&](const Editor& e) {
            for (int y = c.checkY; y < c.checkY + 8; ++y)
                for (int x = c.checkX; x < c.checkX + 8; ++x)
                    if (e.g.PixelAt(1, x, y) != ref.PixelAt(0, x, y)) return false;
            return true;
        };
        Editor once(ClickHotspot(c.hotspot));
        once.Run();
        EXPECT_TRUE(once.ctx.pointer.*c.option) << c.hotspot;
        EXPECT_TRUE(checked(once)) << c.hotspot;

        Editor twice(ClickHotspot(c.hotspot) + ClickHotspot(c.hotspot));
        const std::vector<uint8_t> before = Page(twice.g, 1);
        twice.Run();
        EXPECT_FALSE(twice.ctx.pointer.*c.option) << c.hotspot;
        // Below the status line (which shows the hint) the menu is as it was.
        const std::vector<uint8_t> after = Page(twice.g, 1);
        EXPECT_TRUE(std::equal(before.begin() + 9 * kScreenWidth, before.end(), after.begin() + 9 * kScreenWidth))
            << c.hotspot;
        EXPECT_EQ(twice.ctx.pointer.hideCount, 0);
    }
}

}  // namespace
}  // namespace qm
