// Text blocks: "1T" opens a block with its rectangle, each "1t" draws one line below the
// previous one (optionally justified to the rectangle's width), "1E" closes it.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct Context;

struct TextBlock {
    uint16_t left = 0, top = 0, right = 0, bottom = 0;
    uint16_t nextY = 0;
};

// The reset of ResetDrawState: no block.
void ResetTextBlock(Context& ctx);

// Draws one line of a block (its text as stored, escapes included) at the block's
// next-line position and moves that position down.
void DrawBlockLine(Context& ctx, const std::string& stored, bool justify);

// The import tool, the capture behind "1t": the lines of a text file placed with the mouse
// as one block in the chosen font, recorded as "1T", one "1t" a line and "1E". A file
// too large for the screen in that font adds nothing. False when the file cannot be
// read (nothing is added then either).
bool ImportTextFile(Context& ctx, const std::string& path);

void TextBlockCommand(Context& ctx);      // "1T"
void TextBlockLineCommand(Context& ctx);  // "1t"
void TextBlockEndCommand(Context& ctx);   // "1E"

}  // namespace qm
