// Small helpers shared by the graphics device tests.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics_device.h"

namespace qm::test {

using Pixel = std::pair<int, int>;  // (x, y) in screen coordinates

// Every pixel of the active page whose colour is not 0.
inline std::set<Pixel> LitPixels(const GraphicsDevice& g, int page = 0) {
    std::set<Pixel> out;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (g.PixelAt(page, x, y) != 0) out.insert({x, y});
    return out;
}

inline int CountColour(const GraphicsDevice& g, int colour, int page = 0) {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) n += g.PixelAt(page, x, y) == colour;
    return n;
}

inline std::vector<uint8_t> PageCopy(const GraphicsDevice& g, int page = 0) {
    return {g.PageData(page), g.PageData(page) + kPageBytes};
}

// Bounding box of the lit pixels: {minX, minY, maxX, maxY}.
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    bool operator==(const Box&) const = default;
};
inline Box BoundsOf(const std::set<Pixel>& pixels) {
    Box b;
    for (auto [x, y] : pixels) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
}

// A row of the active page as characters: '.' for 0, hex digit for a colour.
inline std::string RowText(const GraphicsDevice& g, int y, int x0, int x1, int page = 0) {
    std::string s;
    for (int x = x0; x <= x1; ++x) s += "0123456789ABCDEF"[g.PixelAt(page, x, y)];
    for (char& c : s)
        if (c == '0') c = '.';
    return s;
}

}  // namespace qm::test
