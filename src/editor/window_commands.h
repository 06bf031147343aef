// The menu commands of the window and object controls that this file owns: the graphics
// viewport and the text window dragged on the drawing page, showing the invisible
// regions, the mouse region, importing a text file as a text block, the two overlay
// options of the drawing screen (Show X,Y and Zoom) and the sound effects. Each takes
// the hotspot index that fired; the click's position is the pointer position in
// MouseState.
#pragma once

namespace qm {

struct Context;

// Draws every rectangle that shows no picture once, in XOR colour 15 on the active page:
// the mouse regions, and the graphics viewport and the text window (in pixels) where a
// command has set them. Drawn again, they are gone.
void DrawInvisibleRegions(Context& ctx);

void ViewportMenuCommand(Context& ctx, int index);        // 151
void TextWindowMenuCommand(Context& ctx, int index);      // 152
void ShowRegionsCommand(Context& ctx, int index);         // 158
void MouseRegionMenuCommand(Context& ctx, int index);     // 159
void ImportTextCommand(Context& ctx, int index);          // 161
void OverlayOptionCommand(Context& ctx, int index);       // 163 Show X,Y, 164 Zoom
void SoundEffectCommand(Context& ctx, int index);         // 186

}  // namespace qm
