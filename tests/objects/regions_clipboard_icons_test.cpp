// Mouse regions ("1M"), the clipboard ("1C", "1P", "1G") and icon files ("1W", "1I") in
// replay: coordinates, the image block layout, icon lookup, and the safe forms the icon
// commands hold scenes to (bare names only, no writes outside the program directory or
// through links, none during a render).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../editor/editor_fixture.h"
#include "context.h"
#include "objects/clipboard.h"
#include "objects/icons.h"
#include "objects/mouse_regions.h"
#include "platform/headless_backend.h"
#include "playback/text_window.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A machine with a headless backend, an empty action script and a default DateTime.
std::unique_ptr<Machine> Headless() {
    return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}));
}

std::string M2(unsigned v) { return EncodeMega2(v); }

// A context as replay hands it to a command: graphics on, a new scene, playback on.
struct Player {
    Context ctx{Headless()};
    GraphicsDevice& gfx = ctx.machine.gfx;

    Player() {
        gfx.InitGraph();
        CreateScene(ctx.scene);
        ctx.playbackMode = true;
    }

    // Loads a level-1 command ("!|1M...") with the cursor on its letter and runs it.
    template <typename Command>
    void Run(const std::string& text, Command command) {
        Load(text);
        command(ctx);
    }

    void Load(const std::string& text) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        StoreCurrent(ctx.scene, bytes);
        // Parameters are read from index 4 onwards, after "!|1" and the command letter.
        ctx.scene.buffer.cursor = 4;
    }

    // The current command's text, used to see how a command rewrote its own parameters.
    std::string Buffer() const { return std::string(ctx.scene.buffer.View()); }
};

// Pixels with a pattern of colours over a region, so that copies can be told apart.
void Paint(GraphicsDevice& gfx, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) gfx.PutPixel(x, y, (x * 7 + y * 3) % 16);
}

std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An icon block of w x h pixels all of one colour.
std::vector<uint8_t> SolidIcon(int w, int h, int colour) {
    // b is the byte count per plane row, one bit per pixel: 12 pixels give (11 / 8) + 1 = 2.
    const int b = (w - 1) / 8 + 1;
    // The header holds width - 1 and height - 1 as little-endian words.
    std::vector<uint8_t> block = {static_cast<uint8_t>((w - 1) & 0xFF), static_cast<uint8_t>((w - 1) >> 8),
                                  static_cast<uint8_t>((h - 1) & 0xFF), static_cast<uint8_t>((h - 1) >> 8)};
    for (int row = 0; row < h; ++row) {
        // Each row stores plane 3 first and plane 0 last. A pixel sets its plane's bit, leftmost
        // pixel in the high bit, only where the colour has that bit: colour 10 fills planes 3 and
        // 1.
        for (int plane = 3; plane >= 0; --plane) {
            for (int i = 0; i < b; ++i) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int col = i * 8 + bit;
                    if (col < w && ((colour >> plane) & 1)) byte = static_cast<uint8_t>(byte | (0x80 >> bit));
                }
                block.push_back(byte);
            }
        }
    }
    // Two zero bytes close the block, giving 6 bytes of overhead: a 12 × 5 icon is 4 + 5·4·2 + 2 =
    // 46 bytes.
    block.push_back(0);
    block.push_back(0);
    return block;
}

