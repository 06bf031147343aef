// The clipboard, icon, region-copy and button commands of the menu, driven as a user
// drives them: a click on the menu's button, the gesture on the drawing page, the
// answers typed. The recorded commands are compared exactly, and the pictures they
// leave are checked where they matter.
#include "editor/object_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "objects/clipboard.h"
#include "platform/png_writer.h"
#include "screen_text.h"

namespace qm {
namespace {

using test::Editor;
using test::ScratchDir;
using Commands = std::vector<std::string>;

// Same output directory as the menu tests; tests that snap or write pictures create it first.
const std::string kOutputDir = std::string(QM_TEST_OUTPUT_DIR) + "/editor/";

// Indices into the menu's hotspot table, turned into screen points by At.
constexpr int kCopyButton = 153, kPasteButton = 154, kLoadIconButton = 155, kWriteIconButton = 156,
              kViewButton = 157, kButtonButton = 160, kRegionButton = 162;
// Panel items are consecutive hotspots from kFirstButtonPanelHotspot.
constexpr int kPanel = kFirstButtonPanelHotspot;  // item i is kPanel + i
constexpr int kBevelItem = 1, kMouseItem = 3, kStampItem = 4, kTypeItem = 12, kBrightItem = 14;

// Two base-36 digits.
std::string M2(int v) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {kDigits[v / 36 % 36], kDigits[v % 36]};
}

// The commands of the scene, the open (empty) one left out.
Commands Recorded(const Scene& scene) { return test::RecordedCommands(scene); }

// The middle of a menu hotspot, from the table the menu screen builds.
std::string At(int index) {
    // Built once with an empty script and kept, so every call reads the default menu's table; the
    // midpoint uses integer division, so (535, 80)-(580, 110) gives "557 95".
    static const Editor menu;
    const Hotspot& h = menu.ctx.hotspots.entries[static_cast<size_t>(index)];
    return std::to_string((h.x1 + h.x2) / 2) + " " + std::to_string((h.y1 + h.y2) / 2);
}

// One click step with waits on both sides, so the loop sees the pointer over the button before the
// click and acts on it before the next step.
std::string ClickMenu(int index) { return "move " + At(index) + "\nwait 20\nclick left\nwait 50\n"; }

// A press and a release as separate steps with 30 waits between, for commands that follow the
// button while it is held.
std::string Click(int x, int y, const std::string& button = "left") {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\npress " + button + "\nwait 30\nrelease " +
           button + "\nwait 50\n";
}

// Presses at the start point, moves with the button held, then releases; the waits give the loop
// passes at each stage.
std::string Drag(int x0, int y0, int x1, int y1) {
    return "move " + std::to_string(x0) + " " + std::to_string(y0) + "\nwait 20\npress left\nwait 20\nmove " +
           std::to_string(x1) + " " + std::to_string(y1) + "\nwait 20\nrelease left\nwait 50\n";
}

// Types the text and ends it with Enter; an empty string sends Enter alone.
std::string Type(const std::string& text) { return "type " + text + "\nwait 20\nkey Enter\nwait 50\n"; }

// Copy to clipboard of the region (x0, y0)-(x1, y1), ended with the right button.
std::string CopyRegion(int x0, int y0, int x1, int y1) {
    // The right click at the end corner finishes the outline drawn by the drag.
    return ClickMenu(kCopyButton) + Drag(x0, y0, x1, y1) + Click(x1, y1, "right");
}

// A picture on the drawing page to copy: a pattern of all sixteen colours.
void PaintScene(Editor& e) {
    e.g.SetActivePage(0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) e.g.PutPixel(x, y, (x / 3 + y / 2) % 16);
    e.g.SetActivePage(1);
}

// What every command leaves behind: the menu screen shown, the pointer visible, nothing
// half-written in the command buffer.
void ExpectBackOnTheMenu(const Editor& e) {
    // These four checks are what every command test expects once the command has ended.
    EXPECT_EQ(e.ctx.editorMode, 1);
    EXPECT_EQ(e.g.GetVisualPage(), 1);
    EXPECT_EQ(e.ctx.pointer.hideCount, 0);
    EXPECT_EQ(e.ctx.scene.buffer.length, 0u);
}

// --- copy to clipboard ------------------------------------------------------------------

TEST(CopyToClipboard, RecordsTheOrderedRegionAndCopiesIt) {
    // Dragged from bottom right to top left; a right click before any outline is ignored.
    Editor e(ClickMenu(kCopyButton) + Click(5, 5, "right") + Drag(50, 60, 10, 20) + Click(10, 20, "right"));
    // Painted after the editor is built but before Run, so the copy takes this picture.
    PaintScene(e);
    e.Run();
    // The corners are recorded ordered, smallest first: 10, 20, 50, 60 whatever the drag
    // direction.
    EXPECT_EQ(Recorded(e.ctx.scene), Commands{"!|1C" + M2(10) + M2(20) + M2(50) + M2(60) + "0"});
    // The clipboard's width and height are the corner differences: 50 - 10 = 40 and 60 - 20 = 40.
    EXPECT_EQ(e.ctx.clipboard.width, 40);
    EXPECT_EQ(e.ctx.clipboard.height, 40);
    EXPECT_TRUE(e.ctx.pendingUndoMark);
    // The undo mark points at the first recorded node after the open scene's head, here the copy.
    EXPECT_EQ(e.ctx.scene.undoMark, e.ctx.scene.head->next);
    // The outline is gone; the page is as it was painted.
    for (int x = 10; x <= 50; ++x) ASSERT_EQ(e.g.PixelAt(0, x, 20), (x / 3 + 20 / 2) % 16) << x;
    ExpectBackOnTheMenu(e);
}

TEST(CopyToClipboard, CoordinatesAreRelativeToTheGraphicsViewport) {
    // The mouse is held inside the viewport: a drag that leaves it stops at its edge.
    Editor e(ClickMenu(kCopyButton) + Drag(150, 100, 500, 150) + Click(200, 120, "right"));
    // Viewport (100, 50)-(400, 300): the drag's end at x 500 is held to 400, and recorded
    // coordinates are relative, 150 - 100 = 50 and 400 - 100 = 300.
    e.ctx.text.viewport = {100, 50, 400, 300};
    PaintScene(e);
    e.Run();
    EXPECT_EQ(Recorded(e.ctx.scene), Commands{"!|1C" + M2(50) + M2(50) + M2(300) + M2(100) + "0"});
    // A separate device draws the clipboard image at (0, 0) so its top row can be compared with
    // the page at (150 + x, 100).
    GraphicsDevice copy;
    copy.InitGraph();
    copy.PutImage(0, 0, e.ctx.clipboard.image, CopyPut);
    for (int x = 0; x <= 250; x += 10) ASSERT_EQ(copy.PixelAt(0, x, 0), e.g.PixelAt(0, 150 + x, 100)) << x;
    ExpectBackOnTheMenu(e);
}

TEST(CopyToClipboard, AnOutlineStopsGrowingAtTheAreaLimit) {
    struct Case {
        const char* name;
        // Positions visited with the button held after pressing at (0, 0), each followed by a
        // wait.
        std::vector<std::pair<int, int>> moves;  // with the button held, from (0, 0)
        int x1, y1;
    };
    // With no moves, the first press and release leave no extent, and the later Drag to (20, 30)
    // makes the outline that is recorded.
    const Case cases[] = {
        {"fits", {{300, 200}}, 300, 200},
        {"frozen past the limit", {{300, 200}, {400, 349}}, 300, 200},
        {"follows again when shrunk", {{300, 200}, {400, 349}, {350, 150}}, 350, 150},
        {"a new drag replaces the outline", {}, 20, 30},
    };
    for (const Case& c : cases) {
        std::string script = ClickMenu(kCopyButton) + "move 0 0\nwait 20\npress left\nwait 20\n";
        for (auto [x, y] : c.moves) script += "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
        script += "release left\nwait 20\n";
        if (c.moves.empty()) script += Drag(0, 0, 20, 30);
        // The right click at (5, 5) only ends the command; the recorded corners come from the
        // outline, not from this click.
        script += Click(5, 5, "right");
        Editor e(script);
        e.Run();
        EXPECT_EQ(Recorded(e.ctx.scene), Commands{"!|1C" + M2(0) + M2(0) + M2(c.x1) + M2(c.y1) + "0"}) << c.name;
        EXPECT_EQ(e.ctx.clipboard.width, c.x1) << c.name;
        // The stored image stays under 65000 bytes in every case, which is why the outline freezes
        // at (300, 200) when taken to (400, 349).
        EXPECT_LT(e.ctx.clipboard.size, 65000) << c.name;
    }
}

// --- commands that need a clipboard -----------------------------------------------------

TEST(ClipboardGuards, PasteSaveAndViewDoNothingWithAnEmptyClipboard) {
    // Each of Paste, Write icon and View gets a typed name and clicks as if it had gone on; with
    // an empty clipboard none records a command, shows the write-mode prompt, writes a file or
    // sets an undo mark.
    for (const int button : {kPasteButton, kWriteIconButton, kViewButton}) {
        ScratchDir dir;
        Editor e(ClickMenu(button) + "type FOO\nkey Enter\nwait 50\n" + Click(100, 100) + Click(100, 100, "right"));
        e.Run();
        EXPECT_TRUE(Recorded(e.ctx.scene).empty()) << button;
        EXPECT_FALSE(test::ShowsText(e.g, 1, 0, 0, "Select write mode:", 15, 0)) << button;
        EXPECT_TRUE(std::filesystem::is_empty(dir.Dir())) << button;
        EXPECT_EQ(e.ctx.scene.undoMark, nullptr) << button;
    }
}

// --- paste ------------------------------------------------------------------------------

TEST(Paste, EachLeftClickPastesOnceAndTheRightButtonEnds) {
    // The write mode: a click between COPY and XOR is ignored, then XOR.
    Editor e(CopyRegion(0, 0, 15, 15) + ClickMenu(kPasteButton) + Click(200, 5) + Click(230, 5) + Click(100, 120) +
             Click(200, 150) + Click(250, 250, "right"));
    PaintScene(e);
    e.Run();
    const Commands expected = {"!|1C" + M2(0) + M2(0) + M2(15) + M2(15) + "0",
                               "!|1P" + M2(100) + M2(120) + M2(1) + "0", "!|1P" + M2(200) + M2(150) + M2(1) + "0"};
    EXPECT_EQ(Recorded(e.ctx.scene), expected);
    // XOR over the painted pattern: pattern XOR pattern where the copies land on it.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int copied = (x / 3 + y / 2) % 16;
            // Only the first paste, at (100, 120), is checked: each pixel is the copied value XOR
            // the painted one beneath it.
            ASSERT_EQ(e.g.PixelAt(0, 100 + x, 120 + y), copied ^ ((100 + x) / 3 + (120 + y) / 2) % 16);
        }
    EXPECT_TRUE(e.ctx.pendingUndoMark);
    ExpectBackOnTheMenu(e);
}

