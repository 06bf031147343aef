// The menu commands of the clipboard, icons and buttons: copy to and paste from the
// clipboard, load an icon, save the clipboard as an icon, view the clipboard, create a
// button, copy a region up or down, and the button panel with its colour picker. Each
// takes the hotspot index that fired; the click's position is the pointer position in
// MouseState.
#pragma once

#include <cstdint>

namespace qm {

struct Context;

void CopyToClipboardMenuCommand(Context& ctx, int index);  // 153
void PasteClipboardMenuCommand(Context& ctx, int index);   // 154
void LoadIconMenuCommand(Context& ctx, int index);         // 155
void WriteIconMenuCommand(Context& ctx, int index);        // 156
void ViewClipboardCommand(Context& ctx, int index);        // 157
void CreateButtonCommand(Context& ctx, int index);         // 160
void CopyRegionMenuCommand(Context& ctx, int index);       // 162
void ButtonPanelCommand(Context& ctx, int index);          // 165-185

constexpr int kFirstButtonPanelHotspot = 165;
constexpr int kLastButtonPanelHotspot = 185;

// The colour picker of the button panel: sixteen swatches in a panel; a left click on
// one sets field to its colour, a right click closes the picker leaving field as it is.
// The fill is left solid in the colour of field, for the caller's swatch.
void PickColour(Context& ctx, uint16_t& field);

}  // namespace qm
