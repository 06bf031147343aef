// The polygon, polyline, filled polygon, shaped object, flood fill and text tools, used
// as a user uses them: a scene is loaded and replayed, the drawing screen shown, the tool
// driven by the mouse and the keyboard through the main loop. What each records, and
// that the page afterwards is exactly the page a replay of the saved scene draws (so
// nothing of the rubber edges, handles and outline boxes is left behind).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../editor/editor_fixture.h"
#include "commands/polygon_capture.h"
#include "commands/shapes.h"
#include "commands/text_capture.h"
#include "objects/text_variables.h"
#include "playback/replay.h"
#include "scene/meganum.h"
#include "scene/rip_file.h"

namespace qm {
namespace {

using Nodes = std::vector<std::string>;
using Points = std::vector<PointType>;

constexpr int kPolygonTool = 2, kTextTool = 8, kPolylineTool = 9, kFilledPolygonTool = 11, kToolSeventeen = 17;

std::string M2(int v) { return EncodeMega2(static_cast<unsigned>(v)); }

// A final parameter as the compact form writes it.
std::string Last(int v) { return v <= 35 ? M2(v).substr(1) : M2(v); }

std::string Vertices(char letter, const Points& pts) {
    std::string s = "!|" + std::string(1, letter) + M2(static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) s += M2(pts[i].x) + (i + 1 < pts.size() ? M2(pts[i].y) : Last(pts[i].y));
    return s;
}

std::string Move(PointType p) { return "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 20\n"; }
std::string Click(PointType p, const char* button = "left") {
    return Move(p) + "click " + button + "\nwait 20\n";
}
std::string Key(const std::string& name) { return "key " + name + "\nwait 20\n"; }
const std::string kSpace = "key  \nwait 20\n";

void Load(Context& ctx, const std::string& file) {
    LoadSceneFromBytes(ctx.scene, {reinterpret_cast<const uint8_t*>(file.data()), file.size()});
}

// The picture under the shapes: a cyan bar and a red line, then fill colour 2 (green)
// and drawing colour 4 (red) in effect, so that the tools record only the line style and
// the write mode, which the scene never set.
const PointType kBarTopLeft{120, 50}, kBarBottomRight{300, 250};
std::string Background() {
    return "!|S0103|B" + M2(kBarTopLeft.x) + M2(kBarTopLeft.y) + M2(kBarBottomRight.x) + M2(kBarBottomRight.y) +
           "|c04|L" + M2(20) + M2(300) + M2(600) + M2(310) + "|S0102\r\n";
}

// A gesture on a scene: the scene is loaded and replayed (the menu takes over its state),
// then T shows the drawing screen and the script runs with the tool selected.
struct Gesture {
    test::Editor e;
    size_t before = 0;  // the scene's commands before the gesture

    Gesture(int tool, const std::string& scene, const std::string& script, test::EditorOptions o = {})
        : e("wait 1000\n" + Key("T") + script, o) {
        e.ctx.currentTool = tool;
        if (!scene.empty()) {
            Load(e.ctx, scene);
            Replay(e.ctx);
        }
        before = All().size();
    }

    Gesture& Run() {
        e.Run();
        return *this;
    }

    Nodes All() const { return test::RecordedCommands(e.ctx.scene); }
    // What the gesture recorded.
    Nodes Recorded() const {
        const Nodes all = All();
        return Nodes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }

    std::vector<uint8_t> Page() {
        HidePointer(e.ctx);
        std::vector<uint8_t> page(e.g.PageData(0), e.g.PageData(0) + kPageBytes);
        ShowPointer(e.ctx);
        return page;
    }
    int Pixel(PointType p) const { return e.g.PixelAt(0, p.x, p.y); }

