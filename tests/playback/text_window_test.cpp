// The text window: plain text printed in character cells in the five font sizes, wrapping
// and scrolling; the window, viewport, cursor and clearing commands; CopyScreenRows.
#include "playback/text_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../editor/editor_fixture.h"
#include "context.h"
#include "platform/headless_backend.h"
#include "platform/png_writer.h"
#include "scene/scene.h"

namespace qm {
namespace {

// Tests the playback text window by replaying scene nodes through a small dispatcher and comparing
// page 0 of the device with pages drawn independently. A Player builds a context on a headless
// machine and appends nodes to its scene. It then walks them from the first new node to the open
// command, sending "!|" nodes to their command handlers and every other node to TextOutput.
// Reference pages draw each character on a separate GraphicsDevice the way the font size table
// describes. The tests check the table, printing, wrapping and scrolling, the device settings left
// after printing, the w, v, *, e, E, g, H, >, m and 1K commands, and CopyScreenRows. The last test
// writes PNG pictures to look at by eye.
std::unique_ptr<Machine> Headless() {
    return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}));
}

// A context as replay leaves it for its commands: graphics on, page 0 active, playback
// mode on, a new scene.
struct Player {
    // The headless backend is given an empty list of script actions and a default DateTime.
    Context ctx{Headless()};
    // This reference is declared after ctx, and members initialise in declaration order, so
    // ctx.machine already exists when it is bound.
    GraphicsDevice& gfx = ctx.machine.gfx;

    // Graphics are initialised before the scene is created. With playbackMode set, the commands
    // take their parameters from the buffer rather than from the mouse, as the capture tests show
    // by clearing it.
    Player() {
        gfx.InitGraph();
        CreateScene(ctx.scene);
        ctx.playbackMode = true;
    }

    // Hands the current node to its command, as replay does, for the commands of the
    // text window; anything else is text.
    void Dispatch() {
        // A node counts as a command only if it has at least two bytes and starts with "!|". Both
        // bytes are stepped over, so each handler starts with the buffer cursor on its command
        // letter.
        CommandBuffer& b = ctx.scene.buffer;
        if (b.length >= 2 && CurrentByte(b) == '!' && b.bytes[b.cursor + 1] == '|') {
            AdvanceCursor(b);
            AdvanceCursor(b);
            switch (CurrentByte(b)) {
                // Each handler receives the whole context and reads the rest of its parameters
                // from the buffer itself.
                case 'w': return TextWindowCommand(ctx);
                case 'v': return ViewportCommand(ctx);
                case '*': return ResetWindowsCommand(ctx);
                case 'e': return EraseTextWindowCommand(ctx);
                case 'E': return EraseViewportCommand(ctx);
                case 'g': return GotoXYCommand(ctx);
                case 'H': return HomeCommand(ctx);
                case '>': return EraseEolCommand(ctx);
                case 'm': return MoveCommand(ctx);
                // "1K" is the one command with two letters. Any other character after "1" ends the
                // node without printing anything.
                case '1':
                    AdvanceCursor(b);
                    if (CurrentByte(b) == 'K') KillRegionsCommand(ctx);
                    return;
                // Unknown letters fall through to text output with the cursor already past "!|".
                // This is why "!|k12" prints "k12".
                default: break;
            }
        }
        // The open command at the end of the scene also arrives here. TextOutput prints nothing
        // for the last node, as TheLastNodeNeverPrints checks, so it has no effect on the page.
        TextOutput(ctx);
    }

    // Adds the nodes before the open command and plays them, then the open command.
    void Play(const std::vector<std::string>& nodes) {
        Scene& scene = ctx.scene;
        // The open command takes the first node's text. A node is reallocated when its
        // text changes, so it is found again from the node before it.
        SceneNode* before = scene.current->prev;
        // Each string goes into the open command's buffer, and OpenCommand then turns it into a
        // node ahead of a fresh open command. After the loop the scene ends with an empty open
        // command.
        for (const std::string& n : nodes) {
            AppendText(scene.buffer, n);
            OpenCommand(scene);
        }
        // The node before the first appended one was saved before the loop, so its next is the
        // first new node.
        scene.current = before->next;
        LoadBuffer(scene);
        // An empty node gets position 1, which is where a node's text starts. Positions count from
        // 1 in this buffer: elsewhere 3 is the "m" of "!|m0101" and 4 is the "K" of "!|1K".
        if (scene.buffer.length == 0) scene.buffer.cursor = 1;
        // Nodes are replayed in order, up to and including the trailing open command, which has no
        // next.
        for (;;) {
            Dispatch();
            if (!scene.current->next) break;
            MoveNext(scene);
        }
    }

    TextWindow& Window() { return ctx.text.window; }

    // Writes the window fields directly, without going through the "w" command, and sends the
    // cursor home. textWindowDefined follows the same rule the "w" parse tests show: both right
    // and bottom must be non-zero.
    void SetWindow(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint8_t size, uint8_t wrap = 1) {
        TextWindow& w = Window();
        w.left = left;
        w.top = top;
        w.right = right;
        w.bottom = bottom;
        w.fontSize = size;
        w.wrap = wrap;
        w.cursorCol = w.cursorRow = 0;
        ctx.text.textWindowDefined = right > 0 && bottom > 0;
    }

    // The whole screen in one colour; the device's viewport, fill and position as they were.
    void FillScreen(int colour) {
        // The viewport, fill and current position are saved first, because setting the
        // whole-screen viewport and drawing the bar both change them.
        const ViewPortType v = gfx.GetViewSettings();
        const FillSettingsType f = gfx.GetFillSettings();
        const int x = gfx.GetX(), y = gfx.GetY();
        // The viewport is widened to the whole screen so the bar covers every pixel, whatever
        // viewport a test has set.
        gfx.SetViewPort(0, 0, kScreenWidth - 1, kScreenHeight - 1, true);
        gfx.SetFillStyle(SolidFill, colour);
        gfx.Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
        // A user pattern is put back with SetFillPattern, using the pattern the device reports.
        // Any other style goes back through SetFillStyle with its colour.
        if (f.pattern == UserFill)
            gfx.SetFillPattern(gfx.GetFillPattern(), f.color);
        else
            gfx.SetFillStyle(f.pattern, f.color);
        // The saved clip flag is restored too, not just the corners.
        gfx.SetViewPort(v.x1, v.y1, v.x2, v.y2, v.clip);
        gfx.MoveTo(x, y);
    }
};

// Two base-36 digits, high one first. For example 639 gives 639 / 36 = 17 ("H") and 639 % 36 = 27
// ("R"), so "HR". The largest value is 1295, which gives "ZZ"; larger values wrap modulo 1296.
std::string MegaPair(int v) {
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {digits[v / 36 % 36], digits[v % 36]};
}

// The parameter order is left, top, right, bottom, then one wrap character and one size character,
// each formed as '0' + n. For example (2, 3, 20, 10, 1, 0) gives "!|w02030K0A10". A wrap of 17
// becomes "A", which the command reads back as 17.
std::string WindowCommand(int left, int top, int right, int bottom, int wrap, int size) {
    return "!|w" + MegaPair(left) + MegaPair(top) + MegaPair(right) + MegaPair(bottom) +
           static_cast<char>('0' + wrap) + static_cast<char>('0' + size);
}

