// Buttons in playback: "1B" filling the style in effect, "1U" drawing faces, effects,
// labels and hot-key marks where they belong, mouse regions, the stamp to the clipboard,
// and the device state left behind.
#include "objects/buttons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/graphics_test_util.h"
#include "context.h"
#include "platform/dos.h"
#include "platform/headless_backend.h"
#include "platform/png_writer.h"
#include "playback/replay.h"
#include "scene/meganum.h"
#include "scene/rip_file.h"

namespace qm {
namespace {

const std::string kOutputDir = std::string(QM_TEST_OUTPUT_DIR) + "/buttons/";

// Each test builds its own Fixture: graphics initialised, an empty scene, and both draw states and
// both button styles reset. Every style starts equal to ButtonStyle{} and no "1B" counts as
// issued, so equality checks against defaults and StyleDiffers start from a known base.
struct Fixture {
    // The headless backend gets an empty action script and a default DateTime, so nothing external
    // feeds input while a command runs.
    Context ctx{std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}))};
    // The reference must be declared after ctx, because members are initialised in declaration
    // order and this one points into ctx.machine.
    GraphicsDevice& g = ctx.machine.gfx;

    Fixture() {
        g.InitGraph();
        CreateScene(ctx.scene);
        ResetDrawState(ctx, kInEffect);
        ResetDrawState(ctx, kChosen);
        ResetButtons(ctx, kInEffect);
        ResetButtons(ctx, kChosen);
    }

    // Runs one level-1 command through its function, as replay does.
    void Play(const std::string& command, void (*fn)(Context&)) {
        StoreCurrent(ctx.scene, {reinterpret_cast<const uint8_t*>(command.data()), command.size()});
        ctx.scene.buffer.cursor = 4;  // on the letter after the "1"
        // Playback mode makes the command read its parameters from the stored text; with it off
        // the command captures from the chosen style instead, as
        // CaptureRecordsTheChosenStyleAndPutsItInEffect shows. It is switched off again so later
        // direct calls see capture mode.
        ctx.playbackMode = true;
        fn(ctx);
        ctx.playbackMode = false;
    }

    void SetStyle(const ButtonStyle& s) {
        // Field order of a "1B": face width, face height and orientation in two digits each, then
        // flags in four digits, then the ten remaining values in two digits each. Six zeros close
        // the command, the same reserved tail the capture test expects.
        std::string c = "!|1B" + EncodeMega2(s.faceWidth) + EncodeMega2(s.faceHeight) + EncodeMega2(s.orientation) +
                        EncodeMega4(s.flags);
        for (unsigned v : {s.bevelSize, s.labelColour, s.shadowColour, s.brightColour, s.darkColour, s.surfaceColour,
                           s.group, s.flags2, s.underlineColour, s.cornerColour})
            c += EncodeMega2(v);
        Play(c + "000000", ButtonStyleCommand);
    }

    // A "1U" with the given corners and hot key; texts as they stand in the command.
    void Button(int x0, int y0, int x1, int y1, int hotKey, const std::string& texts) {
        // Corners x0, y0, x1, y1 and the hot key in two digits each, then two zero digits, then
        // the label texts exactly as given, separators included.
        Play("!|1U" + EncodeMega2(x0) + EncodeMega2(y0) + EncodeMega2(x1) + EncodeMega2(y1) + EncodeMega2(hotKey) +
                 "00" + texts,
             ButtonCommand);
    }

    // Reads page 0 in absolute screen coordinates whatever viewport is set, so tests with a
    // viewport give absolute positions.
    int Px(int x, int y) const { return g.PixelAt(0, x, y); }
    const ButtonStyle& Effect() const { return ctx.buttons.style[kInEffect]; }
};

// Each part of a button gets its own colour so a pixel shows which effect drew it: label 15,
// shadow 1, bright 15, dark 8, surface 7, corner 14 and underline 11. Label and bright share 15.
// Size, orientation, bevel and the second flags stay at their defaults.
ButtonStyle StyleWith(uint16_t flags) {
    ButtonStyle s;
    s.flags = flags;
    s.labelColour = 15;
    s.shadowColour = 1;
    s.brightColour = 15;
    s.darkColour = 8;
    s.surfaceColour = 7;
    s.cornerColour = 14;
    s.underlineColour = 11;
    return s;
}

// Compares every pixel of page 0 between two devices. The label tests use it to match a real
// button against a Reference page drawn by hand.
bool SamePage(const GraphicsDevice& a, const GraphicsDevice& b) {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (a.PixelAt(0, x, y) != b.PixelAt(0, x, y)) return false;
    return true;
}

// --- the style --------------------------------------------------------------------------

TEST(ButtonStyleCommandTest, ReadsTheFourteenValuesIntoTheStyleInEffect) {
    Fixture f;
    // Read with SetStyle's layout: width "00", height "00", orientation "00", flags "01EQ", then
    // bevel "03", label "0E", shadow "00", bright "0F", dark "08", surface "05", group "00",
    // flags2 "00", underline "0B", corner "07". Flags: 1·36³... no, 1·36² + 14·36 + 26 = 1826.
    f.Play("!|1B00000001EQ030E000F080500000B07000000", ButtonStyleCommand);
    ButtonStyle expected;
    expected.faceWidth = 0;
    expected.faceHeight = 0;
    expected.orientation = 0;
    expected.flags = 1826;  // Mouse, Bevel, Plain, Dropshadow, Invertible
    expected.bevelSize = 3;
    expected.labelColour = 14;
    expected.shadowColour = 0;
    expected.brightColour = 15;
    expected.darkColour = 8;
    expected.surfaceColour = 5;
    expected.group = 0;
    expected.flags2 = 0;
    expected.underlineColour = 11;
    expected.cornerColour = 7;
    EXPECT_EQ(f.Effect(), expected);
    // Playback fills only the style in effect; the chosen style is left at its reset value.
    EXPECT_EQ(f.ctx.buttons.style[kChosen], ButtonStyle{});
    EXPECT_TRUE(f.ctx.buttons.styleIssued);
    EXPECT_EQ(f.ctx.buttons.lastWidth, 0);  // no face size: the last size stays
}

