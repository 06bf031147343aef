// Replay: the command-letter table, the end mark, the stop node, text for the text
// window, and the state the menu takes over at the end.
#include "playback/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context.h"
#include "platform/headless_backend.h"
#include "scene/rip_file.h"

namespace qm {
namespace {

struct Fixture {
    Context ctx{std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}))};
    explicit Fixture(bool viewMode = true) {
        ctx.settings.viewMode = viewMode;
        ctx.machine.gfx.InitGraph();
        CreateScene(ctx.scene);
    }
    void Load(const std::string& file) {
        LoadSceneFromBytes(ctx.scene, {reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    }
    std::vector<std::string> Nodes() const {
        std::vector<std::string> out;
        for (SceneNode* n = ctx.scene.head->next; n; n = n->next) out.emplace_back(n->View());
        return out;
    }
    int Lit(int page = 0) const {
        int n = 0;
        for (int i = 0; i < kPageBytes; ++i) n += ctx.machine.gfx.PageData(page)[i] != 0;
        return n;
    }
};

TEST(Replay, AnEmptySceneClearsThePage) {
    Fixture f;
    f.ctx.machine.gfx.SetFillStyle(SolidFill, 4);
    f.ctx.machine.gfx.Bar(0, 0, 639, 349);
    Replay(f.ctx);
    EXPECT_EQ(f.Lit(), 0);
    EXPECT_EQ(f.Nodes(), std::vector<std::string>{""});
    EXPECT_FALSE(f.ctx.playbackMode);
    // The clear and the two waits: 400 ms and 200 ms.
    EXPECT_EQ(f.ctx.machine.Micros(), 600000u);
}

TEST(Replay, EndMarksVanish) {
    Fixture f;
    f.Load("!|c04|L00001010|#|#|#");
    EXPECT_EQ(f.Nodes().size(), 6u);
    Replay(f.ctx);
    EXPECT_EQ(f.Nodes(), (std::vector<std::string>{"!|c4", "!|L00001010", ""}));
    EXPECT_EQ(f.ctx.machine.gfx.PixelAt(0, 18, 18), 4);
    EXPECT_EQ(f.ctx.scene.current, f.ctx.scene.Last());
}

// An empty command ("!|" alone, as a bare "!|" line or "!|!" give) does nothing; in
// particular it does not run the command before it again from the buffer's leftover bytes.
TEST(Replay, EmptyCommandsDoNothing) {
    const std::string fill = "!|c0F|R14141E1E|S010C|F1919F\r\n";
    Fixture reference;
    reference.Load(fill);
    Replay(reference.ctx);
    const int inside = reference.Lit();
    ASSERT_GT(inside, 0);
    ASSERT_LT(inside, 1000);  // the rectangle's inside and outline, not the screen

    for (const std::string tail : {"!|\r\n", "!|!\r\n", "!|\r\n!|\r\n!|c0F\r\n"}) {
        Fixture f;
        f.Load(fill + tail);
        Replay(f.ctx);
        EXPECT_EQ(f.Lit(), inside) << tail;
        EXPECT_TRUE(std::equal(f.ctx.machine.gfx.PageData(0), f.ctx.machine.gfx.PageData(0) + kPageBytes,
                               reference.ctx.machine.gfx.PageData(0)))
            << tail;
    }
}

TEST(Replay, AFileOfOnlyEndMarksLeavesTheOpenCommand) {
    Fixture f;
    f.Load("!|#|#|#");
    Replay(f.ctx);
    EXPECT_EQ(f.Nodes(), std::vector<std::string>{""});
}

TEST(Replay, UnknownLettersAreTextAndUnknownLevelOneLettersNothing) {
    Fixture f;
    // A text window of the whole screen in the 8 x 8 font, then an unknown command.
    f.Load("!|w0000271610\r\n!|kiwi\r\n!|1Zoo\r\n!|1\r\n");
    Replay(f.ctx);
    // "kiwi" printed in row 0 in colour 7; nothing else drawn.
    int lit = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) lit += f.ctx.machine.gfx.PixelAt(0, x, y) == 7;
    EXPECT_GT(lit, 20);
    for (int y = 8; y < 40; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(f.ctx.machine.gfx.PixelAt(0, x, y), 0) << x << "," << y;
}

TEST(Replay, IgnoredLevelOneCommandsStayInTheScene) {
    Fixture f;
    f.Load("!|1D00\r\n!|1R12\r\n!|1Fabc\r\n");
    Replay(f.ctx);
    EXPECT_EQ(f.Nodes(), (std::vector<std::string>{"!|1D00", "!|1R12", "!|1Fabc", ""}));
    EXPECT_EQ(f.Lit(), 0);
}

TEST(Replay, StopNodeDrawsUpToItAfterAPause) {
    Fixture f;
    f.Load("!|c04\r\n!|X0101\r\n!|X0202\r\n!|X0303\r\n");
    SceneNode* third = f.ctx.scene.head->next->next->next;
    f.ctx.scene.stopNode = third;
    Replay(f.ctx);
    EXPECT_EQ(f.ctx.machine.gfx.PixelAt(0, 1, 1), 4);
    EXPECT_EQ(f.ctx.machine.gfx.PixelAt(0, 2, 2), 4);
    EXPECT_EQ(f.ctx.machine.gfx.PixelAt(0, 3, 3), 0);
    // Replay ends right after the stop node (nodes may have moved: normalising rewrites them).
    ASSERT_NE(f.ctx.scene.stopNode, nullptr);
    EXPECT_EQ(f.ctx.scene.stopNode->View(), "!|X022");
    EXPECT_EQ(f.ctx.scene.current, f.ctx.scene.stopNode->next);
    EXPECT_EQ(f.ctx.machine.Micros(), 1100000u);  // 400 + 200 + the 500 ms pause
}

TEST(Replay, ViewDelayIsWaitedBeforeEveryCommand) {
    Fixture f;
    f.ctx.settings.viewDelay = 250;
    f.Load("!|c04\r\n!|X0101\r\n");
    Replay(f.ctx);
    // Two commands and the open command: three waits.
    EXPECT_EQ(f.ctx.machine.Micros(), 600000u + 3 * 250000u);
}

TEST(Replay, InTheEditorTheMenuTakesOverTheStateTheSceneEndedIn) {
    Fixture f(false);
    f.ctx.drawState.colour[kChosen] = 9;
    f.Load("!|c0E\r\n!|S0302\r\n!|=0100003\r\n");
    Replay(f.ctx);
    const DrawState& d = f.ctx.drawState;
    EXPECT_EQ(d.colour[kChosen], 14);
    EXPECT_EQ(d.colour[kInEffect], 14);
    EXPECT_EQ(d.fillStyle[kChosen], 3);
    EXPECT_EQ(d.fillColour[kChosen], 2);
    EXPECT_EQ(d.lineThickness[kChosen], 3);
    EXPECT_FALSE(d.forceColour);
    EXPECT_TRUE(d.forceText);  // nothing set the font: the next text records it
    EXPECT_EQ(f.ctx.machine.gfx.GetVisualPage(), 1);
    EXPECT_EQ(f.ctx.machine.gfx.GetActivePage(), 1);
}

TEST(Replay, ReplayingNormalisesEveryCommandToTheCurrentMode) {
    Fixture f;
    f.ctx.settings.compactParams = false;
    f.Load("!|cF|X0A5\r\n");
    Replay(f.ctx);
    EXPECT_EQ(f.Nodes(), (std::vector<std::string>{"!|c0F", "!|X0A05", ""}));
}

}  // namespace
}  // namespace qm
