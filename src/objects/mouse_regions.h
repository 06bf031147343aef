// The mouse-region table: up to 128 rectangles of the screen, in absolute coordinates,
// that a terminal would make clickable. Emptied by every reset. "1M" enters a region.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

struct Context;

struct MouseRegion {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct MouseRegionTable {
    static constexpr int kCapacity = 128;
    std::array<MouseRegion, kCapacity> entries{};  // entries[0] is region number 1
    uint8_t regionCount = 0;
};

// Appends a region given in absolute screen coordinates; false (nothing entered) when
// the table is full.
bool AddMouseRegion(MouseRegionTable& table, int x0, int y0, int x1, int y1);

void MouseRegionCommand(Context& ctx);  // "1M"

}  // namespace qm
