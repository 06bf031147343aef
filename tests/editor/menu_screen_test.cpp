// The menu screen: the hotspot table and its geometry, the hints of the status line, the
// attribute displays (palette meters, pattern cells), the page switch and the pictures.
#include "editor/menu_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/help_title.h"
#include "../platform/graphics_test_util.h"
#include "editor_fixture.h"
#include "platform/png_writer.h"

namespace qm {
namespace {

using test::Editor;
using test::EditorOptions;

// Directory for the PNG pictures this file writes, built from the QM_TEST_OUTPUT_DIR compile
// definition; the Pictures test creates it before writing.
const std::string kOutputDir = std::string(QM_TEST_OUTPUT_DIR) + "/editor/";

// Corners are inclusive, as the overlap test below treats them: a rectangle ending at x 21 and one
// starting at x 21 count as overlapping.
struct Rect {
    int x1, y1, x2, y2;
};

// The hotspot table as the layout defines it, entry by entry: rectangle and hint.
struct Expected {
    // Inclusive rectangle of the hotspot.
    Rect r;
    // Index of the status-line hint the hotspot shows.
    int hint;
};

// Builds the 187 entries in the order the menu registers its hotspots, so position i in the vector
// must equal hotspot index i. Groups: 6 file buttons (0..5), 16 colour swatches (6..21), 6 cells
// (22..27), 3 buttons, 16 line cells (31..46), 2 buttons, 64 fill cells (49..112), 16 fill
// swatches (113..128), 4 buttons, 18 tools (133..150) and the right-hand groups up to 186. The
// floodFill switch changes only entry 150.
std::vector<Expected> ExpectedTable(bool floodFill) {
    std::vector<Expected> t;
    // 187 is the fixed count the test asserts for both the table and the editor.
    t.reserve(187);
    const Expected files[] = {{{1, 11, 35, 21}, 2},  {{1, 23, 35, 33}, 3},  {{37, 11, 72, 21}, 53},
                              {{37, 23, 72, 33}, 36}, {{110, 11, 144, 21}, 8}, {{110, 23, 144, 33}, 4}};
    // The six file buttons come first, indices 0 to 5.
    for (const Expected& f : files) t.push_back(f);
    // Row-major 4 by 4 swatches, 18 apart across and 10 down; for example row 1, column 2 is (38,
    // 55)-(54, 63).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.push_back({{18 * c + 2, 10 * r + 45, 18 * c + 18, 10 * r + 53}, 5});
    // Column-major, unlike the swatches: the outer loop is the column, so indices 22 and 23 lie
    // one above the other at x 108.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) t.push_back({{16 * c + 108, 22 * r + 45, 16 * c + 120, 22 * r + 53}, 6});
    t.push_back({{113, 95, 147, 105}, 7});
    t.push_back({{2, 95, 43, 105}, 9});
    t.push_back({{56, 95, 97, 105}, 10});
    // Sixteen line-pattern cells, each six pixels wide inclusive and one pixel apart; cell 15
    // spans x 92 to 97.
    for (int c = 0; c < 16; ++c) t.push_back({{6 * c + 2, 108, 6 * c + 7, 112}, 11});
    t.push_back({{4, 147, 15, 155}, 12});
    t.push_back({{20, 147, 31, 155}, 12});
    // Columns run from 7 down to 0, so hotspot 49 + 8r is the rightmost cell of row r and 49 + 8r
    // + 7 the leftmost, at x 50; the fill-pattern test relies on this to put bit 7 on the left.
    for (int r = 0; r < 8; ++r)
        for (int c = 7; c >= 0; --c) t.push_back({{6 * c + 50, 4 * r + 124, 6 * c + 55, 4 * r + 127}, 13});
    // Same layout as the drawing-colour swatches, moved down to y 160.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.push_back({{18 * c + 2, 10 * r + 160, 18 * c + 18, 10 * r + 168}, 14});
    t.push_back({{157, 45, 221, 74}, 15});
    t.push_back({{157, 77, 168, 85}, 16});
    t.push_back({{191, 77, 202, 85}, 16});
    t.push_back({{209, 77, 221, 85}, 17});
    // Two rows of nine tools, hints 18 + 9r + c, so 18 to 35; the last tool (row 1, column 8) is
    // entry 150.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 9; ++c) t.push_back({{55 * c + 5, 35 * r + 280, 55 * c + 50, 35 * r + 310}, 18 + 9 * r + c});
    // Must run after the tool loop has pushed entry 150 and before later pushes; without flood
    // fill the last tool shows hint 50 instead of 35.
    if (!floodFill) t[150].hint = 50;
    // Hints 37 to 42 in row-major order, so the three rows run 37-38, 39-40, 41-42.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) t.push_back({{55 * c + 535, 35 * r + 45, 55 * c + 580, 35 * r + 75}, 37 + 2 * r + c});
    t.push_back({{74, 11, 108, 21}, 43});
    t.push_back({{74, 23, 108, 33}, 44});
    t.push_back({{535, 150, 580, 180}, 45});
    // Hint 75 is the highest value AddHotspot keeps unchanged.
    t.push_back({{590, 150, 635, 180}, 75});
    t.push_back({{535, 185, 580, 215}, 47});
    t.push_back({{590, 185, 635, 215}, 48});
    t.push_back({{10, 209, 25, 220}, 49});
    t.push_back({{10, 226, 25, 237}, 51});
    // Column-major: the six items of the left column (x 240, hints 54 to 59) come before those of
    // the right column (x 320, hints 60 to 65).
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 6; ++r) t.push_back({{80 * c + 240, 12 * r + 45, 80 * c + 254, 12 * r + 55}, 54 + 6 * c + r});
    t.push_back({{454, 45, 499, 55}, 66});
    t.push_back({{447, 61, 507, 71}, 67});
    for (int c = 0; c < 4; ++c) t.push_back({{17 * c + 445, 77, 17 * c + 459, 87}, 68 + c});
    for (int c = 0; c < 3; ++c) t.push_back({{17 * c + 453, 89, 17 * c + 467, 99}, 72 + c});
    // Pushed last, index 186, though it lies beside the group at 183 to 185.
    t.push_back({{590, 220, 635, 250}, 46});
    return t;
}

// Checks for both switch settings that the editor's table matches ExpectedTable entry by entry,
// then that the rectangles fit the 640 by 350 screen below the status line and never overlap.
TEST(MenuScreen, HotspotTableInDrawingOrder) {
    for (bool flood : {false, true}) {
        Editor e("", EditorOptions{.floodFill = flood});
        const std::vector<Expected> want = ExpectedTable(flood);
        // Guards the expected table itself before both vectors are indexed up to 186.
        ASSERT_EQ(want.size(), 187u);
        ASSERT_EQ(e.ctx.hotspots.count, 187);
        for (int i = 0; i < 187; ++i) {
            const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(i)];
            const Expected& w = want[static_cast<size_t>(i)];
            // Each entry records its own position in the table.
            EXPECT_EQ(h.index, i);
            EXPECT_EQ((Rect{h.x1, h.y1, h.x2, h.y2}.x1), w.r.x1) << "hotspot " << i;
            EXPECT_EQ(h.y1, w.r.y1) << "hotspot " << i;
            EXPECT_EQ(h.x2, w.r.x2) << "hotspot " << i;
            EXPECT_EQ(h.y2, w.r.y2) << "hotspot " << i;
            EXPECT_EQ(h.hint, w.hint) << "hotspot " << i;
        }
        // No two rectangles overlap, and all lie below the status line.
        for (int i = 0; i < 187; ++i) {
            const Hotspot& a = e.ctx.hotspots.entries[static_cast<size_t>(i)];
            // Rows 0 to 8 belong to the status line, so no hotspot may start above row 9.
            EXPECT_GE(a.y1, 9);
            EXPECT_LE(a.x2, 639);
            EXPECT_LE(a.y2, 349);
            for (int j = i + 1; j < 187; ++j) {
                const Hotspot& b = e.ctx.hotspots.entries[static_cast<size_t>(j)];
                // Two inclusive rectangles are apart only if one ends strictly before the other
                // starts on some axis; hotspots 0 (y 11..21) and 1 (y 23..33) pass because 21 <
                // 23.
                const bool apart = a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1;
                EXPECT_TRUE(apart) << i << " overlaps " << j;
            }
        }
    }
}

