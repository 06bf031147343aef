// The editor's event loop: one key and one mouse poll a pass; a left click goes to the
// menu or starts the current tool, the right button (or T, or Escape on the drawing
// screen) switches screens, F1 shows help, and on the menu screen the status line shows
// the hint of the control under the pointer.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

struct Context;

// lastHotspot while the left button is up, and after a command waited for its release.
constexpr uint16_t kNoHotspot = 60000;
constexpr uint16_t kHotspotReleased = 30000;

constexpr int kToolCount = 18;
constexpr int kFloodFillTool = 17;

// One entry of the ToolId table: the command letter the tool records and the command
// function that captures it (every tool has one; an entry without one would make a
// click on the drawing screen leave the scene alone).
struct ToolEntry {
    std::string_view letter;
    void (*capture)(Context&);
};
// The entry of a tool; tool 17 is the flood fill with /F, else the shaped filled object.
ToolEntry ToolFor(int tool, bool floodFillOption);

// The command of a menu hotspot, by its index; null where the command is still missing.
using MenuCommand = void (*)(Context&, int index);
MenuCommand MenuCommandFor(int index);

// A left click on the menu screen: the first hotspot holding the point fires its command
// unless it is the one that fired last while the button was held.
void HandleMenuClick(Context& ctx, int x, int y);

// The hint of the hotspot under (x, y) in the status line, and the free memory with /MEM.
void UpdateStatusLine(Context& ctx, int x, int y);

// One pass of the main loop.
void MainLoopPass(Context& ctx);

// The main loop; it never returns (the program ends by throwing ProgramExit).
[[noreturn]] void RunMainLoop(Context& ctx);

}  // namespace qm