TEST(Paste, AClipboardWiderThanTheRoomRightOfTheViewportIsRefused) {
    // A clipboard 31 pixels wide; 19 pixels from the viewport's left edge to the screen's.
    Editor e(ClickMenu(kPasteButton));
    // Fills the clipboard directly before Run: 31 pixels wide, more than the 19 pixels from x 620
    // to the screen's right edge.
    CopyIntoClipboard(e.ctx, 0, 0, 30, 30);
    e.ctx.text.viewport = {620, 0, 639, 349};
    e.Run();
    EXPECT_TRUE(Recorded(e.ctx.scene).empty());
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "The clipboard is to wide to fit into the graphic viewport.", 15, 0));
    ExpectBackOnTheMenu(e);
}

// --- region copy ------------------------------------------------------------------------

TEST(CopyRegion, StartedAtX13TakesWholeColumnsAndMovesTheRowsOnly) {
    // Pressed at (13, 40), dragged to (60, 50): columns 8 to 55, rows 40 to 50. The copy's
    // bottom row follows the mouse: placed at row 100, so its top lands on row 90.
    Editor e(ClickMenu(kRegionButton) + Drag(13, 40, 60, 50) + "move 60 100\nwait 20\n" + Click(60, 100));
    // Painted before Run so the moved rows can be compared with the pattern.
    PaintScene(e);
    e.Run();
    EXPECT_EQ(Recorded(e.ctx.scene),
              Commands{"!|1G" + M2(8) + M2(40) + M2(56) + M2(50) + M2(8) + M2(90)});
    for (int y = 0; y <= 10; ++y)
        for (int x = 8; x < 56; ++x) ASSERT_EQ(e.g.PixelAt(0, x, 90 + y), (x / 3 + (40 + y) / 2) % 16) << x << "," << y;
    EXPECT_EQ(e.g.PixelAt(0, 56, 90), (56 / 3 + 90 / 2) % 16);  // the column past the region stays
    EXPECT_EQ(e.ctx.scene.undoMark, e.ctx.scene.head->next);
    ExpectBackOnTheMenu(e);
}