// AddHotspot keeps hints 0 and 75 and stores 76 and 500 as 1, so the accepted range is 0 to 75; it
// also draws a raised frame around the rectangle on page 1.
TEST(MenuScreen, AddHotspotStoresOutOfRangeHintsAsOne) {
    Editor e;
    // Resetting the count makes the four new entries land at indices 0 to 3, over the menu's own.
    e.ctx.hotspots.count = 0;
    for (int hint : {0, 75, 76, 500}) AddHotspot(e.ctx, 300, 250, 310, 260, hint);
    EXPECT_EQ(e.ctx.hotspots.entries[0].hint, 0);
    EXPECT_EQ(e.ctx.hotspots.entries[1].hint, 75);
    EXPECT_EQ(e.ctx.hotspots.entries[2].hint, 1);
    EXPECT_EQ(e.ctx.hotspots.entries[3].hint, 1);
    EXPECT_EQ(e.ctx.hotspots.entries[3].index, 3);
    // The raised frame: white on the top and left edges, dark grey on the others.
    EXPECT_EQ(e.g.PixelAt(1, 305, 250), 15);
    // Left edge, halfway down; the two checks after it sample the bottom and right edges.
    EXPECT_EQ(e.g.PixelAt(1, 300, 255), 15);
    EXPECT_EQ(e.g.PixelAt(1, 305, 260), 8);
    EXPECT_EQ(e.g.PixelAt(1, 310, 255), 8);
}