// One character drawn in a cell exactly as the font size table describes, on a device
// of its own: the reference the text window is checked against.
void DrawReferenceChar(GraphicsDevice& g, int size, int column, int row, char ch) {
    // The cell origin in pixels is the column and row times the cell size of this font size.
    const TextFontMetrics m = TextMetrics(size);
    const int x = column * m.cellWidth, y = row * m.cellHeight;
    g.SetColor(7);
    // An EmptyFill bar paints the cell in the background colour, 0, before the glyph is drawn,
    // matching how the window clears each cell first.
    g.SetFillStyle(EmptyFill, 0);
    g.Bar(x, y, x + m.cellWidth - 1, y + m.cellHeight - 1);
    switch (size) {
        case 0:
        case 1:
            // Sizes 0 and 1 use the default bitmap font at scale 1, drawn at the cell's top left.
            // Size 1 cells are only 7 pixels wide.
            g.SetTextStyle(DefaultFont, HorizDir, 1);
            g.OutTextXY(x, y, std::string(1, ch));
            break;
        case 2:
            // Size 2 goes through the BIOS text calls on page 0 with attribute 7. The text row and
            // column are used directly, because size 2 cells are 8 by 14.
            g.BiosSetCursor(0, row, column);
            g.BiosWriteChar(0, static_cast<uint8_t>(ch), 7);
            break;
        case 3:
            // Size 3 uses the small font with user scaling of 5/4 by 3/2, and its reference point
            // is 4 pixels above the cell.
            g.SetTextStyle(SmallFont, HorizDir, 6);
            g.SetUserCharSize(5, 4, 3, 2);
            g.OutTextXY(x, y - 4, std::string(1, ch));
            break;
        // Size 4 uses scaling of 7/3 by 3/2 and is shifted 3 pixels right and 4 pixels up. Sizes
        // outside 0 to 4 only clear their cell.
        case 4:
            g.SetTextStyle(SmallFont, HorizDir, 6);
            g.SetUserCharSize(7, 3, 3, 2);
            g.OutTextXY(x + 3, y - 4, std::string(1, ch));
            break;
    }
}

// Rows of text drawn at a window's top left cell on a fresh device.
std::vector<uint8_t> ReferencePage(int size, int left, int top, const std::vector<std::string>& rows) {
    // A fresh device is used, so apart from the drawn characters the page is all 0.
    GraphicsDevice g;
    g.InitGraph();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            DrawReferenceChar(g, size, left + static_cast<int>(c), top + static_cast<int>(r), rows[r][c]);
    // The page is one byte per pixel with kScreenWidth bytes per row, which is how PageDifference
    // and the other helpers index it.
    return {g.PageData(0), g.PageData(0) + kPageBytes};
}

// Empty when page 0 equals the reference, else the first pixel that differs.
std::string PageDifference(const GraphicsDevice& g, const std::vector<uint8_t>& expected) {
    // The loop stops at the first difference and reports its x and y, found from the byte index by
    // modulo and division by the row width. expected must hold at least kPageBytes bytes.
    for (int i = 0; i < kPageBytes; ++i)
        if (g.PageData(0)[i] != expected[i])
            return "pixel (" + std::to_string(i % kScreenWidth) + ", " + std::to_string(i / kScreenWidth) + ") is " +
                   std::to_string(g.PageData(0)[i]) + ", expected " + std::to_string(expected[i]);
    return {};
}

// Both corners are inclusive. The check returns false at the first pixel that has a different
// colour.
bool AllPixels(const GraphicsDevice& g, int x0, int y0, int x1, int y1, int colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (g.PixelAt(0, x, y) != colour) return false;
    return true;
}

// Counts the page-0 pixels whose colour differs from colour. With 0 this is the number of lit
// pixels, which guards against passing a comparison between two blank pages.
int CountNot(const GraphicsDevice& g, int colour) {
    int n = 0;
    for (int i = 0; i < kPageBytes; ++i) n += g.PageData(0)[i] != colour;
    return n;
}

// --- the font size table -----------------------------------------------------------------

TEST(TextWindowMetrics, RowsOfTheFontSizeTable) {
    struct Case {
        int size, cw, ch, lastColumn, lastRow;
    };
    // The last column is 640 divided by the cell width, minus one, and the last row is 350 divided
    // by the cell height, minus one, both rounded down. For example 640 / 7 = 91.4 gives 90, and
    // 350 / 8 = 43.75 gives 42. Sizes 5 and -1 fall back to size 0's row.
    for (Case c : {Case{0, 8, 8, 79, 42}, Case{1, 7, 8, 90, 42}, Case{2, 8, 14, 79, 24}, Case{3, 7, 14, 90, 24},
                   Case{4, 16, 14, 39, 24}, Case{5, 8, 8, 79, 42}, Case{-1, 8, 8, 79, 42}}) {
        const TextFontMetrics m = TextMetrics(c.size);
        EXPECT_EQ(m.cellWidth, c.cw) << "size " << c.size;
        EXPECT_EQ(m.cellHeight, c.ch) << "size " << c.size;
        EXPECT_EQ(m.lastColumn, c.lastColumn) << "size " << c.size;
        EXPECT_EQ(m.lastRow, c.lastRow) << "size " << c.size;
    }
}

TEST(TextWindowReset, DefaultsAndTheWholeScreenViewport) {
    Player p;
    // Every field ResetTextWindow touches is set to something other than its default first,
    // including the device's own viewport, so each expectation below shows a real change.
    p.SetWindow(3, 4, 30, 20, 4, 0);
    p.Window().cursorCol = 5;
    p.Window().cursorRow = 6;
    p.ctx.text.viewport = {10, 20, 300, 200};
    p.gfx.SetViewPort(10, 20, 300, 200, true);
    p.ctx.text.viewportDefined = true;

    // The reset restores the defaults (font size 2, wrap 1, colour 7), sets all four corners to 0
    // so no window is defined, and clips the device to the whole screen.
    ResetTextWindow(p.ctx);
    const TextWindow& w = p.Window();
    EXPECT_EQ(w.left, 0);
    EXPECT_EQ(w.top, 0);
    EXPECT_EQ(w.right, 0);
    EXPECT_EQ(w.bottom, 0);
    EXPECT_EQ(w.fontSize, 2);
    EXPECT_EQ(w.wrap, 1);
    EXPECT_EQ(w.cursorCol, 0);
    EXPECT_EQ(w.cursorRow, 0);
    EXPECT_EQ(w.colour, 7);
    EXPECT_EQ(p.ctx.text.viewport.left, 0);
    EXPECT_EQ(p.ctx.text.viewport.top, 0);
    EXPECT_EQ(p.ctx.text.viewport.right, 639);
    EXPECT_EQ(p.ctx.text.viewport.bottom, 349);
    EXPECT_FALSE(p.ctx.text.textWindowDefined);
    EXPECT_FALSE(p.ctx.text.viewportDefined);
    const ViewPortType v = p.gfx.GetViewSettings();
    EXPECT_EQ(v.x1, 0);
    EXPECT_EQ(v.y1, 0);
    EXPECT_EQ(v.x2, 639);
    EXPECT_EQ(v.y2, 349);
    EXPECT_TRUE(v.clip);
}

// --- printing ----------------------------------------------------------------------------------

TEST(TextWindowPrint, EachFontSizeDrawsWhereItsRowSays) {
    // A new Player is made for each size, so every page starts blank.
    for (int size = 0; size <= 4; ++size) {
        Player p;
        // Columns 2 to 20, rows 3 to 10; the cursor on the window's third row.
        p.Play({WindowCommand(2, 3, 20, 10, 1, size), "!|g0002", "Ag"});
        // Row 2 of the window is screen row 3 + 2 = 5, and printing starts at the window's column
        // 2.
        const std::string diff = PageDifference(p.gfx, ReferencePage(size, 2, 3 + 2, {"Ag"}));
        EXPECT_TRUE(diff.empty()) << "size " << size << ": " << diff;
        EXPECT_GT(CountNot(p.gfx, 0), 20) << "size " << size;
        // Every lit pixel must be colour 7; no other colour may be drawn.
        for (int i = 0; i < kPageBytes; ++i)
            if (p.gfx.PageData(0)[i] != 0) { ASSERT_EQ(p.gfx.PageData(0)[i], 7) << "size " << size; }
        // After a node is printed, the cursor keeps the column where the text ended and moves one
        // row down. Here that is column 2 and window row 3.
        EXPECT_EQ(p.Window().cursorCol, 2) << "size " << size;
        EXPECT_EQ(p.Window().cursorRow, 3) << "size " << size;
    }
}

