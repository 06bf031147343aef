// The file selector: the listing of a scratch directory, the list and its scrolling by
// keys, arrows and the track, the thumb, cancelling, and the typed name in upper case.
#include "editor/file_selector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../platform/graphics_test_util.h"
#include "editor_fixture.h"
#include "scene/rip_file.h"
#include "screen_text.h"

namespace qm {
namespace {

using test::Editor;
using test::ScratchDir;

// Builds the names the list tests expect, zero-padded to two digits, so 7 gives "A07.RIP" and the
// names sort in number order.
std::string Numbered(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "A%02d.RIP", i);
    return name;
}

// Numbering starts at 1, so after MakeFiles the list's first row is A01.RIP and ExpectRows(e, n,
// ...) starts at the n-th file.
void MakeFiles(const ScratchDir& dir, int count) {
    for (int i = 1; i <= count; ++i) dir.Write(Numbered(i), "");
}

// The rows of the list box show the names from first on.
void ExpectRows(const Editor& e, int first, int rows) {
    // Row i is drawn 10 pixels below the one before, starting at y 135 (row 3 at y 165), in colour
    // 0 on the list's light grey 7.
    for (int i = 0; i < rows; ++i)
        EXPECT_TRUE(test::ShowsText(e.g, 1, 208, 10 * i + 135, Numbered(first + i), 0, 7)) << "row " << i;
}

// The thumb is the first colour-8 pixel in the scroll track's column x 313; -1 means no thumb is
// drawn at all.
int ThumbTop(const Editor& e) {
    for (int y = 141; y <= 234; ++y)
        if (e.g.PixelAt(1, 313, y) == 8) return y;
    return -1;
}

// The pattern matches regardless of case, and only regular files are listed: the dot file and the
// directory D.RIP are left out. Names sort by byte value, so upper case comes first, and under
// "*.*" a name without extension is shown with a trailing dot.
TEST(FileSelector, ListingSortedFilesOnly) {
    ScratchDir dir;
    for (const char* name : {"b.rip", "A.RIP", "NOEXT", "x.txt", ".hidden.rip"}) dir.Write(name, "");
    std::filesystem::create_directory(dir.Path("D.RIP"));
    EXPECT_EQ(ReadListing("*.RIP"), (std::vector<std::string>{"A.RIP", "b.rip"}));
    EXPECT_EQ(ReadListing("*.*"), (std::vector<std::string>{"A.RIP", "NOEXT.", "b.rip", "x.txt"}));
    EXPECT_EQ(ReadListing("NOWHERE\\*.RIP"), std::vector<std::string>{});
    EXPECT_EQ(ReadListing("*.ICN"), std::vector<std::string>{});
}

// Three more files than the cap, to show that the listing is cut at kMaxListing rather than
// growing with the directory.
TEST(FileSelector, ListingStopsAt1000Names) {
    ScratchDir dir;
    for (int i = 0; i < 1003; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.RIP", i);
        dir.Write(name, "");
    }
    EXPECT_EQ(ReadListing("*.RIP").size(), kMaxListing);
}

// The first position always puts the thumb at 142 and the last at 226, whatever the count; the
// 45-of-100 case shows the rounding between them.
TEST(FileSelector, ThumbPositions) {
    EXPECT_EQ(ThumbY(1, 12), 142);
    EXPECT_EQ(ThumbY(2, 12), 226);
    EXPECT_EQ(ThumbY(1, 100), 142);
    EXPECT_EQ(ThumbY(45, 100), 183);  // round(83 * 44 / 89) + 142
    EXPECT_EQ(ThumbY(90, 100), 226);
}

TEST(FileSelector, TwelveFilesScrollByKeysAndArrows) {
    ScratchDir dir;
    MakeFiles(dir, 12);
    // The click at 18,18 is the Load button, which opens the selector; the wait lets it draw
    // before the script goes on.
    const std::string open = "move 18 18\nwait 20\nclick left\nwait 100\n";
    {
        Editor e(open);
        e.Run();
        ExpectRows(e, 1, 11);
        EXPECT_EQ(ThumbTop(e), 142);
        // The pattern field shows the default pattern at 335,147.
        EXPECT_TRUE(test::ShowsText(e.g, 1, 335, 147, "*.RIP", 0, 7));
    }
    {
        // One step down shows names 2 to 12 and puts the thumb at 226; further steps down
        // change nothing.
        Editor e(open + "key Down\nwait 20\nkey Down\nwait 20\n");
        e.Run();
        ExpectRows(e, 2, 11);
        EXPECT_EQ(ThumbTop(e), 226);
    }
    {
        // The arrows of the scroll bar, held for a pass or two.
        Editor e(open + "move 313 240\nwait 20\nclick left\nwait 50\nmove 313 135\nwait 20\nclick left\nwait 50\n");
        e.Run();
        ExpectRows(e, 1, 11);
        EXPECT_EQ(ThumbTop(e), 142);
    }
}

// Eleven names fill the eleven rows exactly, so no thumb is drawn and Down has nothing to scroll.
TEST(FileSelector, ElevenFilesNoThumbNoScrolling) {
    ScratchDir dir;
    MakeFiles(dir, 11);
    Editor e("move 18 18\nwait 20\nclick left\nwait 100\nkey Down\nwait 20\n");
    e.Run();
    ExpectRows(e, 1, 11);
    EXPECT_EQ(ThumbTop(e), -1);
}

TEST(FileSelector, TrackJumps) {
    ScratchDir dir;
    MakeFiles(dir, 30);
    // y 200: round((200 - 142) * 19 / 83) = 13.
    Editor e("move 18 18\nwait 20\nclick left\nwait 100\nmove 313 200\nwait 20\nclick left\nwait 50\n");
    e.Run();
    ExpectRows(e, 13, 11);
    // After the jump the thumb is redrawn where ThumbY puts position 13 of 30.
    EXPECT_EQ(ThumbTop(e), ThumbY(13, 30));
}

TEST(FileSelector, CancelByEscapeOrRightButton) {
    ScratchDir dir;
    dir.Write("A01.RIP", "!|c04\r\n");
    for (const char* cancel : {"key Escape\n", "click right\n"}) {
        Editor before;
        // An untouched editor's page 1 is the menu screen the cancelled dialog must leave behind.
        before.g.SetActivePage(1);
        const std::vector<uint8_t> menu = test::PageCopy(before.g, 1);
        // Pointing at the name previews it; the cancel still returns nothing.
        Editor e(std::string("move 18 18\nwait 20\nclick left\nwait 100\nmove 250 137\nwait 50\n") + cancel +
                 "wait 100\nmove 400 340\nwait 50\n");
        e.Run();
        // One node is only the open, empty command, so nothing was loaded.
        EXPECT_EQ(e.ctx.scene.NodeCount(), 1u) << cancel;
        EXPECT_EQ(e.ctx.sceneFileName, "") << cancel;
        // The panel is gone: below the status line the menu screen is as it was.
        const std::vector<uint8_t> after = test::PageCopy(e.g, 1);
        // The first 9 rows are 9 * 640 bytes of the page, the status line, whose hint may differ,
        // so the comparison starts below them.
        EXPECT_TRUE(std::equal(menu.begin() + 9 * 640, menu.end(), after.begin() + 9 * 640)) << cancel;
        EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    }
}

TEST(FileSelector, OwnCursorLeavesNothingBehind) {
    // With /M the editor draws its own XOR cross on the page: after the dialog and the
    // question, with the pointer moved away, the menu is as it was but for the cross.
    ScratchDir dir;
    MakeFiles(dir, 12);
    const test::EditorOptions own{.compatibility = true};
    // The pointer is moved to the same point in both runs, so the XOR cross sits in the same place
    // on both pages.
    Editor before("move 400 340\nwait 50\n", own);
    before.Run();
    Editor e("move 18 18\nwait 20\nclick left\nwait 100\nmove 250 150\nwait 20\nkey Down\nwait 20\n"
             "key Escape\nwait 100\nkey N\nwait 50\nkey n\nwait 50\nmove 400 340\nwait 50\n",
             own);
    e.Run();
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    EXPECT_EQ(e.ctx.pointer.ownHideCount, 0);
    const std::vector<uint8_t> a = test::PageCopy(before.g, 1), b = test::PageCopy(e.g, 1);
    EXPECT_TRUE(std::equal(a.begin() + 9 * 640, a.end(), b.begin() + 9 * 640));
}

TEST(FileSelector, PointingShowsTheNameAndAClickTakesIt) {
    ScratchDir dir;
    MakeFiles(dir, 3);
    std::string name;
    uint8_t options = 0;
    Editor e("move 250 147\nwait 30\n");
    e.g.SetActivePage(1);
    // The script runs out while the dialog is still waiting, which ends in ProgramExit; the catch
    // lets the test look at the drawn page.
    try {
        HidePointer(e.ctx);
        ChooseFile(e.ctx, kLoadMode, name, options);
    } catch (const ProgramExit&) {
    }
    // y 147 lies in the second row (135 + 10), so pointing there shows A02.RIP in the name field.
    EXPECT_TRUE(test::ShowsText(e.g, 1, 335, 172, "A02.RIP", 0, 7));

    // y 157 is the third row, so the click takes A03.RIP.
    Editor click("move 250 157\nwait 30\nclick left\nwait 30\n");
    click.g.SetActivePage(1);
    HidePointer(click.ctx);
    ChooseFile(click.ctx, kLoadMode, name, options);
    EXPECT_EQ(name, "A03.RIP");
}

TEST(FileSelector, TypedNameIsUpperCase) {
    ScratchDir dir;
    std::string name;
    uint8_t options = 0;
    Editor e("type scene.rip\nkey Enter\nwait 100\n");
    e.g.SetActivePage(1);
    HidePointer(e.ctx);
    // ChooseFile is called with the pointer already hidden, and the hide count checked below shows
    // it is hidden again on return.
    ChooseFile(e.ctx, kLoadMode, name, options);
    EXPECT_EQ(name, "SCENE.RIP");
    EXPECT_EQ(e.ctx.pointer.hideCount, 1);  // hidden on return
}

TEST(FileSelector, SaveModeProposesTheCurrentNameAndOptions) {
    ScratchDir dir;
    struct Case {
        const char* script;
        std::string name;
        uint8_t options;
    };
    // Save mode proposes only the file-name part of sceneFileName, with options 7. The two boxes
    // at y 223 and 243 clear the bits worth 1 and 4, leaving 2. Escape empties the name but leaves
    // the options as they were.
    const Case cases[] = {
        {"key Enter\n", "LAST.RIP", 7},
        {"move 340 223\nwait 20\nclick left\nwait 20\nmove 340 243\nwait 20\nclick left\nwait 20\nkey Enter\n",
         "LAST.RIP", 2},
        {"key Escape\n", "", 7},
    };
    for (const Case& c : cases) {
        Editor e(std::string(c.script) + "wait 100\n");
        e.ctx.sceneFileName = "/some/where/LAST.RIP";
        e.g.SetActivePage(1);
        HidePointer(e.ctx);
        std::string name;
        uint8_t options = 0;
        ChooseFile(e.ctx, kSaveMode, name, options);
        EXPECT_EQ(name, c.name) << c.script;
        EXPECT_EQ(options, c.options) << c.script;
    }
}

TEST(FileSelector, PatternFieldRereads) {
    ScratchDir dir;
    MakeFiles(dir, 2);
    dir.Write("Z.TXT", "");
    // The click at 380,150 focuses the pattern field. The typed pattern is stored in upper case,
    // and the list is reread to hold only Z.TXT.
    Editor e("move 18 18\nwait 20\nclick left\nwait 100\nmove 380 150\nwait 20\nclick left\nwait 20\ntype *.txt\n"
             "key Enter\nwait 50\nmove 250 137\nwait 50\n");
    e.Run();
    EXPECT_EQ(e.ctx.fileSelectorPattern, "*.TXT");
    EXPECT_TRUE(test::ShowsText(e.g, 1, 208, 135, "Z.TXT", 0, 7));
    EXPECT_TRUE(test::ShowsText(e.g, 1, 335, 147, "*.TXT", 0, 7));
}

TEST(FileSelector, PathFieldChangesDirectory) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path("Sub"));
    {
        std::ofstream(dir.Path("Sub") / "IN.RIP") << "";
    }
    // The path field is at 380,200; "sub" finds the directory Sub despite the case.
    Editor e("move 18 18\nwait 20\nclick left\nwait 100\nmove 380 200\nwait 20\nclick left\nwait 20\ntype sub\n"
             "key Enter\nwait 50\n");
    e.Run();
    // The current directory is compared in canonical form, so links in the scratch path do not
    // matter.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.Path("Sub")));
    EXPECT_TRUE(test::ShowsText(e.g, 1, 208, 135, "IN.RIP", 0, 7));
    // A directory that does not exist leaves the current one.
    Editor bad("move 18 18\nwait 20\nclick left\nwait 100\nmove 380 200\nwait 20\nclick left\nwait 20\n"
               "type nowhere\nkey Enter\nwait 50\n");
    bad.Run();
    // The current directory belongs to the process, so the second editor starts in Sub, and a bad
    // name leaves it there.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.Path("Sub")));
}

}  // namespace
}  // namespace qm