    // The page a fresh editor draws when it loads the saved scene.
    std::vector<uint8_t> ReplayedPage() {
        const std::string file = SceneFileBytes(e.ctx.scene, 0, 200);
        test::Editor fresh;
        Load(fresh.ctx, file);
        Replay(fresh.ctx);
        HidePointer(fresh.ctx);
        return {fresh.g.PageData(0), fresh.g.PageData(0) + kPageBytes};
    }
};

// The page of the background with a text drawn on it in red.
std::vector<uint8_t> BackgroundWithText(PointType at, const std::string& text) {
    test::Editor e;
    Load(e.ctx, Background());
    Replay(e.ctx);
    HidePointer(e.ctx);
    e.g.SetActivePage(0);
    e.g.SetWriteMode(CopyPut);
    e.g.SetColor(4);
    e.g.SetTextStyle(DefaultFont, HorizDir, 1);
    e.g.OutTextXY(at.x, at.y, text);
    return {e.g.PageData(0), e.g.PageData(0) + kPageBytes};
}

const PointType A{100, 100}, B{250, 60}, C{200, 220}, D{60, 200};

// --- the tool table ------------------------------------------------------------------------

TEST(VertexTools, TheToolTableBindsTheirCommands) {
    struct Case {
        int tool;
        bool floodFill;
        const char* letter;
        void (*capture)(Context&);
    };
    const Case cases[] = {
        {kPolygonTool, false, "P", PolygonCommand},         {kTextTool, false, "@", TextXYCommand},
        {kPolylineTool, false, "l", PolylineCommand},       {kFilledPolygonTool, false, "p", FilledPolygonCommand},
        {kToolSeventeen, false, "p", FilledPolygonCommand}, {kToolSeventeen, true, "F", FloodFillCommand},
    };
    for (const Case& c : cases) {
        const ToolEntry entry = ToolFor(c.tool, c.floodFill);
        EXPECT_EQ(entry.letter, c.letter) << c.tool;
        EXPECT_EQ(entry.capture, c.capture) << c.tool;
    }
}

// --- polygon, polyline, filled polygon -------------------------------------------------

TEST(VertexTools, ClickedVerticesAreRecordedAndLeaveNoTrace) {
    struct Case {
        const char* name;
        int tool;
        std::string clicks;  // after the press at A that starts the tool
        Nodes recorded;
        PointType closingEdge;  // the middle of the edge from the last vertex back to A
        int closingColour;
    };
    const Nodes state = {"!|=0000001", "!|W0"};
    auto with = [&](const std::string& shape) {
        Nodes n = state;
        n.push_back(shape);
        return n;
    };
    const Case cases[] = {
        {"polygon of three points, ended by the right button", kPolygonTool, Click(B) + Click(C, "right"),
         with(Vertices('P', {A, B, C})), {150, 160}, 4},
        {"a right click with only the anchor is ignored", kPolygonTool,
         Click({400, 300}, "right") + Click(B) + Click(C, "right"), with(Vertices('P', {A, B, C})), {150, 160}, 4},
        {"polyline, no closing edge", kPolylineTool, Click(B) + Click(C) + Click(D, "right"),
         with(Vertices('l', {A, B, C, D})), {80, 150}, 0},
        {"filled polygon", kFilledPolygonTool, Click(B) + Click(C, "right"), with(Vertices('p', {A, B, C})),
         {150, 160}, 4},
        {"shaped object without curves", kToolSeventeen, Click(B) + Click(C) + Click(D, "right"),
         with(Vertices('p', {A, B, C, D})), {80, 150}, 4},
    };
    for (const Case& c : cases) {
        Gesture t(c.tool, Background(), Move(A) + "press left\nwait 20\nrelease left\nwait 20\n" + c.clicks);
        t.Run();
        EXPECT_EQ(t.Recorded(), c.recorded) << c.name;
        EXPECT_EQ(t.Pixel({175, 80}), 4) << c.name;  // the first edge, in red
        EXPECT_EQ(t.Pixel(c.closingEdge), c.closingColour) << c.name;
        EXPECT_TRUE(t.Page() == t.ReplayedPage()) << c.name;
        EXPECT_EQ(t.e.ctx.pointer.hideCount, 0) << c.name;
        EXPECT_EQ(t.e.ctx.editorMode, 0) << c.name;  // the right button stayed with the tool
    }
}

TEST(VertexTools, TheFilledPolygonIsFilledWithTheFillInEffect) {
    Gesture t(kFilledPolygonTool, Background(), Click(A) + Click(B) + Click(C, "right"));
    t.Run();
    EXPECT_EQ(t.Pixel({183, 127}), 2);  // inside, in green over the cyan bar
    EXPECT_EQ(t.Pixel({90, 100}), 0);   // outside
    EXPECT_TRUE(t.Page() == t.ReplayedPage());
}

TEST(VertexTools, TheFiveHundredthVertexEndsTheShape) {
    Points pts;
    std::string script;
    for (int i = 0; i < kMaxCapturedVertices; ++i) {
        const PointType p{20 + (i % 50) * 12, 20 + (i / 50) * 30 + (i % 2) * 7};
        pts.push_back(p);
        script += "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nclick left\n";
    }
    Gesture t(kPolygonTool, Background(), script);
    t.Run();
    const Nodes r = t.Recorded();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.back(), Vertices('P', pts));
    EXPECT_EQ(r.back().substr(3, 2), "DW");  // 500
    EXPECT_TRUE(t.Page() == t.ReplayedPage());
}

TEST(VertexTools, AFilledPolygonInColourZeroShowsNoEdgesWhileBuilt) {
    const std::string black = Background() + "!|c00\r\n";
    const PointType onAB{175, 80};  // inside the cyan bar
    // Stopped half-way: the edges drawn so far show nothing, only the rubber edges.
    Gesture half(kFilledPolygonTool, black, Click(A) + Click(B) + Click(C) + Move({150, 240}));
    half.Run();
    EXPECT_EQ(half.Pixel(onAB), 3);
    EXPECT_EQ(half.Pixel({225, 140}), 3);  // on the edge from B to C
    // Finished: the fill, outlined in black.
    Gesture whole(kFilledPolygonTool, black, Click(A) + Click(B) + Click(C) + Click(D, "right"));
    whole.Run();
    EXPECT_EQ(whole.Pixel(onAB), 0);
    EXPECT_EQ(whole.Pixel({150, 150}), 2);
    EXPECT_TRUE(whole.Page() == whole.ReplayedPage());
}

TEST(VertexTools, EdgesInXorAreTakenAwayBeforeTheFill) {
    // With XOR chosen the edges are drawn in XOR while the shape is built and taken away
    // again; the fill and its outline are what a replay draws.
    for (int tool : {kFilledPolygonTool, kPolygonTool, kPolylineTool}) {
        Gesture t(tool, Background() + "!|W01\r\n", Click(A) + Click(B) + Click(C) + Click(D, "right"));
        t.Run();
        EXPECT_TRUE(t.Page() == t.ReplayedPage()) << tool;
        EXPECT_EQ(t.Recorded().front(), "!|=0000001") << tool;  // no "W": the scene set it
    }
}

TEST(VertexTools, EveryLineStyleAndModeLeavesWhatAReplayDraws) {
    // The edges drawn while a shape is built, with the attributes in effect, must be the
    // very pixels of the final outline, whatever the style, thickness and write mode;
    // the shaped object also bends one edge into a curve.
    const std::string curve = Click(A) + Click({100, 150}) + Move({200, 150}) + kSpace + Move({150, 150}) +
                              "press left\nwait 20\n" + Move({150, 210}) + "release left\nwait 20\n" + kSpace;
    const std::string straight = Click(A) + Click(B) + Click(C);
    const std::string attributes[] = {
        "",
        "!|=01000001\r\n",                                // dotted
        "!|=00000003\r\n",                                // thick
        "!|=04" + EncodeMega4(0x5A5B) + "01\r\n",         // a user pattern with its first bit set
        "!|=03000003|W01\r\n",                            // dashed, thick, XOR
        "!|W01|c00\r\n",                                  // XOR in colour 0
    };
    for (const std::string& a : attributes) {
        for (int tool : {kPolygonTool, kPolylineTool, kFilledPolygonTool, kToolSeventeen}) {
            const std::string& path = tool == kToolSeventeen ? curve : straight;
            Gesture t(tool, Background() + a, path + Click(D, "right"));
            t.Run();
            EXPECT_TRUE(t.Page() == t.ReplayedPage()) << a << " tool " << tool;
        }
    }
}

TEST(VertexTools, CompactAndFullParameters) {
    for (const bool compact : {true, false}) {
        Gesture t(kPolylineTool, "", Click({10, 300}) + Click({25, 200}) + Click({40, 5}, "right"));
        t.e.ctx.settings.compactParams = compact;
        t.Run();
        const std::string expected =
            "!|l03" + M2(10) + M2(300) + M2(25) + M2(200) + M2(40) + (compact ? "5" : "05");
        EXPECT_EQ(t.Recorded().back(), expected) << compact;
    }
}

// --- the shaped filled object's curves ------------------------------------------------------

// The points a curve segment from p0 bent by c to p2 adds, by its definition: steps from
// the control point's distance to the chord's midpoint, each point rounded.
Points CurvePoints(PointType p0, PointType c, PointType p2) {
    const PointType m{p0.x + (p2.x - p0.x) / 2, p0.y + (p2.y - p0.y) / 2};
    const int steps = std::max(1, std::min(kMaxCurveSteps, (std::abs(c.x - m.x) + std::abs(c.y - m.y)) / 3));
    Points out;
    for (int i = 0; i < steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        auto at = [t](int a, int b, int e) {
            return static_cast<int>(std::lround(a * (1 - t) * (1 - t) + b * 2 * t * (1 - t) + e * t * t));
        };
        out.push_back({at(p0.x, c.x, p2.x), at(p0.y, c.y, p2.y)});
    }
    out.push_back(p2);
    return out;
}

TEST(ShapedObject, CurveSegments) {
    const PointType p0{100, 150}, p2{200, 150}, mid{150, 150}, bent{210, 150};
    auto concat = [](Points a, const Points& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Starts at A, clicks p0, moves to p2, where the curve starts.
    const std::string start = Move(A) + "press left\nwait 20\nrelease left\nwait 20\n" + Click(p0) + Move(p2);
    const std::string dragMid = Move(mid) + "press left\nwait 20\n" + Move({180, 150}) + Move(bent) +
                                "release left\nwait 20\n";
    struct Case {
        const char* name;
        std::string script;
        Points vertices;
        size_t curvePoints;
    };
    const Case cases[] = {
        {"space, control point on the chord: 1 step", start + kSpace + kSpace + Click(D, "right"),
         {A, p0, p0, p2, D}, 2},
        {"space, control point 60 pixels off: 20 steps", start + kSpace + dragMid + kSpace + Click(D, "right"),
         concat({A, p0}, concat(CurvePoints(p0, bent, p2), {D})), 21},
        {"the middle button starts and ends a curve",
         start + "press middle\nwait 20\n" + Move({p2.x + 5, p2.y}) + "release middle\nwait 20\n" +
             "press middle\nwait 20\nrelease middle\nwait 20\n" + Click(D, "right"),
         {A, p0, p0, p2, D}, 2},
        {"the right button ends the curve and the shape", start + kSpace + dragMid + "click right\nwait 20\n",
         concat({A, p0}, CurvePoints(p0, bent, p2)), 21},
        {"another key ends the edge as a click does", start + Key("x") + Click(D, "right"), {A, p0, p2, D}, 0},
        // An arrow key is two codes; both are read, so it ends one edge only.
        {"an extended key ends one edge", start + Key("Up") + Click(D, "right"), {A, p0, p2, D}, 0},
    };
    for (const Case& c : cases) {
        Gesture t(kToolSeventeen, Background(), c.script);
        t.Run();
        ASSERT_FALSE(t.Recorded().empty()) << c.name;
        EXPECT_EQ(t.Recorded().back(), Vertices('p', c.vertices)) << c.name;
        EXPECT_TRUE(t.Page() == t.ReplayedPage()) << c.name;
        EXPECT_EQ(t.e.ctx.pointer.hideCount, 0) << c.name;
    }
    // The dragged curve passes through the point a quarter of the way to the control
    // point and back: at t = 0.5, (p0 + 2 bent + p2) / 4.
    const Points twenty = CurvePoints(p0, bent, p2);
    ASSERT_EQ(twenty.size(), 21u);
    EXPECT_EQ(twenty[10].x, 180);
}

TEST(ShapedObject, HandlesWhileTheCurveIsShaped) {
    // Stopped half-way on a black screen. The chord from (100,150) to (200,150) is 100
    // pixels long: full-size handles, 8 pixels each side and 6 up and down.
    const PointType p0{100, 150}, p2{200, 150};
    const std::string start = Move(A) + "press left\nwait 20\nrelease left\nwait 20\n" + Click(p0) + Move(p2) + kSpace;
    {
        Gesture t(kToolSeventeen, "", start);
        t.Run();
        EXPECT_EQ(t.Pixel({150, 144}), 15);  // the handle of the control point, at the midpoint
        EXPECT_EQ(t.Pixel({200, 156}), 15);  // the handle of the new vertex
        EXPECT_EQ(t.Pixel({125, 150}), 15);  // the straight preview
    }
    {
        // Dragging the control point down: its handle alone goes along, the curve bends.
        Gesture t(kToolSeventeen, "", start + Move({150, 150}) + "press left\nwait 20\n" + Move({150, 200}));
        t.Run();
        EXPECT_EQ(t.Pixel({150, 194}), 15);
        EXPECT_EQ(t.Pixel({150, 144}), 0);
        EXPECT_EQ(t.Pixel({200, 156}), 0);
        EXPECT_EQ(t.Pixel({125, 150}), 0);
        EXPECT_EQ(t.Pixel({150, 175}), 15);  // the curve's middle: halfway to the control point
    }
}

TEST(ShapedObject, NoCurveFromTheLastVertices) {
    // From vertex 475 on, the space bar only ends the edge.
    Points pts;
    std::string script;
    for (int i = 0; i < kLastCurveVertex - 1; ++i) {
        const PointType p{20 + (i % 50) * 12, 20 + (i / 50) * 30};
        pts.push_back(p);
        script += "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nclick left\n";
    }
    const PointType next{600, 330}, end{620, 340};
    pts.push_back(next);
    pts.push_back(end);
    Gesture t(kToolSeventeen, "", script + Move(next) + kSpace + Click(end, "right"));
    t.Run();
    EXPECT_EQ(t.Recorded().back(), Vertices('p', pts));
}

// --- flood fill ------------------------------------------------------------------------------

TEST(FloodFill, FillsUpToTheChosenColour) {
    // A red outline; the fill style in effect is solid green.
    const std::string scene = "!|c04|R" + M2(50) + M2(50) + M2(150) + M2(120) + "|S0102\r\n";
    struct Case {
        const char* name;
        PointType at;
        int chosenColour;  // -1: as the scene left it (4)
        std::string recorded;
        int inside;  // the colour at (100, 100) afterwards
    };
    const Case cases[] = {
        {"inside the outline", {100, 100}, -1, "!|F" + M2(100) + M2(100) + "4", 2},
        {"on the outline: nothing", {50, 80}, -1, "!|F" + M2(50) + M2(80) + "4", 0},
        // The chosen colour is the border, without a "c" of its own.
        {"up to a colour chosen on the menu", {100, 100}, 15, "!|F" + M2(100) + M2(100) + "F", 2},
    };
    for (const Case& c : cases) {
        Gesture t(kToolSeventeen, scene, Click(c.at), test::EditorOptions{.floodFill = true});
        if (c.chosenColour >= 0) t.e.ctx.drawState.colour[kChosen] = static_cast<uint8_t>(c.chosenColour);
        t.Run();
        EXPECT_EQ(t.Recorded(), Nodes{c.recorded}) << c.name;
        EXPECT_EQ(t.Pixel({100, 100}), c.inside) << c.name;
        EXPECT_TRUE(t.Page() == t.ReplayedPage()) << c.name;
    }
    // Without /F the same click starts a shaped filled object.
    Gesture shaped(kToolSeventeen, scene, Click({100, 100}) + Click({140, 100}) + Click({120, 110}, "right"));
    shaped.Run();
    ASSERT_FALSE(shaped.Recorded().empty());
    EXPECT_EQ(shaped.Recorded().back(), Vertices('p', {{100, 100}, {140, 100}, {120, 110}}));
}

// --- text ----------------------------------------------------------------------------------------

TEST(TextTool, EscapesInTheRecordOnlyWhatWouldEndOrEscape) {
    EXPECT_EQ(EscapeCommandText("a|b"), "a\\|b");
    EXPECT_EQ(EscapeCommandText("x!y\\z"), "x\\!y\\\\z");
    EXPECT_EQ(EscapeCommandText("$DATE$ ~`^"), "$DATE$ ~`^");
    EXPECT_EQ(EscapeCommandText(""), "");
}

TEST(TextTool, PlacesRecordsAndDrawsTheText) {
    const PointType press{200, 100}, release{230, 140};
    const std::string drag = Move(press) + "press left\nwait 20\n" + Move({215, 120}) + Move(release) +
                             "release left\nwait 20\n";
    const std::string at = "!|@" + M2(release.x) + M2(release.y);
    struct Case {
        const char* name;
        std::string text;
        std::string recorded;
        std::string drawn;
    };
    const Case cases[] = {
        {"a bar", "a|b", at + "a\\|b", "a|b"},
        {"a bang and a backslash", "x!y\\z", at + "x\\!y\\\\z", "x!y\\z"},
        {"empty", "", at, ""},
        // Recorded as typed; drawn with the date of the moment.
        {"a text variable", "on $DATE$", at + "on $DATE$", [] {
             test::Editor e;
             std::string text = "on $DATE$";
             ExpandTextVariables(e.ctx, text);
             return text;
         }()},
    };
    for (const Case& c : cases) {
        Gesture t(kTextTool, Background(), drag);
        t.e.ctx.placeText = c.text;
        t.Run();
        // The first text of the scene records its style (never set yet).
        EXPECT_EQ(t.Recorded(), (Nodes{"!|W0", "!|Y00000100", c.recorded})) << c.name;
        EXPECT_TRUE(t.Page() == BackgroundWithText(release, c.drawn)) << c.name;
        EXPECT_TRUE(t.Page() == t.ReplayedPage()) << c.name;
        EXPECT_EQ(t.e.ctx.pointer.hideCount, 0) << c.name;
    }
}

TEST(TextTool, TheTextTypedOnTheMenuIsPlaced) {
    // The text tool chosen on the menu asks for its text; on the drawing screen a click
    // places it, and a second click the same text again.
    test::Editor e("move 465 290\nwait 20\nclick left\nwait 30\ntype 1|2 \\o/\nkey Enter\nwait 30\n" + Key("T") +
                   Click({50, 60}) + Click({50, 80}));
    e.Run();
    const Nodes r = test::RecordedCommands(e.ctx.scene);
    EXPECT_EQ(r, (Nodes{"!|cF", "!|W0", "!|Y00000100", "!|@" + M2(50) + M2(60) + "1\\|2 \\\\o/",
                        "!|@" + M2(50) + M2(80) + "1\\|2 \\\\o/"}));
    int lit = 0;  // the "1" of the first text
    for (int y = 60; y < 68; ++y)
        for (int x = 50; x < 58; ++x) lit += e.g.PixelAt(0, x, y) == 15;
    EXPECT_GT(lit, 5);
}

TEST(TextTool, TheStyleIsRecordedOnlyWhenItChanges) {
    const std::string click = Click({100, 100}) + Click({100, 200});
    Gesture t(kTextTool, Background(), click);
    t.e.ctx.placeText = "Hi";
    t.Run();
    EXPECT_EQ(t.Recorded(), (Nodes{"!|W0", "!|Y00000100", "!|@" + M2(100) + M2(100) + "Hi",
                                   "!|@" + M2(100) + M2(200) + "Hi"}));
}

TEST(TextTool, TheOutlineBoxFollowsThePointer) {
    // Stopped while the button is still held: the box is on the screen, in XOR over the
    // picture; the stroked fonts add a guide line at the height the text's base would
    // have in the bitmap font.
    struct Case {
        const char* name;
        int font, direction, size;
        PointType corner0, corner1;  // two opposite corners of the box
        PointType guide;             // a point of the guide line (or -1, -1)
    };
    const PointType p{400, 100};
    test::Editor probe;
    const Case cases[] = {
        {"bitmap font", DefaultFont, HorizDir, 1, p, {p.x + 16, p.y + 8}, {-1, -1}},
        {"bitmap font, vertical", DefaultFont, VertDir, 1, {p.x - 8, p.y + 16}, p, {-1, -1}},
        {"stroked font", TriplexFont, HorizDir, 4, {0, 0}, {0, 0}, {0, 0}},
        {"stroked font, vertical", TriplexFont, VertDir, 4, {0, 0}, {0, 0}, {0, 0}},
    };
    for (Case c : cases) {
        if (c.font > 0) {
            probe.g.SetTextStyle(c.font, c.direction, c.size);
            const int w = probe.g.TextWidth("Hi"), h = probe.g.TextHeight("Hi");
            if (c.direction == HorizDir) {
                c.corner0 = {p.x, RoundToInt(p.y + 0.25 * h)};
                c.corner1 = {p.x + w, RoundToInt(p.y + 1.25 * h)};
                c.guide = {p.x + w / 2, p.y + h};
            } else {
                c.corner0 = {RoundToInt(p.x + 0.25 * h), p.y + w};
                c.corner1 = {RoundToInt(p.x + 1.25 * h), p.y};
                c.guide = {p.x + h, p.y + w / 2};
            }
        }
        Gesture t(kTextTool, "", Move({300, 200}) + "press left\nwait 20\n" + Move(p));
        t.e.ctx.placeText = "Hi";
        t.e.ctx.drawState.font[kChosen] = static_cast<uint8_t>(c.font);
        t.e.ctx.drawState.textDirection[kChosen] = static_cast<uint8_t>(c.direction);
        t.e.ctx.drawState.charSize[kChosen] = static_cast<uint8_t>(c.size);
        t.Run();
        EXPECT_EQ(t.Pixel(c.corner0), 15) << c.name;
        EXPECT_EQ(t.Pixel(c.corner1), 15) << c.name;
        EXPECT_EQ(t.Pixel({c.corner0.x, c.corner1.y}), 15) << c.name;
        if (c.guide.x >= 0) {
            EXPECT_EQ(t.Pixel(c.guide), 15) << c.name;
        }
        // Nothing is left where the box was at first.
        EXPECT_EQ(t.Pixel({300, 200}), 0) << c.name;
        // Released there, the box goes and the text is drawn.
        Gesture done(kTextTool, Background(), Move({300, 200}) + "press left\nwait 20\n" + Move(p) +
                                                  "release left\nwait 20\n");
        done.e.ctx.placeText = "Hi";
        done.e.ctx.drawState.font[kChosen] = static_cast<uint8_t>(c.font);
        done.e.ctx.drawState.textDirection[kChosen] = static_cast<uint8_t>(c.direction);
        done.e.ctx.drawState.charSize[kChosen] = static_cast<uint8_t>(c.size);
        done.Run();
        EXPECT_EQ(done.Recorded().back(), "!|@" + M2(p.x) + M2(p.y) + "Hi") << c.name;
        EXPECT_TRUE(done.Page() == done.ReplayedPage()) << c.name;
    }
}

}  // namespace
}  // namespace qm
