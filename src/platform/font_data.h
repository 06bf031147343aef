// Font tables converted at build time (tools/fontgen) from Debian's console fonts and
// Hershey fonts. Everything is indexed by code page 437 byte values.
#pragma once

#include <cstdint>

namespace qm::fontdata {

// Bitmap fonts: row 0 is the top row, bit 7 the leftmost pixel.
extern const uint8_t kBitmap8x8[256][8];
extern const uint8_t kBitmap8x14[256][14];

// A stroked glyph is a run of points in its font's point table. A point whose x is
// kPenUp lifts the pen: the next point starts a new stroke. Coordinates are Hershey
// units, y growing downwards, relative to the glyph's centre.
constexpr int8_t kPenUp = -128;

struct StrokePoint {
    int8_t x;
    int8_t y;
};

struct StrokeGlyph {
    int8_t left;     // left edge of the advance box
    int8_t right;    // right edge; the advance is right - left
    uint16_t first;  // index of the first point in the font's point table
    uint16_t count;  // number of points, pen-up markers included; 0 = no strokes
    bool present;    // false: the font has no glyph for this byte (advance 0)
};

struct StrokeFont {
    const char* name;         // BGI name: "TRIP", "LITT", "SANS", "GOTH", "SCRI", "SIMP", "TSCR", "LCOM", "EURO", "BOLD"
    const char* source;       // Hershey file it came from, e.g. "rowmant"
    const StrokeGlyph* glyphs;  // 256 entries, by code page 437 byte
    const StrokePoint* points;
    int8_t capTop;            // y of the top of a capital (the top of 'H')
    int8_t baseline;          // y of the baseline (the bottom of 'H')
    int8_t descender;         // y of the bottom of the lowest descender ('g', 'p', 'y')
};

// Index 0 is font 1 (triplex) ... index 9 is font 10 (bold).
extern const StrokeFont kStrokeFonts[10];

}  // namespace qm::fontdata
