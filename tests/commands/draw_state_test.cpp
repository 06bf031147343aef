// The drawing state: the emit-if-changed rule of the state commands, their replay with
// its range corrections, and the per-scene reset.
#include "commands/draw_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context.h"
#include "platform/headless_backend.h"
#include "scene/meganum.h"

namespace qm {
namespace {

// Each test gets a fresh context with graphics initialised, an empty scene and both halves of the
// drawing state reset, so the force flags start set and the first state command after construction
// records itself.
struct Fixture {
    Context ctx{std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}))};
    explicit Fixture(bool compact = true) {
        ctx.settings.compactParams = compact;
        ctx.machine.gfx.InitGraph();
        CreateScene(ctx.scene);
        ResetDrawState(ctx, kInEffect);
        ResetDrawState(ctx, kChosen);
    }
    // The main loop opens the tool's command before the tool runs its state commands.
    void OpenTool() { AppendText(ctx.scene.buffer, "!|"); }
    // CommitBuffer first turns what is still in the buffer into a node, so the tool's open "!|",
    // or an empty string when nothing was opened, comes last; the walk starts after head.
    std::vector<std::string> Recorded() {
        CommitBuffer(ctx.scene);
        std::vector<std::string> out;
        for (SceneNode* n = ctx.scene.head->next; n; n = n->next) out.emplace_back(n->View());
        return out;
    }
    // Replays one command text through its function, as replay does.
    void Replay(const std::string& command, void (*fn)(Context&)) {
        // The command becomes the current node, and playbackMode makes the state function read its
        // parameters from it instead of recording; the mode is cleared again so later calls
        // record.
        StoreCurrent(ctx.scene, {reinterpret_cast<const uint8_t*>(command.data()), command.size()});
        ctx.scene.buffer.cursor = 3;  // on the letter
        ctx.playbackMode = true;
        fn(ctx);
        ctx.playbackMode = false;
    }
    DrawState& d() { return ctx.drawState; }
};

TEST(DrawStateCapture, AfterAResetTheFirstLineRecordsEveryStateOnce) {
    // Both parameter forms are checked: compact writes a final parameter of 35 or less in one
    // digit ("F"), full always in two ("0F").
    for (bool compact : {true, false}) {
        Fixture f(compact);
        f.OpenTool();
        ColourCommand(f.ctx);
        LineStyleCommand(f.ctx);
        WriteModeCommand(f.ctx);
        const std::vector<std::string> expected =
            compact ? std::vector<std::string>{"!|cF", "!|=0000001", "!|W0", "!|"}
                    : std::vector<std::string>{"!|c0F", "!|=00000001", "!|W00", "!|"};
        EXPECT_EQ(f.Recorded(), expected);
        // The second line with the same attributes records nothing more.
        ColourCommand(f.ctx);
        LineStyleCommand(f.ctx);
        WriteModeCommand(f.ctx);
        EXPECT_EQ(f.Recorded(), expected);
    }
}

TEST(DrawStateCapture, OnlyChangedAttributesAreRecorded) {
    Fixture f;
    // With the force flags cleared, only a difference between the chosen and the in-effect half
    // makes a command due.
    f.d().forceColour = f.d().forceLine = f.d().forceWriteMode = f.d().forceFill = false;
    f.OpenTool();
    f.d().colour[kChosen] = 4;
    ColourCommand(f.ctx);
    ColourCommand(f.ctx);  // two red lines: one "c"
    f.d().lineThickness[kChosen] = 3;
    LineStyleCommand(f.ctx);  // only the thickness changed: the whole command
    WriteModeCommand(f.ctx);
    EXPECT_EQ(f.Recorded(), (std::vector<std::string>{"!|c4", "!|=0000003", "!|"}));
    EXPECT_EQ(f.d().colour[kInEffect], 4);
    EXPECT_EQ(f.ctx.machine.gfx.GetLineSettings().thickness, 3);
}

