// The drawing commands on replay: pixels, lines, rectangles and bars; circles, ovals,
// arcs and pie slices; polygons, polylines and flood fill; Bezier curves; graphics text
// and the font style (with its capture, the emit-if-changed rule). Most checks compare
// the page with one drawn directly through a second device.
#include "commands/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context.h"
#include "editor/pointer.h"
#include "platform/headless_backend.h"
#include "platform/png_writer.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {
namespace {

using CommandFn = void (*)(Context&);

// Builds a context whose machine runs on a headless backend with no scripted actions. The graphics
// are initialised and a scene is created, and the context starts in playback mode so that commands
// draw as on replay. The compact flag picks which form of a final parameter replay writes back.
// Tests of capture set playbackMode to false afterwards.
std::unique_ptr<Context> MakeContext(bool compact = true) {
    auto ctx = std::make_unique<Context>(
        std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    ctx->settings.compactParams = compact;
    ctx->machine.gfx.InitGraph();
    CreateScene(ctx->scene);
    ctx->playbackMode = true;
    return ctx;
}

// A second device, initialised the same way but with no context. A command's page can be compared
// with one drawn here by the device call the command is expected to make.
GraphicsDevice Reference() {
    GraphicsDevice g;
    g.InitGraph();
    return g;
}

// Loads a command into the current node and runs it as replay does: the cursor on the
// command letter.
void RunCommand(Context& ctx, std::string_view text, CommandFn fn) {
    // Replaces the current node's text, so whatever an earlier run left there does not remain. The
    // text must be at least three bytes long, because the check below reads its third byte.
    StoreCurrent(ctx.scene, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    // Two steps pass "!" and "|", which leaves the cursor on the command letter at index 2, where
    // each command function expects to start.
    AdvanceCursor(ctx.scene.buffer);
    AdvanceCursor(ctx.scene.buffer);
    ASSERT_EQ(CurrentByte(ctx.scene.buffer), static_cast<uint8_t>(text[2])) << text;
    fn(ctx);
}

// Only page 0 is compared, byte for byte over kPageBytes. Both devices must therefore draw on that
// page.
bool SamePage(const GraphicsDevice& a, const GraphicsDevice& b) {
    return std::equal(a.PageData(0), a.PageData(0) + kPageBytes, b.PageData(0));
}

bool BlankPage(const GraphicsDevice& g) {
    // A page counts as blank when every byte is colour 0, so a drawing in colour 0 would not show
    // here.
    return std::all_of(g.PageData(0), g.PageData(0) + kPageBytes, [](uint8_t p) { return p == 0; });
}

int CountColour(const GraphicsDevice& g, int colour) {
    // Counts bytes equal to the colour. The pixel test expects exactly one such byte for one
    // pixel, so each byte holds one pixel.
    return static_cast<int>(std::count(g.PageData(0), g.PageData(0) + kPageBytes, static_cast<uint8_t>(colour)));
}

// Two base-36 digits, 0-9 then A-Z: M(190) is "5A" (5*36+10) and M(85) is "2D" (2*36+13). The
// largest value two digits can hold is 1295, which is "ZZ".
std::string M(unsigned v) { return EncodeMega2(v); }

// A vertex command's text: letter, count and pairs, every parameter with two digits.
std::string Vertices(char letter, unsigned declared, const std::vector<PointType>& pts) {
    // For example, Vertices('l', 2, {{10,10},{30,10}}) gives "!|l02" followed by "0A0A0U0A".
    std::string s = "!|";
    s += letter;
    s += M(declared);
    for (PointType p : pts) s += M(static_cast<unsigned>(p.x)) + M(static_cast<unsigned>(p.y));
    return s;
}

// Five vertices, enough that a truncated list can be told apart from a whole one.
const std::vector<PointType> kPentagon = {{100, 40}, {160, 80}, {140, 150}, {60, 150}, {40, 80}};

// --- pixels, lines, rectangles, bars and the curved shapes ---------------------------------

TEST(ShapesPlayback, DrawLikeTheDeviceCallTheyName) {
    // The command text, the command function and the device call it should match, applied to a
    // reference device.
    struct Case {
        std::string text;
        CommandFn fn;
        void (*draw)(GraphicsDevice&);
    };
    // Decoded: "0A0F5A2D" is 10,15,190,85, "2S2S1E" is 100,100,50, "00A0" is 0 to 360 degrees and
    // "0U2I" is 30 to 90. The rectangle corners and the reversed angles in the last case reach the
    // device in the order written. "C2S2S1" ends with a one-digit radius of 1.
    const std::vector<Case> cases = {
        {"!|L0A0F5A2D", LineCommand, [](GraphicsDevice& g) { g.Line(10, 15, 190, 85); }},
        {"!|L5A2D0A0F", LineCommand, [](GraphicsDevice& g) { g.Line(190, 85, 10, 15); }},
        {"!|R5A2D0A0F", RectangleCommand, [](GraphicsDevice& g) { g.Rectangle(190, 85, 10, 15); }},
        {"!|B0A0F5A2D", BarCommand, [](GraphicsDevice& g) { g.Bar(10, 15, 190, 85); }},
        {"!|C2S2S1E", CircleCommand, [](GraphicsDevice& g) { g.Circle(100, 100, 50); }},
        {"!|C2S2S1", CircleCommand, [](GraphicsDevice& g) { g.Circle(100, 100, 1); }},
        {"!|O2S2S00A01E0U", OvalArcCommand, [](GraphicsDevice& g) { g.Ellipse(100, 100, 0, 360, 50, 30); }},
        {"!|o2S2S1E0U", FilledOvalCommand, [](GraphicsDevice& g) { g.FillEllipse(100, 100, 50, 30); }},
        {"!|A2S2S0U2I1E", ArcCommand, [](GraphicsDevice& g) { g.Arc(100, 100, 30, 90, 50); }},
        {"!|V2S2S0U2I1E0U", EllipseArcCommand, [](GraphicsDevice& g) { g.Ellipse(100, 100, 30, 90, 50, 30); }},
        {"!|I2S2S0U2I1E", PieSliceCommand, [](GraphicsDevice& g) { g.PieSlice(100, 100, 30, 90, 50); }},
        {"!|i2S2S0U2I1E0U", OvalPieSliceCommand, [](GraphicsDevice& g) { g.Sector(100, 100, 30, 90, 50, 30); }},
        {"!|i2S2S2I0U1E0U", OvalPieSliceCommand, [](GraphicsDevice& g) { g.Sector(100, 100, 90, 30, 50, 30); }},
    };
    // Each case starts from a fresh context and a fresh reference, so no drawing or state carries
    // over from the case before.
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        GraphicsDevice ref = Reference();
        // The same colour, fill and dashed thick line go on both devices. A match then shows that
        // the command draws with the attributes on the device.
        for (GraphicsDevice* g : {&ctx->machine.gfx, &ref}) {
            g->SetColor(12);
            g->SetFillStyle(HatchFill, 3);
            g->SetLineStyle(DashedLn, 0, ThickWidth);
        }
        RunCommand(*ctx, c.text, c.fn);
        c.draw(ref);
        EXPECT_TRUE(SamePage(ctx->machine.gfx, ref)) << c.text;
        // Guards against a vacuous match in which neither device drew anything.
        EXPECT_FALSE(BlankPage(ref)) << c.text;
    }
}

// Three different colours sit in the in-effect slot, the chosen slot and on the device. Only 4
// appearing, and on exactly one pixel, shows where the pixel command takes its colour from.
TEST(ShapesPlayback, PixelTakesTheColourInEffectNotTheDeviceColour) {
    auto ctx = MakeContext();
    ctx->drawState.colour[kInEffect] = 4;
    ctx->drawState.colour[kChosen] = 9;
    ctx->machine.gfx.SetColor(15);
    // "0A5" is x 10 with a compact final y of 5.
    RunCommand(*ctx, "!|X0A5", PixelCommand);
    EXPECT_EQ(ctx->machine.gfx.GetPixel(10, 5), 4);
    EXPECT_EQ(CountColour(ctx->machine.gfx, 4), 1);
}

// The viewport is moved to (100,50). The same pixel then lands at absolute (110,55), read straight
// from page 0, so the command's coordinates are taken relative to the viewport.
TEST(ShapesPlayback, CoordinatesAreTakenFromTheViewport) {
    auto ctx = MakeContext();
    ctx->machine.gfx.SetViewPort(100, 50, 300, 200, true);
    RunCommand(*ctx, "!|X0A05", PixelCommand);
    EXPECT_EQ(ctx->machine.gfx.PixelAt(0, 110, 55), 15);
}

// Replay rewrites the final parameter into the form the settings ask for, and reads the
// short and the full form alike.
TEST(ShapesPlayback, FinalParameterIsNormalised) {
    struct Case {
        std::string full, compact;
        CommandFn fn;
    };
    // A Bezier curve: four point pairs and then the segment count, which is the parameter the
    // cases append.
    const std::string z = "!|Z" + M(10) + M(100) + M(50) + M(10) + M(150) + M(190) + M(200) + M(100);
    const std::vector<Case> cases = {
        {"!|X0A05", "!|X0A5", PixelCommand},
        {"!|L0000110A", "!|L000011A", LineCommand},
        {"!|R0000110A", "!|R000011A", RectangleCommand},
        {"!|B0000110A", "!|B000011A", BarCommand},
        {"!|C2S2S05", "!|C2S2S5", CircleCommand},
        {"!|O2S2S00A01E05", "!|O2S2S00A01E5", OvalArcCommand},
        {"!|o2S2S1E05", "!|o2S2S1E5", FilledOvalCommand},
        {"!|A2S2S0U2I0Z", "!|A2S2S0U2IZ", ArcCommand},
        {"!|V2S2S0U2I1E05", "!|V2S2S0U2I1E5", EllipseArcCommand},
        {"!|I2S2S0U2I0Z", "!|I2S2S0U2IZ", PieSliceCommand},
        {"!|i2S2S0U2I1E05", "!|i2S2S0U2I1E5", OvalPieSliceCommand},
        {"!|P03" "0A0A" "1E0A" "0A0Z", "!|P03" "0A0A" "1E0A" "0AZ", PolygonCommand},
        {"!|p03" "0A0A" "1E0A" "0A0Z", "!|p03" "0A0A" "1E0A" "0AZ", FilledPolygonCommand},
        {"!|l02" "0A0A" "1E05", "!|l02" "0A0A" "1E5", PolylineCommand},
        {"!|F0A0A0F", "!|F0A0AF", FloodFillCommand},
        {z + "0A", z + "A", BezierCommand},
    };
    for (const Case& c : cases) {
        {
            auto ctx = MakeContext(true);
            // Two spaces follow the full form, and the compacted result ends at the parameter.
            // Rewriting therefore drops whatever followed the final parameter, in both the buffer
            // and the stored node.
            RunCommand(*ctx, c.full + "  ", c.fn);
            EXPECT_EQ(ctx->scene.buffer.View(), c.compact) << c.full;
            EXPECT_EQ(ctx->scene.current->View(), c.compact) << c.full;
        }
        {
            auto ctx = MakeContext(false);
            // The reverse direction: a one-digit final parameter gains its leading zero when
            // compactParams is off.
            RunCommand(*ctx, c.compact, c.fn);
            EXPECT_EQ(ctx->scene.buffer.View(), c.full) << c.compact;
            EXPECT_EQ(ctx->scene.current->View(), c.full) << c.compact;
        }
        {
            // Each form is left alone when it is already the one asked for.
            auto compact = MakeContext(true), full = MakeContext(false);
            RunCommand(*compact, c.compact, c.fn);
            RunCommand(*full, c.full, c.fn);
            EXPECT_EQ(compact->scene.buffer.View(), c.compact);
            EXPECT_EQ(full->scene.buffer.View(), c.full);
            // Both forms draw the same.
            EXPECT_TRUE(SamePage(compact->machine.gfx, full->machine.gfx)) << c.full << " and " << c.compact;
            EXPECT_FALSE(BlankPage(full->machine.gfx)) << c.full;
        }
    }
}

// 37 is "11" and does not fit one digit, so even the compact setting keeps both digits.
TEST(ShapesPlayback, FinalParameterAbove35KeepsTwoDigits) {
    auto ctx = MakeContext(true);
    RunCommand(*ctx, "!|L0000111A", LineCommand);
    EXPECT_EQ(ctx->scene.buffer.View(), "!|L0000111A");
}

// Both devices get a solid background of colour 9 over the whole 640 by 350 page. On that
// background an XOR drawing of colour 14 would differ from a copy, whereas on black the two would
// look the same.
TEST(ShapesPlayback, CurvesAreDrawnInCopyModeAndTheWriteModeIsRestored) {
    struct Case {
        std::string text;
        CommandFn fn;
        void (*draw)(GraphicsDevice&);
    };
    const std::vector<Case> cases = {
        {"!|C2S2S1E", CircleCommand, [](GraphicsDevice& g) { g.Circle(100, 100, 50); }},
        {"!|O2S2S00A01E0U", OvalArcCommand, [](GraphicsDevice& g) { g.Ellipse(100, 100, 0, 360, 50, 30); }},
        {"!|o2S2S1E0U", FilledOvalCommand, [](GraphicsDevice& g) { g.FillEllipse(100, 100, 50, 30); }},
        {"!|A2S2S0U2I1E", ArcCommand, [](GraphicsDevice& g) { g.Arc(100, 100, 30, 90, 50); }},
        {"!|V2S2S0U2I1E0U", EllipseArcCommand, [](GraphicsDevice& g) { g.Ellipse(100, 100, 30, 90, 50, 30); }},
        {"!|I2S2S0U2I1E", PieSliceCommand, [](GraphicsDevice& g) { g.PieSlice(100, 100, 30, 90, 50); }},
        {"!|i2S2S0U2I1E0U", OvalPieSliceCommand, [](GraphicsDevice& g) { g.Sector(100, 100, 30, 90, 50, 30); }},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        GraphicsDevice ref = Reference();
        for (GraphicsDevice* g : {&ctx->machine.gfx, &ref}) {
            g->SetFillStyle(SolidFill, 9);
            g->Bar(0, 0, 639, 349);
            g->SetColor(14);
            g->SetFillStyle(SolidFill, 2);
        }
        // The context is told that XOR is in effect, and the device and pointer are set to match.
        // Each curve is expected to switch to copy mode only while it draws.
        ctx->drawState.writeMode[kInEffect] = XorPut;
        SetWriteModeTracked(*ctx, XorPut);
        RunCommand(*ctx, c.text, c.fn);
        c.draw(ref);  // in copy mode
        EXPECT_TRUE(SamePage(ctx->machine.gfx, ref)) << c.text;
        // After the curve, both the device and the pointer's tracked mode are back at XOR.
        EXPECT_EQ(ctx->machine.gfx.GetWriteMode(), XorPut) << c.text;
        EXPECT_EQ(ctx->pointer.trackedWriteMode, XorPut) << c.text;
    }
}

// The device was left in XOR while copy mode is in effect. After a curve the mode becomes the one
// in effect, not the one the device had before.
TEST(ShapesPlayback, AfterACurveTheWriteModeIsTheOneInEffect) {
    auto ctx = MakeContext();
    ctx->drawState.writeMode[kInEffect] = CopyPut;
    SetWriteModeTracked(*ctx, XorPut);  // left by a rubber band, say
    RunCommand(*ctx, "!|C2S2S1E", CircleCommand);
    EXPECT_EQ(ctx->machine.gfx.GetWriteMode(), CopyPut);
    EXPECT_EQ(ctx->pointer.trackedWriteMode, CopyPut);
}

// Drawn twice in XOR, a line or rectangle cancels itself out. These commands therefore draw in the
// device's write mode and do not switch to copy.
TEST(ShapesPlayback, LinesAndRectanglesFollowTheWriteModeOnTheDevice) {
    for (auto [text, fn] : {std::pair<std::string, CommandFn>{"!|L0A0F5A2D", LineCommand},
                            std::pair<std::string, CommandFn>{"!|R0A0F5A2D", RectangleCommand}}) {
        auto ctx = MakeContext();
        ctx->drawState.writeMode[kInEffect] = XorPut;
        SetWriteModeTracked(*ctx, XorPut);
        RunCommand(*ctx, text, fn);
        EXPECT_FALSE(BlankPage(ctx->machine.gfx)) << text;
        RunCommand(*ctx, text, fn);
        EXPECT_TRUE(BlankPage(ctx->machine.gfx)) << text << " drawn twice in XOR";
    }
}

// The one command that is never captured: "T" has no tool (every tool captures: see
// capture_test.cpp, curve_tools_test.cpp and polygon_capture_test.cpp).
TEST(ShapesPlayback, TheTextCommandCapturesNothing) {
    const std::vector<std::pair<std::string, CommandFn>> cases = {
        {"!|Tabc", TextCommand},
    };
    // A single case is listed for now, and the loop would take further commands unchanged.
    for (const auto& [text, fn] : cases) {
        auto ctx = MakeContext();
        // Outside playback, "T" neither draws nor changes the buffer, and it opens no new node.
        ctx->playbackMode = false;
        RunCommand(*ctx, text, fn);
        EXPECT_TRUE(BlankPage(ctx->machine.gfx)) << text;
        EXPECT_EQ(ctx->scene.buffer.View(), text);
        EXPECT_EQ(ctx->scene.NodeCount(), 1u) << text;
    }
}

// --- polygons, polylines and flood fill ----------------------------------------------------

TEST(PolygonPlayback, DrawOnlyWhenEveryDeclaredVertexIsThere) {
    // A label for failure messages, a command text and whether anything should be drawn at all.
    struct Case {
        std::string what;
        std::string text;
        bool draws;
    };
    std::vector<Case> cases;
    for (char letter : {'P', 'p', 'l'}) {
        const std::string l(1, letter);
        const std::vector<PointType> three(kPentagon.begin(), kPentagon.begin() + 3);
        const std::vector<PointType> four(kPentagon.begin(), kPentagon.begin() + 4);
        cases.push_back({l + " all 5 of 5", Vertices(letter, 5, kPentagon), true});
        cases.push_back({l + " 3 of 5", Vertices(letter, 5, three), false});
        cases.push_back({l + " 4 of 5", Vertices(letter, 5, four), false});
        // A trailing x with no y, and then a single digit, count as a vertex still missing.
        cases.push_back({l + " 4 of 5 and an x", Vertices(letter, 5, four) + "1E", false});
        cases.push_back({l + " 4 of 5 and one digit", Vertices(letter, 5, four) + "1", false});
        // More pairs than declared still draw: the declared count is met, and the extra pairs do
        // not stop drawing.
        cases.push_back({l + " 5 declared as 3", Vertices(letter, 3, kPentagon), true});
        cases.push_back({l + " no count", "!|" + l, false});
        cases.push_back({l + " count only", Vertices(letter, 5, {}), false});
        // A count of 0 draws nothing, even when pairs follow it.
        cases.push_back({l + " count 0", Vertices(letter, 0, {}), false});
        cases.push_back({l + " count 0 with pairs", Vertices(letter, 0, kPentagon), false});
    }
    for (const Case& c : cases) {
        // The command letter at index 2 picks the function, and each letter gets the same ten
        // cases.
        const CommandFn fn = c.text[2] == 'P' ? PolygonCommand : c.text[2] == 'p' ? FilledPolygonCommand : PolylineCommand;
        auto ctx = MakeContext();
        // Whatever an earlier, longer command left in the buffer must not complete a
        // truncated one.
        StoreCurrent(ctx->scene, std::vector<uint8_t>(100, '5'));
        RunCommand(*ctx, c.text, fn);
        EXPECT_EQ(!BlankPage(ctx->machine.gfx), c.draws) << c.what;
    }
}

// A closed copy of the pentagon repeats its first vertex at the end. "P" and "p" are compared
// against that list and "l" against the open one.
TEST(PolygonPlayback, PolygonsCloseAndPolylinesDoNot) {
    std::vector<PointType> closed = kPentagon;
    closed.push_back(kPentagon.front());
    struct Case {
        char letter;
        CommandFn fn;
        void (*draw)(GraphicsDevice&, const std::vector<PointType>&);
        const std::vector<PointType>* points;
    };
    const std::vector<Case> cases = {
        {'P', PolygonCommand, [](GraphicsDevice& g, const std::vector<PointType>& v) { g.DrawPoly(v); }, &closed},
        {'p', FilledPolygonCommand, [](GraphicsDevice& g, const std::vector<PointType>& v) { g.FillPoly(v); },
         &closed},
        {'l', PolylineCommand, [](GraphicsDevice& g, const std::vector<PointType>& v) { g.DrawPoly(v); },
         &kPentagon},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        GraphicsDevice ref = Reference();
        for (GraphicsDevice* g : {&ctx->machine.gfx, &ref}) {
            g->SetColor(11);
            g->SetFillStyle(SlashFill, 5);
        }
        RunCommand(*ctx, Vertices(c.letter, 5, kPentagon), c.fn);
        c.draw(ref, *c.points);
        EXPECT_TRUE(SamePage(ctx->machine.gfx, ref)) << c.letter;
    }
    // The closing edge from (40,80) to (100,40) passes through (70,60).
    auto ctx = MakeContext();
    RunCommand(*ctx, Vertices('l', 5, kPentagon), PolylineCommand);
    EXPECT_EQ(ctx->machine.gfx.GetPixel(70, 60), 0);
    RunCommand(*ctx, Vertices('P', 5, kPentagon), PolygonCommand);
    EXPECT_EQ(ctx->machine.gfx.GetPixel(70, 60), 15);
}

// A 600-point zigzag: x runs from 0 to 599 and y alternates between 100 and 150. The count 600
// still fits two digits as "GO".
TEST(PolygonPlayback, MoreVerticesThanTheClassicBufferAreDrawnWhole) {
    std::vector<PointType> zigzag;
    for (int i = 0; i < 600; ++i) zigzag.push_back({i, 100 + (i % 2) * 50});
    for (auto [letter, fn] : {std::pair<char, CommandFn>{'l', PolylineCommand}, {'P', PolygonCommand}}) {
        auto ctx = MakeContext();
        GraphicsDevice ref = Reference();
        RunCommand(*ctx, Vertices(letter, 600, zigzag), fn);
        std::vector<PointType> expected = zigzag;
        if (letter == 'P') expected.push_back(zigzag.front());
        ref.DrawPoly(expected);
        EXPECT_TRUE(SamePage(ctx->machine.gfx, ref)) << letter;
        // The last vertex, at (599,150), is lit, so the polyline was not cut short before its
        // final point.
        EXPECT_EQ(ctx->machine.gfx.GetPixel(599, 150), 15) << letter;
    }
}

// Colour 4 draws a rectangle border from (10,10) to (50,50), and the fill is solid colour 2. Seeds
// inside the border, on it or outside it, and a border colour missing from the page, decide
// whether anything changes.
TEST(PolygonPlayback, FloodFillStopsAtTheBorderColour) {
    struct Case {
        std::string what;
        int x, y, border;
        bool fills;
    };
    const std::vector<Case> cases = {
        {"inside the border", 30, 30, 4, true},
        {"on the border", 10, 10, 4, false},
        {"on the border's far edge", 50, 30, 4, false},
        {"outside, up to the border", 100, 100, 4, true},
        {"border colour absent", 30, 30, 7, true},
    };
    // The flood fill command's parameters are x, y and the border colour, each sent as two digits.
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        GraphicsDevice ref = Reference();
        for (GraphicsDevice* g : {&ctx->machine.gfx, &ref}) {
            g->SetColor(4);
            g->Rectangle(10, 10, 50, 50);
            g->SetFillStyle(SolidFill, 2);
        }
        // A snapshot taken before the fill. Comparing against it shows whether the command changed
        // the page at all.
        const std::vector<uint8_t> before(ref.PageData(0), ref.PageData(0) + kPageBytes);
        RunCommand(*ctx, "!|F" + M(static_cast<unsigned>(c.x)) + M(static_cast<unsigned>(c.y)) +
                      M(static_cast<unsigned>(c.border)), FloodFillCommand);
        // The reference fills only in the cases expected to fill. A seed on the border therefore
        // has to leave the page exactly as it was.
        if (c.fills) ref.FloodFill(c.x, c.y, c.border);
        EXPECT_TRUE(SamePage(ctx->machine.gfx, ref)) << c.what;
        const bool changed = !std::equal(before.begin(), before.end(), ctx->machine.gfx.PageData(0));
        EXPECT_EQ(changed, c.fills) << c.what;
    }
}

// --- Bezier curves ---------------------------------------------------------------------------

std::string BezierText(const PointType (&p)[4], unsigned count) {
    // Four control points and then the segment count, as the Bezier command reads them.
    std::string s = "!|Z";
    for (PointType q : p) s += M(static_cast<unsigned>(q.x)) + M(static_cast<unsigned>(q.y));
    return s + M(count);
}

// The pixels of row y from x0 to x1 that are not lit.
int DarkInRow(const GraphicsDevice& g, int y, int x0, int x1) {
    // Counts the unlit pixels from x0 to x1 inclusive on row y.
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += g.GetPixel(x, y) == 0;
    return n;
}

// Along a straight chord, every segment drawn in XOR shares its end pixels with its
// neighbours: each inner joint is toggled twice and goes dark, so the dark pixels
// count the segments. The chord lies on row 0, where every evaluated y is exactly 0
// (on another row the truncated sums of the weights can land one pixel above it).
constexpr PointType kChord[4] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};

