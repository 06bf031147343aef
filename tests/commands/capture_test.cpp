// The dot, line, rectangle and bar tools, driven as a user drives them: the button goes
// down on the drawing screen, the pointer is dragged, the button comes up. What they
// record, what they leave on the page, and that the rubber band leaves no trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/pointer.h"
#include "platform/headless_backend.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {
namespace {

using Nodes = std::vector<std::string>;

struct Tool {
    std::unique_ptr<Context> ctx;

    // The script's first action is the press; the tool is called once the button is seen
    // down, as the main loop calls it.
    explicit Tool(const std::string& script) {
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_TRUE(ParseInputScript(script, actions, &error)) << error;
        ctx = std::make_unique<Context>(
            std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{})));
        Context& c = *ctx;
        c.machine.gfx.InitGraph();
        CreateScene(c.scene);
        ResetDrawState(c, kInEffect);
        ResetDrawState(c, kChosen);
        InitMouse(c);
        c.editorMode = 0;
        c.playbackMode = false;
        ShowPointer(c);
    }

    void WaitForPress() {
        for (int i = 0; i < 1000 && !ctx->mouse.left; ++i) PollMouse(*ctx);
        ASSERT_TRUE(ctx->mouse.left);
    }

    // Runs one tool from the press on, as the main loop does: "!|" is already open.
    void Use(void (*command)(Context&)) {
        WaitForPress();
        AppendByte(ctx->scene.buffer, '!');
        AppendByte(ctx->scene.buffer, '|');
        command(*ctx);
    }

    Nodes Recorded() const {
        Nodes out;
        for (SceneNode* n = ctx->scene.head->next; n; n = n->next)
            if (n->length) out.emplace_back(n->View());
        return out;
    }

    std::vector<uint8_t> Page() const {
        HidePointer(*ctx);
        const uint8_t* p = ctx->machine.gfx.PageData(0);
        std::vector<uint8_t> page(p, p + kPageBytes);
        ShowPointer(*ctx);
        return page;
    }
};

std::string M2(int v) { return EncodeMega2(static_cast<unsigned>(v)); }

// The page a fresh device shows after one drawing call in the default attributes.
template <typename Draw>
std::vector<uint8_t> Expected(Draw draw) {
    GraphicsDevice g;
    g.InitGraph();
    draw(g);
    return {g.PageData(0), g.PageData(0) + kPageBytes};
}

const std::string kDrag = "move 300 200\npress left\nmove 250 150\nmove 180 100\nmove 100 50\nrelease left\n";

TEST(Tools, DragsRecordTheirShapeFromTheAnchorInDragOrder) {
    struct Case {
        const char* name;
        void (*command)(Context&);
        Nodes recorded;
    };
    const std::string corners = M2(300) + M2(200) + M2(100) + M2(50);
    const Case cases[] = {
        // A fresh scene forces every state command once.
        {"line", LineCommand, {"!|cF", "!|=0000001", "!|W0", "!|L" + corners}},
        {"rectangle", RectangleCommand, {"!|cF", "!|=0000001", "!|W0", "!|R" + corners}},
        {"bar", BarCommand, {"!|S01F", "!|B" + corners}},
    };
    for (const Case& c : cases) {
        Tool t(kDrag);
        t.Use(c.command);
        EXPECT_EQ(t.Recorded(), c.recorded) << c.name;
    }
}

TEST(Tools, TheRubberBandLeavesNothingBehind) {
    // A picture under the drag: the band must not disturb it. After the drag the page is
    // the picture with the final shape on it, and nothing else.
    auto background = [](GraphicsDevice& g) {
        g.SetFillStyle(SolidFill, 3);
        g.Bar(150, 80, 400, 250);
    };
    struct Case {
        const char* name;
        void (*command)(Context&);
        void (*finalShape)(GraphicsDevice&);
    };
    const Case cases[] = {
        {"line", LineCommand, [](GraphicsDevice& g) { g.SetColor(15), g.Line(300, 200, 100, 50); }},
        {"rectangle", RectangleCommand, [](GraphicsDevice& g) { g.SetColor(15), g.Rectangle(300, 200, 100, 50); }},
        {"bar", BarCommand, [](GraphicsDevice& g) { g.SetFillStyle(SolidFill, 15), g.Bar(300, 200, 100, 50); }},
    };
    for (const Case& c : cases) {
        Tool t(kDrag);
        background(t.ctx->machine.gfx);
        t.Use(c.command);
        EXPECT_TRUE(t.Page() == Expected([&](GraphicsDevice& g) {
            background(g);
            c.finalShape(g);
        })) << c.name;
    }
}

TEST(Tools, AClickWithoutMovement) {
    Tool t("move 40 30\npress left\nrelease left\n");
    t.Use(LineCommand);
    EXPECT_EQ(t.Recorded().back(), "!|L" + M2(40) + M2(30) + M2(40) + "U");
    EXPECT_EQ(t.ctx->machine.gfx.PixelAt(0, 40, 30), 15);
}

TEST(Tools, TheDotAndCompactParameters) {
    for (const bool compact : {true, false}) {
        Tool t("move 10 5\npress left\nrelease left\n");
        t.ctx->settings.compactParams = compact;
        t.Use(PixelCommand);
        EXPECT_EQ(t.Recorded().back(), compact ? "!|X0A5" : "!|X0A05");
        EXPECT_EQ(t.ctx->machine.gfx.PixelAt(0, 10, 5), 15);
        EXPECT_FALSE(t.ctx->mouse.left);  // the tool waited for the button to come up
    }
}

TEST(Tools, StateCommandsOnlyWhenChanged) {
    Tool t("move 10 10\npress left\nmove 20 20\nrelease left\nmove 30 30\npress left\nmove 40 40\nrelease left\n"
           "move 50 50\npress left\nmove 60 60\nrelease left\n");
    t.Use(RectangleCommand);
    // XOR chosen: the next rectangle is preceded by "W" with mode 1 and drawn in XOR.
    t.ctx->drawState.writeMode[kChosen] = XorPut;
    t.ctx->drawState.colour[kChosen] = 4;  // the bar tool records no "c" for it
    t.Use(RectangleCommand);
    Nodes r = t.Recorded();
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[r.size() - 3], "!|c4");
    EXPECT_EQ(r[r.size() - 2], "!|W1");
    EXPECT_EQ(r.back(), "!|R" + M2(30) + M2(30) + M2(40) + "14");
    const size_t before = r.size();
    t.Use(BarCommand);
    r = t.Recorded();
    // The first bar of the scene records its fill style (never recorded yet), no colour.
    EXPECT_EQ(Nodes(r.begin() + static_cast<std::ptrdiff_t>(before), r.end()),
              (Nodes{"!|S01F", "!|B" + M2(50) + M2(50) + M2(60) + "1O"}));
}

}  // namespace
}  // namespace qm