// A fresh temporary tree: QUILMAP_HOME points to home/, the current directory may be
// changed; both are put back afterwards.
class IconFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's with a unique name, so parallel runs do not share a tree.
        std::string pattern = (fs::temp_directory_path() / "quillmap-icons-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root / "home";
        icons = root / "icons";
        elsewhere = root / "elsewhere";
        fs::create_directories(home);
        fs::create_directories(icons);
        fs::create_directories(elsewhere);
        if (const char* old = std::getenv("QUILMAP_HOME")) savedHome = old;
        // Icon writes and program-directory lookups resolve against QUILMAP_HOME, so pointing it
        // at home keeps every file inside the temporary tree.
        setenv("QUILMAP_HOME", home.c_str(), 1);
        savedDir = fs::current_path();
    }

    void TearDown() override {
        fs::current_path(savedDir);
        if (savedHome) {
            setenv("QUILMAP_HOME", savedHome->c_str(), 1);
        } else {
            unsetenv("QUILMAP_HOME");
        }
        std::error_code ec;
        // Owner permissions are added back to the root before deleting. Both calls take an
        // error_code, so teardown does not throw.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    // Every entry under a directory, recursively, as paths relative to it.
    static std::vector<std::string> Entries(const fs::path& dir) {
        std::vector<std::string> names;
        // A recursive listing also catches files written into subdirectories or through directory
        // links.
        for (const auto& e : fs::recursive_directory_iterator(dir))
            names.push_back(e.path().lexically_relative(dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Fills the clipboard with a 16 x 16 copy of a painted region.
    void FillClipboard(Player& p) {
        Paint(p.gfx, 0, 0, 15, 15);
        // Copies 0..15 × 0..15, 16 × 16 pixels, into the clipboard through the "1C" command
        // itself.
        p.Run("!|1C" + M2(0) + M2(0) + M2(15) + M2(15) + "0", CopyToClipboardCommand);
        ASSERT_NE(p.ctx.clipboard.size, 0);
    }

    fs::path root, home, icons, elsewhere, savedDir;
    std::optional<std::string> savedHome;
};

// --- mouse regions ------------------------------------------------------------------------

struct RegionCase {
    uint16_t vx, vy;     // viewport origin
    int x0, y0, x1, y1;  // as the command gives them
    MouseRegion stored;
};

class MouseRegionCorners : public ::testing::TestWithParam<RegionCase> {};

TEST_P(MouseRegionCorners, StoresAbsoluteCornersAsGiven) {
    const RegionCase& c = GetParam();
    Player p;
    p.ctx.text.viewport = {c.vx, c.vy, 639, 349};
    p.Run("!|1M00" + M2(c.x0) + M2(c.y0) + M2(c.x1) + M2(c.y1) + "10" + "00000" + "hello",
          MouseRegionCommand);
    ASSERT_EQ(p.ctx.regions.regionCount, 1);
    const MouseRegion& r = p.ctx.regions.entries[0];
    EXPECT_EQ(r.x0, c.stored.x0);
    EXPECT_EQ(r.y0, c.stored.y0);
    EXPECT_EQ(r.x1, c.stored.x1);
    EXPECT_EQ(r.y1, c.stored.y1);
}

INSTANTIATE_TEST_SUITE_P(MouseRegionViewport, MouseRegionCorners,
                         ::testing::Values(RegionCase{0, 0, 10, 20, 30, 40, {10, 20, 30, 40}},
                                           RegionCase{100, 50, 10, 20, 30, 40, {110, 70, 130, 90}},
                                           RegionCase{100, 50, 30, 40, 10, 20, {130, 90, 110, 70}},
                                           RegionCase{0, 0, 639, 349, 0, 0, {639, 349, 0, 0}},
                                           RegionCase{200, 9, 0, 0, 0, 0, {200, 9, 200, 9}}));

TEST(MouseRegionCommand, AppendsInOrder) {
    Player p;
    p.Run("!|1M00" + M2(1) + M2(2) + M2(3) + M2(4) + "0000000", MouseRegionCommand);
    p.Run("!|1M00" + M2(5) + M2(6) + M2(7) + M2(8) + "0000000", MouseRegionCommand);
    ASSERT_EQ(p.ctx.regions.regionCount, 2);
    EXPECT_EQ(p.ctx.regions.entries[0].x0, 1);
    EXPECT_EQ(p.ctx.regions.entries[1].y1, 8);
}

TEST(MouseRegionCommand, The129thIsIgnoredUntilTheTableIsEmptied) {
    Player p;
    // 128 regions fill the table, each with corners (i, i)-(i+1, i+1), so entry 127 starts at 127.
    for (int i = 0; i < 128; ++i)
        p.Run("!|1M00" + M2(i) + M2(i) + M2(i + 1) + M2(i + 1) + "0000000", MouseRegionCommand);
    ASSERT_EQ(p.ctx.regions.regionCount, 128);
    p.Run("!|1M00" + M2(500) + M2(300) + M2(510) + M2(310) + "0000000", MouseRegionCommand);
    EXPECT_EQ(p.ctx.regions.regionCount, 128);
    EXPECT_EQ(p.ctx.regions.entries[127].x0, 127);

    // Setting the count back to 0 is enough to accept new regions.
    p.ctx.regions.regionCount = 0;
    p.Run("!|1M00" + M2(500) + M2(300) + M2(510) + M2(310) + "0000000", MouseRegionCommand);
    ASSERT_EQ(p.ctx.regions.regionCount, 1);
    EXPECT_EQ(p.ctx.regions.entries[0].x0, 500);

    // The kill-regions command empties it the same way.
    for (int i = 1; i < 128; ++i) p.Run("!|1M00" + M2(1) + M2(1) + M2(2) + M2(2) + "0000000", MouseRegionCommand);
    p.Run("!|1K", KillRegionsCommand);
    p.Run("!|1M00" + M2(9) + M2(9) + M2(9) + M2(9) + "0000000", MouseRegionCommand);
    EXPECT_EQ(p.ctx.regions.regionCount, 1);
}

// In capture mode the region comes from the mouse, not from the buffer, and is entered
// in the table at once.
TEST(MouseRegionCommand, CaptureTakesTheMouse) {
    // The script moves to (40, 50), drags to (60, 70) with the left button, clicks right and then
    // answers with keys. The recorded command carries those corners, and the region is in the
    // table even though replay never ran it.
    test::Editor e("wait 20\nmove 40 50\nwait 20\npress left\nwait 20\nmove 60 70\nwait 20\nrelease left\n"
                   "wait 20\nclick right\nwait 50\nkey n\nwait 20\nkey n\nwait 20\nkey Enter\nwait 20\n");
    e.ctx.playbackMode = false;
    MouseRegionCommand(e.ctx);
    EXPECT_EQ(e.ctx.scene.head->next->View(), "!|1M00" + M2(40) + M2(50) + M2(60) + M2(70) + "0000000");
    EXPECT_EQ(e.ctx.regions.regionCount, 1);
}

// --- clipboard --------------------------------------------------------------------------------

TEST(ClipboardCopy, ReverseCornersCopyTheOrderedRegion) {
    Player ordered, reversed;
    for (Player* p : {&ordered, &reversed}) Paint(p->gfx, 0, 0, 120, 80);
    // Reversed or mixed corners are ordered first. The copy is 13..60 × 7..41, stored as width 60
    // - 13 = 47 and height 41 - 7 = 34, right minus left.
    ordered.Run("!|1C" + M2(13) + M2(7) + M2(60) + M2(41) + "0", CopyToClipboardCommand);
    reversed.Run("!|1C" + M2(60) + M2(41) + M2(13) + M2(7) + "0", CopyToClipboardCommand);
    const Clipboard& a = ordered.ctx.clipboard;
    const Clipboard& b = reversed.ctx.clipboard;
    EXPECT_EQ(a.width, 47);
    EXPECT_EQ(a.height, 34);
    EXPECT_EQ(a.size, GraphicsDevice::ImageBytes(13, 7, 60, 41));
    EXPECT_EQ(a.image.size(), a.size);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.image, a.image);

    // Only one of the corners reversed.
    Player mixed;
    Paint(mixed.gfx, 0, 0, 120, 80);
    mixed.Run("!|1C" + M2(60) + M2(7) + M2(13) + M2(41) + "0", CopyToClipboardCommand);
    EXPECT_EQ(mixed.ctx.clipboard.image, a.image);
}

TEST(ClipboardCopy, IsRelativeToTheViewport) {
    Player p;
    Paint(p.gfx, 0, 0, 200, 100);
    std::vector<uint8_t> expected(GraphicsDevice::ImageBytes(0, 0, 9, 5));
    // The expected block is taken in absolute coordinates at (100, 50) before the viewport is set.
    // The command then copies (0, 0) relative to the viewport.
    ASSERT_TRUE(p.gfx.GetImage(100, 50, 109, 55, expected));
    p.gfx.SetViewPort(100, 50, 639, 349, true);
    p.Run("!|1C" + M2(0) + M2(0) + M2(9) + M2(5) + "0", CopyToClipboardCommand);
    EXPECT_EQ(p.ctx.clipboard.image, expected);
}

TEST(ClipboardCopy, ASecondCopyReplacesTheFirst) {
    Player p;
    Paint(p.gfx, 0, 0, 100, 100);
    p.Run("!|1C" + M2(0) + M2(0) + M2(50) + M2(50) + "0", CopyToClipboardCommand);
    p.Run("!|1C" + M2(5) + M2(5) + M2(6) + M2(7) + "0", CopyToClipboardCommand);
    EXPECT_EQ(p.ctx.clipboard.width, 1);
    EXPECT_EQ(p.ctx.clipboard.height, 2);
    // Pixels 5..6 × 5..7 are 2 wide and 3 high: one byte per plane row, 4 planes by 3 rows, plus
    // the 6 bytes of header and tail, 18 in all.
    EXPECT_EQ(p.ctx.clipboard.size, 6 + 4 * 1 * 3);
    EXPECT_EQ(p.ctx.clipboard.image.size(), 6u + 4 * 1 * 3);
    ClearClipboard(p.ctx.clipboard);
    EXPECT_EQ(p.ctx.clipboard.size, 0);
    EXPECT_EQ(p.ctx.clipboard.width, 0);
    EXPECT_EQ(p.ctx.clipboard.height, 0);
    EXPECT_TRUE(p.ctx.clipboard.image.empty());
}

TEST(ClipboardCopy, ARegionTooLargeForOneBlockLeavesTheClipboardEmpty) {
    Player p;
    Paint(p.gfx, 0, 0, 20, 20);
    p.Run("!|1C" + M2(0) + M2(0) + M2(20) + M2(20) + "0", CopyToClipboardCommand);
    ASSERT_NE(p.ctx.clipboard.size, 0);
    // 640 x 350 needs 112,006 bytes.
    p.Run("!|1C" + M2(0) + M2(0) + M2(639) + M2(349) + "0", CopyToClipboardCommand);
    EXPECT_EQ(p.ctx.clipboard.size, 0);
    EXPECT_EQ(p.ctx.clipboard.width, 0);
    EXPECT_EQ(p.ctx.clipboard.height, 0);
    EXPECT_TRUE(p.ctx.clipboard.image.empty());
    // The largest coordinates a scene can give.
    p.Run("!|1C0000ZZZZ0", CopyToClipboardCommand);
    EXPECT_EQ(p.ctx.clipboard.size, 0);
    EXPECT_TRUE(p.ctx.clipboard.image.empty());
}

TEST(ClipboardPaste, DrawsTheBlockWithItsOperation) {
    Player p;
    Paint(p.gfx, 0, 0, 9, 9);
    p.Run("!|1C" + M2(0) + M2(0) + M2(9) + M2(9) + "0", CopyToClipboardCommand);
    // The last parameter of "1P" after the position selects the operation: 0 copies here and 1
    // XORs below.
    p.Run("!|1P" + M2(300) + M2(200) + M2(0) + "0", PasteClipboardCommand);
    for (int y = 0; y <= 9; ++y)
        for (int x = 0; x <= 9; ++x) ASSERT_EQ(p.gfx.GetPixel(300 + x, 200 + y), p.gfx.GetPixel(x, y));
    // Column 310, just past the 10-wide block, stays 0.
    EXPECT_EQ(p.gfx.GetPixel(310, 200), 0);

    // XOR onto itself clears it.
    p.Run("!|1P" + M2(300) + M2(200) + M2(1) + "0", PasteClipboardCommand);
    for (int y = 0; y <= 9; ++y)
        for (int x = 0; x <= 9; ++x) ASSERT_EQ(p.gfx.GetPixel(300 + x, 200 + y), 0);
}

TEST(ClipboardPaste, AnUnknownOperationDrawsAsCopy) {
    Player p;
    p.gfx.SetFillStyle(SolidFill, 5);
    p.gfx.Bar(0, 0, 7, 7);
    p.Run("!|1C" + M2(0) + M2(0) + M2(7) + M2(7) + "0", CopyToClipboardCommand);
    p.gfx.SetFillStyle(SolidFill, 10);
    p.gfx.Bar(100, 100, 107, 107);
    // Operation 9 draws as a copy: the pixel is 5, not 5 XOR 10.
    p.Run("!|1P" + M2(100) + M2(100) + M2(9) + "0", PasteClipboardCommand);
    EXPECT_EQ(p.gfx.GetPixel(100, 100), 5);
    EXPECT_EQ(p.gfx.GetPixel(107, 107), 5);
}

TEST(ClipboardPaste, EmptyClipboardDrawsNothing) {
    Player p;
    // Any drawing bumps the page version, so an unchanged version shows nothing was drawn.
    const uint64_t before = p.gfx.PageVersion(0);
    p.Run("!|1P" + M2(10) + M2(10) + M2(0) + "0", PasteClipboardCommand);
    EXPECT_EQ(p.gfx.PageVersion(0), before);
}

TEST(ClipboardPaste, IsRelativeToTheViewport) {
    Player p;
    Paint(p.gfx, 0, 0, 3, 3);
    p.Run("!|1C" + M2(0) + M2(0) + M2(3) + M2(3) + "0", CopyToClipboardCommand);
    p.gfx.SetViewPort(100, 50, 639, 349, true);
    p.Run("!|1P" + M2(10) + M2(20) + M2(0) + "0", PasteClipboardCommand);
    // The viewport is reset so GetPixel reads absolute coordinates. The paste landed at 100 + 10,
    // 50 + 20.
    p.gfx.SetViewPort(0, 0, 639, 349, true);
    for (int y = 0; y <= 3; ++y)
        for (int x = 0; x <= 3; ++x) ASSERT_EQ(p.gfx.GetPixel(110 + x, 70 + y), p.gfx.GetPixel(x, y));
}

TEST(ClipboardRegionCopy, CopiesWholeByteColumnsToTheDestinationRow) {
    Player p;
    for (int x = 0; x < 24; ++x) p.gfx.PutPixel(x, 10, 1 + x % 15);
    for (int x = 0; x < 24; ++x) p.gfx.PutPixel(x, 12, 15 - x % 15);
    // After the corners comes a zero parameter, then the destination row. Only rows move: 10..12
    // go to 100..102 at the same columns. x1 of 8 ends with byte column 0, so pixels 0..7.
    p.Run("!|1G" + M2(0) + M2(10) + M2(8) + M2(12) + M2(0) + M2(100), CopyRegionCommand);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(p.gfx.GetPixel(x, 100), 1 + x % 15) << x;
        EXPECT_EQ(p.gfx.GetPixel(x, 102), 15 - x % 15) << x;
    }
    for (int x = 8; x < 24; ++x) {
        EXPECT_EQ(p.gfx.GetPixel(x, 100), 0) << x;
        EXPECT_EQ(p.gfx.GetPixel(x, 102), 0) << x;
    }
}

TEST(ClipboardRegionCopy, ARightEdgeInsideAByteTakesThatWholeByte) {
    Player p;
    for (int x = 0; x < 24; ++x) p.gfx.PutPixel(x, 10, 9);
    // x1 of 9 reaches into byte column 1, so the whole byte, pixels 0..15, is copied and pixel 16
    // is not.
    p.Run("!|1G" + M2(0) + M2(10) + M2(9) + M2(11) + M2(0) + M2(200), CopyRegionCommand);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(p.gfx.GetPixel(x, 200), 9) << x;
    EXPECT_EQ(p.gfx.GetPixel(16, 200), 0);
}

TEST(ClipboardRegionCopy, RefusedRegionsCopyNothing) {
    Player p;
    Paint(p.gfx, 0, 0, 639, 349);
    const uint64_t before = p.gfx.PageVersion(0);
    std::vector<uint8_t> page(p.gfx.PageData(0), p.gfx.PageData(0) + kPageBytes);
    // Rows 300..340 moved to 320 would end at 360, past the last row 349.
    p.Run("!|1G" + M2(0) + M2(300) + M2(8) + M2(340) + M2(0) + M2(320), CopyRegionCommand);  // off the bottom
    p.Run("!|1G" + M2(16) + M2(10) + M2(8) + M2(20) + M2(0) + M2(100), CopyRegionCommand);   // reversed
    p.Run("!|1G" + M2(0) + M2(10) + M2(648) + M2(20) + M2(0) + M2(100), CopyRegionCommand);  // too wide
    EXPECT_EQ(p.gfx.PageVersion(0), before);
    // Both the version and every byte of the page are compared, so no partial copy can slip
    // through.
    EXPECT_EQ(std::vector<uint8_t>(p.gfx.PageData(0), p.gfx.PageData(0) + kPageBytes), page);
}

TEST(ClipboardRegionCopy, NormalisesTheDestinationRow) {
    Player p;
    p.Run("!|1G" + M2(0) + M2(10) + M2(8) + M2(12) + M2(0) + "0K", CopyRegionCommand);
    // With the default settings the destination row is rewritten from "0K" to "K". With
    // compactParams off, "K" is rewritten to "0K".
    EXPECT_EQ(p.Buffer(), "!|1G" + M2(0) + M2(10) + M2(8) + M2(12) + M2(0) + "K");
    p.ctx.settings.compactParams = false;
    p.Run("!|1G" + M2(0) + M2(10) + M2(8) + M2(12) + M2(0) + "K", CopyRegionCommand);
    EXPECT_EQ(p.Buffer(), "!|1G" + M2(0) + M2(10) + M2(8) + M2(12) + M2(0) + "0K");
}

// --- icon files ---------------------------------------------------------------------------------

TEST(IconNames, BareFileNames) {
    // "..." and ".icn" count as bare names; only "." and ".." are refused of the dotted forms.
    for (const char* good : {"x.icn", "STAR", "star.ICN", "a b.icn", "...", ".icn", "name.with.dots"})
        EXPECT_TRUE(IsBareFileName(good)) << good;
    // Refused: empty names, either slash, any colon (drive or not), a trailing separator, and
    // below, any embedded NUL.
    for (const char* bad : {"", ".", "..", "../x.icn", "/tmp/x.icn", "sub/x.icn", "sub\\x.icn", "C:x.icn",
                            "c:\\x.icn", "x.icn/", "\\x.icn", "a:b"})
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    EXPECT_FALSE(IsBareFileName(std::string("x.icn\0/etc", 10)));
    EXPECT_FALSE(IsBareFileName(std::string("\0", 1)));
}

TEST(IconDimensions, AreTheFirstTwoWords) {
    uint16_t w = 1, h = 1;
    // The words are little-endian and returned as stored, with nothing added: 0F 01 gives 0x010F.
    // Fewer than four bytes fail.
    EXPECT_TRUE(IconDimensions({0x0F, 0x01, 0x22, 0x00, 0xAA}, w, h));
    EXPECT_EQ(w, 0x010F);
    EXPECT_EQ(h, 0x22);
    EXPECT_TRUE(IconDimensions({0xFF, 0xFF, 0xFF, 0xFF}, w, h));
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(h, 65535);
    EXPECT_FALSE(IconDimensions({0x0F, 0x00, 0x0F}, w, h));
    EXPECT_FALSE(IconDimensions({}, w, h));
}

TEST_F(IconFiles, WritingA16By16ClipboardWrites134Bytes) {
    Player p;
    FillClipboard(p);
    p.Run("!|1W0test.icn", WriteIconCommand);
    // The file lands in QUILMAP_HOME. 16 × 16 is 4 + 16 rows · 4 planes · 2 bytes + 2 = 134 bytes,
    // identical to the clipboard, with 15 as width and height.
    const std::vector<uint8_t> file = FileBytes(home / "test.icn");
    ASSERT_EQ(file.size(), 134u);
    EXPECT_EQ(file[0] | file[1] << 8, 15);
    EXPECT_EQ(file[2] | file[3] << 8, 15);
    EXPECT_EQ(file, p.ctx.clipboard.image);
}

TEST_F(IconFiles, ANinePixelImageHasTwoBytesAPlaneRow) {
    Player p;
    p.gfx.PutPixel(8, 0, 15);
    p.gfx.PutPixel(0, 1, 5);
    p.Run("!|1C" + M2(0) + M2(0) + M2(8) + M2(1) + "0", CopyToClipboardCommand);
    p.Run("!|1W0nine.icn", WriteIconCommand);
    const std::vector<uint8_t> file = FileBytes(home / "nine.icn");
    // Nine pixels need two bytes per plane row: 6 + 4 · 2 · 2 = 22 bytes.
    ASSERT_EQ(file.size(), 6u + 4 * 2 * 2);
    EXPECT_EQ(file[0] | file[1] << 8, 8);
    EXPECT_EQ(file[2] | file[3] << 8, 1);
    // Row 0: colour 15 at column 8 is bit 7 of the second byte of every plane.
    const std::vector<uint8_t> row0(file.begin() + 4, file.begin() + 12);
    EXPECT_EQ(row0, (std::vector<uint8_t>{0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80}));
    // Row 1: colour 5 (planes 2 and 0) at column 0; planes in the order 3, 2, 1, 0.
    const std::vector<uint8_t> row1(file.begin() + 12, file.begin() + 20);
    EXPECT_EQ(row1, (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00}));
}

