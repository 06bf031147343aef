// The program's state: the records the subsystems share (the machine, the settings, the
// scene and its command buffer, the drawing state, the objects and the editor's state),
// held in one object that every operation receives, so that each test can build a fresh
// one. It is where the layers meet: the command, playback, editor and program code
// include it; the scene and platform layers do not.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "settings.h"
#include "commands/draw_state.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "objects/buttons.h"
#include "objects/clipboard.h"
#include "objects/mouse_regions.h"
#include "platform/machine.h"
#include "playback/text_blocks.h"
#include "playback/text_window.h"
#include "scene/scene.h"

namespace qm {

// cos(i / 10) or sin(i / 10) for i = 0 to 20, the angle in radians: the tables of the
// curve tools' rubber ellipses.
inline std::array<double, 21> TenthRadianTable(bool sine) {
    std::array<double, 21> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        const double a = static_cast<double>(i) / 10.0;
        table[i] = sine ? std::sin(a) : std::cos(a);
    }
    return table;
}

struct Context {
    explicit Context(std::unique_ptr<Machine> m) : machinePtr(std::move(m)), machine(*machinePtr) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    std::unique_ptr<Machine> machinePtr;
    Machine& machine;
    Settings settings;
    Scene scene;
    DrawState drawState;
    TextWindowState text;
    PointerState pointer;
    MouseState mouse;
    Clipboard clipboard;
    MouseRegionTable regions;
    ButtonState buttons;
    TextBlock textBlock;

    // Start-up state.
    bool fastProcessor = false;            // a processor of the 386 class or later
    std::array<double, 21> cosTable = TenthRadianTable(false);  // cos(i / 10), i = 0 to 20
    std::array<double, 21> sinTable = TenthRadianTable(true);   // sin(i / 10)
    bool threeButtonMouse = false;
    std::string fileSelectorPattern = "*.RIP";

    // The editor.
    int editorMode = 0;                    // 0 drawing screen, 1 menu screen (also the page shown)
    HotspotTable hotspots;                 // the menu screen's controls, in drawing order
    int currentTool = 10;                  // the ToolId of the selected tool
    uint16_t shownHint = kNoHint;          // kNoHint: the next poll redraws the status line
    uint16_t lastHotspot = 60000;          // the hotspot that fired while the left button is held
    std::string lastMemoryText;            // the free-memory figure last shown (/MEM)
    bool playbackMode = false;
    bool renderOnly = false;               // --render: no sound, no files written but the PNG
    bool pendingUndoMark = false;          // the next drawing action sets the undo mark first
    std::string placeText;                 // the text tool's pending text
    std::string sceneFileName;             // the scene last loaded or saved
    std::string windowTitleFor = "\x01";   // the scene name the window's title shows (none yet)
    bool quitRequested = false;            // the window's close button (or Ctrl-C): Quit's question is due
};

}  // namespace qm
