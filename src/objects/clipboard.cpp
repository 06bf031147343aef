// The clipboard commands. Their coordinates are taken as the scene gives them: "1C" and
// "1P" relative to the graphics viewport (the device's viewport), "1G" absolute.
//
// A "1C" whose region would need an image block of 64 KB or more (the editor never
// records one; a scene from elsewhere may) copies nothing and leaves the clipboard empty,
// so that the clipboard either holds a whole block or none.
#include "objects/clipboard.h"

#include <utility>

#include "context.h"
#include "playback/text_window.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

void ClearClipboard(Clipboard& clipboard) {
    clipboard.image.clear();
    clipboard.image.shrink_to_fit();
    clipboard.width = clipboard.height = clipboard.size = 0;
}

// "1C": x0, y0, x1, y1 and a reserved digit, which is not read.
void CopyToClipboardCommand(Context& ctx) {
    if (!ctx.playbackMode) return;  // captured from the menu by the editor
    CommandBuffer& buffer = ctx.scene.buffer;
    uint16_t x0 = ReadMega2(buffer);
    uint16_t y0 = ReadMega2(buffer);
    uint16_t x1 = ReadMega2(buffer);
    uint16_t y1 = ReadMega2(buffer);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);

    Clipboard& clipboard = ctx.clipboard;
    ClearClipboard(clipboard);
    GraphicsDevice& gfx = ctx.machine.gfx;
    const uint32_t size = gfx.ImageSize(x0, y0, x1, y1);
    if (size == 0) return;  // too large for one block: nothing copied
    std::vector<uint8_t> block(size);
    if (!gfx.GetImage(x0, y0, x1, y1, block)) return;
    clipboard.image = std::move(block);
    clipboard.size = static_cast<uint16_t>(size);
    clipboard.width = static_cast<uint16_t>(x1 - x0);
    clipboard.height = static_cast<uint16_t>(y1 - y0);
}

// "1P": x, y, the operation and a reserved digit, which is not read. An operation the
// device does not know draws as COPY.
void PasteClipboardCommand(Context& ctx) {
    if (!ctx.playbackMode) return;  // captured from the menu by the editor
    CommandBuffer& buffer = ctx.scene.buffer;
    const int x = ReadMega2(buffer);
    const int y = ReadMega2(buffer);
    const int operation = ReadMega2(buffer);
    const Clipboard& clipboard = ctx.clipboard;
    if (clipboard.size == 0) return;
    ctx.machine.gfx.PutImage(x, y, clipboard.image, operation);
}

// "1G": x0, y0, x1, y1, a fifth value the copy does not use, and the row that receives
// the region's top row. CopyScreenRows refuses a region it cannot copy.
void CopyRegionCommand(Context& ctx) {
    if (!ctx.playbackMode) return;  // captured from the menu by the editor
    CommandBuffer& buffer = ctx.scene.buffer;
    const int x0 = ReadMega2(buffer);
    const int y0 = ReadMega2(buffer);
    const int x1 = ReadMega2(buffer);
    const int y1 = ReadMega2(buffer);
    const int column = ReadMega2(buffer);
    const int destRow = ReadMega2(buffer);
    CopyScreenRows(ctx, x0, y0, x1, y1, column, destRow);
    NormaliseLastParam(ctx.scene, 16, ctx.settings.compactParams);
}

}  // namespace qm