TEST_F(IconFiles, WriteOverwritesAnExistingFileInAnyCase) {
    Player p;
    FillClipboard(p);
    WriteBytes(home / "OLD.ICN", {1, 2, 3});
    p.Run("!|1W0old.icn", WriteIconCommand);
    // "old.icn" finds "OLD.ICN" regardless of case and overwrites it in place, so no second file
    // with the lower-case name appears.
    EXPECT_EQ(Entries(home), std::vector<std::string>{"OLD.ICN"});
    EXPECT_EQ(FileBytes(home / "OLD.ICN"), p.ctx.clipboard.image);
}

TEST_F(IconFiles, WriteNeedsAClipboard) {
    Player p;
    p.Run("!|1W0empty.icn", WriteIconCommand);
    EXPECT_TRUE(Entries(home).empty());
}

TEST_F(IconFiles, ARenderWritesNothing) {
    Player p;
    FillClipboard(p);
    // With renderOnly set, the command writes nothing even with a full clipboard.
    p.ctx.renderOnly = true;
    p.Run("!|1W0render.icn", WriteIconCommand);
    EXPECT_TRUE(Entries(home).empty());
}

TEST_F(IconFiles, HostileWriteNamesWriteNothing) {
    fs::create_directories(home / "sub");
    fs::create_directories(root / "cwd");
    fs::current_path(root / "cwd");
    const bool tmpHadIt = fs::exists("/tmp/x.icn");
    Player p;
    FillClipboard(p);
    // Paths, drives, and names that are not icon files (a scene must not replace the
    // program's configuration or its scenes).
    const std::vector<std::string> names = {"../x.icn", "/tmp/x.icn", "sub/x.icn", "sub\\x.icn", "C:x.icn", "..", ".",
                                            "", root.string() + "/x.icn", std::string("x.icn\0", 6), "quilmap.cfg",
                                            "SCENE.RIP", "x.icn.rip", "icn"};
    for (const std::string& name : names) p.Run("!|1W0" + name, WriteIconCommand);
    // "sub" was created by the test; nothing was written into it or beside it.
    EXPECT_EQ(Entries(home), std::vector<std::string>{"sub"});
    EXPECT_TRUE(Entries(root / "cwd").empty());
    EXPECT_FALSE(fs::exists(root / "x.icn"));
    // The state of /tmp/x.icn is compared with its state before, so a file left by others does not
    // fail the test.
    EXPECT_EQ(fs::exists("/tmp/x.icn"), tmpHadIt);
}