// --- icon files -------------------------------------------------------------------------

// The program directory of a test: QUILMAP_HOME pointed at a directory of its own.
class ProgramHome {
public:
    // Saves the current QUILMAP_HOME, creates the directory and points the variable at it; the
    // destructor puts the saved value back or removes the variable.
    explicit ProgramHome(const std::filesystem::path& dir) : dir_(dir) {
        // The value is copied into a string at once, since the pointer getenv returns can be
        // invalidated by the setenv that follows.
        if (const char* old = std::getenv("QUILMAP_HOME")) saved_ = old;
        std::filesystem::create_directories(dir);
        setenv("QUILMAP_HOME", dir.c_str(), 1);
    }
    ~ProgramHome() {
        if (saved_)
            setenv("QUILMAP_HOME", saved_->c_str(), 1);
        else
            unsetenv("QUILMAP_HOME");
    }
    // Not copyable: two copies would each restore the variable on destruction.
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    // Empty when the variable was not set, which tells the destructor to unset it.
    std::optional<std::string> saved_;
};

TEST(WriteIcon, WritesTheClipboardUnderTheTypedNameInTheProgramDirectory) {
    struct Case {
        const char* typed;
        const char* written;  // in the program directory
    };
    // Directory parts of the typed name are dropped and ".icn" is added when the name has no
    // extension, so "../x", "sub/../../y" and "/tmp/z" all land in the program directory;
    // "BAR.ICN" keeps its own extension.
    const Case cases[] = {{"FOO", "FOO.icn"}, {"BAR.ICN", "BAR.ICN"}, {"../x", "x.icn"}, {"sub/../../y", "y.icn"},
                          {"/tmp/z", "z.icn"}};
    for (const Case& c : cases) {
        ScratchDir dir;
        // Declared after the scratch directory, so each case restores QUILMAP_HOME before its
        // directory is removed.
        const ProgramHome home(dir.Path("home"));
        // The sub directory exists so "sub/../../y" could resolve on disk; the file must still
        // land in the program directory.
        std::filesystem::create_directories(dir.Path("home/sub"));
        Editor e(CopyRegion(0, 0, 15, 15) + ClickMenu(kWriteIconButton) + Type(c.typed));
        PaintScene(e);
        e.Run();
        const Commands recorded = Recorded(e.ctx.scene);
        ASSERT_EQ(recorded.size(), 2u) << c.typed;
        // The second recorded command is the write, after the copy, with the stored file name.
        EXPECT_EQ(recorded[1], std::string("!|1W0") + c.written) << c.typed;
        // Only the program directory received a file: 6 + 4 x 2 x 16 bytes, 15 by 15.
        std::vector<std::string> names;
        // Walks the whole scratch directory, so a file written anywhere else in it would show up
        // in the list.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Dir()))
            if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(dir.Dir()).string());
        EXPECT_EQ(names, std::vector<std::string>{std::string("home/") + c.written}) << c.typed;
        const std::string bytes = dir.Read(std::string("home/") + c.written);
        // 134 = a 4-byte header + 16 rows x 4 planes x 2 bytes + 2 padding bytes, the layout
        // SolidIcon builds.
        ASSERT_EQ(bytes.size(), 134u) << c.typed;
        // The header words are width - 1 and height - 1, low byte first: 15 and 15 for the 16 by
        // 16 region.
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x0F\0\x0F\0", 4)) << c.typed;
        ExpectBackOnTheMenu(e);
    }
}