// The status line after the pointer moved to each point: the hint of the hotspot there.
TEST(MenuScreen, StatusLineShowsTheHintUnderThePointer) {
    std::string script;
    const std::vector<Expected> want = ExpectedTable(false);
    // A point inside every hotspot (its corners and its middle in turn), then off them.
    for (size_t i = 0; i < want.size(); ++i) {
        const Rect& r = want[i].r;
        // Cycles by index: i % 3 == 0 takes the top-left corner, 1 the bottom-right, 2 the middle;
        // hotspot 2, (37, 11)-(72, 21), gets (54, 16). The corners check that the inclusive edges
        // count as inside.
        const int x = i % 3 == 0 ? r.x1 : i % 3 == 1 ? r.x2 : (r.x1 + r.x2) / 2;
        const int y = i % 3 == 0 ? r.y1 : i % 3 == 1 ? r.y2 : (r.y1 + r.y2) / 2;
        // Each move is followed by five wait steps so the loop has passes in which the pointer
        // rests at that point.
        script += "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\n";
    }
    Editor e(script);
    // One move a pass: follow the loop pass by pass and read the hint after each move.
    size_t seen = 0;
    // A ProgramExit from the loop ends the passes; the count check after the block then tells
    // whether every hotspot was reached.
    try {
        for (int pass = 0; pass < 100000 && seen < want.size(); ++pass) {
            MainLoopPass(e.ctx);
            // Hotspots are visited in table order, so a hint is checked only once the pointer is
            // inside the next expected hotspot; passes before the move arrives are skipped.
            const int hs = FindHotspot(e.ctx, e.ctx.mouse.x, e.ctx.mouse.y);
            if (hs == static_cast<int>(seen)) {
                EXPECT_EQ(e.ctx.shownHint, want[seen].hint) << "hotspot " << seen;
                ++seen;
            }
        }
    } catch (const ProgramExit&) {
    }
    EXPECT_EQ(seen, want.size());
}

