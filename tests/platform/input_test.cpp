// The keyboard buffer and key names, the mouse driver, and code page 437 conversion.
#include <gtest/gtest.h>

#include <vector>

#include "graphics_test_util.h"
#include "platform/cp437.h"
#include "platform/graphics_device.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace qm {
namespace {

// Named keys match without regard to case. A single character stands for itself, and "é" gives its
// code page 437 byte. Extended keys give 0 and then a scan code, and Ctrl+letter gives the
// letter's place in the alphabet, 1 to 26.
TEST(Keys, NamesGiveDosCodes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {"a", {'a'}},        {"A", {'A'}},        {"Enter", {13}},      {"escape", {27}},   {"Backspace", {8}},
        {"Tab", {9}},        {"Space", {' '}},    {" ", {' '}},         {"F1", {0, 59}},    {"F10", {0, 68}},
        {"Up", {0, 72}},     {"Down", {0, 80}},   {"Left", {0, 75}},    {"Right", {0, 77}}, {"Home", {0, 71}},
        {"End", {0, 79}},    {"PgUp", {0, 73}},   {"PgDn", {0, 81}},    {"Ins", {0, 82}},   {"Del", {0, 83}},
        {"Ctrl+A", {1}},     {"ctrl+z", {26}},    {"Alt+X", {0, 45}},   {"Alt+1", {0, 120}}, {"é", {0x82}},
        {"?", {'?'}},
    };
    for (const Case& c : cases) {
        const auto got = KeyCodesForName(c.name);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, c.codes) << c.name;
    }
    // Rejected names: the empty name, Ctrl with a digit, F13, Shift on its own, two characters,
    // and a character with no code page 437 byte.
    for (const char* bad : {"", "Ctrl+1", "F13", "Shift", "ab", "€"}) EXPECT_FALSE(KeyCodesForName(bad)) << bad;
}

TEST(Keys, BufferKeepsOrderAndDropsWhenFull) {
    KeyBuffer keys;
    EXPECT_FALSE(keys.KeyPressed());
    keys.PushChar('x');
    keys.PushExtended(scan::kF1);
    ASSERT_TRUE(keys.KeyPressed());
    EXPECT_EQ(keys.ReadKey(), 'x');
    // An extended key is read in two calls: first 0, then its scan code.
    EXPECT_EQ(keys.ReadKey(), 0);
    EXPECT_EQ(keys.ReadKey(), 59);
    EXPECT_FALSE(keys.KeyPressed());
    // Ten pushes more than the capacity still leave exactly kCapacity entries in the buffer.
    for (size_t i = 0; i < KeyBuffer::kCapacity + 10; ++i) keys.PushChar('k');
    EXPECT_EQ(keys.Size(), KeyBuffer::kCapacity);
    keys.PushExtended(scan::kUp);  // an extended key never goes in half
    EXPECT_EQ(keys.Size(), KeyBuffer::kCapacity);
}

