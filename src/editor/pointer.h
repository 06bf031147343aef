// The pointer layer: the mouse state read from the driver, the cursor (the driver's, in
// the shapes loaded here, or the editor's own XOR cross with /M), and the two overlay
// boxes of the drawing screen, the coordinate box and the zoom box. Hiding the pointer
// takes the cursor and both boxes off the page (restoring what was under them); showing
// it puts them back. Every drawing under the pointer is bracketed by HidePointer and
// ShowPointer, and every waiting loop calls PollMouse.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics_device.h"
#include "platform/mouse_driver.h"

namespace qm {

struct Context;

struct MouseState {
    uint16_t x = 0;  // menu screen: screen x; drawing screen: relative to the graphics viewport
    uint16_t y = 0;
    bool left = false;
    bool right = false;   // the main loop also sets it for T and Escape
    bool middle = false;  // only with a three-button driver
};

// The image blocks under the two boxes: the coordinate box is 91 x 9 pixels, the zoom
// box 83 x 59.
constexpr int kCoordBoxWidth = 91, kCoordBoxHeight = 9;
constexpr int kZoomBoxLeft = 557, kZoomBoxWidth = 83, kZoomBoxHeight = 59;
constexpr int kCoordBoxBottomTop = 341, kZoomBoxBottomTop = 291;

struct PointerState {
    int hideCount = 1;               // nesting count of HidePointer; 1 after set-up
    uint16_t trackedWriteMode = 0;   // the last mode set through SetWriteModeTracked

    // The own cursor of /M: a cross drawn in XOR at this screen position while its
    // hide count is 0.
    int ownX = 0, ownY = 0;
    int ownHideCount = 1;

    bool showCoordinates = false;
    bool coordAtTop = false;
    uint16_t lastCoordX = 0, lastCoordY = 0;
    std::array<uint8_t, 6 + 4 * ((kCoordBoxWidth + 7) / 8) * kCoordBoxHeight> coordBackground{};

    bool zoomOn = false;
    bool zoomAtTop = false;
    uint16_t lastZoomX = 0, lastZoomY = 0;
    std::array<uint8_t, 6 + 4 * ((kZoomBoxWidth + 7) / 8) * kZoomBoxHeight> zoomBackground{};
    bool zoomFrameNeeded = true;
    bool zoomRefreshing = false;  // redrawing the zoom box in place: no background work

    uint16_t previousX = 0, previousY = 0;
    uint8_t restCount = 0;  // polls in a row without movement, at most 100
};

// The polls without movement after which the zoom box magnifies the resting place.
constexpr int kZoomRestPolls = 90;

// The driver's cursor shapes: the arrow of the menu screen, and the cross with a tool
// picture of the drawing screen by shape number (the ToolId; 18 is the shaped filled
// object).
extern const CursorShape kMenuCursor;
extern const std::array<CursorShape, 19> kDrawingCursors;

void InitMouse(Context& ctx);
void PollMouse(Context& ctx);
void HidePointer(Context& ctx);
void ShowPointer(Context& ctx);
void SetPointerPosition(Context& ctx, int x, int y);
void SetPointerLimits(Context& ctx, int xMin, int xMax, int yMin, int yMax);
void SetCursorPage(Context& ctx, int page);
void SetDrawingCursor(Context& ctx);
void SetMenuCursor(Context& ctx);
void SetWriteModeTracked(Context& ctx, int mode);
void HideOwnCursor(Context& ctx);
// Whether a key is waiting in the key buffer, without reading the host: for loops that
// call PollMouse on every pass, which reads the host's events, keys included.
bool KeyWaiting(Context& ctx);
void ShowOwnCursor(Context& ctx);

}  // namespace qm