TEST(DrawStateCapture, FillStyleTwelveRecordsTheUserPattern) {
    Fixture f;
    f.OpenTool();
    f.d().fillStyle[kChosen] = UserFill;
    f.d().fillColour[kChosen] = 9;
    f.d().fillPattern[kChosen] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    FillStyleCommand(f.ctx);
    // "s" carries the eight pattern bytes in two digits each, then the fill colour; 0x81 = 129 =
    // 3·36 + 21 gives "3L", and colour 9 ends it in one compact digit.
    EXPECT_EQ(f.Recorded(), (std::vector<std::string>{"!|s3L1U100O0O101U3L9", "!|"}));
    EXPECT_EQ(f.ctx.machine.gfx.GetFillSettings().pattern, UserFill);
    EXPECT_EQ(f.ctx.machine.gfx.GetFillPattern(), f.d().fillPattern[kChosen]);
    // A pattern edited while another style is chosen makes "S" due again.
    f.d().fillStyle[kChosen] = SolidFill;
    FillStyleCommand(f.ctx);
    f.d().fillPattern[kChosen][0] = 0xFF;
    FillStyleCommand(f.ctx);
    const auto recorded = f.Recorded();
    // Style 1 keeps two digits ("01"); colour 9, the final parameter, takes one.
    EXPECT_EQ(recorded[1], "!|S019");
    EXPECT_EQ(recorded[2], "!|S019");
}

TEST(DrawStateCapture, PaletteChangesGiveQForMoreThanFourElseOneAEach) {
    {
        Fixture f;
        // Five changed entries are more than four, so one "Q" lists all sixteen: the changed ones
        // as 63 = 1·36 + 27 ("1R"), the rest as their defaults (entry 6 is 20, "0K"). The undo
        // mark lands on that first node.
        for (int i : {1, 3, 5, 7, 9}) f.d().palette[i][kChosen] = 63;
        EmitPaletteChanges(f.ctx);
        const auto r = f.Recorded();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0], "!|Q001R021R041R0K1R1K1R1M1N1O1P1Q1R");
        EXPECT_EQ(f.ctx.machine.gfx.PaletteEntry(9), 63);
        EXPECT_EQ(f.ctx.scene.undoMark, f.ctx.scene.head->next);
    }
    {
        Fixture f;
        // Four changes give one "a" each, in index order whatever order they were set; 36 is above
        // 35, so even the compact form writes it in two digits ("10").
        for (int i : {12, 2, 7, 0}) f.d().palette[i][kChosen] = 36;
        EmitPaletteChanges(f.ctx);
        EXPECT_EQ(f.Recorded(), (std::vector<std::string>{"!|a0010", "!|a0210", "!|a0710", "!|a0C10", ""}));
        EXPECT_EQ(f.d().palette[7][kInEffect], 36);
    }
    {
        Fixture f;
        // With no palette change, only the empty committed buffer is recorded.
        EmitPaletteChanges(f.ctx);
        EXPECT_EQ(f.Recorded(), (std::vector<std::string>{""}));
    }
}

TEST(DrawStateCapture, QEndsInOneDigitOnlyWhenEntryFifteenAllowsIt) {
    struct Case {
        uint8_t last;
        std::string ending;
    };
    // Entry 15 is the final parameter of "Q": 63 stays two digits ("1R"), 7 drops to one.
    for (Case c : {Case{63, "1R"}, Case{7, "7"}}) {
        Fixture f;
        for (int i = 0; i < 16; ++i) f.d().palette[i][kChosen] = static_cast<uint8_t>(i);
        f.d().palette[15][kChosen] = c.last;
        PaletteCommand(f.ctx);
        const std::string q = f.Recorded()[0];
        EXPECT_EQ(q.substr(q.size() - c.ending.size()), c.ending);
    }
}