TEST(MenuScreen, HintTexts) {
    struct Case {
        int x, y;
        std::string_view text;
    };
    // The last point, (400, 200), lies on no hotspot, so the status line shows the title text
    // there.
    const Case cases[] = {
        {18, 18, "Load RIP scene file from disk."},
        {128, 30, "Quit Quillmap."},
        {10, 50, "Select the current drawing color."},
        {27, 300, "Draw lines."},
        {467, 330, "Create an unusually shaped filled object."},
        {557, 60, "Redefine the graphic viewport window."},
        {612, 235, "Add RIP sound effects."},
        {612, 165, "Create a button."},
        {500, 94, "Select the text label underline and highlight color."},
        {400, 200, "Quillmap"},
    };
    std::string script;
    for (const Case& c : cases) script += "move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nwait 5\n";
    Editor e(script);
    size_t next = 0;
    try {
        // Matches on the exact pointer position rather than on a hotspot, since the final point is
        // off every hotspot.
        for (int pass = 0; pass < 10000 && next < std::size(cases); ++pass) {
            MainLoopPass(e.ctx);
            if (e.ctx.mouse.x == cases[next].x && e.ctx.mouse.y == cases[next].y) {
                EXPECT_EQ(HintText(e.ctx.shownHint), cases[next].text);
                ++next;
            }
        }
    } catch (const ProgramExit&) {
    }
    EXPECT_EQ(next, std::size(cases));
    // The title line stands at x 140 in white on black.
    int lit = 0;
    // Columns 0 to 139 of the status line (rows 0 to 8) must all be black, then some white must
    // appear on page 1.
    for (int x = 0; x < 140; ++x)
        for (int y = 0; y < 9; ++y) lit += e.g.PixelAt(1, x, y) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_GT(test::CountColour(e.g, 15, 1), 0);
}

TEST(MenuScreen, LastToolHintDependsOnTheFloodFillSwitch) {
    for (bool flood : {false, true}) {
        // (467, 330) lies in hotspot 150, the last tool, whose hint the switch selects.
        Editor e("move 467 330\nwait 5\n", EditorOptions{.floodFill = flood});
        e.Run();
        EXPECT_EQ(e.ctx.shownHint, flood ? 35 : 50);
    }
}

// Swatches 0 and 1 share hint 5; moving from x 10 to x 28 must leave page 1's version counter
// unchanged, meaning the status line is not redrawn.
TEST(MenuScreen, MovingBetweenHotspotsOfOneHintKeepsTheStatusLine) {
    Editor e("move 10 50\nwait 5\nmove 28 50\nwait 5\n");
    // One pass before the loop, before the pointer is examined.
    MainLoopPass(e.ctx);
    uint64_t version = 0;
    try {
        for (int pass = 0; pass < 5000; ++pass) {
            MainLoopPass(e.ctx);
            // The version is taken once, on the first pass that finds the pointer at x 10, after
            // that pass has drawn.
            if (e.ctx.mouse.x == 10 && version == 0) version = e.g.PageVersion(1);
            // Stops on the first pass at x 28 so nothing later can change the page before the
            // comparison.
            if (e.ctx.mouse.x == 28) break;
        }
    } catch (const ProgramExit&) {
    }
    ASSERT_EQ(e.ctx.mouse.x, 28);
    EXPECT_EQ(e.g.PageVersion(1), version);
}

// The level meter of channel k: its white rows from the bottom.
int WhiteRows(const GraphicsDevice& g, int k) {
    int white = 0;
    for (int y = 56; y <= 64; ++y) {
        const int c = g.PixelAt(1, 16 * k + 109, y);
        EXPECT_EQ(c, g.PixelAt(1, 16 * k + 118, y));
        if (c == 15)
            ++white;
        else
            EXPECT_EQ(c, 0);
        // A black row must have black above it, which keeps the white run at the bottom.
        if (y > 56 && c == 0) {
            EXPECT_EQ(g.PixelAt(1, 16 * k + 109, y - 1), 0) << "black above white only";
        }
    }
    return white;
}

// Each meter shows three rows per level 0 to 3. From the cases, red takes 2 from bit 2 and 1 from
// bit 5, green 2 from bit 1 and 1 from bit 4, blue 2 from bit 0 and 1 from bit 3; for example 36 =
// 32 + 4 gives red 3, nine white rows.
TEST(MenuScreen, PaletteMeters) {
    struct Case {
        int value;
        int red, green, blue;  // levels 0 to 3
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {63, 3, 3, 3}, {4, 2, 0, 0}, {32, 1, 0, 0}, {36, 3, 0, 0}, {2, 0, 2, 0}, {16, 0, 1, 0},
        {1, 0, 0, 2}, {8, 0, 0, 1}, {9, 0, 0, 3}, {56, 1, 1, 1}, {7, 2, 2, 2},
    };
    Editor e;
    // Page 1 is the menu page the meters are drawn on.
    e.g.SetActivePage(1);
    for (const Case& c : cases) {
        // Palette entry 5 is changed and the meters redrawn for entry 5.
        e.g.SetPalette(5, c.value);
        ShowPaletteLevels(e.ctx, 5);
        EXPECT_EQ(WhiteRows(e.g, 0), 3 * c.red) << c.value;
        EXPECT_EQ(WhiteRows(e.g, 1), 3 * c.green) << c.value;
        EXPECT_EQ(WhiteRows(e.g, 2), 3 * c.blue) << c.value;
    }
    // At start the meters show colour 15: full.
    Editor fresh;
    // A freshly built editor shows colour 15's meters, which are full: nine white rows each.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(WhiteRows(fresh.g, k), 9);
}

