// The clipboard: one image block (the planar layout of GetImage and .ICN files) held
// between commands; "1C" copies a region of the scene into it, "1P" pastes it, "1G"
// copies a region of the screen up or down.
#pragma once

#include <cstdint>
#include <vector>

namespace qm {

struct Context;

struct Clipboard {
    std::vector<uint8_t> image;  // the block; empty when size is 0
    uint16_t width = 0;          // pixel width minus one
    uint16_t height = 0;         // pixel height minus one
    uint16_t size = 0;           // bytes of the block as ImageSize reported them; 0 = empty
};

// Empties the clipboard: no block, size, width and height 0.
void ClearClipboard(Clipboard& clipboard);

// Copies the region (x0, y0)-(x1, y1), corners in order and relative to the device's
// viewport, into the clipboard; a region too large for one block leaves it empty.
void CopyIntoClipboard(Context& ctx, int x0, int y0, int x1, int y1);

// The write-mode picker of the paste and the icon load, in the status line: returns the
// PutImage operation clicked, 0 COPY to 4 NOT. There is no way to cancel.
int ChoosePutMode(Context& ctx);

// The two steps around the captures that work on the scene from the menu: page 0 shown
// and active with the cursor on it and write mode XOR (the caller hides the cursor
// first); and back to the menu screen: page 1, the whole screen as viewport, absolute
// mouse positions, write mode COPY, the menu's mouse limits, the cursor shown
// (ReturnToMenuPages: the same, the cursor left hidden for the caller to show).
void EnterScenePage(Context& ctx);
void ReturnToMenuScreen(Context& ctx);
void ReturnToMenuPages(Context& ctx);

void CopyToClipboardCommand(Context& ctx);  // "1C"
void PasteClipboardCommand(Context& ctx);   // "1P"
void CopyRegionCommand(Context& ctx);       // "1G"

}  // namespace qm