TEST(ButtonStyleCommandTest, AFaceSizeBecomesTheLastButtonSize) {
    Fixture f;
    // Width "14" is 1·36 + 4 = 40 and height "0K" is 20, so the last button size takes 40 × 20 at
    // once, before any "1U" draws.
    f.Play("!|1B140K0201EQ030E000F080500000B07000000", ButtonStyleCommand);
    EXPECT_EQ(f.Effect().faceWidth, 40);
    EXPECT_EQ(f.Effect().faceHeight, 20);
    EXPECT_EQ(f.ctx.buttons.lastWidth, 40);
    EXPECT_EQ(f.ctx.buttons.lastHeight, 20);
}

TEST(ButtonStyleCommandTest, CaptureRecordsTheChosenStyleAndPutsItInEffect) {
    Fixture f;
    ButtonStyle& chosen = f.ctx.buttons.style[kChosen];
    chosen.flags = kButtonPlain | kButtonBevel | kButtonSunken;
    chosen.orientation = 4;
    chosen.labelColour = 14;
    chosen.flags2 = kButtonHighlight;
    f.ctx.playbackMode = false;
    // With playbackMode false the command reads nothing from the buffer. It records the chosen
    // style as a new command, the first after the scene head, and copies that style into effect.
    ButtonStyleCommand(f.ctx);
    // 33536 = 0PVK in base 36; six reserved zeros end the command.
    EXPECT_EQ(std::string(f.ctx.scene.head->next->View()), "!|1B0000040PVK030E080F080700020B07000000");
    EXPECT_EQ(f.ctx.buttons.style[kInEffect], chosen);
    EXPECT_TRUE(f.ctx.buttons.styleIssued);
    EXPECT_FALSE(f.ctx.playbackMode);
    EXPECT_EQ(f.ctx.scene.buffer.length, 0u);  // a fresh command is open
}

TEST(ButtonReset, ResetsOneStyleAndAlwaysTheLastSizeAndIssuedFlag) {
    Fixture f;
    auto& b = f.ctx.buttons;
    b.style[kInEffect].flags = 1;
    b.style[kChosen].flags = 2;
    b.lastWidth = 5;
    b.lastHeight = 6;
    b.styleIssued = true;
    // Only the chosen style is reset here, yet the last size and the issued flag are cleared too,
    // whichever style is named.
    ResetButtons(f.ctx, kChosen);
    EXPECT_EQ(b.style[kInEffect].flags, 1);
    EXPECT_EQ(b.style[kChosen], ButtonStyle{});
    EXPECT_EQ(b.lastWidth, 0);
    EXPECT_EQ(b.lastHeight, 0);
    EXPECT_FALSE(b.styleIssued);
    ResetButtons(f.ctx, kInEffect);
    EXPECT_EQ(b.style[kInEffect], ButtonStyle{});
}

// StyleDiffers rewrites the chosen style before comparing. Flag 256 survives while 4096 and 16384
// are dropped, flags2 keeps only bit 2, face width becomes 0 and bevel size becomes 3. After that
// the chosen style matches the effect, whose flags2 is 2, so the result is false. A different
// label colour then makes it true.
TEST(ButtonStyleDiffers, NormalisesTheChosenStyleBeforeComparing) {
    ButtonState b;
    b.style[kChosen].flags = 256 | 4096 | 16384;
    b.style[kChosen].flags2 = 1 | 2 | 8;
    b.style[kChosen].faceWidth = 40;
    b.style[kChosen].faceHeight = 20;
    b.style[kChosen].bevelSize = 7;
    b.style[kInEffect].flags2 = 2;
    EXPECT_FALSE(StyleDiffers(b));
    EXPECT_EQ(b.style[kChosen].flags, 256);
    EXPECT_EQ(b.style[kChosen].flags2, 2);
    EXPECT_EQ(b.style[kChosen].faceWidth, 0);
    EXPECT_EQ(b.style[kChosen].bevelSize, 3);
    b.style[kChosen].labelColour = 4;
    EXPECT_TRUE(StyleDiffers(b));
}

// --- tables -------------------------------------------------------------------------------

TEST(ButtonTables, ChiselInsetsByFaceHeight) {
    struct Row {
        int h, cx, cy;
    };
    // Each pair of rows marks the ends of one step: heights 0–11 give (1, 1), 12–24 give (3, 2),
    // up to 300–400 giving (13, 9). Above 400 both insets are 0.
    const Row rows[] = {{0, 1, 1},    {11, 1, 1},   {12, 3, 2},   {24, 3, 2},   {25, 4, 3},   {39, 4, 3},
                        {40, 6, 5},   {74, 6, 5},   {75, 7, 5},   {149, 7, 5},  {150, 8, 6},  {199, 8, 6},
                        {200, 10, 7}, {249, 10, 7}, {250, 11, 8}, {299, 11, 8}, {300, 13, 9}, {400, 13, 9},
                        {401, 0, 0},  {1000, 0, 0}};
    for (const Row& r : rows) {
        // Starting at -1 makes a call that left an output untouched fail the check.
        int cx = -1, cy = -1;
        ChiselInset(r.h, cx, cy);
        EXPECT_EQ(cx, r.cx) << "h " << r.h;
        EXPECT_EQ(cy, r.cy) << "h " << r.h;
    }
}

TEST(ButtonTables, LabelLiftByFontAndSize) {
    struct Row {
        int font, size, lift;
    };
    // Font 0 never lifts. Font 11 and sizes 0 and 11 lie outside the table and give 0, so only
    // fonts 1–10 with sizes 1–10 read real values.
    const Row rows[] = {{0, 1, 0},  {0, 10, 0}, {1, 1, 6},   {1, 10, 40}, {2, 5, 5},   {3, 9, 33},
                        {3, 10, 74}, {4, 10, 44}, {5, 4, 16}, {6, 6, 23},  {7, 5, 12},  {8, 7, 27},
                        {9, 8, 31}, {10, 1, 11}, {10, 2, 13}, {10, 10, 79}, {11, 1, 0}, {1, 0, 0}, {1, 11, 0}};
    for (const Row& r : rows) EXPECT_EQ(LabelLift(r.font, r.size), r.lift) << r.font << " " << r.size;
}