TEST(DrawStateReplay, RangeCorrectionsAndTheInEffectHalf) {
    Fixture f;
    f.Replay("!|=07000000", LineStyleCommand);  // style 7 becomes 1, thickness 0 becomes 1
    EXPECT_EQ(f.d().lineStyle[kInEffect], 1);
    EXPECT_EQ(f.d().lineThickness[kInEffect], 1);
    EXPECT_EQ(f.ctx.machine.gfx.GetLineSettings().lineStyle, DottedLn);
    // Replay clears the force flag of the command it replays.
    EXPECT_FALSE(f.d().forceLine);
    f.Replay("!|S0CZZ", FillStyleCommand);  // style 12 becomes 11, colour 1295 becomes 15
    EXPECT_EQ(f.d().fillStyle[kInEffect], 11);
    EXPECT_EQ(f.d().fillColour[kInEffect], 15);
    f.Replay("!|s0102030405060708FF", FillPatternCommand);
    EXPECT_EQ(f.d().fillStyle[kInEffect], UserFill);
    EXPECT_EQ(f.d().fillColour[kInEffect], 15);
    EXPECT_TRUE(f.d().forceFill == false);  // cleared by "S" above, untouched by "s"
    f.Replay("!|c1Z", ColourCommand);
    // "1Z" = 36 + 35 = 71 is kept unmasked in the state, while the device gets only its low four
    // bits, 7.
    EXPECT_EQ(f.d().colour[kInEffect], 71);
    EXPECT_EQ(f.ctx.machine.gfx.GetColor(), 71 & 15);
    f.Replay("!|W01", WriteModeCommand);
    EXPECT_EQ(f.ctx.pointer.trackedWriteMode, 1);
    f.Replay("!|a0536", PaletteEntryCommand);
    // "36" = 3·36 + 6 = 114.
    EXPECT_EQ(f.d().palette[5][kInEffect], 114);
    f.Replay("!|aG01", PaletteEntryCommand);  // index 16: no entry to remember it in
    // The chosen half is never touched by replay.
    EXPECT_EQ(f.d().colour[kChosen], 15);
    EXPECT_EQ(f.d().palette[5][kChosen], 5);
}

// Replay rewrites the current node's final parameter in the form the settings choose: one digit
// when compact and 35 or less, two otherwise, with trailing spaces dropped; "1F" = 51 keeps two
// digits even when compact.
TEST(DrawStateReplay, TheLastParameterIsNormalised) {
    struct Case {
        std::string command;
        bool compact;
        std::string stored;
        void (*fn)(Context&);
    };
    const Case cases[] = {
        {"!|c0F", true, "!|cF", ColourCommand},       {"!|cF", false, "!|c0F", ColourCommand},
        {"!|W00  ", true, "!|W0", WriteModeCommand},  {"!|S0103", true, "!|S013", FillStyleCommand},
        {"!|a0C1F", true, "!|a0C1F", PaletteEntryCommand},
    };
    for (const Case& c : cases) {
        Fixture f(c.compact);
        f.Replay(c.command, c.fn);
        EXPECT_EQ(f.ctx.scene.current->View(), c.stored) << c.command;
    }
}

// The reset restores default colour and palette and sets the force flags, and it also empties the
// regions, the clipboard and the text window, whose font size returns to 2.
TEST(DrawStateReset, ResetGivesTheDefaultsAndEmptiesThePerSceneState) {
    Fixture f;
    f.d().colour[kInEffect] = 3;
    f.d().forceColour = false;
    f.ctx.regions.regionCount = 5;
    f.ctx.clipboard.size = 10;
    f.ctx.clipboard.image.assign(10, 1);
    f.ctx.text.window.right = 40;
    ResetDrawState(f.ctx, kInEffect);
    EXPECT_EQ(f.d().colour[kInEffect], 15);
    EXPECT_EQ(f.d().palette[6][kInEffect], 20);
    EXPECT_TRUE(f.d().forceColour);
    EXPECT_EQ(f.ctx.regions.regionCount, 0);
    EXPECT_EQ(f.ctx.clipboard.size, 0);
    EXPECT_TRUE(f.ctx.clipboard.image.empty());
    EXPECT_EQ(f.ctx.text.window.right, 0);
    EXPECT_EQ(f.ctx.text.window.fontSize, 2);
}

// ApplyChosenState pushes the chosen half to the device, the user pattern with style 12 included;
// after AdoptSceneState the chosen fill style is 1 again.
TEST(DrawStateReset, ApplyChosenStateKeepsTheUserPatternBehindStyleTwelve) {
    Fixture f;
    f.d().fillStyle[kChosen] = UserFill;
    f.d().fillColour[kChosen] = 4;
    f.d().fillPattern[kChosen] = {1, 2, 3, 4, 5, 6, 7, 8};
    f.d().font[kChosen] = 3;
    ApplyChosenState(f.ctx);
    const GraphicsDevice& g = f.ctx.machine.gfx;
    EXPECT_EQ(g.GetFillSettings().pattern, UserFill);
    EXPECT_EQ(g.GetFillSettings().color, 4);
    EXPECT_EQ(g.GetFillPattern()[7], 8);
    EXPECT_EQ(g.GetTextSettings().font, 3);
    AdoptSceneState(f.ctx);
    EXPECT_EQ(f.d().fillStyle[kChosen], 1);
}

}  // namespace
}  // namespace qm