// XOR makes each inner joint of the chord go dark. 99 dark pixels between x 0 and 300 therefore
// means 100 segments. The end points stay lit and x 301 stays dark, so the curve stops at P3.
TEST(BezierPlayback, CountZeroDrawsOneHundredSegments) {
    auto ctx = MakeContext();
    SetWriteModeTracked(*ctx, XorPut);
    RunCommand(*ctx, BezierText(kChord, 0), BezierCommand);
    EXPECT_EQ(DarkInRow(ctx->machine.gfx, 0, 0, 300), 99);  // 100 segments
    EXPECT_EQ(ctx->machine.gfx.GetPixel(0, 0), 15);
    EXPECT_EQ(ctx->machine.gfx.GetPixel(300, 0), 15);
    EXPECT_EQ(ctx->machine.gfx.GetPixel(301, 0), 0);

    // A count of 0 gives the same page as an explicit count of 100.
    auto hundred = MakeContext();
    SetWriteModeTracked(*hundred, XorPut);
    RunCommand(*hundred, BezierText(kChord, 100), BezierCommand);
    EXPECT_TRUE(SamePage(ctx->machine.gfx, hundred->machine.gfx));
}

// Each count gives that many segments, shown as count minus one dark joints, except for the
// accumulated-t case noted below.
TEST(BezierPlayback, SegmentCounts) {
    struct Case {
        unsigned count;
        int segments;
    };
    // t is accumulated: ten steps of 0.1 fall just short of 1, which adds an eleventh
    // segment from the truncated point at x 299 to P3.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{5, 5}, Case{10, 11}, Case{50, 50}, Case{100, 100}}) {
        auto ctx = MakeContext();
        SetWriteModeTracked(*ctx, XorPut);
        RunCommand(*ctx, BezierText(kChord, c.count), BezierCommand);
        EXPECT_EQ(DarkInRow(ctx->machine.gfx, 0, 0, 300), c.segments - 1) << "count " << c.count;
        EXPECT_EQ(ctx->machine.gfx.GetPixel(300, 0), 15) << "count " << c.count;
    }
}

