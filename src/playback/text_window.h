// The text window (plain text of a scene printed in character cells, with its own font
// size, cursor and wrapping), the graphics viewport, CopyScreenRows, and the commands
// that set, clear and reset them: "w", "v", "*", "e", "E", "g", "H", ">", "m", "1K".
#pragma once

#include <cstdint>

namespace qm {

struct Context;

struct TextWindow {
    uint16_t left = 0, top = 0, right = 0, bottom = 0;  // cells, inclusive; right or bottom 0: none
    uint8_t fontSize = 2;                               // row of the font size table, 0 to 4
    uint8_t wrap = 1;                                   // 1: long lines continue on the next row
    uint16_t cursorCol = 0, cursorRow = 0;              // relative to the window's top left cell
    uint8_t colour = 7;
};

struct GraphicsViewport {
    uint16_t left = 0, top = 0, right = 639, bottom = 349;  // screen pixels
};

struct TextWindowState {
    TextWindow window;
    GraphicsViewport viewport;
    bool textWindowDefined = false;
    bool viewportDefined = false;
};

// Cell size and the last column and row the screen holds, by font size.
struct TextFontMetrics {
    int cellWidth, cellHeight, lastColumn, lastRow;
};
TextFontMetrics TextMetrics(int fontSize);

// The reset of ResetDrawState: no text window, font size 2, wrap on, cursor 0, 0,
// colour 7, viewport the whole screen (also on the device), both defined-flags off.
void ResetTextWindow(Context& ctx);

// Prints the current node's bytes from the command buffer's cursor to its end in the
// text window (the fallback of replay for anything that is not a known command).
void TextOutput(Context& ctx);
// Moves the window's rows up by one.
void ScrollTextWindow(Context& ctx);
// Copies a block of page 0 vertically to destination row destRow (the destination
// column is ignored: the copy keeps its columns), in whole bytes of 8 pixels.
void CopyScreenRows(Context& ctx, int left, int top, int right, int bottom, int destColumn, int destRow);

void TextWindowCommand(Context& ctx);      // "w"
void ViewportCommand(Context& ctx);        // "v"
void ResetWindowsCommand(Context& ctx);    // "*"
void EraseTextWindowCommand(Context& ctx); // "e"
void EraseViewportCommand(Context& ctx);   // "E"
void GotoXYCommand(Context& ctx);          // "g"
void HomeCommand(Context& ctx);            // "H"
void EraseEolCommand(Context& ctx);        // ">"
void MoveCommand(Context& ctx);            // "m"
void KillRegionsCommand(Context& ctx);     // "1K"

}  // namespace qm