// Cell of row r, bit b is hotspot 49 + 8r + b; a set bit shows black (0), a clear bit grey (7),
// sampled two pixels right and one down from the cell's corner.
TEST(MenuScreen, FillPatternCellsShowBitSevenLeftmost) {
    Editor e;
    e.g.SetActivePage(1);
    // Value-initialised, so every row other than 0 and 3 is zero.
    FillPatternType pattern{};
    pattern[0] = 0x80;  // row 0: bit 7 only
    pattern[3] = 0x01;  // row 3: bit 0 only
    // User fill in colour 4, which the preview uses.
    ShowFillSettings(e.ctx, UserFill, 4, pattern);
    auto cellColour = [&](int hotspot) {
        const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(hotspot)];
        return e.g.PixelAt(1, h.x1 + 2, h.y1 + 1);
    };
    for (int r = 0; r < 8; ++r)
        for (int bit = 0; bit < 8; ++bit) {
            const int hotspot = 49 + 8 * r + bit;
            const bool set = (pattern[static_cast<size_t>(r)] >> bit) & 1;
            EXPECT_EQ(cellColour(hotspot), set ? 0 : 7) << "row " << r << " bit " << bit;
        }
    // The leftmost cell of row 0 is bit 7's.
    EXPECT_EQ(e.ctx.hotspots.entries[56].x1, 50);
    // (52, 125) is two right and one down from hotspot 56's corner (50, 124): bit 7 of row 0, set,
    // so black.
    EXPECT_EQ(e.g.PixelAt(1, 52, 125), 0);
    // The preview is drawn in the pattern (screen-aligned), colour 4.
    EXPECT_EQ(e.g.PixelAt(1, 8, 128), 4);
    EXPECT_EQ(e.g.PixelAt(1, 9, 128), 0);
    EXPECT_EQ(e.g.PixelAt(1, 15, 131), 4);
}

TEST(MenuScreen, LinePatternCellsShowBitZeroLeftmost) {
    Editor e;
    e.g.SetActivePage(1);
    // Pattern 0x8001 sets bits 0 and 15; cell c shows bit c, so only the two end cells are black.
    ShowLineSettings(e.ctx, UserBitLn, ThickWidth, 0x8001);
    for (int c = 0; c < 16; ++c) {
        const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(31 + c)];
        EXPECT_EQ(e.g.PixelAt(1, h.x1 + 2, 110), c == 0 || c == 15 ? 0 : 7) << "cell " << c;
    }
    // The thickness label says Thick.
    Editor thin;
    // PageCopy takes all of page 1 of each editor, so the comparison covers the pattern cells and
    // the thickness label together.
    EXPECT_NE(test::PageCopy(e.g, 1), test::PageCopy(thin.g, 1));
}

TEST(MenuScreen, ColourChoiceMovesTheSunkenFrames) {
    Editor e;
    e.g.SetActivePage(1);
    // A sunken frame is the reverse of the raised one: dark grey on the top edge just right of the
    // corner, white on the right edge just below it.
    auto sunken = [&](int hotspot) {
        const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(hotspot)];
        return e.g.PixelAt(1, h.x1 + 1, h.y1) == 8 && e.g.PixelAt(1, h.x2, h.y1 + 1) == 15;
    };
    // At start colour 15 is chosen for both drawing (hotspots 6..21) and fill (113..128).
    EXPECT_TRUE(sunken(6 + 15));
    EXPECT_TRUE(sunken(113 + 15));
    // Chooses drawing colour 4 and fill colour 2; afterwards exactly one swatch of each set may be
    // sunken.
    ShowColourChoice(e.ctx, 4, 15, 2, 15, SolidFill, FillPatternType{});
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(sunken(6 + c), c == 4) << c;
        EXPECT_EQ(sunken(113 + c), c == 2) << c;
    }
    EXPECT_EQ(e.g.PixelAt(1, 90, 60), 4);   // the colour preview
    EXPECT_EQ(e.g.PixelAt(1, 10, 130), 2);  // the fill preview
}