// The curves include one whose three control points coincide, with the last one pixel away. The
// counts run up to 500, and both end points must be lit in copy mode every time.
TEST(BezierPlayback, EndsExactlyAtTheLastControlPoint) {
    const PointType curves[][4] = {
        {{10, 100}, {50, 10}, {150, 190}, {203, 101}},
        {{300, 300}, {10, 10}, {600, 10}, {333, 299}},
        {{5, 5}, {5, 5}, {5, 5}, {6, 6}},
    };
    for (const auto& p : curves) {
        for (unsigned count : {0u, 3u, 7u, 11u, 500u}) {
            auto ctx = MakeContext();
            RunCommand(*ctx, BezierText(p, count), BezierCommand);
            EXPECT_EQ(ctx->machine.gfx.GetPixel(p[3].x, p[3].y), 15) << count;
            EXPECT_EQ(ctx->machine.gfx.GetPixel(p[0].x, p[0].y), 15) << count;
        }
    }
}

// Colour 6 shows on rows 0 and 1 at x 150. The command therefore takes both the colour and the
// thick width from the device.
TEST(BezierPlayback, UsesTheAttributesOnTheDevice) {
    auto ctx = MakeContext();
    ctx->machine.gfx.SetColor(6);
    ctx->machine.gfx.SetLineStyle(SolidLn, 0, ThickWidth);
    RunCommand(*ctx, BezierText(kChord, 10), BezierCommand);
    for (int y : {0, 1}) EXPECT_EQ(ctx->machine.gfx.GetPixel(150, y), 6) << y;
}