// Characters that have a code page 437 glyph become that byte: Latin letters, line drawing, Greek,
// symbols, and the smiley as 0x01. A character with no byte, a lone lead byte (0xC3) and a stray
// 0xFF each become one '?'. Tab and CR pass through unchanged.
TEST(CodePage437, TypedTextIsConverted) {
    struct Case {
        const char* utf8;
        std::string cp437;
    };
    const Case cases[] = {
        {"plain", "plain"},          {"é", "\x82"},        {"Ä½", "\x8E\xAB"},  {"─│┼", "\xC4\xB3\xC5"},
        {"☺", "\x01"},               {"€", "?"},           {"\xC3", "?"},       {"a\xFF" "b", "a?b"},
        {"π≥", "\xE3\xF2"},          {"\t\r", "\t\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
    // The reverse direction maps 0x82 to é and 0xE9 to Θ.
    EXPECT_EQ(Cp437ToUtf8("\x82t\xE9"), "étΘ");
}

// A driver installed as present with three buttons, shared by the mouse tests.
struct MouseFixture {
    MouseDriver mouse;
    MouseFixture() { mouse.Install(true, 3); }
};

TEST(MouseDriver, ResetReportsTheDriverAndRestoresDefaults) {
    MouseDriver none;
    none.Install(false, 3);
    // A driver installed as absent reports 0 and sets the button count to 0.
    int buttons = -1;
    EXPECT_EQ(none.Reset(buttons), 0);
    EXPECT_EQ(buttons, 0);

    MouseFixture f;
    f.mouse.SetHorizontalLimits(100, 200);
    f.mouse.Show();
    f.mouse.SetCursorPage(1);
    // Reset on a present driver returns -1 and the button count. It also undoes the earlier calls:
    // the show counter goes back to -1 (hidden), the cursor page to 0, and the limits to the whole
    // screen.
    EXPECT_EQ(f.mouse.Reset(buttons), -1);
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(f.mouse.ShowCount(), -1);
    EXPECT_EQ(f.mouse.CursorPage(), 0);
    f.mouse.HostMoved(5, 5);
    EXPECT_EQ(f.mouse.X(), 5);  // limits back to the whole screen
}

TEST(MouseDriver, ShowHideCounterNeverRisesAboveZero) {
    struct Step {
        char op;  // 's' show, 'h' hide
        int count;
        bool visible;
    };
    // The counter starts at -1. Show raises it by one but never above 0, while Hide lowers it
    // without a floor, and the cursor is visible only at 0. So after two hides (-2) it takes two
    // shows to become visible again.
    const Step steps[] = {{'s', 0, true}, {'s', 0, true}, {'h', -1, false}, {'h', -2, false},
                          {'s', -1, false}, {'s', 0, true}, {'s', 0, true}};
    MouseFixture f;
    EXPECT_EQ(f.mouse.ShowCount(), -1);
    for (const Step& s : steps) {
        if (s.op == 's') f.mouse.Show(); else f.mouse.Hide();
        EXPECT_EQ(f.mouse.ShowCount(), s.count);
        EXPECT_EQ(f.mouse.CursorVisibleOn(0), s.visible);
    }
}

TEST(MouseDriver, LimitsClampPositionAndSwapWhenReversed) {
    struct Case {
        int minX, maxX, minY, maxY;  // as passed to functions 7 and 8
        int setX, setY;              // function 4
        int x, y;                    // where the pointer ends up
    };
    // Out-of-range positions are pinned to the limits: (700, -5) becomes (639, 0). Reversed limits
    // are swapped, so 200..100 acts as 100..200, (0, 0) lands at (100, 10), and (150, 30) stays
    // where it is. Equal minimum and maximum pin the pointer to that point.
    const Case cases[] = {
        {0, 639, 0, 349, 700, -5, 639, 0},    {100, 200, 9, 349, 50, 5, 100, 9},
        {200, 100, 50, 10, 150, 30, 150, 30}, {200, 100, 50, 10, 0, 0, 100, 10},
        {10, 10, 20, 20, 300, 300, 10, 20},
    };
    for (const Case& c : cases) {
        MouseFixture f;
        f.mouse.SetHorizontalLimits(c.minX, c.maxX);
        f.mouse.SetVerticalLimits(c.minY, c.maxY);
        f.mouse.SetPosition(c.setX, c.setY);
        EXPECT_EQ(f.mouse.X(), c.x) << c.minX << "-" << c.maxX;
        EXPECT_EQ(f.mouse.Y(), c.y) << c.minY << "-" << c.maxY;
        f.mouse.HostMoved(c.setX, c.setY);  // the host pointer is clamped the same way
        EXPECT_EQ(f.mouse.X(), c.x);
        EXPECT_EQ(f.mouse.Y(), c.y);
    }
    MouseFixture g;
    g.mouse.SetPosition(300, 300);
    // (300, 300) lies inside the default limits; the new vertical limit of 0..100 moves y to 100.
    g.mouse.SetVerticalLimits(0, 100);  // a new limit pulls the pointer in
    EXPECT_EQ(g.mouse.Y(), 100);
}

TEST(MouseDriver, ButtonBitsAndTwoButtonMice) {
    MouseFixture f;
    f.mouse.HostButtons(kMouseLeft | kMouseMiddle);
    int x, y, b;
    f.mouse.GetState(x, y, b);
    EXPECT_EQ(b, kMouseLeft | kMouseMiddle);
    MouseDriver two;
    two.Install(true, 2);
    two.HostButtons(kMouseLeft | kMouseRight | kMouseMiddle);
    // The two-button driver drops the middle bit and keeps left and right.
    two.GetState(x, y, b);
    EXPECT_EQ(b, kMouseLeft | kMouseRight);
}

// A click whose press and release both come between two looks (a quick tap) is reported
// down once, then up; a held button stays down.
TEST(MouseDriver, AQuickClickIsNotLostBetweenTwoLooks) {
    MouseFixture f;
    int x, y, b;
    // Press and release both happen before the first look: that look reports left down, and the
    // next look reports it up.
    f.mouse.HostButtons(kMouseLeft);
    f.mouse.HostButtons(0);
    f.mouse.GetState(x, y, b);
    EXPECT_EQ(b, kMouseLeft);
    f.mouse.GetState(x, y, b);
    EXPECT_EQ(b, 0);
    // A held right button stays down across two looks, until the host releases it.
    f.mouse.HostButtons(kMouseRight);
    f.mouse.GetState(x, y, b);
    f.mouse.GetState(x, y, b);
    EXPECT_EQ(b, kMouseRight);
    f.mouse.HostButtons(0);
    f.mouse.GetState(x, y, b);
    EXPECT_EQ(b, 0);
}

TEST(MouseDriver, CursorIsDrawnWithItsMasksAtTheHotSpotOnItsPageOnly) {
    // A picture of colour 5 everywhere; the cursor: row 0 cleared by the screen mask
    // in columns 0-3, row 1 inverted by the cursor mask in columns 0-1.
    GraphicsDevice g;
    g.SetFillStyle(SolidFill, 5);
    g.Bar(0, 0, 639, 349);
    CursorShape shape;
    shape.hotX = 2;
    shape.hotY = 1;
    shape.screenMask.fill(0xFFFF);
    shape.screenMask[0] = 0x0FFF;
    shape.cursorMask[1] = 0xC000;
    MouseFixture f;
    f.mouse.SetGraphicsCursor(shape);
    f.mouse.SetPosition(100, 50);
    f.mouse.Show();
    std::vector<uint8_t> screen(g.PageData(0), g.PageData(0) + kPageBytes);
    // The cursor is drawn into the copied buffer only. Its box starts at the position minus the
    // hot spot: (100 - 2, 50 - 1) = (98, 49).
    f.mouse.DrawCursorOver(screen.data(), 0);
    auto at = [&](int x, int y) { return screen[y * kScreenWidth + x]; };
    // Box top-left is (98, 49).
    for (int x = 98; x < 102; ++x) EXPECT_EQ(at(x, 49), 0) << x;
    EXPECT_EQ(at(102, 49), 5);
    // Mask bit 15 is the leftmost column. In row 1, 0xC000 XORs columns 0 and 1 with 15, giving 5
    // ^ 15 = 10, and column 2 (x 100) keeps 5.
    EXPECT_EQ(at(98, 50), 5 ^ 15);
    EXPECT_EQ(at(99, 50), 5 ^ 15);
    EXPECT_EQ(at(100, 50), 5);
    EXPECT_EQ(g.PixelAt(0, 98, 49), 5);  // the picture itself is untouched

    // Not drawn on another page, nor while hidden.
    std::vector<uint8_t> other(g.PageData(0), g.PageData(0) + kPageBytes);
    // Nothing is drawn when the page passed differs from the cursor page, in either direction, or
    // while the cursor is hidden.
    f.mouse.DrawCursorOver(other.data(), 1);
    EXPECT_EQ(other[49 * kScreenWidth + 98], 5);
    f.mouse.SetCursorPage(1);
    f.mouse.DrawCursorOver(other.data(), 0);
    EXPECT_EQ(other[49 * kScreenWidth + 98], 5);
    f.mouse.SetCursorPage(0);
    f.mouse.Hide();
    f.mouse.DrawCursorOver(other.data(), 0);
    EXPECT_EQ(other[49 * kScreenWidth + 98], 5);
}

TEST(MouseDriver, CursorNearTheCornerIsClipped) {
    MouseFixture f;
    f.mouse.Show();
    f.mouse.SetPosition(0, 0);
    CursorShape all;
    // A screen mask of all zeros clears every pixel of the cursor box. A hot spot of (8, 8) at
    // position (0, 0) puts the box's top-left at (-8, -8).
    all.screenMask.fill(0);
    all.hotX = 8;
    all.hotY = 8;
    f.mouse.SetGraphicsCursor(all);
    std::vector<uint8_t> screen(kPageBytes, 7);
    f.mouse.DrawCursorOver(screen.data(), 0);
    // Only the part of the box from 0 to 7 on each axis falls on the page, so (8, 8) keeps the
    // fill colour 7.
    EXPECT_EQ(screen[0], 0);
    EXPECT_EQ(screen[7 * kScreenWidth + 7], 0);
    EXPECT_EQ(screen[8 * kScreenWidth + 8], 7);
    EXPECT_EQ(screen[349 * kScreenWidth + 639], 7);  // nothing wrapped round
}

}  // namespace
}  // namespace qm