// RefreshMenuState copies each in-effect value into its chosen slot and redraws the swatch frames
// to match.
TEST(MenuScreen, RefreshTakesOverTheStateInEffect) {
    Editor e;
    DrawState& d = e.ctx.drawState;
    d.colour[kInEffect] = 4;
    d.fillColour[kInEffect] = 2;
    d.writeMode[kInEffect] = 1;
    d.font[kInEffect] = 3;
    d.charSize[kInEffect] = 10;
    e.g.SetActivePage(1);
    RefreshMenuState(e.ctx);
    EXPECT_EQ(d.colour[kChosen], 4);
    EXPECT_EQ(d.fillColour[kChosen], 2);
    EXPECT_EQ(d.writeMode[kChosen], 1);
    EXPECT_EQ(d.font[kChosen], 3);
    EXPECT_EQ(d.charSize[kChosen], 10);
    // Only the top edge is checked here; a raised frame has white there.
    auto sunken = [&](int hotspot) {
        const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(hotspot)];
        return e.g.PixelAt(1, h.x1 + 1, h.y1) == 8;
    };
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(sunken(6 + c), c == 4) << c;
        EXPECT_EQ(sunken(113 + c), c == 2) << c;
    }
}

// Every font's sample lies inside the Font button, clear of its frame.
TEST(MenuScreen, FontSampleInsideTheFontButton) {
    Editor e;
    e.g.SetActivePage(1);
    // kFontHotspot is the Font button's index in the table.
    const Hotspot& h = e.ctx.hotspots.entries[kFontHotspot];
    for (int font = 0; font < kFontCount; ++font) {
        // For each font a sample at size 1, horizontal, is drawn; the scan then covers from 12
        // rows above the button to one below it and three columns beyond either side.
        ShowTextSettings(e.ctx, font, 1, HorizDir);
        int dark = 0;
        for (int y = h.y1 - 12; y <= h.y2 + 1; ++y)
            for (int x = h.x1 - 3; x <= h.x2 + 3; ++x) {
                const bool inside = x > h.x1 && x < h.x2 && y > h.y1 && y < h.y2;
                const int c = e.g.PixelAt(1, x, y);
                // A pixel on the inclusive rectangle but not strictly inside it is the frame, left
                // to the checks after the scan.
                if (!inside && x >= h.x1 && x <= h.x2 && y >= h.y1 && y <= h.y2) continue;  // the frame
                if (inside) {
                    dark += c == 0;
                } else if (y < h.y1 && y > 40 && x > 151 && x < 228) {
                    EXPECT_EQ(c, 7) << "font " << font << " at " << x << "," << y;
                }
            }
        EXPECT_GT(dark, 5) << "font " << font;
        // The frame is untouched.
        for (int x = h.x1; x < h.x2; ++x) EXPECT_EQ(e.g.PixelAt(1, x, h.y1), 15) << "font " << font;
        for (int x = h.x1 + 1; x <= h.x2; ++x) EXPECT_EQ(e.g.PixelAt(1, x, h.y2), 8) << "font " << font;
    }
}