TEST(WriteIcon, AnUnusableNameIsAWriteError) {
    // None of these names leaves a file name once directory parts are dropped; only the copy is
    // recorded and nothing is written.
    for (const char* typed : {"", "..", "/tmp/"}) {
        ScratchDir dir;
        const ProgramHome home(dir.Path("home"));
        Editor e(CopyRegion(0, 0, 15, 15) + ClickMenu(kWriteIconButton) + Type(typed));
        e.Run();
        EXPECT_EQ(Recorded(e.ctx.scene).size(), 1u) << typed;
        EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Write error.", 15, 0)) << typed;
        EXPECT_TRUE(std::filesystem::is_empty(home.Dir())) << typed;
    }
}

TEST(WriteIcon, AProtectedFileIsAWriteError) {
    ScratchDir dir;
    const ProgramHome home(dir.Path("home"));
    // A directory named DIR.icn stands where the file would go, so writing "DIR" fails.
    std::filesystem::create_directories(dir.Path("home/DIR.icn"));
    Editor e(CopyRegion(0, 0, 15, 15) + ClickMenu(kWriteIconButton) + Type("DIR"));
    e.Run();
    EXPECT_EQ(Recorded(e.ctx.scene).size(), 1u);
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Write error.", 15, 0));
}

// An icon of w x h pixels in one colour: the header words, the planar rows, padding.
std::string SolidIcon(int w, int h, int colour) {
    // Bytes per plane row round the width up to whole bytes: 12 pixels need 2, 8 pixels need 1.
    const int bytesPerPlane = (w - 1) / 8 + 1;
    std::string icon = {static_cast<char>((w - 1) & 255), static_cast<char>((w - 1) >> 8),
                        static_cast<char>((h - 1) & 255), static_cast<char>((h - 1) >> 8)};
    // Each row holds plane 3 first down to plane 0, and each byte's high bit is its leftmost
    // pixel; a plane's bits are all set where the colour has that plane's bit. Colour 9 at 12 by 5
    // gives 0xFF 0xF0 in planes 3 and 0, zeros in 2 and 1, and 46 bytes in all.
    for (int y = 0; y < h; ++y)
        for (int plane = 3; plane >= 0; --plane)
            for (int i = 0; i < bytesPerPlane; ++i) {
                int bits = 0;
                // Pixels past the width stay clear, so the last byte of a 12-pixel row holds only
                // four set bits.
                for (int b = 0; b < 8 && 8 * i + b < w; ++b)
                    if (colour & (1 << plane)) bits |= 0x80 >> b;
                icon.push_back(static_cast<char>(bits));
            }
    icon += std::string(2, '\0');
    return icon;
}

TEST(LoadIcon, RecordsTheNameWithoutTheLowerCaseExtensionOnly) {
    struct Case {
        const char* typed;
        char answer;  // to "Copy icon to the clipboard?"
        const char* recorded;
    };
    // The file on disk is STAR.icn; the recorded name drops a lower-case ".icn" and any directory
    // part, with backslash or slash, but keeps ".ICN". The leading 0 or 1 follows the answer to
    // the clipboard question.
    const Case cases[] = {{"STAR.ICN", 'n', "0" "10STAR.ICN"},
                          {"STAR", 'y', "1" "10STAR"},
                          {"STAR.icn", 'n', "0" "10STAR"},
                          {"C:\\ART\\STAR", 'n', "0" "10STAR"},
                          {"stuff/../STAR", 'n', "0" "10STAR"}};
    for (const Case& c : cases) {
        ScratchDir dir;
        const ProgramHome home(dir.Path("home"));
        const std::string icon = SolidIcon(12, 5, 9);
        dir.Write("home/STAR.icn", icon);
        // The write mode OR; placed with the left button at (100, 120).
        Editor e(ClickMenu(kLoadIconButton) + Type(c.typed) + "key " + std::string(1, c.answer) + "\nwait 50\n" +
                 Click(275, 5) + "move 100 120\nwait 20\n" + Click(100, 120));
        e.Run();
        EXPECT_EQ(Recorded(e.ctx.scene), Commands{"!|1I" + M2(100) + M2(120) + M2(2) + c.recorded}) << c.typed;
        // The 12 by 5 icon covers x 100 to 111 and y 120 to 124 in colour 9; x 112 stays black.
        for (int y = 120; y < 125; ++y)
            for (int x = 100; x < 112; ++x) ASSERT_EQ(e.g.PixelAt(0, x, y), 9) << c.typed;
        EXPECT_EQ(e.g.PixelAt(0, 112, 120), 0) << c.typed;
        EXPECT_EQ(e.g.PixelAt(0, 99, 119), 0) << c.typed;  // no outline left
        if (c.answer == 'y') {
            // Answered yes, the clipboard holds the whole file, 46 bytes, and width and height one
            // less than the pixel size.
            EXPECT_EQ(e.ctx.clipboard.size, icon.size());
            EXPECT_EQ(e.ctx.clipboard.width, 11);
            EXPECT_EQ(e.ctx.clipboard.height, 4);
        } else {
            EXPECT_EQ(e.ctx.clipboard.size, 0) << c.typed;
        }
        EXPECT_EQ(e.ctx.scene.undoMark, e.ctx.scene.head->next) << c.typed;
        ExpectBackOnTheMenu(e);
    }
}