// --- faces ------------------------------------------------------------------------------------

TEST(ButtonFace, AFaceSizeInTheStyleDecidesThePlainFace) {
    Fixture f;
    ButtonStyle s = StyleWith(kButtonPlain);
    s.faceWidth = 40;
    s.faceHeight = 20;
    f.SetStyle(s);
    // The corners ask for 0..99, but the style's 40 × 20 face wins. The face covers 0..39 × 0..19,
    // and the last size becomes 40 × 20.
    f.Button(0, 0, 99, 99, 0, "<><>");
    EXPECT_EQ(f.Px(0, 0), 7);
    EXPECT_EQ(f.Px(39, 19), 7);
    EXPECT_EQ(f.Px(40, 19), 0);
    EXPECT_EQ(f.Px(39, 20), 0);
    EXPECT_EQ(f.ctx.buttons.lastWidth, 40);
    EXPECT_EQ(f.ctx.buttons.lastHeight, 20);
}

TEST(ButtonFace, WithoutAFaceSizeThePlainFaceEndsBeforeTheCorner) {
    Fixture f;
    f.SetStyle(StyleWith(kButtonPlain));
    // Without a face size the face spans x0..x1-1 and y0..y1-1, here 10..60 × 10..30. The last
    // size is x1 - x0 = 51 by y1 - y0 = 21.
    f.Button(10, 10, 61, 31, 0, "<><>");
    EXPECT_EQ(f.Px(10, 10), 7);
    EXPECT_EQ(f.Px(60, 30), 7);
    EXPECT_EQ(f.Px(61, 30), 0);
    EXPECT_EQ(f.Px(60, 31), 0);
    EXPECT_EQ(f.Px(9, 10), 0);
    EXPECT_EQ(f.ctx.buttons.lastWidth, 51);
    EXPECT_EQ(f.ctx.buttons.lastHeight, 21);
}

TEST(ButtonFace, ANarrowFaceLeavesTheLastSizeAlone) {
    Fixture f;
    // Preset to 9 so that any update would show.
    f.ctx.buttons.lastWidth = 9;
    f.ctx.buttons.lastHeight = 9;
    f.SetStyle(StyleWith(kButtonPlain));
    f.Button(10, 10, 13, 40, 0, "<><>");  // face 10..12: |x1 - x0| is 2
    EXPECT_EQ(f.ctx.buttons.lastWidth, 9);
    EXPECT_EQ(f.ctx.buttons.lastHeight, 9);
}

TEST(ButtonFace, AClipButtonWithAnEmptyClipboardHasNoFace) {
    Fixture f;
    f.SetStyle(StyleWith(kButtonClip | kButtonMouse));
    // The face has no size, so the mouse region is just the three-pixel bevel margin round the
    // corner (50, 60): 47..53 × 57..63.
    f.Button(50, 60, 99, 99, 0, "<><>");
    ASSERT_EQ(f.ctx.regions.regionCount, 1);
    const MouseRegion& r = f.ctx.regions.entries[0];
    EXPECT_EQ(r.x0, 47);
    EXPECT_EQ(r.y0, 57);
    EXPECT_EQ(r.x1, 53);  // the corner is the top-left
    EXPECT_EQ(r.y1, 63);
}

// An icon file of 12 x 7 pixels with a recognisable pattern, written to a directory of
// its own under the test output.
std::string WriteTestIcon(const std::string& name) {
    Fixture f;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) f.g.PutPixel(x, y, (x + y) % 5 + 1);
    std::vector<uint8_t> block(GraphicsDevice::ImageBytes(0, 0, 11, 6));
    EXPECT_TRUE(f.g.GetImage(0, 0, 11, 6, block));
    const std::string dir = kOutputDir + "icons/";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(dos::WriteFileBytes(dir + name, block));
    return dir;
}

TEST(ButtonFace, AnIconFaceComesFromTheIconDirectoryWhateverTheCase) {
    const std::string dir = WriteTestIcon("BTNFACE.ICN");
    Fixture f;
    f.ctx.settings.iconPath = dir;
    f.SetStyle(StyleWith(kButtonIcon));
    // The lower-case name with no extension finds the upper-case "BTNFACE.ICN". The icon's own
    // size, 12 × 7, fixes the face and the last size; the second corner pair of zeros is not used
    // for it.
    f.Button(30, 40, 0, 0, 0, "btnface<><>");
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(f.Px(30 + x, 40 + y), (x + y) % 5 + 1) << x << "," << y;
    EXPECT_EQ(f.ctx.buttons.lastWidth, 12);
    EXPECT_EQ(f.ctx.buttons.lastHeight, 7);
}

TEST(ButtonFace, AMissingOrUnsafeIconGivesNoFace) {
    const std::string dir = WriteTestIcon("BTNFACE.ICN");
    // A missing name, a parent path, a subdirectory path and an empty name each leave the screen
    // blank. The face falls back to 6 × 6 (30..35), so the region's right edge is 35 + 3 = 38.
    for (const std::string name : {"NOSUCH", "../icons/BTNFACE.ICN", "icons/BTNFACE.ICN", ""}) {
        Fixture f;
        f.ctx.settings.iconPath = dir;
        f.SetStyle(StyleWith(kButtonIcon | kButtonMouse));
        f.Button(30, 40, 0, 0, 0, name + "<><>");
        EXPECT_EQ(f.Px(30, 40), 0) << name;
        // The effects go round a face of bevelSize + 3 pixels square.
        ASSERT_EQ(f.ctx.regions.regionCount, 1);
        EXPECT_EQ(f.ctx.regions.entries[0].x1, 30 + 5 + 3) << name;
        EXPECT_EQ(f.ctx.buttons.lastWidth, 6) << name;
        EXPECT_EQ(f.ctx.buttons.lastHeight, 6) << name;
    }
}