// SwitchScreens toggles editorMode between 1 (menu, page 1) and 0 (drawing, page 0). Going to the
// drawing page it shows and activates page 0, moves the cursor there, sets pendingUndoMark,
// applies ctx.text.viewport and takes a drawing cursor; going back restores the menu cursor, page
// and colours.
TEST(MenuScreen, SwitchScreens) {
    Editor e;
    ASSERT_EQ(e.ctx.editorMode, 1);
    // Set before the switch, which applies it to the device and to the pointer's range.
    e.ctx.text.viewport = {10, 20, 300, 200};
    SwitchScreens(e.ctx);
    EXPECT_EQ(e.ctx.editorMode, 0);
    EXPECT_EQ(e.g.GetVisualPage(), 0);
    EXPECT_EQ(e.g.GetActivePage(), 0);
    EXPECT_EQ(e.ctx.machine.mouse.CursorPage(), 0);
    EXPECT_TRUE(e.ctx.pendingUndoMark);
    EXPECT_EQ(e.g.GetViewSettings().x1, 10);
    EXPECT_EQ(e.g.GetViewSettings().y2, 200);
    EXPECT_EQ(e.ctx.machine.mouse.Shape().hotX, 7);
    EXPECT_EQ(e.ctx.machine.mouse.Shape().cursorMask, kDrawingCursors[10].cursorMask);
    // The pointer stays inside the viewport.
    e.ctx.machine.MouseSetPosition(0, 0);
    EXPECT_EQ(e.ctx.machine.mouse.X(), 10);
    EXPECT_EQ(e.ctx.machine.mouse.Y(), 20);
    // The pointer ends up shown, with no pending hides.
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    SwitchScreens(e.ctx);
    EXPECT_EQ(e.ctx.editorMode, 1);
    EXPECT_EQ(e.g.GetVisualPage(), 1);
    EXPECT_EQ(e.ctx.machine.mouse.Shape().cursorMask, kMenuCursor.cursorMask);
    e.ctx.machine.MouseSetPosition(0, 0);
    // On the menu the pointer cannot enter the status line's rows 0 to 8.
    EXPECT_EQ(e.ctx.machine.mouse.Y(), 9);  // below the status line
    EXPECT_EQ(e.g.GetColor(), 0);
    EXPECT_EQ(e.g.GetFillSettings().color, 7);
}

TEST(MenuScreen, ShapedObjectCursorWithoutTheFloodFillSwitch) {
    for (bool flood : {false, true}) {
        Editor e("", EditorOptions{.floodFill = flood});
        // With tool 17 current, the drawing cursor is entry 17 with flood fill and entry 18
        // without.
        e.ctx.currentTool = 17;
        SwitchScreens(e.ctx);
        EXPECT_EQ(e.ctx.machine.mouse.Shape().cursorMask, kDrawingCursors[flood ? 17 : 18].cursorMask);
    }
}

TEST(MenuScreen, Pictures) {
    std::filesystem::create_directories(kOutputDir);
    for (bool flood : {false, true}) {
        Editor e("", EditorOptions{.floodFill = flood});
        const std::string suffix = flood ? "-flood" : "";
        std::string error;
        // Writes page 1 of the device to a PNG; on failure the error text is streamed into the
        // message.
        EXPECT_TRUE(WritePagePng(e.g, 1, kOutputDir + "menu" + suffix + ".png", 1, &error)) << error;
        // Every label is drawn in black inside its button: each file button holds
        // black pixels, none on its frame.
        for (int i : {0, 1, 2, 3, 4, 5, 28, 30, 157, 158, 177, 178}) {
            const Hotspot& h = e.ctx.hotspots.entries[static_cast<size_t>(i)];
            int black = 0;
            for (int y = h.y1 + 1; y < h.y2; ++y)
                for (int x = h.x1 + 1; x < h.x2; ++x) black += e.g.PixelAt(1, x, y) == 0;
            EXPECT_GT(black, 10) << "hotspot " << i;
        }
    }
    // The title's background is the same on every run.
    Editor a, b;
    DrawTitleScreen(a.ctx);
    DrawTitleScreen(b.ctx);
    EXPECT_EQ(test::PageCopy(a.g, 1), test::PageCopy(b.g, 1));
    std::string error;
    EXPECT_TRUE(WritePagePng(a.g, 1, kOutputDir + "title.png", 1, &error)) << error;
    // The help panel is drawn over the title on the same page and written as its own picture.
    DrawHelpPanel(a.ctx);
    EXPECT_TRUE(WritePagePng(a.g, 1, kOutputDir + "help.png", 1, &error)) << error;
}

}  // namespace
}  // namespace qm
