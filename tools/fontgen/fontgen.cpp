// fontgen: converts Debian's console fonts (PSF, package console-setup-linux) and Hershey
// fonts (.jhf, package hershey-fonts-data) into the C++ tables declared in
// src/platform/font_data.h. Runs at build time:
//
//   fontgen --hershey-dir DIR --console-dir DIR -o OUT.cpp [--verbose]
//
// Everything in the output is indexed by code page 437 byte. The console fonts are
// Unicode fonts, so each CP437 byte is looked up through the font's Unicode table.
// Where a font lacks a character, or only has a stand-in for it (the Uni2 fonts draw the
// double-line box characters with single lines and the solid triangles as arrows), the
// glyph is taken from a close alternative, composed from the font's own line geometry or
// drawn by hand below. The Hershey files only cover ASCII; the accented letters of CP437
// are composed from the base letter plus accent strokes.
//
// The output depends only on the input files, never on paths, time or locale.

#include "platform/cp437.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Errors and reporting

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw Failure{message}; }

bool g_verbose = false;

void note(const std::string& text) {
    if (g_verbose) std::fprintf(stderr, "fontgen: %s\n", text.c_str());
}

std::string hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

std::string codePointName(uint32_t cp) { return "U+" + hex(cp, 4); }
std::string byteName(int b) { return "0x" + hex(static_cast<unsigned>(b), 2); }

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------------------
// Code page 437 -> Unicode (shared with the program)

using qm::kCp437;

// Bytes whose glyph is meant to be empty.
bool blankByDesign(int byte) { return byte == 0x00 || byte == 0x20 || byte == 0xFF; }

// ---------------------------------------------------------------------------------------
// Console fonts (PSF1 and PSF2)

struct ConsoleFont {
    std::string file;  // base name, for messages
    int height = 0;
    int count = 0;
    std::vector<uint8_t> bitmaps;  // count * height bytes, one byte per row
    // For each code point the first glyph listing it, and its position in that glyph's
    // list (0 = the glyph's own character, later entries are characters it stands in for).
    std::map<uint32_t, std::pair<int, int>> byCodePoint;
    std::vector<std::vector<uint32_t>> lists;  // per glyph, the single code points

    std::vector<uint8_t> rows(int glyph) const {
        const auto begin = bitmaps.begin() + static_cast<std::ptrdiff_t>(glyph) * height;
        return {begin, begin + height};
    }
};

std::vector<uint8_t> readGzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) fail(path + ": cannot open (" + std::strerror(errno) + ")");
    std::vector<uint8_t> data;
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        const int n = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            int code = 0;
            const std::string why = gzerror(file, &code);
            gzclose(file);
            fail(path + ": read error (" + why + ")");
        }
        if (n == 0) break;
        data.insert(data.end(), buffer.begin(), buffer.begin() + n);
    }
    gzclose(file);
    return data;
}

uint32_t readLe32(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
           static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

void addMapping(ConsoleFont& font, int glyph, uint32_t cp) {
    auto& list = font.lists[static_cast<size_t>(glyph)];
    font.byCodePoint.emplace(cp, std::make_pair(glyph, static_cast<int>(list.size())));
    list.push_back(cp);
}

ConsoleFont loadConsoleFont(const std::string& path, int expectedHeight) {
    const std::vector<uint8_t> d = readGzip(path);
    ConsoleFont font;
    font.file = baseName(path);
    auto malformed = [&](const std::string& why) { fail(path + ": malformed PSF font: " + why); };

    size_t tableAt = 0;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        const uint8_t mode = d[2];
        font.height = d[3];
        font.count = (mode & 0x01) ? 512 : 256;
        if ((mode & 0x06) == 0) malformed("no Unicode table");
        tableAt = 4 + static_cast<size_t>(font.count) * static_cast<size_t>(font.height);
        if (d.size() < tableAt) malformed("truncated glyph data");
        font.bitmaps.assign(d.begin() + 4, d.begin() + static_cast<std::ptrdiff_t>(tableAt));
    } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
        psf2 = true;
        const uint32_t headerSize = readLe32(d, 8);
        const uint32_t flags = readLe32(d, 12);
        const uint32_t length = readLe32(d, 16);
        const uint32_t charSize = readLe32(d, 20);
        const uint32_t height = readLe32(d, 24);
        const uint32_t width = readLe32(d, 28);
        if (width != 8) malformed("glyphs are " + std::to_string(width) + " pixels wide, not 8");
        if (height == 0 || height > 64 || charSize != height) malformed("bad glyph size");
        if (length == 0 || length > 65536) malformed("bad glyph count");
        if ((flags & 0x01) == 0) malformed("no Unicode table");
        font.height = static_cast<int>(height);
        font.count = static_cast<int>(length);
        tableAt = headerSize + static_cast<size_t>(length) * charSize;
        if (headerSize < 32 || d.size() < tableAt) malformed("truncated glyph data");
        font.bitmaps.assign(d.begin() + headerSize, d.begin() + static_cast<std::ptrdiff_t>(tableAt));
    } else {
        malformed("unknown magic number");
    }
    if (font.height != expectedHeight) {
        fail(path + ": glyphs are " + std::to_string(font.height) + " rows high, expected " +
             std::to_string(expectedHeight));
    }

    font.lists.resize(static_cast<size_t>(font.count));
    size_t at = tableAt;
    for (int glyph = 0; glyph < font.count; ++glyph) {
        bool inSequence = false;  // after the sequence marker only combining sequences follow
        for (;;) {
            if (!psf2) {
                if (at + 2 > d.size()) malformed("truncated Unicode table");
                const uint32_t v = static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8;
                at += 2;
                if (v == 0xFFFF) break;
                if (v == 0xFFFE) inSequence = true;
                else if (!inSequence) addMapping(font, glyph, v);
            } else {
                if (at >= d.size()) malformed("truncated Unicode table");
                const uint8_t lead = d[at];
                if (lead == 0xFF) { ++at; break; }
                if (lead == 0xFE) { ++at; inSequence = true; continue; }
                int extra = 0;
                uint32_t cp = 0;
                if (lead < 0x80) cp = lead;
                else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1Fu; extra = 1; }
                else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0Fu; extra = 2; }
                else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07u; extra = 3; }
                else malformed("bad UTF-8 in Unicode table");
                ++at;
                for (int k = 0; k < extra; ++k, ++at) {
                    if (at >= d.size() || (d[at] & 0xC0) != 0x80) malformed("bad UTF-8 in Unicode table");
                    cp = cp << 6 | (d[at] & 0x3Fu);
                }
                if (!inSequence) addMapping(font, glyph, cp);
            }
        }
    }
    return font;
}

