// The pointer layer on the drawing screen: the coordinate and zoom boxes with their
// thresholds and backgrounds, the nesting of HidePointer, the own cursor of /M, and the
// page left exactly as it was after every hide and show.
#include "editor/pointer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../platform/graphics_test_util.h"
#include "editor_fixture.h"

namespace qm {
namespace {

using test::Editor;
using test::EditorOptions;

// An editor on the drawing screen, page 0 holding a picture with something in every
// corner, so that a box that leaves a pixel behind shows.
struct DrawingScreen : Editor {
    explicit DrawingScreen(const std::string& script = "", EditorOptions o = {}) : Editor(script, o) {
        // After the script the user leaves the mouse alone; the polls go on.
        ctx.machine.onQuitRequest = [] {};
        SwitchScreens(ctx);
        HidePointer(ctx);
        for (int y = 0; y < kScreenHeight; y += 3) {
            g.SetColor(1 + y % 14);
            g.Line(0, y, 639, 349 - y);
        }
        g.SetColor(15);
        ShowPointer(ctx);
    }

    // Turns a box on as the menu's options do: off the screen while the flag changes.
    void Coordinates(bool on) {
        HidePointer(ctx);
        ctx.pointer.showCoordinates = on;
        ShowPointer(ctx);
    }
    void Zoom(bool on) {
        HidePointer(ctx);
        ctx.pointer.zoomOn = on;
        ShowPointer(ctx);
    }