TEST_F(IconFiles, WriteNeverFollowsALink) {
    Player p;
    FillClipboard(p);
    const std::vector<uint8_t> keep = {'k', 'e', 'e', 'p'};
    WriteBytes(elsewhere / "target.icn", keep);
    fs::create_symlink(elsewhere / "target.icn", home / "link.icn");
    // "upper.icn" would match this link regardless of case, so case-insensitive matching must not
    // lead through a link either.
    fs::create_symlink(elsewhere / "target.icn", home / "UPPER.ICN");
    fs::create_symlink(elsewhere / "new.icn", home / "dangling.icn");
    fs::create_directory_symlink(elsewhere, home / "dirlink.icn");
    p.Run("!|1W0link.icn", WriteIconCommand);
    p.Run("!|1W0upper.icn", WriteIconCommand);
    p.Run("!|1W0dangling.icn", WriteIconCommand);
    p.Run("!|1W0dirlink.icn", WriteIconCommand);
    EXPECT_EQ(FileBytes(elsewhere / "target.icn"), keep);
    EXPECT_EQ(Entries(elsewhere), std::vector<std::string>{"target.icn"});
    // Home holds only the four links: no new file appeared beside a refused one.
    EXPECT_EQ(Entries(home), (std::vector<std::string>{"UPPER.ICN", "dangling.icn", "dirlink.icn", "link.icn"}));
    EXPECT_TRUE(fs::is_symlink(home / "link.icn"));
    EXPECT_TRUE(fs::is_symlink(home / "dangling.icn"));
}