TEST(TextWindowPrint, BitmapAndBiosSizesStayInsideTheirCells) {
    struct Case {
        int size;
        int x0, y0, x1, y1;  // the cells of "Ag" at column 2 + 0..1, row 5
    };
    // These are the pixel bounds of window columns 0 and 1, which are screen columns 2 and 3, on
    // screen row 5. For size 0: x 16 to 31 and y 40 to 47. For size 2: x 16 to 31 and y 70 to 83.
    for (Case c : {Case{0, 16, 40, 31, 47}, Case{1, 14, 40, 28, 47}, Case{2, 16, 70, 31, 83}}) {
        Player p;
        p.Play({WindowCommand(2, 3, 20, 10, 1, c.size), "!|g0002", "Ag"});
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (p.gfx.PixelAt(0, x, y) != 0) {
                    // Only size 1 gets one more pixel to the right, beyond the x1 given in its
                    // case.
                    ASSERT_TRUE(x >= c.x0 && x <= c.x1 + (c.size == 1 ? 1 : 0) && y >= c.y0 && y <= c.y1)
                        << "size " << c.size << " lit at " << x << "," << y;
                }
    }
}

TEST(TextWindowPrint, StrokedSizesSitFourPixelsAboveTheCell) {
    // The glyph's reference point is the cell's top left raised by 4 pixels, and for size 4
    // moved right by 3, with the small font at size 6 and the table's user size.
    struct Case {
        int size, dx;
    };
    for (Case c : {Case{3, 0}, Case{4, 3}}) {
        Player p;
        // "H" is an ordinary text node. With the window's top left at column 5 and row 6, it lands
        // in screen cell (5, 6).
        p.Play({WindowCommand(5, 6, 30, 12, 1, c.size), "H"});
        GraphicsDevice g;
        g.InitGraph();
        g.SetColor(7);
        g.SetTextStyle(SmallFont, HorizDir, 6);
        g.SetUserCharSize(c.size == 3 ? 5 : 7, c.size == 3 ? 4 : 3, 3, 2);
        // Both stroked sizes have cells 14 pixels high. Only the cell width differs, 7 or 16.
        const int x = 5 * TextMetrics(c.size).cellWidth, y = 6 * 14;
        g.OutTextXY(x + c.dx, y - 4, "H");
        // The whole page is compared with the directly drawn glyph, so any pixel the window adds
        // outside the glyph also fails the test.
        for (int i = 0; i < kPageBytes; ++i) ASSERT_EQ(p.gfx.PageData(0)[i], g.PageData(0)[i]) << "size " << c.size;
        EXPECT_GT(CountNot(p.gfx, 0), 10);
    }
}

TEST(TextWindowPrint, EachCellIsClearedBeforeItsCharacter) {
    // A space in the fourth column of row 2 of a window at column 1, row 2: exactly that
    // cell goes to the background.
    for (int size = 0; size <= 4; ++size) {
        Player p;
        // The colour-9 background makes the cleared cell visible: a space draws no glyph, so only
        // the cell clearing can turn it to 0.
        p.FillScreen(9);
        p.Play({WindowCommand(1, 2, 10, 8, 1, size), "!|g0002", "abc "});
        const TextFontMetrics m = TextMetrics(size);
        // The space is the fourth character, so it sits in column 1 + 3. The cursor's row 2 is
        // screen row 2 + 2.
        const int x0 = (1 + 3) * m.cellWidth, y0 = (2 + 2) * m.cellHeight;
        EXPECT_TRUE(AllPixels(p.gfx, x0, y0, x0 + m.cellWidth - 1, y0 + m.cellHeight - 1, 0)) << "size " << size;
        // The cell to the right, where nothing was printed, and the row below it keep colour 9. So
        // only the printed cells are cleared.
        EXPECT_EQ(p.gfx.PixelAt(0, x0 + m.cellWidth, y0 + m.cellHeight / 2), 9) << "size " << size;
        EXPECT_EQ(p.gfx.PixelAt(0, x0 + 2, y0 + m.cellHeight), 9) << "size " << size;
        EXPECT_EQ(p.gfx.PixelAt(0, 0, 0), 9) << "size " << size;
    }
}

TEST(TextWindowPrint, EdgeCasesThatPrintNothing) {
    struct Case {
        const char* what;
        std::string window;  // the "w" command
        bool noTextOutput;
    };
    for (const Case& c : {Case{"right 0", WindowCommand(0, 0, 0, 10, 1, 0), false},
                          Case{"bottom 0", WindowCommand(0, 0, 10, 0, 1, 0), false},
                          Case{"both 0", WindowCommand(3, 3, 0, 0, 1, 2), false},
                          Case{"no text output", WindowCommand(0, 0, 30, 10, 1, 0), true}}) {
        Player p;
        // The noTextOutput setting suppresses printing even with a window that is defined.
        p.ctx.settings.noTextOutput = c.noTextOutput;
        p.Play({c.window});
        // The cursor is set after the window command, so the checks below show that the text nodes
        // did not move it.
        p.Window().cursorCol = 3;
        p.Window().cursorRow = 4;
        // Also covered are an empty node and an unknown command, which falls through to text
        // output. None of them may draw or move the cursor.
        p.Play({"Hello", "", "!|k and more"});
        EXPECT_EQ(CountNot(p.gfx, 0), 0) << c.what;
        EXPECT_EQ(p.Window().cursorCol, 3) << c.what;
        EXPECT_EQ(p.Window().cursorRow, 4) << c.what;
    }
}

TEST(TextWindowPrint, TheLastNodeNeverPrints) {
    Player p;
    p.Play({WindowCommand(0, 0, 30, 10, 1, 0)});
    // The open command holds text: replay hands it to text output like any node.
    AppendText(p.ctx.scene.buffer, "open");
    p.ctx.scene.buffer.cursor = 1;
    ASSERT_EQ(p.ctx.scene.current->next, nullptr);
    TextOutput(p.ctx);
    EXPECT_EQ(CountNot(p.gfx, 0), 0);
    EXPECT_EQ(p.Window().cursorRow, 0);
}

TEST(TextWindowPrint, UnknownCommandPrintsFromItsLetter) {
    Player p;
    p.Play({WindowCommand(0, 0, 30, 10, 1, 0), "!|k12"});
    const std::string diff = PageDifference(p.gfx, ReferencePage(0, 0, 0, {"k12"}));
    EXPECT_TRUE(diff.empty()) << diff;
}

TEST(TextWindowPrint, EveryNodeStartsANewRowAndEmptyNodesOnlyMoveDown) {
    Player p;
    // The empty node still takes a row, so "two" is printed on row 2 and the cursor ends on row 3,
    // at the column after "two".
    p.Play({WindowCommand(0, 0, 30, 10, 1, 0), "one", "", "two"});
    EXPECT_EQ(p.Window().cursorRow, 3);
    EXPECT_EQ(p.Window().cursorCol, 3);
    const std::string diff = PageDifference(p.gfx, ReferencePage(0, 0, 0, {"one", "", "two"}));
    EXPECT_TRUE(diff.empty()) << diff;
}

// --- wrapping and scrolling -----------------------------------------------------------------