TEST(LoadIcon, AMissingFileNamesTheSecondPlaceSearched) {
    ScratchDir dir;
    const ProgramHome home(dir.Path("home"));
    Editor e(ClickMenu(kLoadIconButton) + Type("NOPE"));
    // The message names the second place searched, the icon path with ".icn" added to the typed
    // name.
    e.ctx.settings.iconPath = "ICONS\\";
    e.Run();
    EXPECT_TRUE(Recorded(e.ctx.scene).empty());
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Error:  File ICONS\\NOPE.icn not found.", 15, 0));
    ExpectBackOnTheMenu(e);
}

TEST(LoadIcon, AnIconWiderThanTheRoomRightOfTheViewportIsRefused) {
    ScratchDir dir;
    const ProgramHome home(dir.Path("home"));
    // 24 pixels wide, more than the 19 pixels from x 620 to the screen's right edge, so placing is
    // refused.
    dir.Write("home/WIDE.icn", SolidIcon(24, 2, 3));
    Editor e(ClickMenu(kLoadIconButton) + Type("wide"));
    e.ctx.text.viewport = {620, 0, 639, 349};
    e.Run();
    EXPECT_TRUE(Recorded(e.ctx.scene).empty());
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "The icon is to wide to fit into the graphic viewport.", 15, 0));
    ExpectBackOnTheMenu(e);
}

// --- view clipboard -------------------------------------------------------------------

TEST(ViewClipboard, ShowsTheImageAloneUntilAClickThenTheSceneAgain) {
    // The snap step saves the view while it is shown; the click ends it and the long wait lets the
    // scene replay finish.
    Editor e(CopyRegion(0, 0, 15, 15) + ClickMenu(kViewButton) + "wait 200\nsnap " + kOutputDir +
             "view-clipboard.png\n" + Click(300, 300) + "wait 1500\n");
    std::filesystem::create_directories(kOutputDir);
    PaintScene(e);
    e.Run();
    EXPECT_EQ(Recorded(e.ctx.scene).size(), 1u);
    // The replay put back what the scene draws: the painted pattern was never part of it.
    EXPECT_EQ(e.g.PixelAt(0, 100, 100), 0);
    ExpectBackOnTheMenu(e);
}

// --- buttons ----------------------------------------------------------------------------

// The "Y" the first button writes (the text style has not been set by any command yet).
const std::string kTextStyle = "!|Y" + M2(0) + M2(0) + M2(1) + M2(0);
// The default style with flags as given.
std::string StyleCommand(int flags) {
    // The flags take four base-36 digits, flags / 1296 then flags % 1296; 768 gives "00" then
    // "LC".
    const std::string f = M2(flags / 1296) + M2(flags % 1296);
    return "!|1B" + M2(0) + M2(0) + M2(2) + f + M2(3) + M2(15) + M2(8) + M2(15) + M2(8) + M2(7) + M2(0) + M2(0) +
           M2(11) + M2(7) + "000000";
}
std::string ButtonCmd(int x0, int y0, int x1, int y1, int key, const std::string& texts) {
    // The second corner, the hot key, two zero digits, then the button's texts.
    return "!|1U" + M2(x0) + M2(y0) + M2(x1) + M2(y1) + M2(key) + "00" + texts;
}

TEST(Buttons, APlainDragWithAndWithoutBevel) {
    struct Case {
        bool bevel;
        std::string button;
    };
    // The drag to (60, 30) is recorded as (61, 31); with bevel the face is inset by 3 on each
    // side, giving (13, 13)-(58, 28).
    const Case cases[] = {{false, ButtonCmd(10, 10, 61, 31, 0, "<>OK<>")}, {true, ButtonCmd(13, 13, 58, 28, 0, "<>OK<>")}};
    for (const Case& c : cases) {
        Editor e((c.bevel ? ClickMenu(kPanel + kBevelItem) : "") + ClickMenu(kButtonButton) + Drag(10, 10, 60, 30) +
                 Type("OK"));
        e.Run();
        const Commands expected = {StyleCommand(256 + (c.bevel ? 512 : 0)), kTextStyle, c.button};
        EXPECT_EQ(Recorded(e.ctx.scene), expected) << c.bevel;
        // The face (or face and bevel) covers the dragged rectangle and nothing beyond.
        EXPECT_EQ(e.g.PixelAt(0, 10, 20), c.bevel ? 15 : 7);  // the bright bevel
        EXPECT_EQ(e.g.PixelAt(0, 60, 20), c.bevel ? 8 : 7);   // the dark bevel
        EXPECT_EQ(e.g.PixelAt(0, 20, 12), c.bevel ? 15 : 7);
        EXPECT_EQ(e.g.PixelAt(0, 20, 30), c.bevel ? 8 : 7);
        EXPECT_EQ(e.g.PixelAt(0, 61, 31), 0);
        EXPECT_EQ(e.g.PixelAt(0, 9, 9), 0);
        // The width remembered for the next button: 61 - 10 = 51, or 58 - 13 = 45 with bevel.
        EXPECT_EQ(e.ctx.buttons.lastWidth, c.bevel ? 45 : 51);
        ExpectBackOnTheMenu(e);
    }
}