TEST_F(IconFiles, WriteSkipsProtectedHiddenAndDirectoryTargets) {
    Player p;
    FillClipboard(p);
    const std::vector<uint8_t> keep = {1, 2, 3, 4};
    WriteBytes(home / "locked.icn", keep);
    // Read-only for everyone, so a write would need to change permissions or replace the file.
    fs::permissions(home / "locked.icn", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    WriteBytes(home / ".hidden", keep);
    fs::create_directory(home / "folder.icn");
    p.Run("!|1W0locked.icn", WriteIconCommand);
    p.Run("!|1W0.hidden", WriteIconCommand);
    p.Run("!|1W0folder.icn", WriteIconCommand);
    EXPECT_EQ(FileBytes(home / "locked.icn"), keep);
    EXPECT_EQ(FileBytes(home / ".hidden"), keep);
    EXPECT_TRUE(fs::is_directory(home / "folder.icn"));
    EXPECT_TRUE(Entries(home / "folder.icn").empty());
}

TEST_F(IconFiles, WriteToAMissingProgramDirectoryWritesNothing) {
    Player p;
    FillClipboard(p);
    // The program directory does not exist, and the write must not create it.
    setenv("QUILMAP_HOME", (root / "nowhere").c_str(), 1);
    p.Run("!|1W0x.icn", WriteIconCommand);
    EXPECT_FALSE(fs::exists(root / "nowhere"));
}

TEST_F(IconFiles, ReadingIsCappedAt65519Bytes) {
    std::vector<uint8_t> big(70000);
    // Bytes of i · 31 make any offset in the read show up.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
    WriteBytes(home / "big.icn", big);
    const auto read = ReadIconFile((home / "big.icn").string());
    ASSERT_TRUE(read);
    // Only the first kIconFileCap bytes are kept, and they match the start of the file.
    ASSERT_EQ(read->size(), kIconFileCap);
    EXPECT_TRUE(std::equal(read->begin(), read->end(), big.begin()));

    WriteBytes(home / "small.icn", {1, 2, 3, 4, 5});
    EXPECT_EQ(ReadIconFile((home / "small.icn").string()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(ReadIconFile((home / "missing.icn").string()));
    EXPECT_FALSE(ReadIconFile(home.string()));  // a directory is no icon

    // Into the clipboard: the capped bytes, the size that fits 16 bits.
    Player p;
    // The first of the three characters after the operation is the clipboard flag; 1 loads the
    // file into the clipboard.
    p.Run("!|1I" + M2(0) + M2(0) + M2(0) + "110big", LoadIconCommand);
    EXPECT_EQ(p.ctx.clipboard.size, kIconFileCap);
    EXPECT_EQ(p.ctx.clipboard.image, *read);
}

TEST_F(IconFiles, ReadingMatchesNamesWithoutRegardToCase) {
    WriteBytes(home / "Mixed.ICN", {9, 9, 9, 9});
    // The name asked for differs in case from "Mixed.ICN" and is still found.
    const auto read = ReadIconFile((home / "mixed.icn").string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 4u);
}

TEST_F(IconFiles, LookupTriesTheProgramDirectoryThenTheIconDirectory) {
    Player p;
    p.ctx.settings.iconPath = icons.string() + "/";
    WriteBytes(home / "star.icn", {1, 1, 1, 1});
    WriteBytes(icons / "star.icn", {2, 2, 2, 2});
    WriteBytes(icons / "moon.icn", {3, 3, 3, 3});

    // "STAR" gets ".icn" added and matches regardless of case. The copy in QUILMAP_HOME wins over
    // the one in the icon directory.
    auto found = FindIconFile(p.ctx, "STAR");
    ASSERT_TRUE(found);
    EXPECT_EQ(fs::path(*found), home / "star.icn");
    found = FindIconFile(p.ctx, "moon");
    ASSERT_TRUE(found);
    EXPECT_EQ(fs::path(*found), icons / "moon.icn");
    fs::remove(home / "star.icn");
    // Once home has no star, the icon directory's copy is found, again regardless of case.
    found = FindIconFile(p.ctx, "Star.Icn");
    ASSERT_TRUE(found);
    EXPECT_EQ(fs::path(*found), icons / "star.icn");
    EXPECT_FALSE(FindIconFile(p.ctx, "sun"));
    EXPECT_FALSE(FindIconFile(p.ctx, "star.bmp"));  // an extension of its own is kept
}

TEST_F(IconFiles, LookupWithAnIconDirectoryInDosForm) {
    Player p;
    fs::current_path(root);
    // The current directory is the root, so this DOS-form path reaches root/icons, where the icon
    // is found.
    p.ctx.settings.iconPath = "C:ICONS\\";
    WriteBytes(icons / "star.icn", {2, 2, 2, 2});
    const auto found = FindIconFile(p.ctx, "star");
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(*found, icons / "star.icn"));
}

TEST_F(IconFiles, AnEmptyIconDirectoryMeansTheCurrentDirectory) {
    Player p;
    p.ctx.settings.iconPath.clear();
    // An empty iconPath makes lookups use the current directory, here icons.
    fs::current_path(icons);
    WriteBytes(icons / "STAR.ICN", {2, 2, 2, 2});
    const auto found = FindIconFile(p.ctx, "star");
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(*found, icons / "STAR.ICN"));
}

TEST_F(IconFiles, LookupTakesOnlyBareNames) {
    Player p;
    p.ctx.settings.iconPath = icons.string() + "/";
    fs::create_directories(home / "sub");
    WriteBytes(home / "sub" / "x.icn", {1, 1, 1, 1});
    WriteBytes(root / "x.icn", {1, 1, 1, 1});
    const std::vector<std::string> names = {"sub/x", "sub/x.icn", "../x.icn", "../x", (root / "x.icn").string(), ".."};
    // Each of these files exists, but a name with a path, a parent or an absolute root is refused
    // before any lookup.
    for (const std::string& name : names) EXPECT_FALSE(FindIconFile(p.ctx, name)) << name;
}

TEST_F(IconFiles, LoadDrawsTheIcon) {
    WriteBytes(home / "tile.icn", SolidIcon(12, 5, 10));
    Player p;
    // The clipboard flag "0" draws only. 12 × 5 solid at (100, 50) covers 100..111 × 50..54, and
    // the pixels just past each edge stay 0.
    p.Run("!|1I" + M2(100) + M2(50) + M2(0) + "010tile", LoadIconCommand);
    EXPECT_EQ(p.gfx.GetPixel(100, 50), 10);
    EXPECT_EQ(p.gfx.GetPixel(111, 54), 10);
    EXPECT_EQ(p.gfx.GetPixel(112, 54), 0);
    EXPECT_EQ(p.gfx.GetPixel(111, 55), 0);
    EXPECT_EQ(p.ctx.clipboard.size, 0);  // flag "0"
}

TEST_F(IconFiles, LoadIsRelativeToTheViewport) {
    WriteBytes(home / "tile.icn", SolidIcon(4, 4, 3));
    Player p;
    p.gfx.SetViewPort(200, 100, 639, 349, true);
    p.Run("!|1I" + M2(10) + M2(20) + M2(0) + "010tile.icn", LoadIconCommand);
    // PixelAt reads absolute coordinates: (10, 20) in a (200, 100) viewport lands at (210, 120).
    EXPECT_EQ(p.gfx.PixelAt(0, 210, 120), 3);
    EXPECT_EQ(p.gfx.PixelAt(0, 213, 123), 3);
}

TEST_F(IconFiles, LoadWithOperation7DrawsWithCopy) {
    WriteBytes(home / "tile.icn", SolidIcon(8, 8, 10));
    Player p;
    p.gfx.SetFillStyle(SolidFill, 5);
    p.gfx.Bar(0, 0, 100, 100);
    p.Run("!|1I" + M2(20) + M2(20) + M2(7) + "010tile", LoadIconCommand);
    EXPECT_EQ(p.gfx.GetPixel(20, 20), 10);
    EXPECT_EQ(p.gfx.GetPixel(27, 27), 10);
    // XOR for comparison.
    p.Run("!|1I" + M2(40) + M2(40) + M2(1) + "010tile", LoadIconCommand);
    // Operation 1 XORs the icon's 10 onto the background 5, giving 15.
    EXPECT_EQ(p.gfx.GetPixel(40, 40), 5 ^ 10);
}

TEST_F(IconFiles, TheClipboardFlagLoadsTheFileIntoTheClipboard) {
    const std::vector<uint8_t> icon = SolidIcon(9, 3, 12);
    WriteBytes(home / "star.icn", icon);
    Player p;
    Paint(p.gfx, 0, 0, 30, 30);
    p.Run("!|1C" + M2(0) + M2(0) + M2(30) + M2(30) + "0", CopyToClipboardCommand);
    p.Run("!|1I" + M2(0) + M2(0) + M2(0) + "110STAR", LoadIconCommand);
    const Clipboard& c = p.ctx.clipboard;
    EXPECT_EQ(c.image, icon);
    EXPECT_EQ(c.size, icon.size());
    // Width and height come from the header, stored as 8 and 2 for a 9 × 3 icon.
    EXPECT_EQ(c.width, 8);
    EXPECT_EQ(c.height, 2);

    // And it pastes like any copied block.
    p.Run("!|1P" + M2(300) + M2(300) + M2(0) + "0", PasteClipboardCommand);
    // Pasted at (300, 300), the 9-pixel-wide icon ends at column 308 and column 309 stays 0.
    EXPECT_EQ(p.gfx.GetPixel(308, 302), 12);
    EXPECT_EQ(p.gfx.GetPixel(309, 302), 0);
}

TEST_F(IconFiles, ATooShortFileLeavesTheClipboardEmpty) {
    WriteBytes(home / "stub.icn", {7, 0});
    Player p;
    Paint(p.gfx, 0, 0, 30, 30);
    p.Run("!|1C" + M2(0) + M2(0) + M2(3) + M2(3) + "0", CopyToClipboardCommand);
    // Two bytes cannot hold the four-byte header. The clipboard, filled by the earlier copy, is
    // emptied.
    p.Run("!|1I" + M2(0) + M2(0) + M2(0) + "110stub", LoadIconCommand);
    EXPECT_EQ(p.ctx.clipboard.size, 0);
    EXPECT_TRUE(p.ctx.clipboard.image.empty());
}

TEST_F(IconFiles, AMissingIconIsSkipped) {
    Player p;
    Paint(p.gfx, 0, 0, 3, 3);
    p.Run("!|1C" + M2(0) + M2(0) + M2(3) + M2(3) + "0", CopyToClipboardCommand);
    const std::vector<uint8_t> before = p.ctx.clipboard.image;
    const uint64_t version = p.gfx.PageVersion(0);
    // A name that does not exist changes neither the page nor the clipboard, unlike the too-short
    // file, which empties it.
    p.Run("!|1I" + M2(0) + M2(0) + M2(0) + "110nothere", LoadIconCommand);
    EXPECT_EQ(p.gfx.PageVersion(0), version);
    EXPECT_EQ(p.ctx.clipboard.image, before);
}

TEST_F(IconFiles, HostileLoadNamesReadNothing) {
    fs::create_directories(home / "sub");
    fs::create_directories(root / "cwd");
    fs::current_path(root / "cwd");
    const std::vector<uint8_t> icon = SolidIcon(4, 4, 9);
    WriteBytes(home / "sub" / "x.icn", icon);
    WriteBytes(root / "x.icn", icon);
    WriteBytes(root / "cwd" / "x.icn", icon);
    Player p;
    p.ctx.settings.iconPath = icons.string() + "/";
    const uint64_t version = p.gfx.PageVersion(0);
    const std::vector<std::string> names = {"../x.icn", "../x", "sub/x.icn", "sub\\x", "C:x.icn", "..", ".", "",
                                            (root / "x.icn").string(), "/etc/passwd"};
    for (const std::string& name : names) {
        p.Run("!|1I" + M2(0) + M2(0) + M2(0) + "110" + name, LoadIconCommand);
        EXPECT_EQ(p.ctx.clipboard.size, 0) << name;
    }
    // Each name finds a real file somewhere in the tree, yet nothing is drawn and the clipboard
    // stays empty.
    EXPECT_EQ(p.gfx.PageVersion(0), version);
}

TEST_F(IconFiles, WrittenIconsLoadBack) {
    Player p;
    FillClipboard(p);
    const std::vector<uint8_t> copied = p.ctx.clipboard.image;
    p.Run("!|1W0round.icn", WriteIconCommand);
    ClearClipboard(p.ctx.clipboard);
    // After clearing, the flag "1" refills the clipboard from the file with the same bytes. Width
    // and height come from the header, and the drawn copy at (200, 200) matches the painted source
    // pixel for pixel.
    p.Run("!|1I" + M2(200) + M2(200) + M2(0) + "110round", LoadIconCommand);
    EXPECT_EQ(p.ctx.clipboard.image, copied);
    EXPECT_EQ(p.ctx.clipboard.width, 15);
    EXPECT_EQ(p.ctx.clipboard.height, 15);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(p.gfx.GetPixel(200 + x, 200 + y), p.gfx.GetPixel(x, y));
}

}  // namespace
}  // namespace qm