TEST(TextWindowWrap, LongLinesWrapAndScrollOrAreCut) {
    struct Case {
        int wrap;
        std::vector<std::string> nodes;
        std::vector<std::string> rows;  // what the window shows afterwards
        int cursorCol, cursorRow;
    };
    // A window of 5 columns and 3 rows at the screen's top left.
    const std::vector<Case> cases = {
        {1, {"ABCDEFGHIJKLM"}, {"ABCDE", "FGHIJ", "KLM"}, 3, 3},
        // The third row fills; the fourth scrolls the window up by a row.
        {1, {"ABCDEFGHIJKLMNOPQ"}, {"FGHIJ", "KLMNO", "PQ"}, 2, 3},
        // Exactly one row: the wrap moves down a row, and the next node a row further.
        {1, {"ABCDE", "xy"}, {"ABCDE", "", "xy"}, 2, 3},
        // The next node starts below the window: it scrolls first.
        {1, {"one", "two", "tre", "four"}, {"two", "tre", "four"}, 4, 3},
        {1, {"a", "b", "c", "d", "e"}, {"c", "d", "e"}, 1, 3},
        {0, {"ABCDEFGH", "XY"}, {"ABCDE", "XY"}, 2, 2},
        {2, {"ABCDEFGH", "XY"}, {"ABCDE", "XY"}, 2, 2},
        {17, {"ABCDEFGHIJKL", "Z"}, {"ABCDE", "Z"}, 1, 2},
    };
    // All five sizes run the same cases, because the wrapping and scrolling checks do not depend
    // on the cell size.
    for (int size = 0; size <= 4; ++size)
        for (const Case& c : cases) {
            Player p;
            // The window is columns 0 to 4 and rows 0 to 2. A cursor on row 3 is below the window,
            // and the next printed row scrolls first.
            std::vector<std::string> nodes = {WindowCommand(0, 0, 4, 2, c.wrap, size)};
            nodes.insert(nodes.end(), c.nodes.begin(), c.nodes.end());
            p.Play(nodes);
            // The wrap value is kept as read. The cases show that only 1 wraps: 0, 2 and 17 all
            // cut the line at the window's right edge.
            ASSERT_EQ(p.Window().wrap, c.wrap);
            EXPECT_EQ(p.Window().cursorCol, c.cursorCol) << "size " << size << " " << c.nodes[0];
            EXPECT_EQ(p.Window().cursorRow, c.cursorRow) << "size " << size << " " << c.nodes[0];
            if (size <= 2) {  // the stroked sizes reach above their cells, so scrolling moves parts of glyphs
                const std::string diff = PageDifference(p.gfx, ReferencePage(size, 0, 0, c.rows));
                EXPECT_TRUE(diff.empty()) << "size " << size << " " << c.nodes[0] << ": " << diff;
            }
        }
}

TEST(TextWindowWrap, ScrollingMovesOnlyTheWindowsByteColumns) {
    // A window at columns 3 to 7 (pixels 24 to 63), rows 2 to 4, size 0, on a screen of
    // colour 9: a scroll moves the window's rows up and clears its bottom row; what lies
    // outside the window's columns and rows stays.
    Player p;
    p.FillScreen(9);
    // "a", "b" and "c" fill rows 2 to 4. "d" finds the cursor below the window, scrolls, and is
    // printed on the bottom row.
    p.Play({WindowCommand(3, 2, 7, 4, 1, 0), "a", "b", "c", "d"});
    EXPECT_EQ(p.Window().cursorRow, 3);
    // Rows 1 and 2 moved up a row, each with the colour-9 cells right of its character;
    // the bottom row was cleared by the scroll, and "d" printed in it.
    GraphicsDevice g;
    g.InitGraph();
    g.SetFillStyle(SolidFill, 9);
    // The reference starts as the colour-9 screen. Only the window's columns 24 to 63 and rows 16
    // to 39 differ.
    g.Bar(0, 0, 639, 349);
    g.SetFillStyle(EmptyFill, 0);
    // The cells of "b" and "c" were cleared when they were printed, one cell each, and then moved
    // up with their rows. This covers x 24 to 31 and y 16 to 31.
    g.Bar(24, 16, 31, 31);
    // The whole bottom row of the window, y 32 to 39, was cleared by the scroll before "d" was
    // drawn.
    g.Bar(24, 32, 63, 39);
    g.SetColor(7);
    g.OutTextXY(24, 16, "b");
    g.OutTextXY(24, 24, "c");
    g.OutTextXY(24, 32, "d");
    const std::vector<uint8_t> expected(g.PageData(0), g.PageData(0) + kPageBytes);
    const std::string diff = PageDifference(p.gfx, expected);
    EXPECT_TRUE(diff.empty()) << diff;
    // Right of the window and below it nothing changed.
    EXPECT_TRUE(AllPixels(p.gfx, 64, 0, 639, 349, 9));
    EXPECT_TRUE(AllPixels(p.gfx, 0, 40, 639, 349, 9));
    EXPECT_TRUE(AllPixels(p.gfx, 0, 0, 23, 349, 9));
    // The bottom row of the window was cleared by the last scroll, then "d" drawn in it.
    EXPECT_TRUE(AllPixels(p.gfx, 32, 32, 63, 39, 0));
}

TEST(TextWindowWrap, HostileWindowsEnd) {
    struct Case {
        const char* what;
        uint16_t left, top, right, bottom, cursorCol, cursorRow;
        uint8_t size, wrap;
    };
    // These windows have extreme, reversed or far off-screen corners, one with the cursor at
    // 65535. The test only needs playback of 4000 characters and one more node to finish.
    for (const Case& c : {Case{"65535 columns", 0, 0, 65535, 65535, 0, 0, 0, 1},
                          Case{"cursor at the end", 0, 0, 65535, 65535, 65535, 65535, 2, 1},
                          Case{"right left of left", 50, 0, 10, 5, 0, 0, 3, 1},
                          Case{"bottom above top", 0, 40, 10, 5, 0, 70, 4, 1},
                          Case{"two columns", 0, 0, 1, 3, 0, 0, 1, 1},
                          Case{"far away", 60000, 60000, 65000, 65000, 0, 0, 2, 0}}) {
        Player p;
        p.SetWindow(c.left, c.top, c.right, c.bottom, c.size, c.wrap);
        p.Window().cursorCol = c.cursorCol;
        p.Window().cursorRow = c.cursorRow;
        p.Play({std::string(4000, 'x'), "y"});
        SUCCEED() << c.what;
        const ViewPortType v = p.gfx.GetViewSettings();
        // After all that printing, the device viewport still ends at the screen's right edge.
        EXPECT_EQ(v.x2, 639) << c.what;
    }
}

// --- what text output leaves on the device ------------------------------------------------