// ---------------------------------------------------------------------------------------
// Hand-drawn bitmaps for characters the console fonts lack or get wrong. Drawn in the
// style of the fonts they complete: strokes two pixels wide, column 7 mostly free, the
// 8x8 capitals on rows 0-6, the 8x14 capitals on rows 2-11.

struct Drawn8 {
    uint32_t cp;
    const char* rows[8];
};

struct Drawn14 {
    uint32_t cp;
    const char* rows[14];
};

const Drawn8 kDrawn8[] = {
    {0x25BA, {"#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......", "........"}},
    {0x25C4, {"......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.", "........"}},
    {0x25B2, {"........", "...##...", "..####..", "..####..", ".######.", ".######.", "########", "........"}},
    {0x25BC, {"........", "########", ".######.", ".######.", "..####..", "..####..", "...##...", "........"}},
    {0x20A7, {"####....", "##.##...", "##.##.#.", "####.###", "##....#.", "##....#.", "##....##", "........"}},
    {0x221E, {"........", "........", ".##..##.", "##.##.##", "##.##.##", ".##..##.", "........", "........"}},
    {0x2229, {"........", "..###...", ".##.##..", "##...##.", "##...##.", "##...##.", "##...##.", "........"}},
    {0x2261, {"........", ".######.", "........", ".######.", "........", ".######.", "........", "........"}},
    {0x207F, {"##.##...", ".##.##..", ".##.##..", ".##.##..", "........", "........", "........", "........"}},
    {0x00B6, {".#######", "##.##.##", "##.##.##", ".####.##", "...##.##", "...##.##", "...##.##", "........"}},
    {0x2310, {"........", "........", "........", "#######.", "##......", "##......", "........", "........"}},
    // Greek letters of the 0xE0 row.
    {0x03B1, {"........", "........", ".###.##.", "##.###..", "##..#...", "##.###..", ".###.##.", "........"}},
    {0x0393, {"#######.", ".##...#.", ".##.....", ".##.....", ".##.....", ".##.....", "####....", "........"}},
    {0x03C0, {"........", "........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", "........"}},
    {0x03A3, {"#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.", "........"}},
    {0x03C3, {"........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....", "........"}},
    {0x03C4, {"........", "........", ".######.", "...##...", "...##...", "...##.#.", "....##..", "........"}},
    {0x03A6, {".######.", "...##...", "..####..", ".##..##.", "..####..", "...##...", ".######.", "........"}},
    {0x0398, {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...", "........"}},
    {0x03A9, {"..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.", "........"}},
    {0x03B4, {"...###..", "..##....", "...##...", ".#####..", "##..##..", "##..##..", ".####...", "........"}},
    {0x03C6, {".....##.", "....##..", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....", "##......"}},
    {0x03B5, {"........", "........", "..####..", ".##.....", ".#####..", ".##.....", "..####..", "........"}},
};

const Drawn14 kDrawn14[] = {
    {0x25BA, {"........", "#.......", "##......", "###.....", "#####...", "######..", "#######.",
              "######..", "#####...", "###.....", "##......", "#.......", "........", "........"}},
    {0x25C4, {"........", "......#.", ".....##.", "....###.", "..#####.", ".######.", "#######.",
              ".######.", "..#####.", "....###.", ".....##.", "......#.", "........", "........"}},
    {0x25B2, {"........", "........", "........", "...##...", "...##...", "..####..", "..####..",
              ".######.", ".######.", "########", "########", "........", "........", "........"}},
    {0x25BC, {"........", "........", "........", "########", "########", ".######.", ".######.",
              "..####..", "..####..", "...##...", "...##...", "........", "........", "........"}},
    {0x20A7, {"........", "........", "#####...", "##..##..", "##..##..", "#####...", "##....#.",
              "##...###", "##....#.", "##....#.", "##....#.", "##.....#", "........", "........"}},
    {0x221E, {"........", "........", "........", "........", "........", "........", ".##..##.",
              "##.##.##", "##.##.##", ".##..##.", "........", "........", "........", "........"}},
    {0x2229, {"........", "........", "........", "........", "........", "..###...", ".##.##..",
              "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "........", "........"}},
    {0x2261, {"........", "........", "........", "........", ".######.", "........", "........",
              ".######.", "........", "........", ".######.", "........", "........", "........"}},
    {0x207F, {"........", "........", "##.###..", ".##..##.", ".##..##.", ".##..##.", ".##..##.",
              "........", "........", "........", "........", "........", "........", "........"}},
    {0x00B6, {"........", "........", ".#######", "##.##.##", "##.##.##", "##.##.##", ".####.##",
              "...##.##", "...##.##", "...##.##", "...##.##", "...##.##", "........", "........"}},
    {0x2310, {"........", "........", "........", "........", "........", "........", "........",
              "#######.", "##......", "##......", "##......", "........", "........", "........"}},
};

template <typename Drawn>
bool findDrawn(const Drawn* table, size_t n, uint32_t cp, int height, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < n; ++i) {
        if (table[i].cp != cp) continue;
        out.assign(static_cast<size_t>(height), 0);
        for (int r = 0; r < height; ++r) {
            const char* row = table[i].rows[r];
            if (row == nullptr || std::strlen(row) != 8) fail("internal: bad hand-drawn row for " + codePointName(cp));
            for (int c = 0; c < 8; ++c) {
                if (row[c] == '#') out[static_cast<size_t>(r)] = static_cast<uint8_t>(out[static_cast<size_t>(r)] | (0x80 >> c));
            }
        }
        return true;
    }
    return false;
}

bool drawnGlyph(uint32_t cp, int height, std::vector<uint8_t>& out) {
    if (height == 8) return findDrawn(kDrawn8, std::size(kDrawn8), cp, 8, out);
    return findDrawn(kDrawn14, std::size(kDrawn14), cp, 14, out);
}

// Close alternatives tried before drawing a glyph by hand. They are accepted only if the
// font shows them as themselves (not blank, not a stand-in for another CP437 character).
struct Alternative {
    uint32_t cp;
    uint32_t alternatives[3];
};

const Alternative kAlternatives[] = {
    {0x25BA, {0x25B6, 0x25B8, 0}},  // ► : ▶ ▸
    {0x25C4, {0x25C0, 0x25C2, 0}},  // ◄ : ◀ ◂
    {0x25B2, {0x25B4, 0, 0}},       // ▲ : ▴
    {0x25BC, {0x25BE, 0, 0}},       // ▼ : ▾
    {0x2261, {0x2630, 0, 0}},       // ≡ : ☰
    {0x2229, {0x22C2, 0, 0}},       // ∩ : ⋂
    {0x00B6, {0x204B, 0, 0}},       // ¶ : ⁋
};

// Glyphs that a font lists under the wrong character. Uni2-VGA8 lists most of the Greek
// letters of code page 437 against glyphs showing something else (├ for Γ, ≡ for π,
// ÷ for φ, ß for α, ...), so those are drawn here instead.
struct Mislabelled {
    const char* file;
    uint32_t cp;
};

const Mislabelled kMislabelled[] = {
    {"Uni2-VGA8.psf.gz", 0x03B1}, {"Uni2-VGA8.psf.gz", 0x0393}, {"Uni2-VGA8.psf.gz", 0x03C0},
    {"Uni2-VGA8.psf.gz", 0x03A3}, {"Uni2-VGA8.psf.gz", 0x03C3}, {"Uni2-VGA8.psf.gz", 0x03C4},
    {"Uni2-VGA8.psf.gz", 0x03A6}, {"Uni2-VGA8.psf.gz", 0x0398}, {"Uni2-VGA8.psf.gz", 0x03A9},
    {"Uni2-VGA8.psf.gz", 0x03B4}, {"Uni2-VGA8.psf.gz", 0x03C6}, {"Uni2-VGA8.psf.gz", 0x03B5},
};

bool isMislabelled(const std::string& file, uint32_t cp) {
    for (const auto& m : kMislabelled) {
        if (file == m.file && cp == m.cp) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Box drawing. The double-line characters are composed from the font's own single-line
// geometry: the column band of │ and the row band of ─. A double vertical is two bands
// of the same width with one free column between them; a double horizontal is two rows
// with one free row between them.

struct BoxArms {
    uint32_t cp;
    int up, down, left, right;  // 0 none, 1 single, 2 double
};

const BoxArms kBoxArms[] = {
    {0x2500, 0, 0, 1, 1}, {0x2502, 1, 1, 0, 0}, {0x250C, 0, 1, 0, 1}, {0x2510, 0, 1, 1, 0},
    {0x2514, 1, 0, 0, 1}, {0x2518, 1, 0, 1, 0}, {0x251C, 1, 1, 0, 1}, {0x2524, 1, 1, 1, 0},
    {0x252C, 0, 1, 1, 1}, {0x2534, 1, 0, 1, 1}, {0x253C, 1, 1, 1, 1}, {0x2550, 0, 0, 2, 2},
    {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1}, {0x2554, 0, 2, 0, 2},
    {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0}, {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0}, {0x255C, 2, 0, 1, 0},
    {0x255D, 2, 0, 2, 0}, {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1}, {0x2560, 2, 2, 0, 2},
    {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0}, {0x2563, 2, 2, 2, 0}, {0x2564, 0, 1, 2, 2},
    {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2}, {0x2568, 2, 0, 1, 1},
    {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1}, {0x256C, 2, 2, 2, 2},
};

const BoxArms* boxArms(uint32_t cp) {
    for (const auto& b : kBoxArms) {
        if (b.cp == cp) return &b;
    }
    return nullptr;
}

struct Band {
    int lo = 0, hi = 0;
};

struct BoxGeometry {
    int height = 0;
    Band single, dblLeft, dblRight;   // columns of the verticals
    Band line, dblTop, dblBottom;     // rows of the horizontals
};

bool contiguousBits(unsigned bits, int width, Band& band) {
    int lo = -1, hi = -1;
    for (int i = 0; i < width; ++i) {
        if (bits & (1u << (width - 1 - i))) {
            if (lo < 0) lo = i;
            else if (hi != i - 1) return false;
            hi = i;
        }
    }
    if (lo < 0) return false;
    band = {lo, hi};
    return true;
}

BoxGeometry boxGeometry(const ConsoleFont& font) {
    BoxGeometry g;
    g.height = font.height;
    g.single = {3, 4};
    g.line = {font.height / 2, font.height / 2};
    bool ok = false;
    const auto vert = font.byCodePoint.find(0x2502);
    const auto horz = font.byCodePoint.find(0x2500);
    if (vert != font.byCodePoint.end() && horz != font.byCodePoint.end()) {
        const auto v = font.rows(vert->second.first);
        const auto h = font.rows(horz->second.first);
        unsigned rowMask = 0;
        for (int r = 0; r < font.height; ++r) {
            if (h[static_cast<size_t>(r)] == 0xFF) rowMask |= 1u << (font.height - 1 - r);
            else if (h[static_cast<size_t>(r)] != 0) rowMask = ~0u;  // not a clean line
        }
        ok = std::all_of(v.begin(), v.end(), [&](uint8_t row) { return row == v[0]; }) &&
             contiguousBits(v[0], 8, g.single) && rowMask != ~0u &&
             contiguousBits(rowMask, font.height, g.line);
    }
    const int w = g.single.hi - g.single.lo + 1;
    const int t = g.line.hi - g.line.lo + 1;
    g.dblLeft = {g.single.lo - 1, g.single.lo + w - 2};
    g.dblRight = {g.single.lo + w, g.single.lo + 2 * w - 1};
    g.dblTop = {g.line.lo - t, g.line.lo - 1};
    g.dblBottom = {g.line.hi + 1, g.line.hi + t};
    if (!ok || g.dblLeft.lo < 0 || g.dblRight.hi > 7 || g.dblTop.lo < 0 || g.dblBottom.hi >= font.height) {
        note(font.file + ": no usable │ and ─ glyphs, box drawing uses default geometry");
        g.single = {3, 4};
        g.line = {font.height / 2, font.height / 2};
        g.dblLeft = {2, 3};
        g.dblRight = {5, 6};
        g.dblTop = {g.line.lo - 1, g.line.lo - 1};
        g.dblBottom = {g.line.lo + 1, g.line.lo + 1};
    }
    return g;
}

std::vector<uint8_t> drawBox(const BoxGeometry& g, const BoxArms& a) {
    const int last = 7, bottom = g.height - 1;
    const int midX = 4, midY = g.height / 2;
    std::vector<uint8_t> rows(static_cast<size_t>(g.height), 0);
    auto fill = [&](Band ys, int x0, int x1) {
        for (int y = ys.lo; y <= ys.hi; ++y)
            for (int x = x0; x <= x1; ++x)
                rows[static_cast<size_t>(y)] = static_cast<uint8_t>(rows[static_cast<size_t>(y)] | (0x80 >> x));
    };
    auto fillColumns = [&](Band xs, int y0, int y1) { fill({y0, y1}, xs.lo, xs.hi); };

    const int vs = std::max(a.up, a.down);
    const int hs = std::max(a.left, a.right);
    const bool u = a.up != 0, d = a.down != 0, l = a.left != 0, r = a.right != 0;

    // Horizontal lines: each half runs from its cell edge to where it meets the verticals.
    // `toward` is whether a vertical arm leaves on this line's side (up for the top line,
    // down for the bottom one); with double lines both ways the line turns a corner there.
    auto horizontal = [&](Band ys, bool toward) {
        int leftEnd = last, rightStart = 0;
        if (vs == 0) {
            leftEnd = r ? last : midX;
            rightStart = l ? 0 : midX;
        } else if (vs == 1) {
            leftEnd = r ? last : g.single.hi;
            rightStart = l ? 0 : g.single.lo;
        } else if (hs == 1) {
            leftEnd = r ? last : (u && d ? g.dblLeft.hi : g.dblRight.hi);
            rightStart = l ? 0 : (u && d ? g.dblRight.lo : g.dblLeft.lo);
        } else {
            leftEnd = toward ? g.dblLeft.hi : (r ? last : g.dblRight.hi);
            rightStart = toward ? g.dblRight.lo : (l ? 0 : g.dblLeft.lo);
        }
        if (l) fill(ys, 0, leftEnd);
        if (r) fill(ys, rightStart, last);
    };
    if (hs == 1) horizontal(g.line, false);
    if (hs == 2) {
        horizontal(g.dblTop, u);
        horizontal(g.dblBottom, d);
    }

    auto vertical = [&](Band xs, bool toward) {
        int upEnd = bottom, downStart = 0;
        if (hs == 0) {
            upEnd = d ? bottom : midY;
            downStart = u ? 0 : midY;
        } else if (hs == 1) {
            upEnd = d ? bottom : g.line.hi;
            downStart = u ? 0 : g.line.lo;
        } else if (vs == 1) {
            upEnd = d ? bottom : (l && r ? g.dblTop.hi : g.dblBottom.hi);
            downStart = u ? 0 : (l && r ? g.dblBottom.lo : g.dblTop.lo);
        } else {
            upEnd = toward ? g.dblTop.hi : (d ? bottom : g.dblBottom.hi);
            downStart = toward ? g.dblBottom.lo : (u ? 0 : g.dblTop.lo);
        }
        if (u) fillColumns(xs, 0, upEnd);
        if (d) fillColumns(xs, downStart, bottom);
    };
    if (vs == 1) vertical(g.single, false);
    if (vs == 2) {
        vertical(g.dblLeft, l);
        vertical(g.dblRight, r);
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// Bitmap table for one console font

bool isBlank(const std::vector<uint8_t>& rows) {
    return std::all_of(rows.begin(), rows.end(), [](uint8_t v) { return v == 0; });
}

// Mirror inside the 7 columns the font uses, or all 8 if column 7 is in use.
std::vector<uint8_t> mirrored(const std::vector<uint8_t>& rows) {
    const bool wide = std::any_of(rows.begin(), rows.end(), [](uint8_t v) { return (v & 1) != 0; });
    std::vector<uint8_t> out(rows.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        unsigned v = 0;
        for (int c = 0; c < 8; ++c) {
            if (rows[r] & (0x80 >> c)) v |= 1u << c;  // reversed
        }
        if (!wide) v <<= 1;  // back into columns 0-6
        out[r] = static_cast<uint8_t>(v & 0xFF);
    }
    return out;
}

using BitmapTable = std::array<std::vector<uint8_t>, 256>;

BitmapTable buildBitmaps(const ConsoleFont& font) {
    BitmapTable table;
    const size_t h = static_cast<size_t>(font.height);
    const BoxGeometry geometry = boxGeometry(font);

    // Which CP437 byte (if any) each glyph belongs to as its own character.
    std::map<int, int> ownerOfGlyph;
    for (int b = 0; b < 256; ++b) {
        const auto it = font.byCodePoint.find(kCp437[b]);
        if (it != font.byCodePoint.end() && it->second.second == 0) ownerOfGlyph.emplace(it->second.first, b);
    }

    // Why the font's glyph for a code point cannot be used; empty if it can.
    auto problem = [&](uint32_t cp) -> std::string {
        const auto it = font.byCodePoint.find(cp);
        if (it == font.byCodePoint.end()) return "missing";
        const int glyph = it->second.first;
        if (isMislabelled(font.file, cp)) return "listed against a glyph that shows another character";
        if (it->second.second > 0 && cp != 0x00A0) {
            const uint32_t own = font.lists[static_cast<size_t>(glyph)][0];
            const auto owner = ownerOfGlyph.find(glyph);
            if (owner != ownerOfGlyph.end()) {
                return "only a stand-in (the glyph of " + byteName(owner->second) + " " + codePointName(own) + ")";
            }
        }
        if (cp != 0x0020 && cp != 0x00A0 && isBlank(font.rows(glyph))) return "blank";
        return {};
    };

    for (int b = 0; b < 256; ++b) {
        const uint32_t cp = kCp437[b];
        if (b == 0) {
            table[0].assign(h, 0);
            continue;
        }
        const std::string why = problem(cp);
        if (why.empty()) {
            table[static_cast<size_t>(b)] = font.rows(font.byCodePoint.at(cp).first);
            continue;
        }
        std::string report = font.file + ": " + byteName(b) + " " + codePointName(cp) + " " + why;
        std::vector<uint8_t> rows;
        // 1. a close alternative the font does have
        for (const auto& alt : kAlternatives) {
            if (alt.cp != cp) continue;
            for (uint32_t candidate : alt.alternatives) {
                if (candidate == 0) continue;
                const std::string altWhy = problem(candidate);
                if (altWhy.empty()) {
                    rows = font.rows(font.byCodePoint.at(candidate).first);
                    report += "; using " + codePointName(candidate);
                    break;
                }
                report += "; " + codePointName(candidate) + " " + altWhy;
            }
        }
        // 2. ⌐ is ¬ mirrored
        if (rows.empty() && cp == 0x2310 && problem(0x00AC).empty()) {
            rows = mirrored(font.rows(font.byCodePoint.at(0x00AC).first));
            report += "; using U+00AC mirrored";
        }
        // 3. box drawing from the font's line geometry
        if (rows.empty()) {
            if (const BoxArms* arms = boxArms(cp)) {
                rows = drawBox(geometry, *arms);
                report += "; composed from the font's line geometry";
            }
        }
        // 4. drawn by hand
        if (rows.empty() && drawnGlyph(cp, font.height, rows)) report += "; drawn by hand";
        if (rows.empty()) fail(font.file + ": no glyph for " + byteName(b) + " " + codePointName(cp) + " (" + why + ")");
        note(report);
        table[static_cast<size_t>(b)] = rows;
    }

    // The single-line box characters come from the font; the composed ones must join them.
    for (const auto& arms : kBoxArms) {
        if (std::max({arms.up, arms.down, arms.left, arms.right}) != 1) continue;
        const auto it = font.byCodePoint.find(arms.cp);
        if (it != font.byCodePoint.end() && font.rows(it->second.first) != drawBox(geometry, arms)) {
            note(font.file + ": " + codePointName(arms.cp) + " in the font differs from the composed line geometry");
        }
    }

    for (int b = 0; b < 256; ++b) {
        if (!blankByDesign(b) && isBlank(table[static_cast<size_t>(b)])) {
            fail(font.file + ": " + byteName(b) + " " + codePointName(kCp437[b]) + " came out blank");
        }
    }
    return table;
}

// ---------------------------------------------------------------------------------------
// Hershey fonts

struct Pt {
    int x = 0, y = 0;
};
using Stroke = std::vector<Pt>;

struct HGlyph {
    int left = 0, right = 0;
    std::vector<Stroke> strokes;
};

struct Bounds {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool empty = true;
};

Bounds bounds(const std::vector<Stroke>& strokes) {
    Bounds b;
    for (const auto& s : strokes) {
        for (const Pt& p : s) {
            if (b.empty) {
                b = {p.x, p.x, p.y, p.y, false};
            } else {
                b.minX = std::min(b.minX, p.x);
                b.maxX = std::max(b.maxX, p.x);
                b.minY = std::min(b.minY, p.y);
                b.maxY = std::max(b.maxY, p.y);
            }
        }
    }
    return b;
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path + ": cannot open (" + std::strerror(errno) + ")");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (in.bad()) fail(path + ": read error");
    return lines;
}

// A .jhf record: columns 0-4 the glyph number, 5-7 the number of coordinate pairs
// (the left/right pair included), then the pairs, each coordinate a character offset
// from 'R'. " R" lifts the pen. Long records continue on the following lines.
std::vector<HGlyph> readJhf(const std::string& path) {
    const std::vector<std::string> lines = readLines(path);
    std::vector<HGlyph> glyphs;
    size_t i = 0;
    while (i < lines.size()) {
        const size_t lineNo = i + 1;
        const std::string& header = lines[i++];
        if (header.find_first_not_of(" \t") == std::string::npos) continue;
        auto malformed = [&](const std::string& why) {
            fail(path + ":" + std::to_string(lineNo) + ": malformed record: " + why);
        };
        if (header.size() < 8) malformed("too short");
        const std::string countField = header.substr(5, 3);
        int count = 0;
        bool digits = false;
        for (char c : countField) {
            if (c == ' ' && !digits) continue;
            if (c < '0' || c > '9') malformed("bad pair count '" + countField + "'");
            count = count * 10 + (c - '0');
            digits = true;
        }
        if (!digits || count < 1) malformed("bad pair count '" + countField + "'");
        const size_t need = 2 * static_cast<size_t>(count);
        std::string data = header.substr(8);
        while (data.size() < need) {
            if (i >= lines.size()) malformed("file ends inside the record");
            data += lines[i++];
        }
        if (data.size() > need) {
            if (data.find_first_not_of(" \t", need) != std::string::npos) {
                malformed("more coordinates than the declared " + std::to_string(count) + " pairs");
            }
            data.resize(need);
        }
        HGlyph g;
        for (size_t k = 0; k < need; k += 2) {
            const char cx = data[k], cy = data[k + 1];
            if (cx == ' ' && cy == 'R') {
                if (k == 0) malformed("pen-up in place of the left/right pair");
                g.strokes.emplace_back();
                continue;
            }
            if (cx <= ' ' || cx > '~' || cy <= ' ' || cy > '~') malformed("bad coordinate character");
            const Pt p{cx - 'R', cy - 'R'};
            if (k == 0) {
                g.left = p.x;
                g.right = p.y;
                if (g.left > g.right) malformed("left bound right of the right bound");
                continue;
            }
            if (g.strokes.empty()) g.strokes.emplace_back();
            g.strokes.back().push_back(p);
        }
        g.strokes.erase(std::remove_if(g.strokes.begin(), g.strokes.end(), [](const Stroke& s) { return s.empty(); }),
                        g.strokes.end());
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

struct FontEntry {
    const char* name;
    const char* source;
    int weight;  // strokes drawn side by side in the heavier designs; used for accents
};

const FontEntry kFontTable[10] = {
    {"TRIP", "rowmant", 2},   {"LITT", "futural", 1}, {"SANS", "futuram", 2}, {"GOTH", "gothiceng", 2},
    {"SCRI", "scripts", 1},   {"SIMP", "rowmans", 1}, {"TSCR", "scriptc", 2}, {"LCOM", "rowmand", 2},
    {"EURO", "timesi", 2},    {"BOLD", "timesrb", 2},
};

// Sanity checks that the records really are ASCII 32..126 in order.
void checkAsciiOrder(const std::string& path, const std::vector<HGlyph>& ascii) {
    auto glyph = [&](char c) -> const HGlyph& { return ascii[static_cast<size_t>(c - 32)]; };
    auto bad = [&](const std::string& why) { fail(path + ": records are not ASCII 32..126 in order (" + why + ")"); };
    if (!glyph(' ').strokes.empty()) bad("the first record is not a space");
    const Bounds h = bounds(glyph('H').strokes), x = bounds(glyph('x').strokes);
    const Bounds dot = bounds(glyph('.').strokes), dash = bounds(glyph('-').strokes);
    const Bounds bar = bounds(glyph('|').strokes), under = bounds(glyph('_').strokes);
    if (h.empty || x.empty || dot.empty || dash.empty || bar.empty || under.empty) bad("a letter or mark has no strokes");
    const int capHeight = h.maxY - h.minY;
    if (capHeight < 10) bad("'H' is too small");
    if (x.minY <= h.minY) bad("'x' is as tall as 'H'");
    if (dot.maxY - dot.minY > capHeight / 4 || dot.minY < (h.minY + h.maxY) / 2) bad("'.' is not a small mark low down");
    if (dash.maxY - dash.minY > 2 || dash.maxX - dash.minX < 4) bad("'-' is not a flat line");
    if (bar.maxX - bar.minX > 2 || bar.maxY - bar.minY < capHeight) bad("'|' is not a tall line");
    if (under.maxY - under.minY > 2 || under.minY < h.maxY) bad("'_' is not a line under the baseline");
}

// Everything the glyph composition needs to know about a font.
struct Metrics {
    int capTop = 0, baseline = 0, descender = 0, xTop = 0;
    int weight = 1;
    std::vector<Stroke> dot;  // the dot of the font's 'i', centred on (0, 0)
};

enum class Accent { Acute, Grave, Circumflex, Diaeresis, Tilde, Ring, Cedilla };

std::vector<Stroke> translated(std::vector<Stroke> strokes, int dx, int dy) {
    for (auto& s : strokes)
        for (Pt& p : s) {
            p.x += dx;
            p.y += dy;
        }
    return strokes;
}

void append(std::vector<Stroke>& to, const std::vector<Stroke>& from) { to.insert(to.end(), from.begin(), from.end()); }

// Centre of the horizontal extent of the points within `band` units of the glyph's top
// (or bottom); on slanted designs this follows the slant.
int centreNear(const std::vector<Stroke>& strokes, bool top, int band) {
    const Bounds all = bounds(strokes);
    int lo = 0, hi = 0;
    bool any = false;
    for (const auto& s : strokes)
        for (const Pt& p : s) {
            const bool inside = top ? p.y <= all.minY + band : p.y >= all.maxY - band;
            if (!inside) continue;
            lo = any ? std::min(lo, p.x) : p.x;
            hi = any ? std::max(hi, p.x) : p.x;
            any = true;
        }
    if (!any) {
        lo = all.minX;
        hi = all.maxX;
    }
    return static_cast<int>(std::lround((lo + hi) / 2.0));
}

// Strokes of 'i' lying wholly above the x-height: the dot.
bool isDotStroke(const Stroke& s, int xTop) {
    return std::all_of(s.begin(), s.end(), [&](const Pt& p) { return p.y < xTop; });
}

std::vector<Stroke> accentStrokes(Accent accent, const HGlyph& base, const Metrics& m) {
    const Bounds b = bounds(base.strokes);
    const int band = std::max(2, (b.maxY - b.minY) / 3);
    std::vector<Stroke> out;
    auto heavy = [&](const Stroke& s, int dx, int dy) {
        out.push_back(s);
        for (int k = 1; k < m.weight; ++k) {
            Stroke copy = s;
            for (Pt& p : copy) {
                p.x += k * dx;
                p.y += k * dy;
            }
            out.push_back(copy);
        }
    };
    if (accent == Accent::Cedilla) {
        const int cx = centreNear(base.strokes, false, 1);
        const int y = b.maxY;
        out.push_back({{cx, y}, {cx, y + 2}, {cx + 1, y + 2}, {cx + 2, y + 3}, {cx + 2, y + 4}, {cx + 1, y + 5}, {cx - 1, y + 5}});
        return out;
    }
    const int cx = centreNear(base.strokes, true, band);
    const int y = b.minY - 2;  // bottom of the accent
    switch (accent) {
        case Accent::Acute: heavy({{cx - 1, y}, {cx + 2, y - 3}}, 1, 0); break;
        case Accent::Grave: heavy({{cx + 1, y}, {cx - 2, y - 3}}, 1, 0); break;
        case Accent::Circumflex: heavy({{cx - 3, y}, {cx, y - 3}, {cx + 3, y}}, 0, 1); break;
        case Accent::Tilde:
            heavy({{cx - 4, y - 1}, {cx - 3, y - 2}, {cx - 2, y - 2}, {cx, y - 1}, {cx + 2, y}, {cx + 3, y}, {cx + 4, y - 1}}, 0,
                  1);
            break;
        case Accent::Ring:
            out.push_back({{cx - 1, y - 4}, {cx + 1, y - 4}, {cx + 2, y - 3}, {cx + 2, y - 1}, {cx + 1, y},
                           {cx - 1, y}, {cx - 2, y - 1}, {cx - 2, y - 3}, {cx - 1, y - 4}});
            break;
        case Accent::Diaeresis: {
            const Bounds d = bounds(m.dot);
            const int half = (d.maxX - d.minX + 1) / 2;
            const int spread = half + (b.minY < m.xTop ? 3 : 2);
            const int dy = y + d.minY;  // dot bottom on the accent line
            append(out, translated(m.dot, cx - spread, dy - d.maxY));
            append(out, translated(m.dot, cx + spread, dy - d.maxY));
            break;
        }
        case Accent::Cedilla: break;
    }
    return out;
}

HGlyph withAccent(const HGlyph& base, Accent accent, const Metrics& m) {
    HGlyph g = base;
    append(g.strokes, accentStrokes(accent, base, m));
    return g;
}

// Two letters set side by side, the second touching (gap 0) or overlapping the first.
HGlyph ligature(const HGlyph& a, const HGlyph& b, int gap) {
    const Bounds ba = bounds(a.strokes), bb = bounds(b.strokes);
    const int dx = ba.maxX - bb.minX + gap;
    HGlyph g;
    g.strokes = a.strokes;
    append(g.strokes, translated(b.strokes, dx, 0));
    const int left = a.left, right = b.right + dx;
    const int centre = static_cast<int>(std::floor((left + right) / 2.0));
    g.strokes = translated(g.strokes, -centre, 0);
    g.left = left - centre;
    g.right = right - centre;
    return g;
}

// Turned upside down within the capital zone (¿ from ?, ¡ from !).
HGlyph turned(const HGlyph& base, const Metrics& m) {
    HGlyph g;
    g.left = -base.right;
    g.right = -base.left;
    for (const auto& s : base.strokes) {
        Stroke t;
        for (const Pt& p : s) t.push_back({-p.x, m.capTop + m.baseline - p.y});
        g.strokes.push_back(t);
    }
    return g;
}

// Raised, reduced and underlined (ª from a, º from o).
HGlyph ordinal(const HGlyph& base, const Metrics& m) {
    const double scale = 0.6;
    const int lift = m.capTop + static_cast<int>(std::lround((m.baseline - m.capTop) * 0.45));  // new baseline
    HGlyph g;
    for (const auto& s : base.strokes) {
        Stroke t;
        for (const Pt& p : s) {
            t.push_back({static_cast<int>(std::lround(p.x * scale)),
                         lift + static_cast<int>(std::lround((p.y - m.baseline) * scale))});
        }
        g.strokes.push_back(t);
    }
    const Bounds b = bounds(g.strokes);
    g.strokes.push_back({{b.minX, lift + 2}, {b.maxX, lift + 2}});
    g.left = static_cast<int>(std::lround(base.left * scale)) - 1;
    g.right = static_cast<int>(std::lround(base.right * scale)) + 1;
    return g;
}

struct BuiltFont {
    const FontEntry* entry = nullptr;
    std::array<HGlyph, 256> glyphs;
    std::array<bool, 256> present{};
    Metrics metrics;
};

BuiltFont buildStrokeFont(const FontEntry& entry, const std::string& dir) {
    const std::string path = dir + "/" + entry.source + ".jhf";
    std::vector<HGlyph> records = readJhf(path);
    if (records.size() < 95) {
        fail(path + ": only " + std::to_string(records.size()) + " glyph records, expected 95 (ASCII 32..126)");
    }
    if (records.size() > 95) note(baseName(path) + ": " + std::to_string(records.size() - 95) + " record(s) after '~' ignored");
    records.resize(95);
    checkAsciiOrder(path, records);

    BuiltFont font;
    font.entry = &entry;
    for (int c = 32; c <= 126; ++c) {
        font.glyphs[static_cast<size_t>(c)] = records[static_cast<size_t>(c - 32)];
        font.present[static_cast<size_t>(c)] = true;
    }
    auto ascii = [&](char c) -> const HGlyph& { return font.glyphs[static_cast<size_t>(static_cast<unsigned char>(c))]; };

    Metrics& m = font.metrics;
    const Bounds h = bounds(ascii('H').strokes);
    m.capTop = h.minY;
    m.baseline = h.maxY;
    m.descender = std::max({bounds(ascii('g').strokes).maxY, bounds(ascii('p').strokes).maxY, bounds(ascii('y').strokes).maxY});
    m.xTop = bounds(ascii('x').strokes).minY;
    m.weight = entry.weight;

    // The dot of 'i', and 'i' without it for ï î ì í.
    HGlyph dotlessI = ascii('i');
    dotlessI.strokes.clear();
    for (const auto& s : ascii('i').strokes) {
        if (isDotStroke(s, m.xTop)) m.dot.push_back(s);
        else dotlessI.strokes.push_back(s);
    }
    if (m.dot.empty() || dotlessI.strokes.empty()) {
        note(baseName(path) + ": cannot find the dot of 'i'; using a plain dot");
        dotlessI = ascii('i');
        m.dot = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    } else {
        const Bounds d = bounds(m.dot);
        m.dot = translated(m.dot, -static_cast<int>(std::floor((d.minX + d.maxX) / 2.0)),
                           -static_cast<int>(std::floor((d.minY + d.maxY) / 2.0)));
    }

    auto set = [&](int byte, const HGlyph& g) {
        font.glyphs[static_cast<size_t>(byte)] = g;
        font.present[static_cast<size_t>(byte)] = true;
    };
    auto accented = [&](int byte, char base, Accent accent) {
        set(byte, withAccent(base == 'i' ? dotlessI : ascii(base), accent, m));
    };

    accented(0x80, 'C', Accent::Cedilla);
    accented(0x81, 'u', Accent::Diaeresis);
    accented(0x82, 'e', Accent::Acute);
    accented(0x83, 'a', Accent::Circumflex);
    accented(0x84, 'a', Accent::Diaeresis);
    accented(0x85, 'a', Accent::Grave);
    accented(0x86, 'a', Accent::Ring);
    accented(0x87, 'c', Accent::Cedilla);
    accented(0x88, 'e', Accent::Circumflex);
    accented(0x89, 'e', Accent::Diaeresis);
    accented(0x8A, 'e', Accent::Grave);
    accented(0x8B, 'i', Accent::Diaeresis);
    accented(0x8C, 'i', Accent::Circumflex);
    accented(0x8D, 'i', Accent::Grave);
    accented(0x8E, 'A', Accent::Diaeresis);
    accented(0x8F, 'A', Accent::Ring);
    accented(0x90, 'E', Accent::Acute);
    set(0x91, ligature(ascii('a'), ascii('e'), 0));  // æ
    set(0x92, ligature(ascii('A'), ascii('E'), 0));  // Æ
    accented(0x93, 'o', Accent::Circumflex);
    accented(0x94, 'o', Accent::Diaeresis);
    accented(0x95, 'o', Accent::Grave);
    accented(0x96, 'u', Accent::Circumflex);
    accented(0x97, 'u', Accent::Grave);
    accented(0x98, 'y', Accent::Diaeresis);
    accented(0x99, 'O', Accent::Diaeresis);
    accented(0x9A, 'U', Accent::Diaeresis);
    {  // ¢: c with a vertical bar
        HGlyph g = ascii('c');
        const Bounds b = bounds(g.strokes);
        const int x = static_cast<int>(std::lround((b.minX + b.maxX) / 2.0));
        g.strokes.push_back({{x, b.minY - 2}, {x, b.maxY + 2}});
        set(0x9B, g);
    }
    {  // £: L with a bar across the stem
        HGlyph g = ascii('L');
        const Bounds b = bounds(g.strokes);
        const int y = (m.capTop + m.baseline) / 2;
        g.strokes.push_back({{b.minX - 2, y}, {b.minX + 5, y}});
        set(0x9C, g);
    }
    {  // ¥: Y with two bars across the stem
        HGlyph g = ascii('Y');
        const int x = centreNear(g.strokes, false, 1);
        const int y = (m.capTop + m.baseline) / 2 + 2;
        g.strokes.push_back({{x - 4, y}, {x + 4, y}});
        g.strokes.push_back({{x - 4, y + 3}, {x + 4, y + 3}});
        set(0x9D, g);
    }
    set(0x9E, ligature(ascii('P'), ascii('t'), 1));  // ₧
    set(0x9F, ascii('f'));                           // ƒ
    accented(0xA0, 'a', Accent::Acute);
    accented(0xA1, 'i', Accent::Acute);
    accented(0xA2, 'o', Accent::Acute);
    accented(0xA3, 'u', Accent::Acute);
    accented(0xA4, 'n', Accent::Tilde);
    accented(0xA5, 'N', Accent::Tilde);
    set(0xA6, ordinal(ascii('a'), m));     // ª
    set(0xA7, ordinal(ascii('o'), m));     // º
    set(0xA8, turned(ascii('?'), m));      // ¿
    set(0xAD, turned(ascii('!'), m));      // ¡
    set(0xE1, ligature(ascii('s'), ascii('s'), 1));  // ß, drawn as its spelling "ss"
    set(0xFF, ascii(' '));                 // no-break space
    return font;
}

// ---------------------------------------------------------------------------------------
// Output

class Writer {
public:
    void line(const std::string& s) { out_ << s << '\n'; }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

std::string bitmapRow(const std::vector<uint8_t>& rows) {
    std::string s = "{";
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r) s += ',';
        s += "0x" + hex(rows[r], 2);
    }
    return s + "}";
}

void writeBitmaps(Writer& w, const char* name, int height, const BitmapTable& table, const std::string& source) {
    w.line("// " + std::to_string(8) + "x" + std::to_string(height) + ", from " + source + ".");
    w.line("const uint8_t " + std::string(name) + "[256][" + std::to_string(height) + "] = {");
    for (int b = 0; b < 256; ++b) {
        w.line("    " + bitmapRow(table[static_cast<size_t>(b)]) + ",  // " + byteName(b) + " " + codePointName(kCp437[b]));
    }
    w.line("};");
    w.line("");
}

int8_t toInt8(int v, const std::string& what) {
    if (v <= -128 || v > 127) fail(what + ": coordinate " + std::to_string(v) + " out of range");
    return static_cast<int8_t>(v);
}

struct PackedGlyph {
    int left = 0, right = 0;
    size_t first = 0, count = 0;
    bool present = false;
};

void writeStrokeFont(Writer& w, const BuiltFont& font) {
    const std::string name = font.entry->name;
    const std::string what = std::string(font.entry->source) + ".jhf";
    std::vector<std::pair<int, int>> points;  // x == kPenUp (-128) marks a pen-up
    std::array<PackedGlyph, 256> packed{};
    for (int b = 0; b < 256; ++b) {
        PackedGlyph& p = packed[static_cast<size_t>(b)];
        if (!font.present[static_cast<size_t>(b)]) continue;
        const HGlyph& g = font.glyphs[static_cast<size_t>(b)];
        p.present = true;
        p.left = toInt8(g.left, what);
        p.right = toInt8(g.right, what);
        p.first = points.size();
        bool firstStroke = true;
        for (const auto& s : g.strokes) {
            if (s.empty()) continue;
            if (!firstStroke) points.emplace_back(-128, 0);
            firstStroke = false;
            for (const Pt& pt : s) points.emplace_back(toInt8(pt.x, what), toInt8(pt.y, what));
        }
        p.count = points.size() - p.first;
        if (p.count == 0) p.first = 0;
    }
    if (points.size() > 65535) {
        fail(what + ": " + std::to_string(points.size()) + " points do not fit the 16-bit glyph index");
    }
    note(what + " (" + name + "): " + std::to_string(points.size()) + " points, capTop " +
         std::to_string(font.metrics.capTop) + ", baseline " + std::to_string(font.metrics.baseline) + ", descender " +
         std::to_string(font.metrics.descender));

    w.line("// " + name + ", from " + what + ".");
    w.line("const StrokePoint kPoints_" + name + "[" + std::to_string(std::max<size_t>(points.size(), 1)) + "] = {");
    if (points.empty()) w.line("    {0, 0},");
    for (size_t i = 0; i < points.size(); i += 8) {
        std::string s = "   ";
        for (size_t k = i; k < std::min(points.size(), i + 8); ++k) {
            if (points[k].first == -128) s += " {kPenUp,0},";
            else s += " {" + std::to_string(points[k].first) + "," + std::to_string(points[k].second) + "},";
        }
        w.line(s);
    }
    w.line("};");
    w.line("");
    w.line("const StrokeGlyph kGlyphs_" + name + "[256] = {");
    for (int b = 0; b < 256; ++b) {
        const PackedGlyph& p = packed[static_cast<size_t>(b)];
        w.line("    {" + std::to_string(p.left) + "," + std::to_string(p.right) + "," + std::to_string(p.first) + "," +
               std::to_string(p.count) + "," + (p.present ? "true" : "false") + "},  // " + byteName(b));
    }
    w.line("};");
    w.line("");
}

void writeOutput(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) fail(temp + ": cannot create (" + std::strerror(errno) + ")");
        out << text;
        out.flush();
        if (!out) fail(temp + ": write error");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        fail(path + ": cannot replace (" + why + ")");
    }
}

int usage() {
    std::fprintf(stderr, "usage: fontgen --hershey-dir DIR --console-dir DIR -o OUT.cpp [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string hersheyDir, consoleDir, outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& to) {
            if (i + 1 >= argc) return false;
            to = argv[++i];
            return true;
        };
        if (arg == "--hershey-dir") {
            if (!value(hersheyDir)) return usage();
        } else if (arg == "--console-dir") {
            if (!value(consoleDir)) return usage();
        } else if (arg == "-o") {
            if (!value(outPath)) return usage();
        } else if (arg == "--verbose") {
            g_verbose = true;
        } else {
            return usage();
        }
    }
    if (hersheyDir.empty() || consoleDir.empty() || outPath.empty()) return usage();

    try {
        const ConsoleFont vga8 = loadConsoleFont(consoleDir + "/Uni2-VGA8.psf.gz", 8);
        const ConsoleFont vga14 = loadConsoleFont(consoleDir + "/Uni2-VGA14.psf.gz", 14);
        const BitmapTable bitmap8 = buildBitmaps(vga8);
        const BitmapTable bitmap14 = buildBitmaps(vga14);

        std::vector<BuiltFont> strokeFonts;
        for (const auto& entry : kFontTable) strokeFonts.push_back(buildStrokeFont(entry, hersheyDir));

        Writer w;
        w.line("// Generated by tools/fontgen from Debian's console fonts (console-setup-linux) and");
        w.line("// Hershey fonts (hershey-fonts-data). Do not edit.");
        w.line("#include \"platform/font_data.h\"");
        w.line("");
        w.line("namespace qm::fontdata {");
        w.line("");
        writeBitmaps(w, "kBitmap8x8", 8, bitmap8, vga8.file);
        writeBitmaps(w, "kBitmap8x14", 14, bitmap14, vga14.file);
        w.line("namespace {");
        w.line("");
        for (const auto& font : strokeFonts) writeStrokeFont(w, font);
        w.line("}  // namespace");
        w.line("");
        w.line("const StrokeFont kStrokeFonts[10] = {");
        for (const auto& font : strokeFonts) {
            const std::string name = font.entry->name;
            w.line("    {\"" + name + "\", \"" + font.entry->source + "\", kGlyphs_" + name + ", kPoints_" + name + ", " +
                   std::to_string(font.metrics.capTop) + ", " + std::to_string(font.metrics.baseline) + ", " +
                   std::to_string(font.metrics.descender) + "},");
        }
        w.line("};");
        w.line("");
        w.line("}  // namespace qm::fontdata");
        writeOutput(outPath, w.str());
    } catch (const Failure& f) {
        std::fprintf(stderr, "fontgen: %s\n", f.message.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