TEST(Buttons, TheLastButtonSizeAndOneStyleForTwoButtons) {
    // The second button takes the first one's size (51 by 21) and needs no new style.
    Editor e(ClickMenu(kButtonButton) + Drag(10, 10, 60, 30) + Type("A") + ClickMenu(kButtonButton) + "key y\nwait 50\n" +
             "move 100 100\nwait 20\n" + Click(100, 100) + Type("B"));
    e.Run();
    const Commands expected = {StyleCommand(256), kTextStyle, ButtonCmd(10, 10, 61, 31, 0, "<>A<>"),
                               ButtonCmd(100, 100, 151, 121, 0, "<>B<>")};
    EXPECT_EQ(Recorded(e.ctx.scene), expected);
    EXPECT_EQ(e.g.PixelAt(0, 100, 100), 7);
    EXPECT_EQ(e.g.PixelAt(0, 150, 120), 7);
    EXPECT_EQ(e.g.PixelAt(0, 151, 121), 0);
    ExpectBackOnTheMenu(e);

    // Answering no drags a new face.
    Editor no(ClickMenu(kButtonButton) + Drag(10, 10, 60, 30) + Type("A") + ClickMenu(kButtonButton) + "key n\nwait 50\n" +
              Drag(100, 100, 110, 105) + Type("B"));
    no.Run();
    EXPECT_EQ(Recorded(no.ctx.scene).back(), ButtonCmd(100, 100, 111, 106, 0, "<>B<>"));
    EXPECT_EQ(Recorded(no.ctx.scene).size(), 4u);
}

TEST(Buttons, UndoTakesAwayTheButtonWithItsStyle) {
    // The U key after the button undoes the whole group: the recorded list is empty and the face
    // is gone from the page.
    Editor e(ClickMenu(kButtonButton) + Drag(10, 10, 60, 30) + Type("A") + "key U\nwait 2000\n");
    e.Run();
    EXPECT_TRUE(Recorded(e.ctx.scene).empty());
    EXPECT_EQ(e.g.PixelAt(0, 20, 20), 0);
}

TEST(Buttons, AChangedPanelWritesANewStyleBeforeTheNextButton) {
    // Toggling the bevel between the two buttons changes the style, so a second style command
    // comes before the second button.
    Editor e(ClickMenu(kButtonButton) + Drag(10, 10, 60, 30) + Type("A") + ClickMenu(kPanel + kBevelItem) +
             ClickMenu(kButtonButton) + "key n\nwait 50\n" + Drag(100, 100, 140, 130) + Type("B"));
    e.Run();
    const Commands recorded = Recorded(e.ctx.scene);
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(recorded[3], StyleCommand(256 + 512));
}

TEST(Buttons, AnIconThatIsNotFoundRecordsNoButton) {
    ScratchDir dir;
    // One click on the type item chooses Icon (flag 128); the typed "nope" is looked up as
    // NOPE.ICN.
    Editor e(ClickMenu(kPanel + kTypeItem) + ClickMenu(kButtonButton) + Type("nope"));
    e.Run();
    // The style and the text style stay; the button does not.
    EXPECT_EQ(Recorded(e.ctx.scene), (Commands{StyleCommand(128), kTextStyle}));
    EXPECT_TRUE(test::ShowsText(e.g, 1, 0, 0, "Icon NOPE.ICN Not found.", 15, 0));
    ExpectBackOnTheMenu(e);
}

TEST(Buttons, AnIconButtonIsPlacedAtTheIconsSize) {
    ScratchDir dir;
    // The 12 by 5 icon in colour 9 is written to the scratch directory, not to a program home.
    dir.Write("star.icn", SolidIcon(12, 5, 9));
    Editor e(ClickMenu(kPanel + kTypeItem) + ClickMenu(kButtonButton) + Type("Star") + "move 50 60\nwait 20\n" +
             Click(50, 60) + Type(""));
    e.Run();
    // For an icon button the second pair holds the icon's width - 1 and height - 1, 11 and 4, not
    // a corner; the name is stored upper-case with ".ICN".
    EXPECT_EQ(Recorded(e.ctx.scene), (Commands{StyleCommand(128), kTextStyle, ButtonCmd(50, 60, 11, 4, 0, "STAR.ICN<><>")}));
    EXPECT_EQ(e.g.PixelAt(0, 50, 60), 9);
    // (61, 64) is the icon's last pixel; column 62 stays black.
    EXPECT_EQ(e.g.PixelAt(0, 61, 64), 9);
    EXPECT_EQ(e.g.PixelAt(0, 62, 64), 0);
}

