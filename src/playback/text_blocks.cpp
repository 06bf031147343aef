#include "playback/text_blocks.h"

#include <algorithm>

#include "context.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

constexpr size_t kMaxLine = 255;

// The line's text with the escapes removed: a backslash makes the byte after it literal.
// A backslash as the very last byte has nothing to make literal and adds nothing.
std::string Unescape(const std::string& stored) {
    std::string text;
    text.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\\') {
            if (++i == stored.size()) break;
        }
        text.push_back(stored[i]);
    }
    return text;
}

}  // namespace

void ResetTextBlock(Context& ctx) { ctx.textBlock = TextBlock{}; }

void DrawBlockLine(Context& ctx, const std::string& stored, bool justify) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    TextBlock& block = ctx.textBlock;
    const std::string text = Unescape(stored);
    const int left = block.left, y = block.nextY;

    if (!justify) {
        gfx.OutTextXY(left, y, text);
    } else {
        const int width = gfx.TextWidth(text);
        const auto spaces = static_cast<unsigned>(std::count(text.begin(), text.end(), ' '));
        // Everything in 16-bit unsigned arithmetic, as the block's fields are: a line
        // wider than the block makes room wrap round to a large number.
        const auto room = static_cast<uint16_t>(block.right - block.left);
        const auto d = static_cast<uint16_t>(room - width);
        unsigned gap = 0, extra = 0;
        if (spaces > 0) {
            gap = d / spaces;
            extra = d % spaces + 1;
        }
        if (room < width) gap = 0;  // the last word still moves by extra

        // Each piece is a word with the space after it; the last piece (the text's last
        // byte) is moved right by extra first, and every piece is followed by the gap.
        gfx.MoveTo(left, y);
        std::string piece;
        for (size_t i = 0; i < text.size(); ++i) {
            piece.push_back(text[i]);
            const bool last = i + 1 == text.size();
            if (text[i] != ' ' && !last) continue;
            if (last) gfx.MoveRel(static_cast<int>(extra), 0);
            gfx.OutText(piece);
            gfx.MoveRel(static_cast<int>(gap), 0);
            piece.clear();
        }
    }
    block.nextY = static_cast<uint16_t>(block.nextY + gfx.TextHeight("|") + 3);
}

void TextBlockCommand(Context& ctx) {
    if (!ctx.playbackMode) return;
    CommandBuffer& b = ctx.scene.buffer;
    TextBlock& block = ctx.textBlock;
    block.left = ReadMega2(b);
    block.top = ReadMega2(b);
    block.right = ReadMega2(b);
    block.bottom = ReadMega2(b);
    // The two reserved characters after the rectangle are not read.
    block.nextY = block.top;
}

void TextBlockLineCommand(Context& ctx) {
    if (!ctx.playbackMode) return;  // the import tool comes with the editor
    GraphicsDevice& gfx = ctx.machine.gfx;
    const DrawState& ds = ctx.drawState;
    CommandBuffer& b = ctx.scene.buffer;

    gfx.SetTextStyle(ds.font[kInEffect], HorizDir, ds.charSize[kInEffect]);
    AdvanceCursor(b);
    const bool justify = HasMore(b) && CurrentByte(b) == '1';
    AdvanceCursor(b);
    std::string stored;
    for (; HasMore(b); AdvanceCursor(b))
        if (stored.size() < kMaxLine) stored.push_back(static_cast<char>(CurrentByte(b)));
    DrawBlockLine(ctx, stored, justify);
    gfx.SetTextStyle(ds.font[kInEffect], ds.textDirection[kInEffect], ds.charSize[kInEffect]);
}

// The block keeps its rectangle and next-line position.
void TextBlockEndCommand(Context& /*ctx*/) {}

}  // namespace qm
