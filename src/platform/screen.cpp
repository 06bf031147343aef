/*
 * Builds what the monitor shows and can save it: the visible page is copied and the mouse cursor
 * is drawn over the copy, so the device's pages never hold the cursor.
 */
#include "platform/screen.h"

#include <cstring>
#include <vector>

#include "platform/png_writer.h"

namespace qm {

void ComposeScreen(const GraphicsDevice& gfx, const MouseDriver& mouse, uint8_t* out) {
    if (!gfx.InGraphicsMode()) {
        std::memset(out, 0, kPageBytes);
        return;
    }
    const int page = gfx.GetVisualPage();
    std::memcpy(out, gfx.PageData(page), kPageBytes);
    mouse.DrawCursorOver(out, page);
}

bool WriteScreenPng(const GraphicsDevice& gfx, const MouseDriver& mouse, const std::string& path, int scale,
                    std::string* error) {
    std::vector<uint8_t> pixels(kPageBytes);
    // The screenshot goes through the same composition as a presented frame, so the cursor appears
    // only where it is visible.
    ComposeScreen(gfx, mouse, pixels.data());
    std::array<uint8_t, 16> palette{};
    for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint8_t>(gfx.PaletteEntry(i));
    return WriteIndexedPng(path, kScreenWidth, kScreenHeight, pixels.data(), palette, scale, error);
}

}  // namespace qm