TEST(TextWindowPrint, RestoresEveryDeviceSettingItChanged) {
    for (int size = 0; size <= 4; ++size)
        for (uint8_t fillStyle : {uint8_t{3}, uint8_t{UserFill}}) {
            Player p;
            DrawState& d = p.ctx.drawState;
            // The drawing state recorded as in effect is set only in the context, never on the
            // device. The checks below show that text output leaves the device matching these
            // values.
            d.fillStyle[kInEffect] = fillStyle;
            d.fillColour[kInEffect] = 5;
            d.fillPattern[kInEffect] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
            d.colour[kInEffect] = 12;
            d.font[kInEffect] = TriplexFont;
            d.textDirection[kInEffect] = VertDir;
            d.charSize[kInEffect] = 4;
            // The viewport parameters decode as 0A = 10, 0K = 20, HJ = 17 * 36 + 19 = 631 and 9A =
            // 9 * 36 + 10 = 334.
            p.Play({WindowCommand(1, 1, 30, 10, 1, size), "!|v0A0KHJ9A"});
            const GraphicsViewport vp = p.ctx.text.viewport;
            ASSERT_EQ(vp.left, 10);
            ASSERT_EQ(vp.top, 20);
            ASSERT_EQ(vp.right, 631);
            ASSERT_EQ(vp.bottom, 334);
            // The current position is moved after the commands, so the test can check that
            // printing restores it.
            p.gfx.MoveTo(33, 44);

            p.Play({"text in the window"});
            EXPECT_GT(CountNot(p.gfx, 0), 0);
            const FillSettingsType f = p.gfx.GetFillSettings();
            // The fill style and colour come from drawState. A user fill also brings back its
            // pattern.
            EXPECT_EQ(f.pattern, fillStyle) << "size " << size;
            EXPECT_EQ(f.color, 5) << "size " << size;
            if (fillStyle == UserFill) { EXPECT_EQ(p.gfx.GetFillPattern(), d.fillPattern[kInEffect]); }
            EXPECT_EQ(p.gfx.GetColor(), 12) << "size " << size;
            const TextSettingsType t = p.gfx.GetTextSettings();
            EXPECT_EQ(t.font, TriplexFont) << "size " << size;
            EXPECT_EQ(t.direction, VertDir) << "size " << size;
            EXPECT_EQ(t.charSize, 4) << "size " << size;
            const ViewPortType v = p.gfx.GetViewSettings();
            EXPECT_EQ(v.x1, 10);
            EXPECT_EQ(v.y1, 20);
            EXPECT_EQ(v.x2, 631);
            EXPECT_EQ(v.y2, 334);
            EXPECT_TRUE(v.clip);
            EXPECT_EQ(p.gfx.GetX(), 33) << "size " << size;
            EXPECT_EQ(p.gfx.GetY(), 44) << "size " << size;
            // The user character size is 1/1 again: a user-sized font measures as one that
            // was never scaled.
            p.gfx.SetTextStyle(SmallFont, HorizDir, kUserCharSize);
            GraphicsDevice fresh;
            // The comparison device sets the 1/1 scaling explicitly, so it measures the same text
            // unscaled.
            fresh.SetUserCharSize(1, 1, 1, 1);
            fresh.SetTextStyle(SmallFont, HorizDir, kUserCharSize);
            EXPECT_EQ(p.gfx.TextWidth("Wide text"), fresh.TextWidth("Wide text")) << "size " << size;
            EXPECT_EQ(p.gfx.TextHeight("Wide text"), fresh.TextHeight("Wide text")) << "size " << size;
        }
}

// --- the commands ---------------------------------------------------------------------------

TEST(WindowCommandsW, ParsesTheWindow) {
    struct Case {
        std::string command;
        uint16_t left, top, right, bottom;
        uint8_t wrap, size;
        bool defined;
    };
    for (const Case& c : {
             // The base-36 pairs decode as 14 = 40 and 0F = 15. A size character of 7 or A becomes
             // 0, while 3 and 4 are kept. The wrap character is stored as its offset from "0",
             // even for a space or a 9.
             Case{"!|w0000140F12", 0, 0, 40, 15, 1, 2, true},
             Case{"!|w0000140F17", 0, 0, 40, 15, 1, 0, true},  // font size "7": 0
             Case{"!|w0102030400", 1, 2, 3, 4, 0, 0, true},
             Case{"!|w0102030414", 1, 2, 3, 4, 1, 4, true},
             Case{"!|w0102030413", 1, 2, 3, 4, 1, 3, true},
             Case{"!|w010203041A", 1, 2, 3, 4, 1, 0, true},
             Case{"!|w01020304 5", 1, 2, 3, 4, static_cast<uint8_t>(' ' - '0'), 0, true},
             Case{"!|w0102030491", 1, 2, 3, 4, 9, 1, true},
             Case{"!|w0000000A12", 0, 0, 0, 10, 1, 2, false},
             Case{"!|w00000A0012", 0, 0, 10, 0, 1, 2, false},
             Case{"!|wZZZZZZZZ12", 1295, 1295, 1295, 1295, 1, 2, true},
         }) {
        Player p;
        // The cursor is set before the command so that the test can show the command leaves it
        // unchanged.
        p.Window().cursorCol = 7;
        p.Window().cursorRow = 8;
        p.Play({c.command});
        const TextWindow& w = p.Window();
        EXPECT_EQ(w.left, c.left) << c.command;
        EXPECT_EQ(w.top, c.top) << c.command;
        EXPECT_EQ(w.right, c.right) << c.command;
        EXPECT_EQ(w.bottom, c.bottom) << c.command;
        EXPECT_EQ(w.wrap, c.wrap) << c.command;
        EXPECT_EQ(w.fontSize, c.size) << c.command;
        EXPECT_EQ(p.ctx.text.textWindowDefined, c.defined) << c.command;
        EXPECT_EQ(w.cursorCol, 7) << c.command;  // the cursor is not moved
        EXPECT_EQ(w.cursorRow, 8) << c.command;
        // The node's text is checked after parsing. Unlike "v" and "g", the "w" command does not
        // rewrite its parameters.
        EXPECT_EQ(p.ctx.scene.head->next->View(), c.command) << "not normalised";
    }
}

// In capture mode the command takes its window from the mouse, not from the buffer: a
// right click before any drag records the whole screen of the chosen font size.
TEST(WindowCommandsW, CaptureTakesTheMouse) {
    // The editor fixture scripts a wait, a right click and another wait. Taking playbackMode off
    // makes the command read the mouse.
    test::Editor capture("wait 20\nclick right\nwait 50\n");
    capture.ctx.text.window.fontSize = 0;
    capture.ctx.text.window.wrap = 1;
    capture.ctx.playbackMode = false;
    TextWindowCommand(capture.ctx);
    // 27 = 2 * 36 + 7 = 79 and 16 = 36 + 6 = 42, which are size 0's last column and last row. They
    // are followed by wrap 1 and size 0.
    EXPECT_EQ(capture.ctx.scene.head->next->View(), "!|w00002716" "10");  // columns 0-79, rows 0-42
    EXPECT_TRUE(capture.ctx.text.textWindowDefined);
    EXPECT_EQ(capture.g.GetActivePage(), 1);
}

TEST(WindowCommandsV, SetsTheViewportAndNormalises) {
    struct Case {
        std::string command;
        bool compact;
        bool accepted;
        uint16_t left, top, right, bottom;
        std::string stored;  // the node afterwards
    };
    for (const Case& c : {
             // With compactParams, the last parameter loses its leading 0 and any trailing spaces.
             // Without it, a one-digit last parameter gets a leading 0.
             Case{"!|v0A0KHJ9A", true, true, 10, 20, 631, 334, "!|v0A0KHJ9A"},
             Case{"!|v00000A05", true, true, 0, 0, 10, 5, "!|v00000A5"},
             Case{"!|v00000A5", false, true, 0, 0, 10, 5, "!|v00000A05"},
             Case{"!|v00000A5  ", true, true, 0, 0, 10, 5, "!|v00000A5"},
             Case{"!|v0000HR9P", true, true, 0, 0, 639, 349, "!|v0000HR9P"},
             // Off the screen or reversed: the device keeps its viewport, and so do we.
             Case{"!|v0000HS9P", true, false, 0, 0, 0, 0, "!|v0000HS9P"},
             Case{"!|v00009R9Q", true, false, 0, 0, 0, 0, "!|v00009R9Q"},
             Case{"!|v0A0A0505", true, false, 0, 0, 0, 0, "!|v0A0A055"},
         }) {
        Player p;
        p.ctx.settings.compactParams = c.compact;
        // A first, valid viewport of 1, 2, 3, 4 gives the rejected cases something to keep. This
        // is also why viewportDefined is true in every case.
        p.Play({"!|v01020304"});
        p.Play({c.command});
        const uint16_t l = c.accepted ? c.left : 1, t = c.accepted ? c.top : 2;
        const uint16_t r = c.accepted ? c.right : 3, b = c.accepted ? c.bottom : 4;
        const GraphicsViewport& vp = p.ctx.text.viewport;
        EXPECT_EQ(vp.left, l) << c.command;
        EXPECT_EQ(vp.top, t) << c.command;
        EXPECT_EQ(vp.right, r) << c.command;
        EXPECT_EQ(vp.bottom, b) << c.command;
        const ViewPortType v = p.gfx.GetViewSettings();
        EXPECT_EQ(v.x1, l) << c.command;
        EXPECT_EQ(v.y1, t) << c.command;
        EXPECT_EQ(v.x2, r) << c.command;
        EXPECT_EQ(v.y2, b) << c.command;
        EXPECT_TRUE(v.clip);
        EXPECT_TRUE(p.ctx.text.viewportDefined) << c.command;
        // The command's node is the one before the trailing open command.
        EXPECT_EQ(p.ctx.scene.Last()->prev->View(), c.stored) << c.command;
    }
}

