// What the monitor shows: the visible page with the mouse driver's cursor over it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics_device.h"
#include "platform/mouse_driver.h"

namespace qm {

// 640 x 350 colour indices of the visible page, the cursor drawn in; all 0 in text mode.
void ComposeScreen(const GraphicsDevice& gfx, const MouseDriver& mouse, uint8_t* out);

// A screenshot: the composed screen as an indexed PNG through the palette.
bool WriteScreenPng(const GraphicsDevice& gfx, const MouseDriver& mouse, const std::string& path, int scale,
                    std::string* error);

}  // namespace qm