// --- mouse regions --------------------------------------------------------------------------

TEST(ButtonMouse, TheRegionTakesInTheBevelAndTheViewportOrigin) {
    Fixture f;
    // The origin is given both to the context's text viewport and to the device, so the region
    // (from the former) and the drawing (from the latter) both shift.
    f.ctx.text.viewport = {100, 50, 639, 349};
    f.g.SetViewPort(100, 50, 639, 349, true);
    // Region worked out: left 100 + 5 - 3 = 102, top 50 + 5 - 3 = 52, right 100 + 24 + 3 = 127,
    // bottom 50 + 14 + 3 = 67, using the face 5..24 × 5..14.
    f.SetStyle(StyleWith(kButtonPlain | kButtonMouse));  // no "Bevel": the room is taken all the same
    f.Button(5, 5, 25, 15, 0, "<>OK<>ok");
    ASSERT_EQ(f.ctx.regions.regionCount, 1);
    const MouseRegion& r = f.ctx.regions.entries[0];
    EXPECT_EQ(r.x0, 102);
    EXPECT_EQ(r.y0, 52);
    EXPECT_EQ(r.x1, 127);
    EXPECT_EQ(r.y1, 67);
    EXPECT_EQ(f.Px(105, 55), 7);  // the face is drawn in the viewport
}

TEST(ButtonMouse, AFullTableLeavesTheButtonDrawnButUnregistered) {
    Fixture f;
    // The count is set to capacity directly, so the button finds no room. The count must stay
    // unchanged while the face is still drawn.
    f.ctx.regions.regionCount = MouseRegionTable::kCapacity;
    f.SetStyle(StyleWith(kButtonPlain | kButtonMouse));
    f.Button(5, 5, 25, 15, 0, "<><>");
    EXPECT_EQ(f.ctx.regions.regionCount, MouseRegionTable::kCapacity);
    EXPECT_EQ(f.Px(10, 10), 7);
}

// --- effects ----------------------------------------------------------------------------------

struct Expect {
    int x, y, colour;
};

// Each mismatch reports its coordinates, so one failing pixel does not hide the others.
void CheckPixels(const Fixture& f, const std::vector<Expect>& pixels) {
    for (const Expect& e : pixels) EXPECT_EQ(f.Px(e.x, e.y), e.colour) << "(" << e.x << "," << e.y << ")";
}

// Every effect below is drawn round the face (20, 20)-(59, 39): height 19, chisel (3, 2).

TEST(ButtonEffects, Chisel) {
    Fixture f;
    f.SetStyle(StyleWith(kButtonPlain | kButtonChisel));
    // Face 20..59 × 20..39 gives chisel (3, 2). The bright rectangle sits at x0 + cx + 1 = 24 to
    // x1 - cx = 56 and at y0 + cy + 1 = 23 to y1 - cy = 37. The dark lines run one pixel further
    // out on the left and top, at 23 and 22.
    f.Button(20, 20, 60, 40, 0, "<><>");
    CheckPixels(f, {
                       {24, 23, 15}, {56, 23, 15}, {24, 37, 15}, {56, 37, 15}, {40, 37, 15},  // bright rectangle
                       {23, 22, 8},  {23, 37, 8},  {40, 22, 8},  {56, 22, 8},               // dark left and top
                       {55, 36, 8},  {55, 24, 8},  {40, 36, 8},  {25, 36, 8},               // dark inner corner lines
                       {22, 30, 7},  {40, 21, 7},  {40, 30, 7},  {57, 30, 7},  {40, 38, 7},  // face
                   });
}

TEST(ButtonEffects, Bevel) {
    Fixture f;
    f.SetStyle(StyleWith(kButtonPlain | kButtonBevel));
    // The bevel takes three pixels outside the face on each side: bright 17..19 on the left and
    // top, dark 60..62 on the right and bottom. The pixels at 16 and 63 stay 0. Corner-colour
    // diagonals join the inner and outer corners.
    f.Button(20, 20, 60, 40, 0, "<><>");
    CheckPixels(f, {
                       {19, 30, 15}, {17, 30, 15}, {16, 30, 0},   // left, bright
                       {40, 19, 15}, {40, 17, 15}, {40, 16, 0},   // top, bright
                       {60, 30, 8},  {62, 30, 8},  {63, 30, 0},   // right, dark
                       {40, 40, 8},  {40, 42, 8},  {40, 43, 0},   // bottom, dark
                       {19, 19, 14}, {18, 18, 14}, {17, 17, 14},  // corner lines
                       {59, 20, 14}, {60, 19, 14}, {62, 17, 14},
                       {20, 39, 14}, {19, 40, 14}, {17, 42, 14},
                       {59, 39, 14}, {61, 41, 14}, {62, 42, 14},
                       {40, 30, 7},
                   });
}

TEST(ButtonEffects, Sunken) {
    Fixture f;
    f.SetStyle(StyleWith(kButtonPlain | kButtonSunken));
    // A sunken face is drawn on the face's own edge, not outside it: dark at 20, bright at 59. The
    // pixel at 19 outside stays 0 and the face inside keeps colour 7.
    f.Button(20, 20, 60, 40, 0, "<><>");
    CheckPixels(f, {
                       {20, 30, 8},  {40, 20, 8},                               // dark left and top
                       {59, 30, 15}, {40, 39, 15},                              // bright right and bottom
                       {20, 20, 14}, {20, 39, 14}, {59, 20, 14}, {59, 39, 14},  // corners
                       {21, 21, 7},  {19, 30, 0},
                   });
}

