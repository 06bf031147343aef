// PNG output of device pages: indexed 16-colour images with the palette in force.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics_device.h"

namespace qm {

struct Rgb {
    uint8_t r, g, b;
};

// An EGA colour value (0-63, bits rgbRGB) as 24-bit RGB.
Rgb EgaToRgb(int value);

// Writes width x height colour indices (0-15), each shown through egaPalette, as an
// indexed PNG, every pixel enlarged to scale x scale. On failure returns false and
// says why in *error.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::array<uint8_t, 16>& egaPalette, int scale, std::string* error);

// One page of the device, through its current palette.
bool WritePagePng(const GraphicsDevice& device, int page, const std::string& path, int scale = 1,
                  std::string* error = nullptr);

}  // namespace qm
