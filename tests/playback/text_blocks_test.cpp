// Text blocks on replay: "1T" opens a block, each "1t" draws one line below the last,
// justified lines spread over the block's width, "1E" closes it. Drawings are compared
// with the same text put directly on a second device.
#include "playback/text_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context.h"
#include "platform/headless_backend.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {
namespace {

std::unique_ptr<Context> MakeContext() {
    auto ctx = std::make_unique<Context>(
        std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    ctx->machine.gfx.InitGraph();
    CreateScene(ctx->scene);
    ctx->playbackMode = true;
    return ctx;
}

GraphicsDevice Reference() {
    GraphicsDevice g;
    g.InitGraph();
    return g;
}

bool SamePage(const GraphicsDevice& a, const GraphicsDevice& b) {
    return std::equal(a.PageData(0), a.PageData(0) + kPageBytes, b.PageData(0));
}

// Runs a level-1 command as replay hands it over: the cursor on the level-1 letter.
void RunLevel1(Context& ctx, std::string_view text, void (*command)(Context&)) {
    StoreCurrent(ctx.scene, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ctx.scene.buffer.cursor = 4;
    command(ctx);
}

std::string Block(unsigned left, unsigned top, unsigned right, unsigned bottom) {
    return "!|1T" + EncodeMega2(left) + EncodeMega2(top) + EncodeMega2(right) + EncodeMega2(bottom) + "11";
}

std::string Line(bool justify, std::string_view text) {
    return std::string("!|1t") + (justify ? "1" : "0") + std::string(text);
}

// The default font is 8 pixels a character at size 1.
constexpr int kCharWidth = 8;

TEST(TextBlockCommand, OpensTheBlock) {
    auto ctx = MakeContext();
    RunLevel1(*ctx, Block(10, 20, 300, 100), TextBlockCommand);
    EXPECT_EQ(ctx->textBlock.left, 10);
    EXPECT_EQ(ctx->textBlock.top, 20);
    EXPECT_EQ(ctx->textBlock.right, 300);
    EXPECT_EQ(ctx->textBlock.bottom, 100);
    EXPECT_EQ(ctx->textBlock.nextY, 20);
    EXPECT_EQ(ctx->scene.buffer.View(), Block(10, 20, 300, 100));  // not normalised
}

TEST(TextBlockCommand, NothingInCaptureMode) {
    auto ctx = MakeContext();
    ctx->playbackMode = false;
    RunLevel1(*ctx, Block(10, 20, 300, 100), TextBlockCommand);
    EXPECT_EQ(ctx->textBlock.left, 0);
    EXPECT_EQ(ctx->textBlock.nextY, 0);
}

TEST(TextBlockLine, Placement) {
    // Block from x 10; each case names where its pieces land.
    struct Piece {
        int x;
        const char* text;
    };
    struct Case {
        const char* name;
        unsigned right;
        bool justify;
        const char* text;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"plain", 200, false, "ab cd", {{10, "ab cd"}}},
        // 40 pixels of text in a block 40 wide: gap 0, the last word one pixel right.
        {"exactly as wide", 50, true, "ab cd", {{10, "ab "}, {35, "cd"}}},
        // 7 pixels to spread over 2 spaces: gap 3, the last word 2 further.
        {"spread", 57, true, "a b c", {{10, "a "}, {29, "b "}, {50, "c"}}},
        {"no spaces", 200, true, "abc", {{10, "abc"}}},
        // Wider than the block (40 pixels in 30): no gap, the last word still one right.
        {"wider than the block", 40, true, "a b c", {{10, "a "}, {26, "b "}, {43, "c"}}},
        {"escapes removed", 200, false, "a\\|b\\\\c\\!", {{10, "a|b\\c!"}}},
        // "a! b" in a block one character wider: gap 8, the last word one more.
        {"escapes removed, justified", 10 + 5 * kCharWidth, true, "a\\! b", {{10, "a! "}, {43, "b"}}},
        // A text ending in a space is one piece, and the last: moved by extra only.
        {"trailing space", 10 + 3 * kCharWidth + 4, true, "ab ", {{11, "ab "}}},
        {"empty", 200, true, "", {}},
    };
    for (const Case& c : cases) {
        auto ctx = MakeContext();
        RunLevel1(*ctx, Block(10, 20, c.right, 300), TextBlockCommand);
        RunLevel1(*ctx, Line(c.justify, c.text), TextBlockLineCommand);
        GraphicsDevice reference = Reference();
        for (const Piece& p : c.pieces) reference.OutTextXY(p.x, 20, p.text);
        EXPECT_TRUE(SamePage(ctx->machine.gfx, reference)) << c.name;
        EXPECT_EQ(ctx->textBlock.nextY, 20 + reference.TextHeight("|") + 3) << c.name;
    }
}

TEST(TextBlockLine, ConsecutiveLinesAndTheEnd) {
    auto ctx = MakeContext();
    RunLevel1(*ctx, Block(30, 40, 400, 200), TextBlockCommand);
    RunLevel1(*ctx, Line(false, "first"), TextBlockLineCommand);
    RunLevel1(*ctx, Line(false, "second"), TextBlockLineCommand);
    RunLevel1(*ctx, "!|1E", TextBlockEndCommand);
    RunLevel1(*ctx, Line(false, "third"), TextBlockLineCommand);  // still in the same block

    GraphicsDevice reference = Reference();
    const int step = reference.TextHeight("|") + 3;
    reference.OutTextXY(30, 40, "first");
    reference.OutTextXY(30, 40 + step, "second");
    reference.OutTextXY(30, 40 + 2 * step, "third");
    EXPECT_TRUE(SamePage(ctx->machine.gfx, reference));
    EXPECT_EQ(ctx->textBlock.nextY, 40 + 3 * step);
    EXPECT_EQ(ctx->textBlock.left, 30);
    EXPECT_EQ(ctx->textBlock.right, 400);

    // A new block starts again from its top.
    RunLevel1(*ctx, Block(30, 100, 400, 200), TextBlockCommand);
    EXPECT_EQ(ctx->textBlock.nextY, 100);
}

TEST(TextBlockLine, LineSpacingFollowsTheFontInEffect) {
    auto ctx = MakeContext();
    ctx->drawState.font[kInEffect] = TriplexFont;
    ctx->drawState.charSize[kInEffect] = 3;
    ctx->drawState.textDirection[kInEffect] = VertDir;
    RunLevel1(*ctx, Block(30, 40, 600, 300), TextBlockCommand);
    RunLevel1(*ctx, Line(false, "one"), TextBlockLineCommand);

    GraphicsDevice reference = Reference();
    reference.SetTextStyle(TriplexFont, HorizDir, 3);  // block lines are always horizontal
    reference.OutTextXY(30, 40, "one");
    EXPECT_TRUE(SamePage(ctx->machine.gfx, reference));
    EXPECT_EQ(ctx->textBlock.nextY, 40 + reference.TextHeight("|") + 3);

    // The text style in effect is back on the device afterwards.
    const TextSettingsType after = ctx->machine.gfx.GetTextSettings();
    EXPECT_EQ(after.font, TriplexFont);
    EXPECT_EQ(after.direction, VertDir);
    EXPECT_EQ(after.charSize, 3);
}

TEST(TextBlockLine, BeforeAnyBlockDrawsAtTheTopLeft) {
    auto ctx = MakeContext();
    ResetTextBlock(*ctx);
    RunLevel1(*ctx, Line(true, "hello world"), TextBlockLineCommand);
    GraphicsDevice reference = Reference();
    // A block of width 0: the line is wider, so no gap and the last word one pixel right.
    reference.OutTextXY(0, 0, "hello ");
    reference.OutTextXY(6 * kCharWidth + 1, 0, "world");
    EXPECT_TRUE(SamePage(ctx->machine.gfx, reference));
    EXPECT_EQ(ctx->textBlock.nextY, reference.TextHeight("|") + 3);
}

TEST(TextBlockLine, OnlyTheFlagOneJustifies) {
    for (const char* flag : {"0", "2", "x", " "}) {
        auto ctx = MakeContext();
        RunLevel1(*ctx, Block(10, 20, 200, 100), TextBlockCommand);
        RunLevel1(*ctx, std::string("!|1t") + flag + "a b", TextBlockLineCommand);
        GraphicsDevice reference = Reference();
        reference.OutTextXY(10, 20, "a b");
        EXPECT_TRUE(SamePage(ctx->machine.gfx, reference)) << flag;
    }
}

TEST(TextBlockLine, CutShortDrawsNothingButMovesDown) {
    auto ctx = MakeContext();
    RunLevel1(*ctx, Block(10, 20, 200, 100), TextBlockCommand);
    RunLevel1(*ctx, "!|1t", TextBlockLineCommand);
    EXPECT_TRUE(SamePage(ctx->machine.gfx, Reference()));
    EXPECT_EQ(ctx->textBlock.nextY, 20 + ctx->machine.gfx.TextHeight("|") + 3);
}

TEST(TextBlockReset, NoBlock) {
    auto ctx = MakeContext();
    ctx->textBlock = {1, 2, 3, 4, 5};
    ResetTextBlock(*ctx);
    EXPECT_EQ(ctx->textBlock.left, 0);
    EXPECT_EQ(ctx->textBlock.top, 0);
    EXPECT_EQ(ctx->textBlock.right, 0);
    EXPECT_EQ(ctx->textBlock.bottom, 0);
    EXPECT_EQ(ctx->textBlock.nextY, 0);
}

}  // namespace
}  // namespace qm