TEST(ButtonEffects, RecessedWithoutBevel) {
    Fixture f;
    // The background is filled with 2 so that pixels the frame leaves alone can be told from the
    // black it draws.
    f.g.SetFillStyle(SolidFill, 2);
    f.g.Bar(0, 0, 100, 100);
    f.SetStyle(StyleWith(kButtonPlain | kButtonRecessed));
    // The recessed frame is a black line one pixel outside the face (19 and 60), then a
    // dark/bright ring at 18 and 61 with corner-colour corners. The pixel at 17 keeps the
    // background.
    f.Button(20, 20, 60, 40, 0, "<><>");
    CheckPixels(f, {
                       {19, 30, 0},  {60, 30, 0},  {40, 19, 0},  {40, 40, 0},   // black frame
                       {40, 18, 8},  {18, 30, 8},                               // dark top and left
                       {40, 41, 15}, {61, 30, 15},                              // bright bottom and right
                       {18, 18, 14}, {18, 41, 14}, {61, 18, 14}, {61, 41, 14},  // corners
                       {17, 30, 2},  {40, 30, 7},
                   });
}

TEST(ButtonEffects, RecessedRoundABevel) {
    Fixture f;
    f.g.SetFillStyle(SolidFill, 2);
    f.g.Bar(0, 0, 100, 100);
    f.SetStyle(StyleWith(kButtonPlain | kButtonBevel | kButtonRecessed));
    // With a bevel the frame moves outside it: black at 16 and 63, the ring at 15 and 64. Pixel 17
    // is still the bevel's bright colour, and 14 is untouched background.
    f.Button(20, 20, 60, 40, 0, "<><>");
    CheckPixels(f, {
                       {16, 30, 0},  {63, 30, 0},  {40, 16, 0},  {40, 43, 0},   // black frame outside the bevel
                       {40, 15, 8},  {15, 30, 8},  {40, 44, 15}, {64, 30, 15},  // r = 5
                       {15, 15, 14}, {15, 44, 14}, {64, 15, 14}, {64, 44, 14},
                       {17, 30, 15}, {14, 30, 2},
                   });
}

// --- the stamp ------------------------------------------------------------------------------

TEST(ButtonStamp, TheNextButtonPastesTheStampedImage) {
    Fixture f;
    const ButtonStyle s = StyleWith(kButtonPlain | kButtonBevel | kButtonChisel | kButtonStamp | kButtonMouse);
    f.SetStyle(s);
    // Making chosen equal to the effect lets the check below show that both styles get the same
    // flag rewrite.
    f.ctx.buttons.style[kChosen] = f.Effect();  // as the button panel adopts it
    f.Button(20, 20, 60, 40, 0, "<><>");
    const Clipboard& c = f.ctx.clipboard;
    // The stamp covers the face plus the three-pixel bevel on each side, 17..62 × 17..42. Width is
    // 39 + 6 = 45 and height 19 + 6 = 25, counted as right minus left.
    EXPECT_EQ(c.width, 39 + 6);
    EXPECT_EQ(c.height, 19 + 6);
    EXPECT_EQ(c.size, GraphicsDevice::ImageBytes(17, 17, 62, 42));
    // After stamping, both styles keep only the flag bits in this mask and gain Clip, so the next
    // button pastes the stamp.
    const uint16_t flags = static_cast<uint16_t>((s.flags & 0x7C37) | kButtonClip);
    EXPECT_EQ(f.Effect().flags, flags);
    EXPECT_EQ(f.ctx.buttons.style[kChosen].flags, flags);
    EXPECT_FALSE(StyleDiffers(f.ctx.buttons));

    // The corners after the first pair are zeros: the pasted clipboard alone gives the face. The
    // whole stamped area 17..62 × 17..42 is compared pixel by pixel with its copy at 100..145 ×
    // 100..125.
    f.Button(100, 100, 0, 0, 0, "<><>");
    for (int y = 0; y <= 25; ++y)
        for (int x = 0; x <= 45; ++x) ASSERT_EQ(f.Px(100 + x, 100 + y), f.Px(17 + x, 17 + y)) << x << "," << y;
    // The pasted face is 46 x 26 and registered as such.
    ASSERT_EQ(f.ctx.regions.regionCount, 2);
    EXPECT_EQ(f.ctx.regions.entries[1].x1, 145 + 3);
    EXPECT_EQ(f.ctx.buttons.lastWidth, 46);
    EXPECT_EQ(f.ctx.buttons.lastHeight, 26);
}

TEST(ButtonStamp, TheStampHoldsNeitherTheLabelNorTheRecessedFrame) {
    Fixture f;
    ButtonStyle s = StyleWith(kButtonPlain | kButtonStamp | kButtonRecessed);
    s.labelColour = 12;
    f.SetStyle(s);
    // Face 20..60 × 20..40 is 41 × 21 pixels, stored as width 40 and height 20. With no bevel
    // there is no margin.
    f.Button(20, 20, 61, 41, 0, "<>XX<>");
    EXPECT_GT(test::CountColour(f.g, 12), 0);  // the label is on the screen
    const Clipboard& c = f.ctx.clipboard;
    ASSERT_EQ(c.width, 40);
    ASSERT_EQ(c.height, 20);
    f.g.ClearDevice();
    // Pasting the stamp on a cleared page and finding only colour 7 shows that neither the label
    // in colour 12 nor the frame's black or corner colours were in it.
    f.g.PutImage(0, 0, c.image, CopyPut);
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 40; ++x) ASSERT_EQ(f.Px(x, y), 7) << x << "," << y;
    // The style keeps "Recessed": the pasted button gets its frame again.
    EXPECT_EQ(f.Effect().flags, kButtonClip | kButtonRecessed);
}

