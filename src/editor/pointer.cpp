#include "editor/pointer.h"

#include "app/context.h"

namespace qm {

void HidePointer(Context& ctx) {
    ++ctx.pointer.hideCount;
    if (!ctx.settings.mouseCompatibility) ctx.machine.MouseHide();
}

void ShowPointer(Context& ctx) {
    if (ctx.pointer.hideCount > 0) --ctx.pointer.hideCount;
    if (!ctx.settings.mouseCompatibility) ctx.machine.MouseShow();
}

void SetWriteModeTracked(Context& ctx, int mode) {
    ctx.machine.gfx.SetWriteMode(mode);
    ctx.pointer.trackedWriteMode = static_cast<uint16_t>(mode);
}

}  // namespace qm