TEST(Buttons, AnIconLargerThanTheScreenIsPlacedWhereClicked) {
    // It fits nowhere: waiting for a place where it fits would wait for ever.
    ScratchDir dir;
    // 1000 pixels wide, wider than the 640-pixel screen.
    dir.Write("wide.icn", SolidIcon(1000, 2, 9));
    Editor e(ClickMenu(kPanel + kTypeItem) + ClickMenu(kButtonButton) + Type("wide") + "move 50 60\nwait 20\n" +
             Click(50, 60) + Type(""));
    e.Run();
    // The second pair is 999 and 1, the icon's width - 1 and height - 1.
    EXPECT_EQ(Recorded(e.ctx.scene).back(), ButtonCmd(50, 60, 999, 1, 0, "WIDE.ICN<><>"));
    EXPECT_EQ(e.g.PixelAt(0, 50, 60), 0);  // PutImage draws no image without room to its right
    ExpectBackOnTheMenu(e);
}

TEST(Buttons, AMouseButtonAsksForTheHostTextAndTheHotKey) {
    // The mouse item adds flag 1024 and asks for a host text and a hot key after the label; "key
    // a" gives hot key 97, the code of 'a'.
    Editor e(ClickMenu(kPanel + kMouseItem) + ClickMenu(kButtonButton) + Drag(10, 10, 60, 30) + Type("Cancel!") +
             Type("HELLO|") + "key a\nwait 50\n");
    e.Run();
    const Commands recorded = Recorded(e.ctx.scene);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0], StyleCommand(256 + 1024));
    // '!' and '|' in the texts are written with a backslash before them.
    EXPECT_EQ(recorded[2], ButtonCmd(10, 10, 61, 31, 97, "<>Cancel\\!<>HELLO\\|"));
    ASSERT_EQ(e.ctx.regions.regionCount, 1);
    const MouseRegion& r = e.ctx.regions.entries[0];
    // The mouse region reaches three pixels beyond the drag on each side: 10 - 3 = 7 and 60 + 3 =
    // 63, 30 + 3 = 33.
    EXPECT_EQ(r.x0, 7);
    EXPECT_EQ(r.y0, 7);
    EXPECT_EQ(r.x1, 63);
    EXPECT_EQ(r.y1, 33);
    ExpectBackOnTheMenu(e);
}

TEST(Buttons, AStampedButtonIsPastedByTheNextOne) {
    // The stamp item adds flag 64; the first button is stamped, the second placed by a click only.
    Editor e(ClickMenu(kPanel + kStampItem) + ClickMenu(kButtonButton) + Drag(10, 10, 40, 30) + Type("") +
             ClickMenu(kButtonButton) + "move 200 100\nwait 20\n" + Click(200, 100) + Type(""));
    e.Run();
    const Commands expected = {StyleCommand(256 + 64), kTextStyle, ButtonCmd(10, 10, 41, 31, 0, "<><>"),
                               ButtonCmd(200, 100, 30, 20, 0, "<><>")};
    EXPECT_EQ(Recorded(e.ctx.scene), expected);
    // After stamping, the chosen type is Clip alone among the three type flags.
    EXPECT_EQ(e.ctx.buttons.style[kChosen].flags & (kButtonClip | kButtonPlain | kButtonStamp), kButtonClip);
    // The pasted area at (200, 100) must match the first button pixel for pixel.
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 30; ++x) ASSERT_EQ(e.g.PixelAt(0, 200 + x, 100 + y), e.g.PixelAt(0, 10 + x, 10 + y));
    // The panel shows the clipboard type.
    EXPECT_TRUE(test::ShowsText(e.g, 1, 461, 47, "Clip", 0, 7));
}

TEST(ButtonPanel, TheTypeCyclesThroughClipOnlyWithAClipboard) {
    struct Case {
        bool clipboard;
        std::vector<std::pair<const char*, uint16_t>> steps;  // label shown and type flag
    };
    // Without a clipboard the type goes Icon, Plain, Icon; with one it goes Icon, Clip, Plain.
    // Each step runs a fresh editor with that many clicks.
    const Case cases[] = {
        {false, {{"Icon", kButtonIcon}, {"Plain", kButtonPlain}, {"Icon", kButtonIcon}}},
        {true, {{"Icon", kButtonIcon}, {"Clip", kButtonClip}, {"Plain", kButtonPlain}}},
    };
    for (const Case& c : cases) {
        std::string script = c.clipboard ? CopyRegion(0, 0, 7, 7) : "";
        for (size_t n = 1; n <= c.steps.size(); ++n) {
            // An immediately called lambda builds n clicks on the type item, appended after the
            // optional copy.
            Editor e(script + [&] {
                std::string clicks;
                for (size_t i = 0; i < n; ++i) clicks += ClickMenu(kPanel + kTypeItem);
                return clicks;
            }());
            e.Run();
            const auto& [label, flag] = c.steps[n - 1];
            const uint16_t type = e.ctx.buttons.style[kChosen].flags & (kButtonPlain | kButtonIcon | kButtonClip);
            EXPECT_EQ(type, flag) << c.clipboard << " " << n;
            // The five-letter "Plain" starts at x 457, the four-letter labels at 461.
            EXPECT_TRUE(test::ShowsText(e.g, 1, std::string(label) == "Plain" ? 457 : 461, 47, label, 0, 7))
                << c.clipboard << " " << n;
            EXPECT_EQ(e.ctx.buttons.style[kInEffect].flags, 256) << "only the chosen style changes";
        }
    }
}

