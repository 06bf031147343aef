// The circle, oval, arc, pie slice and curve tools, driven as a user drives them: what
// they record, and that their rubber outlines, radius lines, handles and previews leave
// nothing behind: after every gesture the page is exactly the replay of the scene.
#include "commands/curve_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../editor/editor_fixture.h"
#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/main_loop.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "platform/headless_backend.h"
#include "platform/png_writer.h"
#include "playback/replay.h"
#include "scene/meganum.h"
#include "scene/rip_file.h"
#include "scene/scene.h"

namespace qm {
namespace {

using Nodes = std::vector<std::string>;
using CommandFn = void (*)(Context&);

std::string M2(int v) { return EncodeMega2(static_cast<unsigned>(v)); }

std::unique_ptr<Context> MakeContext(const std::string& script) {
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_TRUE(ParseInputScript(script, actions, &error)) << error;
    auto ctx = std::make_unique<Context>(
        std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{})));
    ctx->machine.gfx.InitGraph();
    CreateScene(ctx->scene);
    return ctx;
}

std::string SceneFile(const Nodes& nodes) {
    std::string file;
    for (const std::string& n : nodes) file += n + "\r\n";
    return file;
}

// A picture under the gestures, drawn with the attributes at reset (so the tools still
// record every state command once): a white bar and lines across it.
const Nodes kBackground = {
    "!|B" + M2(150) + M2(90) + M2(260) + M2(230),
    "!|L" + M2(0) + M2(0) + M2(639) + M2(349),
    "!|L" + M2(0) + M2(200) + M2(639) + M2(100),
    "!|L" + M2(200) + M2(0) + M2(200) + M2(349),
};

// A drawing screen on which one tool is used. The scene's picture (if any) is replayed
// first, and the chosen attributes are those the scene ends with, as on entering the
// drawing screen from the menu.
struct Tool {
    std::unique_ptr<Context> ctx;

    // How the pointer shows: the driver's cursor; the editor's own XOR cross (/M); the
    // driver's cursor with the coordinate and zoom boxes.
    enum class Pointer { Driver, OwnCross, Boxes };

    explicit Tool(const std::string& script, const Nodes& background = {}, bool fast = true,
                  Pointer pointer = Pointer::Driver) {
        // The replay's waits would take the first actions: the script starts later.
        ctx = MakeContext("wait 1000\n" + script);
        Context& c = *ctx;
        c.fastProcessor = fast;
        c.settings.mouseCompatibility = pointer == Pointer::OwnCross;
        if (!background.empty()) {
            const std::string file = SceneFile(background);
            LoadSceneFromBytes(c.scene, {reinterpret_cast<const uint8_t*>(file.data()), file.size()});
            c.settings.viewMode = true;
            Replay(c);
            c.settings.viewMode = false;
        } else {
            ResetDrawState(c, kInEffect);
            ResetDrawState(c, kChosen);
        }
        AdoptSceneState(c);
        ApplyChosenState(c);
        InitMouse(c);
        c.editorMode = 0;
        c.playbackMode = false;
        c.pointer.showCoordinates = c.pointer.zoomOn = pointer == Pointer::Boxes;
        ShowPointer(c);
    }

    // Runs one tool from the press on, as the main loop does: "!|" is already open.
    void Use(CommandFn command) {
        for (int i = 0; i < 100000 && !ctx->mouse.left; ++i) PollMouse(*ctx);
        ASSERT_TRUE(ctx->mouse.left);
        AppendText(ctx->scene.buffer, "!|");
        command(*ctx);
    }

    Nodes Recorded() const { return test::RecordedCommands(ctx->scene); }