// With replots on, each joint is drawn once more after XOR has toggled it twice, so no pixel on
// the chord is left dark.
TEST(BezierDraw, JointReplotsKeepEveryJointLitInXor) {
    for (int count : {0, 3, 10, 37}) {
        auto ctx = MakeContext();
        SetWriteModeTracked(*ctx, XorPut);
        DrawBezier(*ctx, kChord, count, true);
        EXPECT_EQ(DarkInRow(ctx->machine.gfx, 0, 0, 300), 0) << count;
    }
}

// Both with and without replots, two drawings in XOR cancel exactly. Any joint pixels the replots
// add are cancelled along with the rest.
TEST(BezierDraw, DrawnTwiceInXorLeavesNothing) {
    const PointType p[4] = {{10, 100}, {50, 10}, {150, 190}, {203, 101}};
    for (bool replots : {false, true}) {
        auto ctx = MakeContext();
        SetWriteModeTracked(*ctx, XorPut);
        DrawBezier(*ctx, p, 40, replots);
        EXPECT_FALSE(BlankPage(ctx->machine.gfx));
        DrawBezier(*ctx, p, 40, replots);
        EXPECT_TRUE(BlankPage(ctx->machine.gfx)) << replots;
    }
}

// In copy mode a replotted joint pixel is already lit, so replots change nothing on the page.
TEST(BezierDraw, CopyModeDrawingIsTheSameWithOrWithoutReplots) {
    const PointType p[4] = {{10, 100}, {50, 10}, {150, 190}, {203, 101}};
    auto a = MakeContext(), b = MakeContext();
    DrawBezier(*a, p, 25, false);
    DrawBezier(*b, p, 25, true);
    EXPECT_TRUE(SamePage(a->machine.gfx, b->machine.gfx));
}