// A right click before any drag records the viewport as it was.
TEST(WindowCommandsV, CaptureTakesTheMouse) {
    test::Editor capture("wait 20\nclick right\nwait 50\n");
    // With no drag, the stored corners are the previous viewport: 300 = 8 * 36 + 12 is "8C" and
    // 200 = 5 * 36 + 20 is "5K".
    capture.ctx.text.viewport = {10, 20, 300, 200};
    capture.ctx.playbackMode = false;
    ViewportCommand(capture.ctx);
    EXPECT_EQ(capture.ctx.scene.head->next->View(), "!|v0A0K8C5K");
    EXPECT_TRUE(capture.ctx.text.viewportDefined);
    // The device keeps the menu's whole-screen viewport until the drawing screen is entered.
    EXPECT_EQ(capture.g.GetViewSettings().x2, 639);
}

TEST(WindowCommandsReset, ResetsPaletteViewportWindowAndClearsTheScreen) {
    for (uint8_t fillStyle : {uint8_t{4}, uint8_t{UserFill}}) {
        Player p;
        DrawState& d = p.ctx.drawState;
        d.fillStyle[kInEffect] = fillStyle;
        d.fillColour[kInEffect] = 6;
        d.fillPattern[kInEffect] = {1, 2, 3, 4, 5, 6, 7, 8};
        // The window uses size 3, and the cursor is moved to 5, 6. "6464" sets the viewport's
        // right and bottom to 220.
        p.Play({WindowCommand(2, 3, 30, 12, 1, 3), "!|g0506", "!|v0A0A6464"});
        p.gfx.SetPalette(3, 40);
        p.gfx.SetPalette(15, 1);
        p.FillScreen(9);
        p.ctx.regions.regionCount = 5;
        p.ctx.clipboard.image.assign(100, 0xAB);
        p.ctx.clipboard.size = 100;
        p.ctx.clipboard.width = 7;
        p.ctx.clipboard.height = 9;

        p.Play({"!|*"});
        const PaletteType pal = p.gfx.GetPalette();
        // This is the palette the reset restores. Entries 3 and 15 were changed above.
        const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(pal.colors[i], expected[i]) << i;
        const ViewPortType v = p.gfx.GetViewSettings();
        EXPECT_EQ(v.x1, 0);
        EXPECT_EQ(v.y1, 0);
        EXPECT_EQ(v.x2, 639);
        EXPECT_EQ(v.y2, 349);
        EXPECT_EQ(p.ctx.text.viewport.left, 0);
        EXPECT_EQ(p.ctx.text.viewport.right, 639);
        EXPECT_EQ(p.ctx.text.viewport.bottom, 349);
        const TextWindow& w = p.Window();
        EXPECT_EQ(w.left, 0);
        EXPECT_EQ(w.top, 0);
        EXPECT_EQ(w.right, 0);
        EXPECT_EQ(w.bottom, 0);
        // The reset clears only the window's corners. The cursor and font size stay as the
        // commands left them.
        EXPECT_EQ(w.cursorCol, 5);  // the cursor is not moved
        EXPECT_EQ(w.cursorRow, 6);
        EXPECT_EQ(w.fontSize, 3);
        // The whole screen is cleared to 0, even though it was filled with 9 and the viewport was
        // smaller.
        EXPECT_EQ(CountNot(p.gfx, 0), 0);
        const FillSettingsType f = p.gfx.GetFillSettings();
        // The fill is put back to the drawState values in effect, including a user pattern.
        EXPECT_EQ(f.pattern, fillStyle);
        EXPECT_EQ(f.color, 6);
        if (fillStyle == UserFill) { EXPECT_EQ(p.gfx.GetFillPattern(), d.fillPattern[kInEffect]); }
        EXPECT_EQ(p.ctx.regions.regionCount, 0);
        EXPECT_EQ(p.ctx.clipboard.size, 0);
        EXPECT_TRUE(p.ctx.clipboard.image.empty());
        // No window any more: text prints nothing.
        p.Play({"after"});
        EXPECT_EQ(CountNot(p.gfx, 0), 0);
    }
}

TEST(WindowCommandsErase, TextWindowToTheBackground) {
    struct Case {
        std::string window;
        int x0, y0, x1, y1;  // the erased pixels, or x1 < x0 for none
    };
    // The erased pixels are window columns 2 to 10 and rows 3 to 5 times each size's cell. Size 1
    // gives x 14 to 76 (11 * 7 - 1). Size 4 gives x 32 to 175 (11 * 16 - 1). A right of 0 means no
    // window, so nothing is erased.
    for (const Case& c : {Case{WindowCommand(2, 3, 10, 5, 1, 0), 16, 24, 87, 47},
                          Case{WindowCommand(2, 3, 10, 5, 1, 1), 14, 24, 76, 47},
                          Case{WindowCommand(2, 3, 10, 5, 1, 2), 16, 42, 87, 83},
                          Case{WindowCommand(2, 3, 10, 5, 1, 4), 32, 42, 175, 83},
                          Case{WindowCommand(2, 3, 0, 5, 1, 0), 0, 0, -1, -1}}) {
        Player p;
        p.ctx.drawState.fillStyle[kInEffect] = 7;
        p.ctx.drawState.fillColour[kInEffect] = 2;
        // The viewport is set to (10, 10)-(220, 220), and the cursor is moved before the erase so
        // its reset to home is visible.
        p.Play({c.window, "!|v0A0A6464", "!|g0302"});
        p.FillScreen(9);
        p.gfx.MoveTo(5, 5);
        p.Play({"!|e"});
        int erased = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                ASSERT_EQ(p.gfx.PixelAt(0, x, y), inside ? 0 : 9) << c.window << " at " << x << "," << y;
                erased += inside;
            }
        EXPECT_EQ(p.Window().cursorCol, 0);
        EXPECT_EQ(p.Window().cursorRow, 0);
        // The erase fills with the background and then restores the fill from drawState. It also
        // keeps the viewport set above.
        EXPECT_EQ(p.gfx.GetFillSettings().pattern, 7);
        EXPECT_EQ(p.gfx.GetFillSettings().color, 2);
        EXPECT_EQ(p.gfx.GetViewSettings().x1, 10);
        EXPECT_EQ(p.gfx.GetViewSettings().y2, 220);
    }
}

TEST(WindowCommandsErase, GraphicsViewportToColourZero) {
    Player p;
    p.ctx.drawState.fillStyle[kInEffect] = UserFill;
    p.ctx.drawState.fillColour[kInEffect] = 3;
    p.ctx.drawState.fillPattern[kInEffect] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0};
    // 1E = 36 + 14 = 50 and 2Q = 2 * 36 + 26 = 98.
    p.Play({"!|v0A0K1E2Q"});  // (10, 20)-(50, 98)
    p.FillScreen(9);
    p.Play({"!|E"});
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool inside = x >= 10 && x <= 50 && y >= 20 && y <= 98;
            ASSERT_EQ(p.gfx.PixelAt(0, x, y), inside ? 0 : 9) << x << "," << y;
        }
    EXPECT_EQ(p.gfx.GetFillSettings().pattern, UserFill);
    EXPECT_EQ(p.gfx.GetFillSettings().color, 3);
    // Even a user pattern comes back after the viewport is cleared to colour 0.
    EXPECT_EQ(p.gfx.GetFillPattern(), p.ctx.drawState.fillPattern[kInEffect]);
}