TEST(ButtonStamp, ATooLargeStampLeavesTheClipboardEmpty) {
    Fixture f;
    // Ten bytes are put in first so the clearing is visible.
    f.ctx.clipboard.image.assign(10, 1);
    f.ctx.clipboard.size = 10;
    ButtonStyle s = StyleWith(kButtonPlain | kButtonStamp | kButtonMouse);
    // A full-screen face is too large to capture as one image. The clipboard ends up empty, yet
    // Stamp is still turned into Clip.
    s.faceWidth = 640;
    s.faceHeight = 350;
    f.SetStyle(s);
    f.Button(0, 0, 0, 0, 0, "<><>");
    EXPECT_EQ(f.ctx.clipboard.size, 0);
    EXPECT_TRUE(f.ctx.clipboard.image.empty());
    EXPECT_EQ(f.Effect().flags, kButtonClip | kButtonMouse);
    // The next button has no face: its corner is its top-left.
    f.Button(50, 50, 0, 0, 0, "<><>");
    ASSERT_EQ(f.ctx.regions.regionCount, 2);
    EXPECT_EQ(f.ctx.regions.entries[1].x1, 53);
}

// --- labels ---------------------------------------------------------------------------------------

// The page a plain face of (x0, y0)-(x1, y1) shows with a text drawn on it in colour 15.
struct Reference : Fixture {
    Reference(int x0, int y0, int x1, int y1) {
        g.SetFillStyle(SolidFill, 7);
        g.Bar(x0, y0, x1, y1);
    }
    Reference& Text(int x, int y, int horiz, int vert, const std::string& text, int colour = 15) {
        g.SetTextStyle(ctx.drawState.font[kInEffect], HorizDir, ctx.drawState.charSize[kInEffect]);
        g.SetTextJustify(horiz, vert);
        g.SetColor(colour);
        g.OutTextXY(x, y, text);
        return *this;
    }
};

TEST(ButtonLabel, PlacedByOrientation) {
    // Face (100, 100)-(139, 119), bevel size 3: dx = 19, dy = 9.5 rounded to 10.
    struct Row {
        int orientation, x, y, horiz, vert;
    };
    // Centre x is 119, the face centre, and orientation 2 centres on y 110. Above (0) is
    // bottom-justified at 91 and beneath (4) top-justified at 125. Left (1) is right-justified at
    // 91 and right (3) left-justified at 148. Orientation 9 is drawn as centred.
    const Row rows[] = {
        {0, 119, 91, CenterText, BottomText}, {1, 91, 110, RightText, CenterText},
        {2, 119, 110, CenterText, CenterText}, {3, 148, 110, LeftText, CenterText},
        {4, 119, 125, CenterText, TopText},    {9, 119, 110, CenterText, CenterText},
    };
    for (const Row& r : rows) {
        Fixture f;
        ButtonStyle s = StyleWith(kButtonPlain);
        s.orientation = static_cast<uint16_t>(r.orientation);
        f.SetStyle(s);
        f.Button(100, 100, 140, 120, 0, "<>Label<>");
        Reference ref(100, 100, 139, 119);
        ref.Text(r.x, r.y, r.horiz, r.vert, "Label");
        EXPECT_TRUE(SamePage(f.g, ref.g)) << "orientation " << r.orientation;
    }
}

TEST(ButtonLabel, TextFieldsAndEscapes) {
    struct Row {
        std::string texts, drawn;
    };
    // Each row pairs the command's text fields with the label that should appear. The label is the
    // text between the first and second "<>"; anything before the first "<>" is not drawn.
    const std::vector<Row> rows = {
        {"<>A\\!B<>", "A!B"},            // recorded with its escape, drawn without
        {"<>Help \\!<>?^M", "Help !"},
        {"<>C:\\\\DOS<>", "C:\\DOS"},
        {"<>a\\|b<>", "a|b"},
        {"<>Next><>next", "Next>"},        // "<" and ">" of their own belong to the label
        {"<><Back<>back", "<Back"},
        {"<>>x<<>", ">x<"},
        {"<>a\\<>b<>", "a<>b"},            // an escaped "<" starts no separator
        {"<>Open", "Open"},                // no closing separator: the rest of the command
        {"ICON<>Lbl<>host<>more", "Lbl"},  // the host text and anything after it unused
        {"<><>host", ""},
        {"", ""},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.SetStyle(StyleWith(kButtonPlain));
        f.Button(100, 100, 140, 120, 0, r.texts);
        Reference ref(100, 100, 139, 119);
        ref.Text(119, 110, CenterText, CenterText, r.drawn);
        EXPECT_TRUE(SamePage(f.g, ref.g)) << r.texts;
    }
}

TEST(ButtonLabel, TextVariablesAreExpanded) {
    Fixture f;
    f.SetStyle(StyleWith(kButtonPlain));
    f.Button(100, 100, 140, 120, 0, "<>v$RIPVER$<>");
    Reference ref(100, 100, 139, 119);
    // The reference shows the expanded text: "$RIPVER$" becomes "RIPSCRIP015400" inside the label.
    ref.Text(119, 110, CenterText, CenterText, "vRIPSCRIP015400");
    EXPECT_TRUE(SamePage(f.g, ref.g));
}

TEST(ButtonLabel, Dropshadow) {
    Fixture f;
    ButtonStyle s = StyleWith(kButtonPlain | kButtonDropshadow);
    s.shadowColour = 4;
    f.SetStyle(s);
    f.Button(100, 100, 140, 120, 0, "<>Shadow<>");
    Reference ref(100, 100, 139, 119);
    // The shadow is the label drawn one pixel right and one down in the shadow colour, then
    // overdrawn by the label itself; the order of the two Text calls matters.
    ref.Text(120, 111, CenterText, CenterText, "Shadow", 4).Text(119, 110, CenterText, CenterText, "Shadow");
    EXPECT_TRUE(SamePage(f.g, ref.g));
    EXPECT_GT(test::CountColour(f.g, 4), 0);
}

