// Bytes of pixels spread out of a bit row, for the device's drawing code.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace qm {

// A byte of a bit row spread over eight bytes, one a pixel, the leftmost pixel (bit 7)
// in the lowest byte: each byte 1 where the bit is set.
constexpr std::array<uint64_t, 256> MakeSpreadBits() {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k)
            if (v & (0x80 >> k)) t[v] |= uint64_t{1} << (8 * k);
    return t;
}
inline constexpr std::array<uint64_t, 256> kSpreadBits = MakeSpreadBits();
static_assert(std::endian::native == std::endian::little, "pixel groups are read as little-endian words");

}  // namespace qm