TEST(WindowCommandsCursor, GotoLimitsTheRowToTheWindow) {
    struct Case {
        std::string command;
        uint16_t top, bottom;
        uint16_t col, row;
    };
    // The row is capped at bottom minus top, so with top 3 and bottom 10 any row above 7 becomes
    // 7. The column is never capped: 1E = 50 and ZZ = 1295 are kept. With top equal to bottom,
    // only row 0 remains.
    for (const Case& c : {Case{"!|g0203", 3, 10, 2, 3}, Case{"!|g0207", 3, 10, 2, 7}, Case{"!|g0208", 3, 10, 2, 7},
                          Case{"!|g00ZZ", 3, 10, 0, 7}, Case{"!|g1E05", 3, 10, 50, 5},
                          Case{"!|gZZ00", 3, 10, 1295, 0}, Case{"!|g0505", 4, 4, 5, 0},
                          // Bottom above top: the difference wraps, so any row goes.
                          Case{"!|g0509", 10, 4, 5, 9}, Case{"!|g012", 0, 10, 1, 2}}) {
        Player p;
        p.SetWindow(1, c.top, 40, c.bottom, 0);
        p.Play({c.command});
        EXPECT_EQ(p.Window().cursorCol, c.col) << c.command;
        EXPECT_EQ(p.Window().cursorRow, c.row) << c.command;
    }
}

TEST(WindowCommandsCursor, GotoNormalisesItsLastParameter) {
    for (bool compact : {true, false}) {
        Player p;
        p.ctx.settings.compactParams = compact;
        p.Play({"!|g0203", "!|m0A5"});
        // The first node is the "g" command and the second is the "m" command. Both last
        // parameters are normalised the same way as in the "v" command.
        const std::string g = std::string(p.ctx.scene.head->next->View());
        const std::string m = std::string(p.ctx.scene.head->next->next->View());
        EXPECT_EQ(g, compact ? "!|g023" : "!|g0203");
        EXPECT_EQ(m, compact ? "!|m0A5" : "!|m0A05");
    }
}

TEST(WindowCommandsCursor, HomeAndMove) {
    Player p;
    p.SetWindow(1, 1, 40, 20, 0);
    p.Play({"!|g0506"});
    p.Play({"!|H"});
    EXPECT_EQ(p.Window().cursorCol, 0);
    EXPECT_EQ(p.Window().cursorRow, 0);

    // 1A = 36 + 10 = 46 and 0F = 15. The "m" command moves the device's graphics position, not the
    // text cursor.
    p.Play({"!|m1A0F"});
    EXPECT_EQ(p.gfx.GetX(), 46);
    EXPECT_EQ(p.gfx.GetY(), 15);

    // In capture mode "m" does nothing.
    p.ctx.playbackMode = false;
    AppendText(p.ctx.scene.buffer, "!|m0101");
    // Position 3 is the "m", where Dispatch would leave the cursor. The checks show that capture
    // mode neither moves the device nor rewrites the node.
    p.ctx.scene.buffer.cursor = 3;
    MoveCommand(p.ctx);
    EXPECT_EQ(p.gfx.GetX(), 46);
    EXPECT_EQ(p.ctx.scene.buffer.View(), "!|m0101");
}

TEST(WindowCommandsEraseEol, ErasesTheRestOfTheRowLastPrinted) {
    struct Case {
        uint16_t cursorCol, cursorRow;
        int erasedRow;  // relative to the window
        bool any;
    };
    // A window at columns 2 to 12, rows 3 to 9, size 2 (8 x 14 cells), on colour 9.
    for (const Case& c : {Case{0, 0, 0, true}, Case{3, 1, 0, true}, Case{10, 5, 4, true}, Case{11, 2, 1, false},
                          Case{40, 2, 1, false}}) {
        Player p;
        p.ctx.drawState.fillStyle[kInEffect] = 9;
        p.ctx.drawState.fillColour[kInEffect] = 4;
        p.Play({WindowCommand(2, 3, 12, 9, 1, 2), "!|v0A0A6464"});
        p.FillScreen(9);
        p.Window().cursorCol = c.cursorCol;
        p.Window().cursorRow = c.cursorRow;
        p.Play({"!|>"});
        // The erase runs from the cursor's column to the end of window column 12: x = 8 * (2 +
        // column) to 13 * 8 - 1 = 103.
        const int x0 = 8 * (2 + c.cursorCol), x1 = 13 * 8 - 1;
        const int y0 = 14 * (3 + c.erasedRow), y1 = y0 + 13;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = c.any && x >= x0 && x <= x1 && y >= y0 && y <= y1;
                ASSERT_EQ(p.gfx.PixelAt(0, x, y), inside ? 0 : 9)
                    << "cursor " << c.cursorCol << "," << c.cursorRow << " at " << x << "," << y;
            }
        // The fill comes back from drawState. The viewport and the cursor are left unchanged.
        EXPECT_EQ(p.gfx.GetFillSettings().pattern, 9);
        EXPECT_EQ(p.gfx.GetFillSettings().color, 4);
        EXPECT_EQ(p.gfx.GetViewSettings().x1, 10);
        EXPECT_EQ(p.Window().cursorCol, c.cursorCol);
        EXPECT_EQ(p.Window().cursorRow, c.cursorRow);
    }
}

TEST(WindowCommandsEraseEol, AfterPrintingErasesFromTheCursorToTheRightEdge) {
    for (int size = 0; size <= 4; ++size) {
        Player p;
        // With the cursor on window row 1, "Hello" lands on screen row 4 and leaves the cursor at
        // column 5, row 2.
        p.Play({WindowCommand(2, 3, 12, 9, 1, size), "!|g0001"});
        p.FillScreen(9);
        p.Play({"Hello"});
        const TextFontMetrics m = TextMetrics(size);
        const int y0 = m.cellHeight * 4, y1 = y0 + m.cellHeight - 1;
        const int rest = m.cellWidth * (2 + 5), right = m.cellWidth * 13 - 1;
        // Before the erase, the cells right of "Hello" still hold colour 9 from FillScreen.
        EXPECT_FALSE(AllPixels(p.gfx, rest, y0, right, y1, 0)) << "size " << size;
        p.Play({"!|>"});
        EXPECT_TRUE(AllPixels(p.gfx, rest, y0, right, y1, 0)) << "size " << size;
        // "Hello" stays, the cells right of the window and the row below keep their colour.
        EXPECT_EQ(p.gfx.PixelAt(0, right + 1, y0 + 5), 9) << "size " << size;
        EXPECT_EQ(p.gfx.PixelAt(0, rest, y1 + 1), 9) << "size " << size;
        int lit = 0;
        // The search starts 4 pixels above the cell, because the stroked sizes draw that high.
        for (int y = y0 - 4; y <= y1; ++y)
            for (int x = m.cellWidth * 2; x < rest; ++x) lit += p.gfx.PixelAt(0, x, y) == 7;
        EXPECT_GT(lit, 10) << "size " << size;
    }
}

TEST(WindowCommandsRegions, KillEmptiesTheTableInPlaybackOnly) {
    Player p;
    p.ctx.regions.regionCount = 12;
    // In playback the "1K" command empties the region table.
    p.Play({"!|1K"});
    EXPECT_EQ(p.ctx.regions.regionCount, 0);

    p.ctx.regions.regionCount = 12;
    p.ctx.playbackMode = false;
    AppendText(p.ctx.scene.buffer, "!|1K");
    // Position 4 is the "K", where Dispatch leaves the cursor after the "1".
    p.ctx.scene.buffer.cursor = 4;
    KillRegionsCommand(p.ctx);
    EXPECT_EQ(p.ctx.regions.regionCount, 12);
}