TEST(ButtonLabel, LiftedByHalfTheTableValueInAStrokedFont) {
    struct Row {
        int font, size, lift;
    };
    // The label's centre y is 130 minus half the lift, in integer division: lift 10 gives 125, and
    // lifts 7 and 6 both give 127.
    for (const Row& r : {Row{1, 4, 10}, Row{3, 2, 7}, Row{2, 6, 6}}) {
        Fixture f;
        f.ctx.drawState.font[kInEffect] = static_cast<uint8_t>(r.font);
        f.ctx.drawState.charSize[kInEffect] = static_cast<uint8_t>(r.size);
        f.ctx.drawState.textDirection[kInEffect] = VertDir;  // labels are always horizontal
        f.SetStyle(StyleWith(kButtonPlain));
        f.Button(100, 100, 200, 160, 0, "<>Lift<>");
        Reference ref(100, 100, 199, 159);
        ref.ctx.drawState.font[kInEffect] = static_cast<uint8_t>(r.font);
        ref.ctx.drawState.charSize[kInEffect] = static_cast<uint8_t>(r.size);
        ref.Text(149, 130 - r.lift / 2, CenterText, CenterText, "Lift");
        EXPECT_TRUE(SamePage(f.g, ref.g)) << "font " << r.font << " size " << r.size;
    }
}

// Hot key "a" in "Cancel": the second character is marked.
TEST(ButtonHotKey, UnderlineAQuarterTextHeightBelow) {
    Fixture f;
    f.SetStyle(StyleWith(kButtonPlain | kButtonUnderline));
    // Hot key "a" matches the second character of "Cancel". The mark goes under that cell in the
    // underline colour, two pixels lower than the label: a quarter of the text height 8.
    f.Button(100, 100, 140, 120, 'a', "<>Cancel<>");
    Reference ref(100, 100, 139, 119);
    // In the 8-pixel font the mark's centre is the centre of the second cell, as in a
    // six-character text with "_" second; the text height is 8.
    ref.Text(119, 110, CenterText, CenterText, "Cancel").Text(119, 112, CenterText, CenterText, " _    ", 11);
    EXPECT_TRUE(SamePage(f.g, ref.g));
    EXPECT_GT(test::CountColour(f.g, 11), 0);
}

TEST(ButtonHotKey, HighlightRedrawsTheCharacter) {
    Fixture f;
    ButtonStyle s = StyleWith(kButtonPlain);
    s.flags2 = kButtonHighlight;
    f.SetStyle(s);
    f.Button(100, 100, 140, 120, 'A', "<>Cancel<>");  // the case does not matter
    Reference ref(100, 100, 139, 119);
    // The redrawn character is the label's own lower-case "a", not the hot key's "A" as given, in
    // the underline colour at the label's position.
    ref.Text(119, 110, CenterText, CenterText, "Cancel").Text(119, 110, CenterText, CenterText, " a    ", 11);
    EXPECT_TRUE(SamePage(f.g, ref.g));
}

TEST(ButtonHotKey, MarksByOrientation) {
    // Left of the face: right-justified at the mark's right edge; right of it:
    // left-justified at its left edge. Face (100, 100)-(139, 119), "OK" with hot key "k".
    struct Row {
        int orientation, x, horiz;
    };
    for (const Row& r : {Row{1, 91, RightText}, Row{3, 148, LeftText}}) {
        Fixture f;
        ButtonStyle s = StyleWith(kButtonPlain);
        s.orientation = static_cast<uint16_t>(r.orientation);
        s.flags2 = kButtonHighlight;
        f.SetStyle(s);
        f.Button(100, 100, 140, 120, 'k', "<>OK<>");
        Reference ref(100, 100, 139, 119);
        // The highlighted character is the label's "K", drawn in the same justification and anchor
        // as the label so it lands on the second cell.
        ref.Text(r.x, 110, r.horiz, CenterText, "OK").Text(r.x, 110, r.horiz, CenterText, " K", 11);
        EXPECT_TRUE(SamePage(f.g, ref.g)) << "orientation " << r.orientation;
    }
}

TEST(ButtonHotKey, NoMarkWithoutAMatchOrWithoutTheFlags) {
    for (int flags2 : {0, int{kButtonHighlight}}) {
        Fixture f;
        ButtonStyle s = StyleWith(kButtonPlain);
        s.flags2 = static_cast<uint16_t>(flags2);
        f.SetStyle(s);
        // With flags2 0 and a matching key, and with Highlight but a key not in the label, colour
        // 11 must not appear anywhere.
        f.Button(100, 100, 140, 120, flags2 ? 'z' : 'a', "<>Cancel<>");
        EXPECT_EQ(test::CountColour(f.g, 11), 0);
    }
}

// --- the device afterwards ------------------------------------------------------------------

TEST(ButtonRestore, TheDrawingStateInEffectIsPutBack) {
    // Both a hatch fill and a user fill are tried, so the user pattern's restore is also checked.
    for (int fillStyle : {HatchFill, UserFill}) {
        Fixture f;
        DrawState& d = f.ctx.drawState;
        d.colour[kInEffect] = 4;
        d.writeMode[kInEffect] = XorPut;
        d.lineStyle[kInEffect] = UserBitLn;
        d.linePattern[kInEffect] = 0x1234;
        d.lineThickness[kInEffect] = ThickWidth;
        d.font[kInEffect] = SmallFont;
        d.textDirection[kInEffect] = VertDir;
        d.charSize[kInEffect] = 4;
        d.fillStyle[kInEffect] = static_cast<uint8_t>(fillStyle);
        d.fillColour[kInEffect] = 5;
        d.fillPattern[kInEffect] = {1, 2, 3, 4, 5, 6, 7, 8};
        // Every flag bit is set, so every effect, the underline and the hot-key marking change
        // device settings. All of them must be undone afterwards.
        f.SetStyle(StyleWith(0xFFFF));
        f.Button(100, 100, 140, 120, 'a', "<>abc<>");
        const GraphicsDevice& g = f.g;
        EXPECT_EQ(g.GetColor(), 4);
        EXPECT_EQ(g.GetWriteMode(), XorPut);
        EXPECT_EQ(f.ctx.pointer.trackedWriteMode, XorPut);
        EXPECT_EQ(g.GetLineSettings().lineStyle, UserBitLn);
        EXPECT_EQ(g.GetLineSettings().pattern, 0x1234);
        EXPECT_EQ(g.GetLineSettings().thickness, ThickWidth);
        const TextSettingsType t = g.GetTextSettings();
        EXPECT_EQ(t.font, SmallFont);
        EXPECT_EQ(t.direction, VertDir);
        EXPECT_EQ(t.charSize, 4);
        // Justification comes back to left/top, whatever the label drew with.
        EXPECT_EQ(t.horiz, LeftText);
        EXPECT_EQ(t.vert, TopText);
        EXPECT_EQ(g.GetFillSettings().pattern, fillStyle);
        EXPECT_EQ(g.GetFillSettings().color, 5);
        if (fillStyle == UserFill) {
            EXPECT_EQ(g.GetFillPattern(), (FillPatternType{1, 2, 3, 4, 5, 6, 7, 8}));
        }
    }
}