// A small curve of many segments has many from a point to itself; however DrawBezier
// handles them, every style and thickness lights what drawing each segment with Line does.
TEST(BezierDraw, EverySegmentOfASmallCurveIsDrawnInEveryStyle) {
    // The control points span only about 15 by 17 pixels. With 100 segments, many consecutive
    // truncated points coincide.
    const PointType p[4] = {{100, 100}, {104, 92}, {112, 109}, {115, 100}};
    constexpr int kCount = 100;
    struct Case {
        int style;
        uint16_t pattern;
        int thickness;
    };
    // The styles cover solid, dotted and dashed lines, both widths, and a user pattern with only
    // its lowest bit set.
    const Case cases[] = {{SolidLn, 0, NormWidth}, {SolidLn, 0, ThickWidth}, {DottedLn, 0, NormWidth},
                          {UserBitLn, 0x0001, NormWidth}, {DashedLn, 0, ThickWidth}};
    for (const Case& c : cases) {
        auto drawn = MakeContext(), segments = MakeContext();
        for (auto* ctx : {drawn.get(), segments.get()}) ctx->machine.gfx.SetLineStyle(c.style, c.pattern, c.thickness);
        DrawBezier(*drawn, p, kCount, false);
        // The points as the curve routine lays them, t summed as it goes.
        std::vector<PointType> pts;
        // t is summed rather than computed as i/kCount, so rounding may add a final short step, as
        // in the segment-count case of 10.
        for (double t = 0; t < 1; t += 1.0 / kCount) {
            // Expanded Bernstein weights: b0 = (1-t)^3, b1 = 3t(1-t)^2, b2 = 3t^2(1-t) and b3 =
            // t^3.
            const double b0 = 1 - 3 * t + 3 * t * t - t * t * t, b1 = 3 * t - 6 * t * t + 3 * t * t * t;
            const double b2 = 3 * t * t - 3 * t * t * t, b3 = t * t * t;
            // Each coordinate is truncated toward zero, not rounded, matching how the curve's
            // points are laid.
            pts.push_back({static_cast<int>(p[0].x * b0 + p[1].x * b1 + p[2].x * b2 + p[3].x * b3),
                           static_cast<int>(p[0].y * b0 + p[1].y * b1 + p[2].y * b2 + p[3].y * b3)});
        }
        // The last segment always ends exactly on P3, whatever the last evaluated point was.
        pts.push_back(p[3]);
        GraphicsDevice& g = segments->machine.gfx;
        int repeats = 0;
        for (size_t i = 1; i < pts.size(); ++i) {
            g.Line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
            repeats += pts[i - 1].x == pts[i].x && pts[i - 1].y == pts[i].y;
        }
        // Guards the premise: the curve must really contain more than 20 zero-length segments, or
        // the comparison would not exercise them.
        EXPECT_GT(repeats, 20);
        EXPECT_TRUE(SamePage(drawn->machine.gfx, g)) << c.style << " " << c.thickness;
    }
}

