#include "objects/mouse_regions.h"

#include "context.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

bool AddMouseRegion(MouseRegionTable& table, int x0, int y0, int x1, int y1) {
    if (table.regionCount >= MouseRegionTable::kCapacity) return false;
    table.entries[table.regionCount++] = {static_cast<uint16_t>(x0), static_cast<uint16_t>(y0),
                                          static_cast<uint16_t>(x1), static_cast<uint16_t>(y1)};
    return true;
}

// "1M": number, x0, y0, x1, y1 relative to the graphics viewport, two flags, five
// reserved characters and the text to transmit. Replay enters the region in absolute
// coordinates, corners as given; the flags and the text mean nothing without a host.
void MouseRegionCommand(Context& ctx) {
    if (!ctx.playbackMode) return;  // captured from the menu by the editor
    if (ctx.regions.regionCount >= MouseRegionTable::kCapacity) return;
    CommandBuffer& buffer = ctx.scene.buffer;
    ReadMega2(buffer);  // the region number: not used
    const int x0 = ReadMega2(buffer);
    const int y0 = ReadMega2(buffer);
    const int x1 = ReadMega2(buffer);
    const int y1 = ReadMega2(buffer);
    const int vx = ctx.text.viewport.left, vy = ctx.text.viewport.top;
    AddMouseRegion(ctx.regions, vx + x0, vy + y0, vx + x1, vy + y1);
}

}  // namespace qm