    // Polls until the pointer is at (x, y) (screen coordinates, default viewport).
    void PollUntilAt(int x, int y) {
        for (int i = 0; i < 100000; ++i) {
            PollMouse(ctx);
            if (ctx.mouse.x == x && ctx.mouse.y == y) return;
        }
        ADD_FAILURE() << "the pointer never came to " << x << "," << y;
    }
    void PollTimes(int n) {
        for (int i = 0; i < n; ++i) PollMouse(ctx);
    }
};

std::string MoveScript(const std::vector<std::pair<int, int>>& points) {
    std::string s;
    for (auto [x, y] : points) s += "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 300\n";
    return s;
}

TEST(Pointer, CoordinateBoxMovesAtItsThresholds) {
    struct Step {
        int y;
        bool atTop;
    };
    const Step steps[] = {{200, false}, {300, false}, {301, true}, {100, true}, {50, true}, {49, false}, {299, false}, {340, true}};
    std::vector<std::pair<int, int>> points;
    for (const Step& s : steps) points.push_back({100, s.y});
    DrawingScreen d(MoveScript(points));
    d.Coordinates(true);
    for (const Step& s : steps) {
        d.PollUntilAt(100, s.y);
        EXPECT_EQ(d.ctx.pointer.coordAtTop, s.atTop) << "y " << s.y;
        // The box is drawn where it stands, white text on black; the other corner shows
        // the picture again.
        const int top = s.atTop ? 0 : 341, other = s.atTop ? 341 : 0;
        EXPECT_EQ(d.g.PixelAt(0, 90, top + 4), 0) << "y " << s.y;
        EXPECT_GT(test::CountColour(d.g, 15, 0), 0);
        bool pictureBack = false;
        for (int x = 0; x <= 90 && !pictureBack; ++x)
            for (int y = other; y < other + 9; ++y) pictureBack |= d.g.PixelAt(0, x, y) != 0;
        EXPECT_TRUE(pictureBack) << "y " << s.y;
    }
    // The text shows the position.
    EXPECT_EQ(d.ctx.pointer.lastCoordX, 100);
    EXPECT_EQ(d.ctx.pointer.lastCoordY, 340);
}

TEST(Pointer, ZoomBoxRefreshedOncePerRestingPlace) {
    DrawingScreen d(MoveScript({{300, 150}, {301, 150}}));
    d.g.PutPixel(300, 150, 4);
    d.g.PutPixel(301, 150, 2);
    d.Zoom(true);
    d.PollUntilAt(300, 150);
    int refreshes = 0;
    uint64_t version = d.g.PageVersion(0);
    for (int i = 0; i < 250 && d.ctx.mouse.x == 300; ++i) {
        PollMouse(d.ctx);
        if (d.g.PageVersion(0) != version) {
            ++refreshes;
            version = d.g.PageVersion(0);
            EXPECT_GT(i, 85) << "the box waits for the pointer to rest";
        }
    }
    EXPECT_EQ(refreshes, 1);
    // The centre block is the pixel under the hot spot, enlarged; the box is at the
    // bottom right.
    EXPECT_EQ(d.g.PixelAt(0, 557 + 40, 291 + 28), 4);
    EXPECT_EQ(d.g.PixelAt(0, 557 + 44, 291 + 28), 2);
    EXPECT_EQ(d.g.PixelAt(0, 596, 291 + 20), 7);  // a frame line
    // Moved a pixel and resting again: one more refresh.
    d.PollUntilAt(301, 150);
    refreshes = 0;
    version = d.g.PageVersion(0);
    for (int i = 0; i < 300; ++i) {
        PollMouse(d.ctx);
        if (d.g.PageVersion(0) != version) {
            ++refreshes;
            version = d.g.PageVersion(0);
        }
    }
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(d.g.PixelAt(0, 557 + 40, 291 + 28), 2);
}

TEST(Pointer, ZoomBoxMovesAtItsThresholds) {
    struct Step {
        int y;
        bool atTop;
    };
    const Step steps[] = {{150, false}, {270, false}, {271, true}, {80, true}, {79, false}};
    std::vector<std::pair<int, int>> points;
    for (const Step& s : steps) points.push_back({100, s.y});
    DrawingScreen d(MoveScript(points));
    d.Zoom(true);
    for (const Step& s : steps) {
        d.PollUntilAt(100, s.y);
        d.PollTimes(100);
        EXPECT_EQ(d.ctx.pointer.zoomAtTop, s.atTop) << "y " << s.y;
        EXPECT_EQ(d.ctx.pointer.lastZoomY, s.y);
    }
}

TEST(Pointer, ZoomShowsBlackBeyondTheScreen) {
    DrawingScreen d(MoveScript({{0, 0}}));
    d.g.PutPixel(0, 0, 4);
    d.Zoom(true);
    d.PollUntilAt(0, 0);
    d.PollTimes(100);
    ASSERT_EQ(d.ctx.pointer.lastZoomX, 0);
    const int t = 291;
    EXPECT_EQ(d.g.PixelAt(0, 557 + 40, t + 28), 4);  // the centre: (0, 0)
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 15; ++i) EXPECT_EQ(d.g.PixelAt(0, 557 + 4 * j + 1, t + 4 * i + 1), 0) << j << "," << i;
}

TEST(Pointer, HideTwiceShowOnce) {
    DrawingScreen d(MoveScript({{200, 100}}));
    d.Coordinates(true);
    d.PollUntilAt(200, 100);
    ASSERT_EQ(d.ctx.pointer.hideCount, 0);
    EXPECT_EQ(d.ctx.machine.mouse.ShowCount(), 0);
    HidePointer(d.ctx);
    HidePointer(d.ctx);
    ShowPointer(d.ctx);
    EXPECT_EQ(d.ctx.pointer.hideCount, 1);
    EXPECT_LT(d.ctx.machine.mouse.ShowCount(), 0);
    EXPECT_FALSE(d.ctx.machine.mouse.CursorVisibleOn(0));
    // Hidden, the polls draw no box.
    const std::vector<uint8_t> hidden = test::PageCopy(d.g, 0);
    d.PollTimes(10);
    EXPECT_EQ(test::PageCopy(d.g, 0), hidden);
    ShowPointer(d.ctx);
    EXPECT_EQ(d.ctx.pointer.hideCount, 0);
    EXPECT_TRUE(d.ctx.machine.mouse.CursorVisibleOn(0));
    ShowPointer(d.ctx);
    EXPECT_EQ(d.ctx.pointer.hideCount, 0);
}

TEST(Pointer, PageUnchangedAfterEveryHideAndShow) {
    for (bool own : {false, true}) {
        DrawingScreen d(MoveScript({{320, 200}}), EditorOptions{.compatibility = own});
        HidePointer(d.ctx);
        const std::vector<uint8_t> scene = test::PageCopy(d.g, 0);
        ShowPointer(d.ctx);
        d.Coordinates(true);
        d.Zoom(true);
        d.PollUntilAt(320, 200);
        d.PollTimes(100);
        const std::vector<uint8_t> shown = test::PageCopy(d.g, 0);
        ASSERT_NE(shown, scene);
        for (int depth = 1; depth <= 3; ++depth) {
            for (int i = 0; i < depth; ++i) {
                HidePointer(d.ctx);
                EXPECT_EQ(test::PageCopy(d.g, 0), scene) << "own " << own << ", depth " << depth;
            }
            for (int i = 0; i < depth; ++i) ShowPointer(d.ctx);
            d.PollTimes(100);
            EXPECT_EQ(test::PageCopy(d.g, 0), shown) << "own " << own << ", depth " << depth;
        }
        // Switching the boxes off leaves the picture alone.
        d.Coordinates(false);
        d.Zoom(false);
        HidePointer(d.ctx);
        EXPECT_EQ(test::PageCopy(d.g, 0), scene);
        ShowPointer(d.ctx);
    }
}

TEST(Pointer, OwnCursorClippedAtTheTopLeftCorner) {
    DrawingScreen d(MoveScript({{2, 3}}), EditorOptions{.compatibility = true});
    HidePointer(d.ctx);
    d.g.ClearDevice();
    ShowPointer(d.ctx);
    const std::set<test::Pixel> before = test::LitPixels(d.g, 0);
    d.PollUntilAt(2, 3);
    std::set<test::Pixel> want;
    for (int x = 0; x <= 9; ++x) want.insert({x, 3});
    for (int y = 0; y <= 9; ++y) want.insert({2, y});
    want.erase({2, 3});  // drawn twice in XOR
    // The cross at the start position is gone; only the clipped cross stands.
    EXPECT_EQ(test::LitPixels(d.g, 0), want);
    EXPECT_FALSE(before.empty());
    // The driver's cursor stays hidden with /M.
    EXPECT_LT(d.ctx.machine.mouse.ShowCount(), 0);
}

TEST(Pointer, OwnCursorKeepsTheTrackedWriteMode) {
    DrawingScreen d(MoveScript({{120, 110}, {100, 100}}), EditorOptions{.compatibility = true});
    SetWriteModeTracked(d.ctx, XorPut);
    d.g.SetColor(4);
    d.PollUntilAt(120, 110);
    EXPECT_EQ(d.g.GetWriteMode(), XorPut);
    EXPECT_EQ(d.g.GetColor(), 4);
    SetWriteModeTracked(d.ctx, CopyPut);
    d.PollUntilAt(100, 100);
    EXPECT_EQ(d.g.GetWriteMode(), CopyPut);
}

TEST(Pointer, PositionRelativeToTheViewportAndLeftHanded) {
    DrawingScreen d("move 300 200\nwait 50\npress right\nwait 50\n", EditorOptions{.leftHanded = true});
    d.ctx.text.viewport = {100, 50, 500, 300};
    d.PollUntilAt(200, 150);
    for (int i = 0; i < 200 && !d.ctx.mouse.left; ++i) PollMouse(d.ctx);
    EXPECT_TRUE(d.ctx.mouse.left);
    EXPECT_FALSE(d.ctx.mouse.right);
    EXPECT_FALSE(d.ctx.mouse.middle);
}

TEST(Pointer, MiddleButtonOnlyWithAThreeButtonDriver) {
    for (bool three : {false, true}) {
        DrawingScreen d("press middle\nwait 50\n");
        d.ctx.threeButtonMouse = three;
        for (int i = 0; i < 2000 && !d.ctx.mouse.middle; ++i) PollMouse(d.ctx);
        EXPECT_EQ(d.ctx.mouse.middle, three);
    }
}

TEST(Pointer, CursorShapes) {
    // Every drawing shape but the dot's has the cross: a bar in column 7 and the
    // horizontal bar with its gap in row 6.
    for (size_t s = 0; s < kDrawingCursors.size(); ++s) {
        const CursorShape& c = kDrawingCursors[s];
        EXPECT_EQ(c.hotX, 7);
        EXPECT_EQ(c.hotY, 6);
        for (uint16_t m : c.screenMask) EXPECT_EQ(m, 0xFFFF);
        if (s == 7) continue;
        EXPECT_EQ(c.cursorMask[6], 0xFEFE) << s;
        for (int row = 0; row < 6; ++row) EXPECT_EQ(c.cursorMask[static_cast<size_t>(row)], 0x0100) << s;
    }
    EXPECT_EQ(kMenuCursor.hotX, 0);
    EXPECT_EQ(kMenuCursor.cursorMask[8], 0x7F80);
}

}  // namespace
}  // namespace qm