// --- graphics text ----------------------------------------------------------------------------

TEST(GraphicsTextRead, EscapesAndLimits) {
    // A label, the text as written after "!|T", and the text the reader should return.
    struct Case {
        std::string what, written, read;
    };
    // A backslash takes the next byte literally and a trailing lone backslash adds nothing. The
    // result holds at most 255 bytes, and an escaped pair counts as one of them: 254 bytes and
    // "\\" fill the limit exactly, so "xyz" is dropped.
    const std::vector<Case> cases = {
        {"plain", "Hello", "Hello"},
        {"empty", "", ""},
        {"escaped backslash", R"(x\\y)", R"(x\y)"},
        {"escaped bar", R"(a\|b)", "a|b"},
        {"escaped bang", R"(\!go)", "!go"},
        {"any byte may be escaped", R"(\a\b)", "ab"},
        {"only an escaped backslash", R"(\\)", R"(\)"},
        {"a final backslash adds nothing", R"(abc\)", "abc"},
        {"a lone backslash", R"(\)", ""},
        {"255 bytes kept", std::string(300, 'a'), std::string(255, 'a')},
        {"escapes count once", std::string(254, 'a') + R"(\\xyz)", std::string(254, 'a') + R"(\)"},
        {"spaces are text", "  a  ", "  a  "},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        const std::string text = "!|T" + c.written;
        StoreCurrent(ctx->scene, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        AdvanceCursor(ctx->scene.buffer);
        AdvanceCursor(ctx->scene.buffer);
        EXPECT_EQ(ReadCommandText(*ctx), c.read) << c.what;
        // The reader consumes the whole command even when it keeps fewer bytes, so the cursor ends
        // past the text.
        EXPECT_FALSE(HasMore(ctx->scene.buffer)) << c.what;
    }
}

// "@" takes x and y and then the text: "0K0U" is (20,30) and "1E1E" is (50,50).
TEST(GraphicsTextPlayback, TextAtAPointIsDrawnUnescaped) {
    struct Case {
        std::string text;
        int x, y;
        std::string drawn;
    };
    const std::vector<Case> cases = {
        {"!|@0K0U" R"(x\\y)", 20, 30, R"(x\y)"},
        {"!|@0K0U" R"(a\|b)", 20, 30, "a|b"},
        {"!|@1E1E" "Hi there", 50, 50, "Hi there"},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        GraphicsDevice ref = Reference();
        for (GraphicsDevice* g : {&ctx->machine.gfx, &ref}) {
            g->SetColor(13);
            // The current position is set away from the text, so that a moved position would show
            // up.
            g->MoveTo(200, 200);
        }
        RunCommand(*ctx, c.text, TextXYCommand);
        ref.OutTextXY(c.x, c.y, c.drawn);
        EXPECT_TRUE(SamePage(ctx->machine.gfx, ref)) << c.text;
        EXPECT_FALSE(BlankPage(ref)) << c.text;
        // "@" leaves the current position where it was.
        EXPECT_EQ(ctx->machine.gfx.GetX(), 200) << c.text;
        EXPECT_EQ(ctx->machine.gfx.GetY(), 200) << c.text;
    }
}

// "@" with no text, and "T" with no text, leave the page blank and the current x at 0.
TEST(GraphicsTextPlayback, EmptyTextDrawsNothing) {
    auto ctx = MakeContext();
    RunCommand(*ctx, "!|@0K0U", TextXYCommand);
    EXPECT_TRUE(BlankPage(ctx->machine.gfx));
    RunCommand(*ctx, "!|T", TextCommand);
    EXPECT_TRUE(BlankPage(ctx->machine.gfx));
    EXPECT_EQ(ctx->machine.gfx.GetX(), 0);
}

TEST(GraphicsTextPlayback, TextAtTheCurrentPositionAdvancesIt) {
    struct Case {
        int font, size;
    };
    // Three font and size pairs, so that the advance is checked against widths other than the
    // default.
    for (Case c : {Case{DefaultFont, 1}, Case{DefaultFont, 3}, Case{SansSerifFont, 4}}) {
        auto ctx = MakeContext();
        GraphicsDevice ref = Reference();
        for (GraphicsDevice* g : {&ctx->machine.gfx, &ref}) {
            g->SetTextStyle(c.font, HorizDir, c.size);
            g->MoveTo(20, 30);
        }
        RunCommand(*ctx, "!|T" R"(x\\y)", TextCommand);
        // The advance is the width of the unescaped text, three bytes rather than four, and y does
        // not change with horizontal text.
        EXPECT_EQ(ctx->machine.gfx.GetX(), 20 + ref.TextWidth(R"(x\y)")) << c.font;
        EXPECT_EQ(ctx->machine.gfx.GetY(), 30);
        // The second text starts where the first ended, so the page must match two OutText calls
        // made in sequence.
        RunCommand(*ctx, "!|Tz!", TextCommand);
        ref.OutText(R"(x\y)");
        ref.OutText("z!");
        EXPECT_TRUE(SamePage(ctx->machine.gfx, ref)) << c.font;
        EXPECT_EQ(ctx->machine.gfx.GetX(), ref.GetX());
    }
}

// "@" at (20,30) and "T" after a move to (20,30) light the same pixels for the same text.
TEST(GraphicsTextPlayback, SameTextSamePixelsForBothCommands) {
    auto a = MakeContext(), b = MakeContext();
    RunCommand(*a, "!|@0K0U" R"(x\\y)", TextXYCommand);
    b->machine.gfx.MoveTo(20, 30);
    RunCommand(*b, "!|T" R"(x\\y)", TextCommand);
    EXPECT_TRUE(SamePage(a->machine.gfx, b->machine.gfx));
}

// --- the font style -------------------------------------------------------------------------

TEST(FontStylePlayback, OutOfRangeValuesAreReplaced) {
    // The value sent, and the value expected in effect and on the device, for font, direction and
    // size.
    struct Case {
        int font, direction, size;
        int wantFont, wantDirection, wantSize;
    };
    // Values within font 0-10, direction 0-1 and size 1-10 come through as sent. Every
    // out-of-range value in these cases comes back as font 0, direction 0 or size 1, including
    // 1295, the largest two digits can hold.
    const std::vector<Case> cases = {
        {12, 3, 0, 0, 0, 1},   {0, 0, 1, 0, 0, 1},     {3, 1, 4, 3, 1, 4},   {10, 1, 10, 10, 1, 10},
        {11, 2, 11, 0, 0, 1},  {1295, 1295, 1295, 0, 0, 1}, {2, 0, 0, 2, 0, 1}, {0, 1, 9, 0, 1, 9},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        DrawState& ds = ctx->drawState;
        // The chosen slot is set to values no case sends, so any write to it would show.
        ds.font[kChosen] = 5;
        ds.textDirection[kChosen] = 1;
        ds.charSize[kChosen] = 7;
        // A fresh context starts with forceText set, and replaying a font style clears it.
        ASSERT_TRUE(ds.forceText);
        // The fourth parameter, "00", follows the three that are checked.
        const std::string text = "!|Y" + M(static_cast<unsigned>(c.font)) + M(static_cast<unsigned>(c.direction)) +
                                 M(static_cast<unsigned>(c.size)) + "00";
        RunCommand(*ctx, text, FontStyleCommand);
        EXPECT_EQ(ds.font[kInEffect], c.wantFont) << text;
        EXPECT_EQ(ds.textDirection[kInEffect], c.wantDirection) << text;
        EXPECT_EQ(ds.charSize[kInEffect], c.wantSize) << text;
        EXPECT_FALSE(ds.forceText) << text;
        // The chosen half belongs to the menu.
        EXPECT_EQ(ds.font[kChosen], 5);
        EXPECT_EQ(ds.textDirection[kChosen], 1);
        EXPECT_EQ(ds.charSize[kChosen], 7);
        const TextSettingsType t = ctx->machine.gfx.GetTextSettings();
        EXPECT_EQ(t.font, c.wantFont) << text;
        EXPECT_EQ(t.direction, c.wantDirection) << text;
        EXPECT_EQ(t.charSize, c.wantSize) << text;
    }
}

TEST(FontStylePlayback, IsNeverNormalised) {
    for (bool compact : {true, false}) {
        // Full, short and missing forms of the fourth parameter are kept exactly as written under
        // both settings, and each still reads font 1 and size 1.
        for (std::string text : {"!|Y01000100", "!|Y0100010", "!|Y010001"}) {
            auto ctx = MakeContext(compact);
            RunCommand(*ctx, text, FontStyleCommand);
            EXPECT_EQ(ctx->scene.buffer.View(), text) << compact;
            EXPECT_EQ(ctx->scene.current->View(), text) << compact;
            EXPECT_EQ(ctx->drawState.font[kInEffect], 1);
            EXPECT_EQ(ctx->drawState.charSize[kInEffect], 1);
        }
    }
}

// Outside playback, the font style command compares the chosen style with the one in effect. It
// records a "Y" node only when the two differ or forceText is set.
TEST(FontStyleCapture, RecordedOnlyWhenChangedOrForced) {
    struct Case {
        std::string what;
        int chosenFont, chosenDirection, chosenSize;
        int effectFont, effectDirection, effectSize;
        bool force;
        // A recorded command always has all four parameters as two digits, with "00" last. The
        // same string is expected under both the compact and the full setting.
        std::string recorded;  // empty: nothing recorded
    };
    const std::vector<Case> cases = {
        {"after a reset", 0, 0, 1, 0, 0, 1, true, "!|Y00000100"},
        {"unchanged", 0, 0, 1, 0, 0, 1, false, ""},
        {"unchanged, another style", 4, 1, 3, 4, 1, 3, false, ""},
        {"font and size", 3, 0, 2, 0, 0, 1, false, "!|Y03000200"},
        {"direction only", 0, 1, 1, 0, 0, 1, false, "!|Y00010100"},
        {"size only", 10, 1, 10, 10, 1, 9, false, "!|Y0A010A00"},
        {"forced with a change", 8, 0, 5, 1, 1, 1, true, "!|Y08000500"},
    };
    for (bool compact : {true, false}) {
        for (const Case& c : cases) {
            auto ctx = MakeContext(compact);
            ctx->playbackMode = false;
            DrawState& ds = ctx->drawState;
            ds.font = {static_cast<uint8_t>(c.effectFont), static_cast<uint8_t>(c.chosenFont)};
            ds.textDirection = {static_cast<uint8_t>(c.effectDirection), static_cast<uint8_t>(c.chosenDirection)};
            ds.charSize = {static_cast<uint8_t>(c.effectSize), static_cast<uint8_t>(c.chosenSize)};
            ds.forceText = c.force;
            // The main loop has opened the tool's command.
            AppendText(ctx->scene.buffer, "!|");
            const TextSettingsType before = ctx->machine.gfx.GetTextSettings();

            FontStyleCommand(*ctx);

            EXPECT_EQ(ctx->scene.buffer.View(), "!|") << c.what;
            if (c.recorded.empty()) {
                EXPECT_EQ(ctx->scene.NodeCount(), 1u) << c.what;
                // When nothing is recorded, forceText keeps its value. It is cleared only when a
                // node is written.
                EXPECT_EQ(ds.forceText, c.force) << c.what;
            } else {
                ASSERT_EQ(ctx->scene.NodeCount(), 2u) << c.what;
                EXPECT_EQ(ctx->scene.current->prev->View(), c.recorded) << c.what;
                EXPECT_FALSE(ds.forceText) << c.what;
            }
            // Whether recorded or not, the in-effect style becomes the chosen one, so the next
            // comparison starts from it.
            EXPECT_EQ(ds.font[kInEffect], c.chosenFont) << c.what;
            EXPECT_EQ(ds.textDirection[kInEffect], c.chosenDirection) << c.what;
            EXPECT_EQ(ds.charSize[kInEffect], c.chosenSize) << c.what;
            EXPECT_EQ(ds.font[kChosen], c.chosenFont) << c.what;
            // No device call: the chosen style is already on the device.
            const TextSettingsType after = ctx->machine.gfx.GetTextSettings();
            EXPECT_EQ(after.font, before.font) << c.what;
            EXPECT_EQ(after.charSize, before.charSize) << c.what;
        }
    }
}

// forceText starts set and the chosen font differs, so the first call records. The second then
// finds nothing changed and nothing forced.
TEST(FontStyleCapture, ASecondTextToolUseRecordsNothing) {
    auto ctx = MakeContext();
    ctx->playbackMode = false;
    ctx->drawState.font[kChosen] = 2;
    AppendText(ctx->scene.buffer, "!|");
    FontStyleCommand(*ctx);
    FontStyleCommand(*ctx);
    EXPECT_EQ(ctx->scene.NodeCount(), 2u);
    EXPECT_EQ(ctx->scene.current->prev->View(), "!|Y02000100");
}

// --- a picture of them all ---------------------------------------------------------------

TEST(ShapesPicture, EveryCommandOnOnePage) {
    // Draws every command onto one labelled page and writes it as a PNG under
    // QM_TEST_OUTPUT_DIR/shapes. Only the write is checked; the page is there to be looked at.
    auto ctx = MakeContext();
    GraphicsDevice& g = ctx->machine.gfx;
    // Each label is drawn in colour 7 through the "@" command, which leaves the current position
    // alone.
    const auto label = [&](int x, int y, const std::string& text) {
        g.SetColor(7);
        RunCommand(*ctx, "!|@" + M(static_cast<unsigned>(x)) + M(static_cast<unsigned>(y)) + text, TextXYCommand);
    };
    // Font 0, direction 0, size 1, so the labels start from a known style.
    RunCommand(*ctx, "!|Y00000100", FontStyleCommand);

    // Row 1: X, L, R, B, C.
    label(10, 5, "X");
    // Pixels take the colour in effect, not the device colour that the labels set.
    ctx->drawState.colour[kInEffect] = 14;
    for (int i = 0; i < 10; ++i)
        RunCommand(*ctx, "!|X" + M(static_cast<unsigned>(20 + 4 * i)) + M(static_cast<unsigned>(30 + 3 * i)), PixelCommand);
    label(130, 5, "L");
    g.SetColor(10);
    RunCommand(*ctx, "!|L" + M(130) + M(20) + M(230) + M(90), LineCommand);
    g.SetLineStyle(DashedLn, 0, ThickWidth);
    RunCommand(*ctx, "!|L" + M(130) + M(90) + M(230) + M(20), LineCommand);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    label(250, 5, "R");
    g.SetColor(12);
    RunCommand(*ctx, "!|R" + M(340) + M(90) + M(250) + M(20), RectangleCommand);
    label(370, 5, "B");
    g.SetFillStyle(HatchFill, 3);
    RunCommand(*ctx, "!|B" + M(370) + M(20) + M(460) + M(90), BarCommand);
    label(490, 5, "C");
    g.SetColor(11);
    RunCommand(*ctx, "!|C" + M(540) + M(55) + M(40), CircleCommand);

    // Row 2: O, o, A, V, I.
    label(10, 105, "O");
    g.SetColor(13);
    RunCommand(*ctx, "!|O" + M(60) + M(150) + M(0) + M(360) + M(50) + M(30), OvalArcCommand);
    label(130, 105, "o");
    g.SetFillStyle(SolidFill, 5);
    RunCommand(*ctx, "!|o" + M(180) + M(150) + M(50) + M(30), FilledOvalCommand);
    label(250, 105, "A");
    g.SetColor(15);
    RunCommand(*ctx, "!|A" + M(300) + M(160) + M(0) + M(135) + M(45), ArcCommand);
    label(370, 105, "V");
    g.SetColor(9);
    RunCommand(*ctx, "!|V" + M(420) + M(160) + M(45) + M(315) + M(50) + M(30), EllipseArcCommand);
    label(490, 105, "I");
    g.SetColor(14);
    g.SetFillStyle(LtSlashFill, 4);
    RunCommand(*ctx, "!|I" + M(540) + M(160) + M(30) + M(300) + M(45), PieSliceCommand);

    // Row 3: i, P, p, l, F.
    label(10, 205, "i");
    g.SetColor(15);
    g.SetFillStyle(CloseDotFill, 2);
    RunCommand(*ctx, "!|i" + M(60) + M(260) + M(200) + M(100) + M(50) + M(35), OvalPieSliceCommand);
    label(130, 205, "P");
    g.SetColor(10);
    RunCommand(*ctx, Vertices('P', 5, {{180, 215}, {225, 245}, {210, 295}, {150, 295}, {135, 245}}), PolygonCommand);
    label(250, 205, "p");
    g.SetColor(15);
    g.SetFillStyle(XHatchFill, 6);
    RunCommand(*ctx, Vertices('p', 5, {{300, 215}, {345, 245}, {330, 295}, {270, 295}, {255, 245}}), FilledPolygonCommand);
    label(370, 205, "l");
    g.SetColor(12);
    RunCommand(*ctx, Vertices('l', 5, {{375, 295}, {395, 220}, {415, 290}, {435, 225}, {455, 295}}), PolylineCommand);
    label(490, 205, "F");
    g.SetColor(11);
    // The border is drawn directly in colour 11: a rectangle around a circle. The fill seed at
    // (510,230) lies between them, with 11 as the border colour.
    g.Rectangle(500, 220, 580, 290);
    g.Circle(540, 255, 20);
    g.SetFillStyle(WideDotFill, 14);
    RunCommand(*ctx, "!|F" + M(510) + M(230) + M(11), FloodFillCommand);

    // Row 4: Z, Y and T.
    label(10, 305, "Z");
    g.SetColor(13);
    // A final count of 0 draws the curve with 100 segments.
    RunCommand(*ctx, "!|Z" + M(30) + M(340) + M(60) + M(280) + M(120) + M(345) + M(150) + M(310) + M(0), BezierCommand);
    g.SetColor(15);
    RunCommand(*ctx, "!|Y02000400", FontStyleCommand);
    RunCommand(*ctx, "!|@" + M(180) + M(300) + R"(Y+@: a\|b x\\y)", TextXYCommand);
    RunCommand(*ctx, "!|Y01000300", FontStyleCommand);
    g.MoveTo(420, 300);
    g.SetColor(14);
    // "TT " draws "T " and advances the position, and "goes on" continues from there.
    RunCommand(*ctx, "!|TT ", TextCommand);
    RunCommand(*ctx, "!|Tgoes on", TextCommand);
    // Direction 1, so the text drawn at (620,325) is the "up" label.
    RunCommand(*ctx, "!|Y00010100", FontStyleCommand);
    g.SetColor(7);
    RunCommand(*ctx, "!|@" + M(620) + M(325) + "up", TextXYCommand);

    const std::string dir = std::string(QM_TEST_OUTPUT_DIR) + "/shapes";
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(WritePagePng(g, 0, dir + "/shapes.png", 2, &error)) << error;
}

}  // namespace
}  // namespace qm