    // The commands recorded after the background's.
    Nodes RecordedAfter(const Nodes& background) const {
        Nodes all = Recorded();
        const size_t skip = std::min(background.size(), all.size());
        return Nodes(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
    }

    // The picture without the pointer and its boxes.
    std::vector<uint8_t> Page() const {
        HidePointer(*ctx);
        const uint8_t* p = ctx->machine.gfx.PageData(0);
        std::vector<uint8_t> page(p, p + kPageBytes);
        ShowPointer(*ctx);
        return page;
    }
};

// The page a replay of the scene draws.
std::vector<uint8_t> ReplayPage(const Nodes& nodes) {
    auto ctx = MakeContext("");
    const std::string file = SceneFile(nodes);
    LoadSceneFromBytes(ctx->scene, {reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    ctx->settings.viewMode = true;
    Replay(*ctx);
    const uint8_t* p = ctx->machine.gfx.PageData(0);
    return {p, p + kPageBytes};
}

int Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// --- gestures -------------------------------------------------------------------------------

// Script lines, each followed by a little virtual time, so that every action is seen by
// its own poll.
std::string Act(const std::string& action) { return action + "\nwait 20\n"; }
std::string Move(int x, int y) { return Act("move " + std::to_string(x) + " " + std::to_string(y)); }
const std::string kPress = Act("press left");
const std::string kRelease = Act("release left");

// The size dragged from the centre (cx, cy) to (mx, my) through a point on the way.
std::string SizeDrag(int cx, int cy, int mx, int my) {
    return Move(cx, cy) + kPress + Move((cx + mx) / 2, (cy + my) / 2) + Move(mx, my) + kRelease;
}

// An angle pointed at by moving to (x, y) on the way from (x0, y0), then pressed; the
// button comes up again.
std::string PointAt(int x0, int y0, int x, int y) {
    return Move((x0 + x) / 2, (y0 + y) / 2) + Move(x, y) + kPress + kRelease;
}

// The chord of a curve dragged from (x0, y0) to (x1, y1).
std::string Chord(int x0, int y0, int x1, int y1) { return SizeDrag(x0, y0, x1, y1); }

const std::string kEndCurve = Act("press right") + Act("release right");
const std::string kSpaceBar = Act("key  ");

struct Gesture {
    const char* name;
    CommandFn tool;
    std::string script;
    Nodes recorded;
};

const Nodes kLine = {"!|cF", "!|=0000001"};
const Nodes kFilled = {"!|cF", "!|=0000001", "!|S01F"};
const Nodes kCurve = {"!|cF", "!|=0000001", "!|W0"};

Nodes With(Nodes state, const std::string& command) {
    state.push_back(command);
    return state;
}

const std::string kCentre = M2(200) + M2(150);

std::vector<Gesture> Gestures() {
    return {
        // Sizes.
        {"circle 40 right", CircleCommand, SizeDrag(200, 150, 240, 150), With(kLine, "!|C" + kCentre + "14")},
        {"circle 40 left", CircleCommand, SizeDrag(200, 150, 160, 150), With(kLine, "!|C" + kCentre + "14")},
        {"circle 10 down", CircleCommand, SizeDrag(200, 150, 200, 160), With(kLine, "!|C" + kCentre + "D")},
        {"circle click", CircleCommand, Move(200, 150) + kPress + kRelease, With(kLine, "!|C" + kCentre + "0")},
        {"filled circle 40 right", FilledCircleTool, SizeDrag(200, 150, 240, 150),
         With(kFilled, "!|o" + kCentre + M2(40) + "U")},
        {"filled circle 10 down", FilledCircleTool, SizeDrag(200, 150, 200, 160),
         With(kFilled, "!|o" + kCentre + M2(13) + "A")},
        {"oval", OvalArcCommand, SizeDrag(200, 150, 250, 130), With(kLine, "!|O" + kCentre + "00A0" + M2(50) + "K")},
        {"oval click", OvalArcCommand, Move(200, 150) + kPress + kRelease, With(kLine, "!|O" + kCentre + "00A0000")},
        {"filled oval", FilledOvalCommand, SizeDrag(200, 150, 130, 180), With(kFilled, "!|o" + kCentre + M2(70) + "U")},
        // Angles: level to the right is 360, just above it 1, straight up 90, left 180.
        {"arc right then up", ArcCommand,
         SizeDrag(200, 150, 240, 150) + PointAt(240, 150, 260, 150) + PointAt(260, 150, 200, 100),
         With(kLine, "!|A" + kCentre + M2(360) + M2(90) + "14")},
        {"arc just above level", ArcCommand,
         SizeDrag(200, 150, 240, 150) + PointAt(240, 150, 260, 149) + PointAt(260, 149, 140, 150),
         With(kLine, "!|A" + kCentre + M2(1) + M2(180) + "14")},
        {"arc pressed without moving", ArcCommand,
         SizeDrag(200, 150, 240, 150) + kPress + kRelease + kPress + kRelease,
         With(kLine, "!|A" + kCentre + M2(360) + M2(360) + "14")},
        {"pie slice", PieSliceCommand,
         SizeDrag(200, 150, 200, 200) + PointAt(200, 200, 250, 100) + PointAt(250, 100, 150, 200),
         With(kFilled, "!|I" + kCentre + M2(52) + M2(232) + "1T")},
        {"oval arc", EllipseArcCommand,
         SizeDrag(200, 150, 260, 180) + PointAt(260, 180, 300, 150) + PointAt(300, 150, 200, 100),
         With(kLine, "!|V" + kCentre + M2(360) + M2(90) + M2(60) + "U")},
        {"oval pie slice", OvalPieSliceCommand,
         SizeDrag(200, 150, 260, 180) + PointAt(260, 180, 200, 250) + PointAt(200, 250, 100, 150),
         With(kFilled, "!|i" + kCentre + M2(270) + M2(180) + M2(60) + "U")},
        // Curves: the inner points at a third of the chord from each end, twice the
        // segment count recorded (at least 5, so 10).
        {"curve along 30 pixels", BezierCommand, Chord(100, 200, 130, 200) + kEndCurve,
         With(kCurve, "!|Z" + M2(100) + M2(200) + M2(110) + M2(200) + M2(120) + M2(200) + M2(130) + M2(200) + "A")},
        // A quick right click, down at one look and up at the next, ends it too.
        {"curve ended by a quick click", BezierCommand, Chord(100, 200, 130, 200) + Act("click right"),
         With(kCurve, "!|Z" + M2(100) + M2(200) + M2(110) + M2(200) + M2(120) + M2(200) + M2(130) + M2(200) + "A")},
        {"curve from the corner", BezierCommand, Chord(0, 0, 30, 0) + kEndCurve,
         With(kCurve, "!|Z" + M2(0) + M2(0) + M2(10) + M2(0) + M2(20) + M2(0) + M2(30) + M2(0) + "A")},
        {"curve back to the corner", BezierCommand, Chord(31, 0, 0, 0) + kEndCurve,
         With(kCurve, "!|Z" + M2(31) + M2(0) + M2(21) + M2(0) + M2(10) + M2(0) + M2(0) + M2(0) + "A")},
        // P0 dragged by its handle past the top left corner stops at (0, 0).
        {"curve handle past the edge", BezierCommand,
         Chord(10, 20, 200, 120) + Move(14, 23) + kPress + Move(7, 10) + Move(0, 0) + kRelease + kEndCurve,
         With(kCurve, "!|Z" + M2(0) + M2(0) + M2(73) + M2(53) + M2(137) + M2(87) + M2(200) + M2(120) + "1O")},
        // P2 pulled 40 pixels down by its handle: count (215 + 98) div 10, doubled.
        {"curve shaped", BezierCommand,
         Chord(10, 20, 200, 120) + Move(140, 90) + kPress + Move(140, 110) + Move(140, 130) + kRelease +
             Move(300, 300) + kEndCurve,
         With(kCurve, "!|Z" + M2(10) + M2(20) + M2(73) + M2(53) + M2(137) + M2(127) + M2(200) + M2(120) + "1Q")},
        // The space bar takes the handles away until the pointer moves.
        {"curve with a look at it", BezierCommand,
         Chord(100, 200, 190, 240) + kSpaceBar + Move(120, 120) + kSpaceBar + Move(150, 150) + kPress +
             Move(150, 160) + kSpaceBar + kRelease + kEndCurve,
         With(kCurve, "!|Z" + M2(100) + M2(200) + M2(130) + M2(213) + M2(160) + M2(227) + M2(190) + M2(240) + "Q")},
    };
}

TEST(CurveTools, RecordTheirGesture) {
    for (const Gesture& c : Gestures()) {
        Tool t(c.script);
        t.Use(c.tool);
        EXPECT_EQ(t.Recorded(), c.recorded) << c.name;
        EXPECT_EQ(t.ctx->scene.buffer.length, 0u) << c.name;  // a fresh command is open
        EXPECT_EQ(t.ctx->pointer.hideCount, 0) << c.name;     // the pointer is shown again
    }
}

// Over a picture, on a slow and a fast processor (which drags the curve along with a
// handle), with each kind of pointer: the page after the gesture is the replay of the
// scene, to the pixel. An outline, radius line, handle or preview left behind by XOR
// would show, and so would a box restored over a drawing.
TEST(CurveTools, LeaveNothingButTheirShape) {
    struct Setting {
        const char* name;
        bool fast;
        Tool::Pointer pointer;
    };
    const Setting settings[] = {
        {"slow", false, Tool::Pointer::Driver},
        {"fast", true, Tool::Pointer::Driver},
        {"own cross", true, Tool::Pointer::OwnCross},
        {"boxes", true, Tool::Pointer::Boxes},
    };
    for (const Setting& s : settings) {
        for (const Gesture& c : Gestures()) {
            Tool t(c.script, kBackground, s.fast, s.pointer);
            t.Use(c.tool);
            EXPECT_EQ(t.RecordedAfter(kBackground), c.recorded) << c.name << ", " << s.name;
            EXPECT_EQ(Differences(t.Page(), ReplayPage(t.Recorded())), 0) << c.name << ", " << s.name;
        }
    }
}

// In a viewport the tools take and record coordinates relative to it, and draw there.
TEST(CurveTools, CoordinatesAreRelativeToTheViewport) {
    const Nodes viewport = {"!|v" + M2(100) + M2(50) + M2(500) + M2(300)};
    const Gesture cases[] = {
        {"circle", CircleCommand, SizeDrag(300, 200, 340, 200), With(kLine, "!|C" + kCentre + "14")},
        {"arc", ArcCommand, SizeDrag(300, 200, 340, 200) + PointAt(340, 200, 360, 200) + PointAt(360, 200, 300, 150),
         With(kLine, "!|A" + kCentre + M2(360) + M2(90) + "14")},
        {"curve", BezierCommand, Chord(300, 200, 330, 200) + kEndCurve,
         With(kCurve, "!|Z" + kCentre + M2(210) + M2(150) + M2(220) + M2(150) + M2(230) + M2(150) + "A")},
    };
    for (const Gesture& c : cases) {
        Tool t(c.script, viewport);
        t.Use(c.tool);
        EXPECT_EQ(t.RecordedAfter(viewport), c.recorded) << c.name;
        EXPECT_EQ(Differences(t.Page(), ReplayPage(t.Recorded())), 0) << c.name;
    }
    Tool t(SizeDrag(300, 200, 340, 200), viewport);
    t.Use(CircleCommand);
    EXPECT_EQ(t.ctx->machine.gfx.PixelAt(0, 340, 200), 15);  // screen position: the circle's right end
}

TEST(CurveTools, FullWidthParametersWithoutCompactParams) {
    Tool t(SizeDrag(200, 150, 200, 160));
    t.ctx->settings.compactParams = false;
    t.Use(CircleCommand);
    EXPECT_EQ(t.Recorded(), (Nodes{"!|c0F", "!|=00000001", "!|C" + kCentre + "0D"}));
}

// The size is that of the last outline shown; the point of release is not used.
TEST(CurveTools, TheSizeIsTheLastOutlineShown) {
    Tool t(Move(200, 150) + kPress + Move(230, 150) + Move(240, 150) + kRelease);
    t.Use(CircleCommand);
    EXPECT_EQ(t.Recorded().back(), "!|C" + kCentre + "14");
}

// The attributes in effect draw the shape; the rubber band is white, solid and thin
// whatever they are. A curve is drawn in copy mode even in a scene whose write mode is
// XOR, which stays in force afterwards.
TEST(CurveTools, TheFinalShapeTakesTheAttributesInEffect) {
    const Nodes xor_ = {"!|W1"};
    Tool t(SizeDrag(200, 150, 240, 150), xor_);
    DrawState& d = t.ctx->drawState;
    d.colour[kChosen] = 4;
    d.lineThickness[kChosen] = ThickWidth;
    ApplyChosenState(*t.ctx);
    t.Use(CircleCommand);
    EXPECT_EQ(t.RecordedAfter(xor_), (Nodes{"!|c4", "!|=0000003", "!|C" + kCentre + "14"}));
    EXPECT_EQ(t.ctx->machine.gfx.PixelAt(0, 240, 150), 4);
    EXPECT_EQ(t.ctx->machine.gfx.PixelAt(0, 241, 150), 4);  // thick
    EXPECT_EQ(t.ctx->machine.gfx.GetWriteMode(), XorPut);
    EXPECT_EQ(Differences(t.Page(), ReplayPage(t.Recorded())), 0);
}

TEST(CurveTools, TheCurveTakesTheWriteModeInEffect) {
    Tool t(Chord(100, 200, 130, 200) + kEndCurve);
    t.ctx->drawState.writeMode[kChosen] = XorPut;
    t.Use(BezierCommand);
    const Nodes r = t.Recorded();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2], "!|W1");
    EXPECT_EQ(Differences(t.Page(), ReplayPage(r)), 0);
    EXPECT_EQ(t.ctx->machine.gfx.GetWriteMode(), XorPut);
    EXPECT_FALSE(t.ctx->mouse.right);  // the tool waited for the right button to come up
}

// --- the operations the tools share --------------------------------------------------------

TEST(CurveOperations, AspectRadiusAndCircleYRadius) {
    struct Case {
        uint32_t dx, dy;
        int radius;
    };
    const Case cases[] = {{40, 0, 40}, {0, 10, 13}, {0, 0, 0}, {3, 4, 6}, {639, 349, 782}};
    for (const Case& c : cases) EXPECT_EQ(AspectRadius(c.dx, c.dy), c.radius) << c.dx << "," << c.dy;
    EXPECT_EQ(CircleYRadius(40), 30);  // not 31: the factor is a hair below 0.775
    EXPECT_EQ(CircleYRadius(10), 7);
    EXPECT_EQ(CircleYRadius(0), 0);
}

TEST(CurveOperations, PickAngle) {
    struct Case {
        int px, py;
        int angle;
    };
    const Case cases[] = {
        {260, 150, 360}, {260, 149, 1}, {200, 100, 90}, {140, 150, 180}, {200, 200, 270}, {250, 100, 53},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext("");
        EXPECT_EQ(PickAngle(*ctx, 200, 150, c.px, c.py, 40, 30), c.angle) << c.px << "," << c.py;
        // Drawn again in XOR, the radius line goes away.
        ctx->machine.gfx.SetWriteMode(XorPut);
        PickAngle(*ctx, 200, 150, c.px, c.py, 40, 30);
        PickAngle(*ctx, 200, 150, c.px, c.py, 40, 30);
        EXPECT_EQ(ctx->machine.gfx.PixelAt(0, 200, 150), 15);
    }
}

TEST(CurveOperations, RubberEllipseIsTakenAwayByDrawingItAgain) {
    struct Case {
        int xr, yr;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {5, 2}, {17, 17}, {40, 30}, {300, 2}, {2, 170}, {700, 500}};
    for (const Case& c : cases) {
        auto ctx = MakeContext("");
        GraphicsDevice& g = ctx->machine.gfx;
        g.SetWriteMode(XorPut);
        RubberEllipse(*ctx, 320, 175, c.xr, c.yr);
        // The ends of the horizontal diameter, and the bottom and top, are lit.
        const int xr = c.xr ? c.xr : 1, yr = c.yr ? c.yr : 1;
        const bool onPage = 320 + xr < kScreenWidth && 175 + yr < kScreenHeight;
        EXPECT_EQ(g.PixelAt(0, 320 + xr, 175), onPage ? 15 : 0) << c.xr << "," << c.yr;
        EXPECT_EQ(g.PixelAt(0, 320 - xr, 175), onPage ? 15 : 0) << c.xr << "," << c.yr;
        if (xr + yr > 34 && onPage) {
            EXPECT_EQ(g.PixelAt(0, 320, 175 + yr), 15) << c.xr << "," << c.yr;
            EXPECT_EQ(g.PixelAt(0, 320, 175 - yr), 15) << c.xr << "," << c.yr;
        }
        RubberEllipse(*ctx, 320, 175, c.xr, c.yr);
        EXPECT_EQ(Differences(std::vector<uint8_t>(g.PageData(0), g.PageData(0) + kPageBytes),
                              std::vector<uint8_t>(kPageBytes, 0)),
                  0)
            << c.xr << "," << c.yr;
    }
}

TEST(CurveOperations, SegmentCount) {
    struct Case {
        PointType p[4];
        int count;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 5},         // 40 div 10 is raised to 5
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 5},
        {{{0, 0}, {100, 0}, {200, 0}, {300, 0}}, 40},     // 300 + 100
        {{{0, 0}, {0, 300}, {600, 0}, {0, 0}}, 67},       // 0 + 670.8 rounds to 671
        {{{0, 0}, {0, 0}, {0, 0}, {3000, 4000}}, 500},    // 5000 div 10 lowered to 500
        {{{0, 0}, {0, 0}, {0, 0}, {3, 4}}, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(segmentCount(c.p), c.count) << c.p[3].x << "," << c.p[3].y;
}

// --- as a user draws: the tool picked on the menu --------------------------------------------

// Every curve tool picked by its button, then used on the drawing screen: each records
// its own command (the filled circle tool an "o" with the circle's two radii).
TEST(CurveTools, PickedOnTheMenu) {
    struct Case {
        int tool;
        std::string gesture;
        std::string recorded;
    };
    // Dragged 40 right and 20 down: a circle of radius 48 (y radius 37), an oval of radii
    // 40 and 20; the angles level to the right and straight up.
    const std::string centre = M2(300) + M2(150);
    const std::string size = SizeDrag(300, 150, 340, 170);
    const std::string angles = PointAt(340, 170, 360, 150) + PointAt(360, 150, 300, 100);
    const std::string rightThenUp = M2(360) + M2(90);
    const Case cases[] = {
        {3, size, "!|O" + centre + "00A0" + M2(40) + "K"},
        {4, size, "!|C" + centre + M2(48)},
        {5, size + angles, "!|A" + centre + rightThenUp + M2(48)},
        {6, size + angles, "!|V" + centre + rightThenUp + M2(40) + "K"},
        {12, size, "!|o" + centre + M2(40) + "K"},
        {13, size, "!|o" + centre + M2(48) + M2(37)},
        {14, size + angles, "!|I" + centre + rightThenUp + M2(48)},
        {15, size + angles, "!|i" + centre + rightThenUp + M2(40) + "K"},
        {16, Chord(300, 150, 330, 150) + kEndCurve,
         "!|Z" + centre + M2(310) + M2(150) + M2(320) + M2(150) + M2(330) + M2(150) + "A"},
    };
    for (const Case& c : cases) {
        // The tool buttons: two rows of nine, 55 pixels apart.
        test::Editor e(Move(55 * (c.tool % 9) + 27, 35 * (c.tool / 9) + 295) + Act("click left") + Act("key T") +
                       c.gesture);
        e.Run();
        EXPECT_EQ(e.ctx.currentTool, c.tool);
        const Nodes r = test::RecordedCommands(e.ctx.scene);
        ASSERT_FALSE(r.empty()) << c.tool;
        EXPECT_EQ(r.back(), c.recorded) << c.tool;
        EXPECT_EQ(e.ctx.editorMode, 0) << c.tool;  // the curve tool's right button stays with it
    }
}

// Pictures of every gesture, when QUILMAP_SNAP_DIR names a directory to write them to:
// mid-drag (the size or the chord being dragged), while an angle is pointed at or the
// curve is shaped, and at the end.
TEST(CurveTools, Pictures) {
    const char* dir = std::getenv("QUILMAP_SNAP_DIR");
    if (!dir) GTEST_SKIP() << "set QUILMAP_SNAP_DIR to write the pictures";
    for (const Gesture& c : Gestures()) {
        std::string base = std::string(dir) + "/";
        for (const char* n = c.name; *n; ++n) base += *n == ' ' ? '_' : *n;
        std::string script = c.script;
        const auto snapBefore = [&](const std::string& action, size_t from, const std::string& name) {
            const size_t at = script.find(action, from);
            if (at != std::string::npos) script.insert(at, Act("snap " + base + name + ".png"));
            return at;
        };
        const size_t release = snapBefore(kRelease, 0, "_1_drag");
        snapBefore(kPress, release == std::string::npos ? 0 : release, "_2_after");
        snapBefore(kEndCurve, 0, "_3_shaped");
        // A blue bar under the shape, and yellow filling it.
        Nodes background = kBackground;
        background.insert(background.begin(), "!|S0101");
        background.insert(background.begin() + 2, "!|S010E");
        Tool t(script, background);
        t.Use(c.tool);
        EXPECT_TRUE(WritePagePng(t.ctx->machine.gfx, 0, base + "_4_end.png"));
    }
}

}  // namespace
}  // namespace qm