// --- CopyScreenRows ---------------------------------------------------------------------------

// Page 0 filled with a pattern in which every pixel of a row differs from its neighbours.
void Pattern(GraphicsDevice& g) {
    // Colours run from 1 to 15 and are never 0. They change every 3 pixels along a row and from
    // one row to the next, so a row copied to the wrong place or shifted shows up as a difference.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) g.PutPixel(x, y, (x / 3 + y * 5) % 15 + 1);
}

TEST(CopyScreenRowsRules, CopiesWholeBytesOrNothing) {
    struct Case {
        int left, top, right, bottom, dest;
        int firstX, lastX;  // pixel columns copied; lastX < firstX: nothing
    };
    // The copy works in whole 8-pixel bytes. Left rounds down to its byte, and right rounds up to
    // a multiple of 8 that marks the end, exclusive. For example right 9 becomes 16, so pixels 0
    // to 15 are copied. If nothing is left after rounding, or any bound is off the screen, nothing
    // is copied.
    for (const Case& c : {
             Case{0, 10, 8, 20, 100, 0, 7},      // right edge 8: only pixels 0 to 7
             Case{0, 10, 7, 20, 100, 0, 7},      // 7 rounds up to 8
             Case{0, 10, 9, 20, 100, 0, 15},     // 9 rounds up to 16
             Case{5, 10, 16, 20, 100, 0, 15},    // left 5 is in byte 0
             Case{9, 10, 30, 20, 100, 8, 31},    // bytes 1 to 3
             Case{0, 10, 639, 20, 100, 0, 639},  // 639 rounds up to 640
             Case{0, 10, 640, 20, 100, 0, 639},
             Case{8, 10, 8, 20, 100, 0, -1},     // right <= left
             Case{16, 10, 9, 20, 100, 0, -1},    // 9 -> 16: right <= left
             Case{0, 10, 641, 20, 100, 0, -1},   // right > 640
             Case{0, 10, 16, 10, 100, 0, -1},    // one row high: bottom <= top
             Case{0, 10, 16, 9, 100, 0, -1},
             Case{0, 10, 16, 350, 100, 0, -1},   // bottom >= 350
             Case{0, 10, 16, 20, 339, 0, 15},    // d + h = 350
             Case{0, 10, 16, 20, 340, 0, -1},    // d + h > 350
             Case{0, 300, 16, 349, 0, 0, 15},
             Case{-8, 10, 16, 20, 100, 0, -1},   // off the screen
             Case{0, 10, 16, 20, -1, 0, -1},
         }) {
        Player p;
        Pattern(p.gfx);
        const std::vector<uint8_t> before(p.gfx.PageData(0), p.gfx.PageData(0) + kPageBytes);
        std::vector<uint8_t> expected = before;
        // The rows top to bottom are inclusive, so the height is bottom - top + 1. For example 10
        // to 20 is 11 rows, and 339 + 11 = 350 still fits.
        const int h = c.bottom - c.top + 1;
        for (int r = 0; r < h && c.lastX >= c.firstX; ++r)
            for (int x = c.firstX; x <= c.lastX; ++x)
                expected[(c.dest + r) * kScreenWidth + x] = before[(c.top + r) * kScreenWidth + x];
        // In every case the pixels land in the same columns they came from. The fifth argument,
        // 999 here, does not change that.
        CopyScreenRows(p.ctx, c.left, c.top, c.right, c.bottom, 999, c.dest);
        const std::string diff = PageDifference(p.gfx, expected);
        EXPECT_TRUE(diff.empty()) << c.left << "," << c.top << "," << c.right << "," << c.bottom << " to " << c.dest
                                  << ": " << diff;
    }
}

TEST(CopyScreenRowsRules, OverlappingBlocksCopyWhole) {
    // The destinations lie above, on and below the source rows 10 to 30, some overlapping them.
    // The expected page is built from the page before the copy, so each row must land as it was
    // before any row was written.
    for (int dest : {0, 5, 9, 10, 11, 15, 30}) {
        Player p;
        Pattern(p.gfx);
        const std::vector<uint8_t> before(p.gfx.PageData(0), p.gfx.PageData(0) + kPageBytes);
        std::vector<uint8_t> expected = before;
        for (int r = 0; r < 21; ++r)
            for (int x = 16; x < 64; ++x) expected[(dest + r) * kScreenWidth + x] = before[(10 + r) * kScreenWidth + x];
        CopyScreenRows(p.ctx, 16, 10, 63, 30, 16, dest);
        const std::string diff = PageDifference(p.gfx, expected);
        EXPECT_TRUE(diff.empty()) << "to " << dest << ": " << diff;
    }
}

TEST(CopyScreenRowsRules, IgnoresViewportAndActivePage) {
    Player p;
    Pattern(p.gfx);
    const std::vector<uint8_t> before(p.gfx.PageData(0), p.gfx.PageData(0) + kPageBytes);
    // A small viewport and active page 1 are set before the copy. The checks show the copy still
    // reads and writes page 0 in screen coordinates.
    p.gfx.SetViewPort(100, 100, 200, 200, true);
    p.gfx.SetActivePage(1);
    CopyScreenRows(p.ctx, 0, 0, 32, 9, 0, 50);
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(p.gfx.PixelAt(0, x, 50 + r), before[r * kScreenWidth + x]) << x << "," << r;
    // Page 1 is still all 0, so nothing was written to the active page.
    for (int i = 0; i < kPageBytes; ++i) ASSERT_EQ(p.gfx.PageData(1)[i], 0);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Pictures of a few windows, each cell's corners marked, for looking at: every character
// should sit in its cell.
TEST(TextWindowPictures, WritesOnePicturePerFontSize) {
    // QM_TEST_OUTPUT_DIR must be defined when the test is built. Each run writes its pictures into
    // the text_window folder under it, creating the folder if needed.
    const std::string dir = std::string(QM_TEST_OUTPUT_DIR) + "/text_window/";
    std::filesystem::create_directories(dir);
    for (int size = 0; size <= 4; ++size) {
        Player p;
        const TextFontMetrics m = TextMetrics(size);
        // A window of 24 columns and 5 rows at column 2, row 1, on a grey background.
        p.FillScreen(1);
        // The erase clears the window's cells to 0 on the colour-1 screen, which makes the
        // window's extent visible.
        p.Play({WindowCommand(2, 1, 25, 5, 1, size), "!|e"});
        p.Play({"Font size " + std::to_string(size) + ": Quick brown fox.",
                "Jumps over the lazy dog, and this line is long enough to wrap twice over.",
                "gjpqy|_ ABCXYZ 0123 !?",
                "Scrolled: last line"});
        // The cell grid's corners.
        for (int row = 1; row <= 6; ++row)
            for (int col = 2; col <= 26; ++col) p.gfx.PutPixel(col * m.cellWidth, row * m.cellHeight, 12);
        std::string error;
        // Page 0 is written as a PNG for each size. On failure, the writer's error text is shown.
        EXPECT_TRUE(WritePagePng(p.gfx, 0, dir + "size" + std::to_string(size) + ".png", 2, &error)) << error;
    }
    // A whole screen of the wide font, erased to the end of a line, and a second window.
    Player p;
    // A full-screen size-4 window prints two rows and erases to the end of the line. A second
    // window with wrap 0 cuts its long line, then the cursor is moved home and to column 1 before
    // "Home" is printed.
    p.Play({WindowCommand(0, 0, 39, 24, 1, 4), "Wide text, size 4", "over two rows", "!|>",
            WindowCommand(20, 5, 39, 8, 0, 2), "!|g0001", "Chopped line: the rest of this is dropped", "next",
            "!|H", "!|g0100", "Home"});
    std::string error;
    EXPECT_TRUE(WritePagePng(p.gfx, 0, dir + "mixed.png", 2, &error)) << error;
}

}  // namespace
}  // namespace qm
