// The menu screen (page 1): its hotspot table, built while it is drawn, the hint texts of
// the status line, the three frame styles of the editor's panels, the page switch, and
// the displays of the chosen drawing attributes and button style.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/graphics_device.h"

namespace qm {

struct Context;

struct Hotspot {
    uint16_t x1 = 0, y1 = 0;  // top-left corner, screen coordinates of page 1
    uint16_t x2 = 0, y2 = 0;  // bottom-right corner; the rectangle includes its edges
    uint8_t index = 0;        // the entry's own position in the table
    uint16_t hint = 0;        // index into the hint texts
};

constexpr int kHotspotCount = 187;
constexpr int kHintCount = 76;
constexpr uint16_t kNoHint = 60000;  // shownHint when no valid hint is shown

// Hotspot indices the editor refers to by name.
constexpr int kFirstColourHotspot = 6;
constexpr int kFirstFillColourHotspot = 113;
constexpr int kFontHotspot = 129;
constexpr int kDirectionHotspot = 132;
constexpr int kFirstToolHotspot = 133;
constexpr int kLastToolHotspot = 150;
constexpr int kShowXYHotspot = 163;
constexpr int kZoomHotspot = 164;

// The hint texts, 0 to 75; 0 is the title line.
std::string_view HintText(int index);
// The x at which the title line (hint 0) is shown.
constexpr int kTitleLineX = 140;

struct HotspotTable {
    std::array<Hotspot, kHotspotCount> entries{};
    int count = 0;
};

// The entry whose rectangle holds the point, first in table order; -1 when none.
int FindHotspot(const Context& ctx, int x, int y);

void AddHotspot(Context& ctx, int x1, int y1, int x2, int y2, int hint);
void DrawRaisedFrame(Context& ctx, int x1, int y1, int x2, int y2);
void DrawSunkenFrame(Context& ctx, int x1, int y1, int x2, int y2);
void RaiseHotspot(Context& ctx, int index);
void SinkHotspot(Context& ctx, int index);
void ClearHotspot(Context& ctx, int index);
void DrawBevelPanel(Context& ctx, int x1, int y1, int x2, int y2);

void DrawMenuScreen(Context& ctx);
void SwitchScreens(Context& ctx);
void ApplyMenuAttributes(Context& ctx);
void RefreshMenuState(Context& ctx);

void ShowColourChoice(Context& ctx, int newColour, int oldColour, int newFill, int oldFill, int fillStyle,
                      const FillPatternType& pattern);
void ShowPaletteLevels(Context& ctx, int colour);
void ShowWriteMode(Context& ctx, int oldMode, int newMode);
void ShowLineSettings(Context& ctx, int style, int thickness, uint16_t pattern);
void ShowFillSettings(Context& ctx, int style, int colour, const FillPatternType& pattern);
void ShowTextSettings(Context& ctx, int font, int size, int direction);
void ShowButtonStyle(Context& ctx);

}  // namespace qm