TEST(ButtonPanel, FlagsToggleWithTheirCheckMarks) {
    // Item 1 adds flag 512 and item 11 sets the highlight bit in flags2; each shows the check-mark
    // character at its place on the panel.
    Editor once(ClickMenu(kPanel + kBevelItem) + ClickMenu(kPanel + 11));
    once.Run();
    EXPECT_EQ(once.ctx.buttons.style[kChosen].flags, 256 + 512);
    EXPECT_EQ(once.ctx.buttons.style[kChosen].flags2, kButtonHighlight);
    EXPECT_TRUE(test::ShowsText(once.g, 1, 244, 59, "\xFB", 0, 7));
    EXPECT_TRUE(test::ShowsText(once.g, 1, 324, 107, "\xFB", 0, 7));
    // Two clicks on the same item clear the flag again, and a space replaces the mark.
    Editor twice(ClickMenu(kPanel + kBevelItem) + ClickMenu(kPanel + kBevelItem));
    twice.Run();
    EXPECT_EQ(twice.ctx.buttons.style[kChosen].flags, 256);
    EXPECT_TRUE(test::ShowsText(twice.g, 1, 244, 59, " ", 0, 7));
    EXPECT_EQ(twice.ctx.pointer.hideCount, 0);
}

TEST(ButtonPanel, TheOrientationCyclesBackToAbove) {
    std::string script;
    // Four clicks on item 13 starting from Center bring the orientation to Left, value 1.
    for (int i = 0; i < 4; ++i) script += ClickMenu(kPanel + 13);
    Editor e(script);
    e.Run();
    EXPECT_EQ(e.ctx.buttons.style[kChosen].orientation, 1);  // Center, Right, Beneath, Above, Left
    EXPECT_TRUE(test::ShowsText(e.g, 1, 462, 63, "Left", 0, 7));
}

TEST(ButtonPanel, TheColourPicker) {
    struct Case {
        const char* name;
        std::string choice;
        uint16_t bright;
    };
    // Swatch 4j + i is at (18i + 433, 10j + 131)-(18i + 447, 10j + 137).
    const Case cases[] = {
        {"a right click changes nothing", Click(440, 134, "right"), 15},
        {"a left click on swatch 6", Click(18 * 2 + 440, 10 * 1 + 134), 6},
        {"a click between swatches is ignored", Click(449, 134) + Click(440, 164), 12},
    };
    for (const Case& c : cases) {
        // The bright-colour item opens the picker; one choice follows and then waits.
        Editor e(ClickMenu(kPanel + kBrightItem) + "wait 50\n" + c.choice + "wait 50\n");
        e.Run();
        EXPECT_EQ(e.ctx.buttons.style[kChosen].brightColour, c.bright) << c.name;
        EXPECT_EQ(e.g.PixelAt(1, 452, 82), c.bright) << c.name;  // the swatch on the panel
        EXPECT_EQ(e.g.PixelAt(1, 440, 134), 7) << c.name;        // the picker is gone
        EXPECT_EQ(e.ctx.pointer.hideCount, 0) << c.name;
    }
}

// Pictures to look at: the picker open, a button with its effects, the panel.
TEST(ObjectPictures, WritesPngs) {
    std::filesystem::create_directories(kOutputDir);
    // One script for several pictures: snap steps save the picker, a button drag, a copy outline,
    // the write-mode prompt and a paste outline while each is shown; the closing clicks end the
    // commands.
    Editor e(ClickMenu(kPanel + kBrightItem) + "wait 50\nsnap " + kOutputDir + "colour-picker.png\n" +
             Click(440, 134, "right") + ClickMenu(kPanel + kBevelItem) + ClickMenu(kPanel + 0) + ClickMenu(kPanel + 9) +
             ClickMenu(kPanel + 8) + ClickMenu(kButtonButton) + "move 100 100\nwait 20\npress left\nwait 20\n" +
             "move 200 150\nwait 20\nsnap " + kOutputDir + "button-drag.png\nrelease left\nwait 50\n" + Type("Press") +
             ClickMenu(kCopyButton) + "move 90 90\nwait 20\npress left\nwait 20\nmove 210 160\nwait 20\nsnap " +
             kOutputDir + "copy-outline.png\nrelease left\nwait 20\n" + Click(0, 0, "right") + ClickMenu(kPasteButton) +
             "wait 50\nsnap " + kOutputDir + "put-mode.png\n" + Click(180, 5) + "move 300 180\nwait 20\nsnap " + kOutputDir +
             "paste-outline.png\n" + Click(300, 180) + Click(0, 0, "right"));
    e.Run();
    std::string error;
    // The drawing page holds the scene, the menu page the panel after all the changes.
    EXPECT_TRUE(WritePagePng(e.g, 0, kOutputDir + "object-scene.png", 1, &error)) << error;
    EXPECT_TRUE(WritePagePng(e.g, 1, kOutputDir + "object-menu.png", 1, &error)) << error;
}

}  // namespace
}  // namespace qm
