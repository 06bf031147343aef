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

void CopyToClipboardCommand(Context& ctx);  // "1C"
void PasteClipboardCommand(Context& ctx);   // "1P"
void CopyRegionCommand(Context& ctx);       // "1G"

}  // namespace qm
