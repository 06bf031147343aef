// The commands of the menu screen's controls: the scene commands (Load, Save, Edit, Undo,
// New, Quit) and the attribute controls (colours, palette levels, line and fill settings,
// font, size and direction) and the tool buttons. Each takes the hotspot index that fired;
// the click's position is the pointer position in MouseState.
#pragma once

#include <cstdint>
#include <string>

#include "editor/pointer.h"

namespace qm {

struct Context;

// The steps the menu commands share, for the hotspot of table position index: the press
// (sunken frame and click), the release (raised frame), and the wait for the button to
// come up or leave the hotspot, after which the same hotspot may fire again.
void PressHotspot(Context& ctx, int index);
void ReleaseHotspot(Context& ctx, int index);
void AwaitRelease(Context& ctx, int index);

// Where a command was clicked: the pointer goes back there when the command ends, with
// the menu screen's limits and the mouse state too where the command says so.
struct ClickPoint {
    int x, y;
    explicit ClickPoint(const Context& ctx);
    void Return(Context& ctx) const;
    void ReturnWithLimits(Context& ctx) const;
};

// A message in the status line, white on black.
void StatusMessage(Context& ctx, const std::string& text);

// The undo mark set now, before a command started from the menu records anything, so
// that Undo takes that command away.
void SetMenuUndoMark(Context& ctx);

void LoadCommand(Context& ctx, int index);
void SaveCommand(Context& ctx, int index);
void EditCommand(Context& ctx, int index);
void UndoCommand(Context& ctx, int index);
void NewCommand(Context& ctx, int index);
void QuitCommand(Context& ctx, int index);

void DrawingColourCommand(Context& ctx, int index);  // 6-21
void PaletteLevelCommand(Context& ctx, int index);   // 22-27
void LineFillTextCommand(Context& ctx, int index);   // 28-112 except the colours, 129-132
void FillColourCommand(Context& ctx, int index);     // 113-128
void ToolCommand(Context& ctx, int index);           // 133-150

// Raises or lowers one channel of the chosen colour's palette entry on the device by one
// level (0 to 3) and takes the device value as the chosen entry. channel: 0 red, 1 green,
// 2 blue.
void AdjustPaletteLevel(Context& ctx, int channel, bool up);

// Saves the scene to path (a user's name, completed), through a temporary file and a
// rename; where the directory takes no new file but the file itself may be written, the
// file is rewritten in place. Empty on success, else the status-line message.
std::string WriteSceneFile(Context& ctx, const std::string& name, const std::string& path, uint8_t options);

// The window's close button and Ctrl-C ask Quit's question: the request is noted, and the
// main loop asks at its next pass (from the menu screen). A second request before the
// question is answered ends the program at once.
void InstallQuitQuestion(Context& ctx);
// Asks Quit's question for a noted request (switching to the menu screen first).
void AskToQuit(Context& ctx);

}  // namespace qm