TEST(ButtonRestore, TheButtonIsDrawnInCopyModeWhateverTheModeInEffect) {
    Fixture f;
    f.g.SetFillStyle(SolidFill, 3);
    f.g.Bar(0, 0, 200, 200);
    f.ctx.drawState.writeMode[kInEffect] = XorPut;
    // The tracked mode is set as well as the device mode, so the button's restore has both to put
    // back.
    SetWriteModeTracked(f.ctx, XorPut);
    f.SetStyle(StyleWith(kButtonPlain | kButtonBevel));
    f.Button(20, 20, 60, 40, 0, "<><>");
    // Exact bright 15 and dark 8 over a background of 3 show the bevel was drawn in copy mode; XOR
    // would have mixed in the 3.
    EXPECT_EQ(f.Px(19, 30), 15);
    EXPECT_EQ(f.Px(60, 30), 8);
}

// --- pictures -----------------------------------------------------------------------------------

TEST(ButtonPicture, AGalleryOfStyles) {
    Fixture f;
    f.g.SetFillStyle(SolidFill, 1);
    f.g.Bar(0, 0, 639, 349);
    f.ctx.drawState.font[kInEffect] = TriplexFont;
    f.ctx.drawState.charSize[kInEffect] = 2;
    struct Item {
        uint16_t flags, flags2, orientation;
        int hotKey;
        const char* label;
    };
    const Item items[] = {
        {kButtonPlain, 0, 2, 0, "Plain"},
        {kButtonPlain | kButtonBevel, 0, 2, 0, "Bevel"},
        {kButtonPlain | kButtonBevel | kButtonChisel, 0, 2, 0, "Chisel"},
        {kButtonPlain | kButtonSunken, 0, 2, 0, "Sunken"},
        {kButtonPlain | kButtonRecessed, 0, 2, 0, "Recessed"},
        {kButtonPlain | kButtonBevel | kButtonRecessed | kButtonDropshadow, 0, 2, 0, "Shadow"},
        {kButtonPlain | kButtonBevel | kButtonUnderline, 0, 2, 'c', "Cancel"},
        {kButtonPlain | kButtonBevel, kButtonHighlight, 2, 'h', "Highlight"},
        {kButtonPlain | kButtonBevel, 0, 0, 0, "Above"},
        {kButtonPlain | kButtonBevel, 0, 1, 0, "Left"},
        {kButtonPlain | kButtonBevel, 0, 3, 0, "Right"},
        {kButtonPlain | kButtonBevel, 0, 4, 0, "Beneath"},
    };
    int i = 0;
    for (const Item& item : items) {
        ButtonStyle s = StyleWith(item.flags);
        s.flags2 = item.flags2;
        s.orientation = item.orientation;
        s.labelColour = 0;
        s.shadowColour = 15;
        s.cornerColour = 7;
        f.SetStyle(s);
        // Four buttons per row, 150 pixels apart, in rows 110 apart; item 5 lands at (230, 150).
        // This test checks only that the picture can be written.
        const int x = 80 + (i % 4) * 150, y = 40 + (i / 4) * 110;
        f.Button(x, y, x + 90, y + 36, item.hotKey, std::string("<>") + item.label + "<>");
        ++i;
    }
    std::filesystem::create_directories(kOutputDir);
    std::string error;
    EXPECT_TRUE(WritePagePng(f.g, 0, kOutputDir + "gallery.png", 2, &error)) << error;
}

// The corpus scene of buttons, its "1B" and "1U" run here and everything else by replay's
// dispatch.
TEST(ButtonPicture, TheCorpusButtonScene) {
    const std::string path = std::string(QM_SHARED_DIR) + "/corpus/scenes/BUTTONS.RIP";
    // The test is skipped rather than failed when the corpus is not installed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
    Fixture f;
    ASSERT_TRUE(LoadScene(f.ctx.scene, path));
    Rewind(f.ctx.scene);
    f.ctx.playbackMode = true;
    int buttons = 0;
    for (;;) {
        CommandBuffer& b = f.ctx.scene.buffer;
        const std::string_view text = b.View();
        // Button commands are run directly, with the cursor set as Play does, so this file's
        // functions are the ones tested. Every other command goes through replay's dispatch.
        if (text.starts_with("!|1B") || text.starts_with("!|1U")) {
            b.cursor = 4;
            if (text[3] == 'B') {
                ButtonStyleCommand(f.ctx);
            } else {
                ButtonCommand(f.ctx);
                ++buttons;
            }
        } else {
            DispatchCurrent(f.ctx);
        }
        // Stops after the scene's last command, so the loop runs each command exactly once.
        if (!f.ctx.scene.current->next) break;
        MoveNext(f.ctx.scene);
    }
    f.ctx.playbackMode = false;
    EXPECT_GT(buttons, 30);
    EXPECT_GT(f.ctx.regions.regionCount, 20);
    std::filesystem::create_directories(kOutputDir);
    std::string error;
    EXPECT_TRUE(WritePagePng(f.g, 0, kOutputDir + "corpus_buttons.png", 2, &error)) << error;
}

}  // namespace
}  // namespace qm
