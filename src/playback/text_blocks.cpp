#include "playback/text_blocks.h"

#include <algorithm>
#include <vector>

#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/pointer.h"
#include "platform/dos.h"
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

// A line of a text file as a "1t" command carries it: "\" before every "\", "!" and "|".
std::string Escaped(const std::string& line) {
    std::string text;
    for (const char c : line) {
        if (c == '\\' || c == '!' || c == '|') text.push_back('\\');
        text.push_back(c);
    }
    return text.size() > kMaxLine ? text.substr(0, kMaxLine) : text;
}

// The menu screen back, drawing in copy mode whatever write mode the scene is in.
void BackToMenuPage(Context& ctx) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    gfx.SetTextStyle(DefaultFont, HorizDir, 1);
    SetWriteModeTracked(ctx, CopyPut);
    gfx.SetVisualPage(1);
    gfx.SetActivePage(1);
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
    if (!ctx.playbackMode) return;  // recorded by ImportTextFile with its block, never alone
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

bool ImportTextFile(Context& ctx, const std::string& path) {
    GraphicsDevice& gfx = ctx.machine.gfx;
    DrawState& ds = ctx.drawState;
    CommandBuffer& b = ctx.scene.buffer;
    gfx.SetVisualPage(0);
    gfx.SetActivePage(0);
    gfx.SetTextStyle(ds.font[kChosen], HorizDir, ds.charSize[kChosen]);
    dos::TextReader file;
    if (!file.Open(path)) {
        BackToMenuPage(ctx);
        return false;
    }

    // The block's size: the lines' heights, each with three pixels of spacing, and the
    // widest line.
    std::vector<std::string> lines;
    int height = 0, width = 0;
    for (std::string line; file.ReadLine(line, kMaxLine);) {
        height += gfx.TextHeight(line) + 3;
        width = std::max(width, gfx.TextWidth(line));
        lines.push_back(line);
        if (height > kScreenHeight - 1) break;  // too big already: the rest cannot matter
    }
    if (height > kScreenHeight - 1 || width > kScreenWidth - 1) {
        gfx.SetVisualPage(1);
        gfx.SetActivePage(1);
        gfx.SetTextStyle(DefaultFont, HorizDir, 1);
        gfx.SetColor(15);
        gfx.SetFillStyle(SolidFill, 0);
        gfx.Bar(0, 0, kScreenWidth - 1, 8);
        gfx.OutTextXY(0, 0, "Text too big or long to fit on screen with the current font style.");
        const MouseState before = ctx.mouse;
        do PollMouse(ctx);
        while (ctx.mouse.x == before.x && ctx.mouse.y == before.y && !ctx.mouse.left && !ctx.mouse.right &&
               !KeyWaiting(ctx));
        BackToMenuPage(ctx);
        return true;
    }

    // Placing: the block's outline follows the pointer until the left button is pressed.
    SetPointerPosition(ctx, 0, 0);
    ctx.mouse.x = ctx.mouse.y = 0;
    SetWriteModeTracked(ctx, XorPut);
    gfx.SetColor(15);
    do PollMouse(ctx);
    while (ctx.mouse.left);
    int x = 0, y = 0;
    while (!ctx.mouse.left) {
        PollMouse(ctx);
        x = ctx.mouse.x;
        y = ctx.mouse.y;
        gfx.Rectangle(x, y, x + width, y + height);
        do PollMouse(ctx);
        while (ctx.mouse.x == x && ctx.mouse.y == y && !ctx.mouse.left && !ctx.mouse.right);
        gfx.Rectangle(x, y, x + width, y + height);
    }
    SetWriteModeTracked(ctx, ds.writeMode[kInEffect]);
    TextBlock& block = ctx.textBlock;
    block = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + width),
             static_cast<uint16_t>(y + height), static_cast<uint16_t>(y)};

    // The attributes the lines are drawn with, recorded where they change.
    SetUndoMark(ctx.scene);
    AppendText(b, "!|");
    ColourCommand(ctx);
    WriteModeCommand(ctx);
    FontStyleCommand(ctx);
    gfx.SetColor(ds.colour[kInEffect]);
    SetWriteModeTracked(ctx, ds.writeMode[kInEffect]);
    gfx.SetTextStyle(ds.font[kInEffect], HorizDir, ds.charSize[kInEffect]);

    AppendText(b, "1T");
    AppendMega2(b, block.left);
    AppendMega2(b, block.top);
    AppendMega2(b, block.right);
    AppendMega2(b, block.bottom);
    AppendText(b, "11");
    OpenCommand(ctx.scene);
    for (const std::string& line : lines) {
        const std::string command = ("!|1t0" + Escaped(line)).substr(0, kMaxLine);
        AppendText(b, command);
        OpenCommand(ctx.scene);
        DrawBlockLine(ctx, command.substr(5), false);
    }
    AppendText(b, "!|1E");
    OpenCommand(ctx.scene);
    BackToMenuPage(ctx);
    return true;
}

// The block keeps its rectangle and next-line position.
void TextBlockEndCommand(Context& /*ctx*/) {}

}  // namespace qm
