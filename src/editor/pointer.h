// The pointer layer as far as drawing code needs it: hiding and showing the pointer in
// nesting pairs around every change of the screen under it, and the tracked write mode
// (the device cannot report its write mode, so every change goes through here).
#pragma once

#include <cstdint>

namespace qm {

struct Context;

struct PointerState {
    int hideCount = 1;               // nesting count of HidePointer; 1 after set-up
    uint16_t trackedWriteMode = 0;   // the last mode set through SetWriteModeTracked
};

void HidePointer(Context& ctx);
void ShowPointer(Context& ctx);
void SetWriteModeTracked(Context& ctx, int mode);

}  // namespace qm
