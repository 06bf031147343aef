// Text on the software EGA device: the 8 x 8 bitmap font, the ten stroked fonts, the
// video BIOS character write in the 8 x 14 font. All text is code page 437 bytes.
#include <algorithm>
#include <bit>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/font_data.h"
#include "platform/graphics_device.h"
#include "platform/spread_bits.h"

namespace qm {

namespace {

// Character sizes 1-10 scale a stroked font's natural size (size 4) by these ratios.
constexpr int kSizeNum[11] = {1, 3, 2, 3, 1, 4, 5, 2, 5, 3, 4};
constexpr int kSizeDen[11] = {1, 5, 3, 4, 1, 3, 3, 1, 2, 1, 1};

// Natural size of each stroked font, in pixels at character size 4:
//  height   what TextHeight reports; with top justification the baseline lies this far
//           below the reference point, and the capitals rise from it by cap pixels;
//  cap      the height of a capital letter;
//  aspect   horizontal scale against the vertical one (EGA pixels are taller than wide).
struct StrokeMetrics {
    int height;
    double cap;
    double aspect;
};
constexpr StrokeMetrics kStrokeMetrics[10] = {
    {25, 19.0, 0.80},  // 1 triplex
    {9, 6.5, 0.70},    // 2 small
    {27, 21.0, 0.80},  // 3 sans serif
    {27, 21.0, 0.80},  // 4 gothic
    {32, 24.0, 0.80},  // 5 script
    {30, 23.0, 0.80},  // 6 simplex
    {25, 19.0, 0.80},  // 7 triplex script
    {32, 24.0, 0.80},  // 8 complex
    {40, 30.0, 0.80},  // 9 european
    {56, 38.0, 0.72},  // 10 bold
};

constexpr const char* kFontFileNames[kFontCount] = {"", "trip", "litt", "sans", "goth", "scri",
                                                   "simp", "tscr", "lcom", "euro", "bold"};

const fontdata::StrokeFont& StrokeFontOf(int font) { return fontdata::kStrokeFonts[std::clamp(font, 1, 10) - 1]; }

}  // namespace

void GraphicsDevice::SetTextStyle(int font, int direction, int charSize) {
    if (font < 0 || font >= kFontCount) {
        result_ = grInvalidFont;
        return;
    }
    text_.font = font;
    text_.direction = direction == VertDir ? VertDir : HorizDir;
    text_.charSize = std::clamp(charSize, 0, 10);
    userSizeActive_ = text_.charSize == kUserCharSize;
}

void GraphicsDevice::SetUserCharSize(int multX, int divX, int multY, int divY) {
    if (multX <= 0 || divX <= 0 || multY <= 0 || divY <= 0) {
        result_ = grError;
        return;
    }
    userMultX_ = multX;
    userDivX_ = divX;
    userMultY_ = multY;
    userDivY_ = divY;
    userSizeActive_ = true;
    text_.charSize = kUserCharSize;
}

void GraphicsDevice::SetTextJustify(int horiz, int vert) {
    if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
        result_ = grError;
        return;
    }
    text_.horiz = horiz;
    text_.vert = vert;
}

int GraphicsDevice::InstallUserFont(std::string_view name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() > 4 && n.substr(n.size() - 4) == ".chr") n.resize(n.size() - 4);
    for (int f = 1; f < kFontCount; ++f)
        if (n == kFontFileNames[f]) return f;
    result_ = grInvalidFont;
    return grInvalidFont;
}

double GraphicsDevice::StrokeScaleY() const {
    const StrokeMetrics& m = kStrokeMetrics[text_.font - 1];
    const auto& f = StrokeFontOf(text_.font);
    const double perUnit = m.cap / std::max(1, f.baseline - f.capTop);
    if (userSizeActive_) return perUnit * userMultY_ / userDivY_;
    return perUnit * kSizeNum[text_.charSize] / kSizeDen[text_.charSize];
}

double GraphicsDevice::StrokeScaleX() const {
    const StrokeMetrics& m = kStrokeMetrics[text_.font - 1];
    const auto& f = StrokeFontOf(text_.font);
    const double perUnit = m.cap * m.aspect / std::max(1, f.baseline - f.capTop);
    if (userSizeActive_) return perUnit * userMultX_ / userDivX_;
    return perUnit * kSizeNum[text_.charSize] / kSizeDen[text_.charSize];
}

namespace {

int BitmapScale(int charSize) { return charSize < 1 ? 1 : charSize; }

// Advance of one stroked glyph in pixels, rounded.
int GlyphAdvance(const fontdata::StrokeFont& f, uint8_t ch, double scaleX) {
    const auto& g = f.glyphs[ch];
    if (!g.present) return 0;
    return RoundToInt((g.right - g.left) * scaleX);
}

}  // namespace

int GraphicsDevice::TextWidth(std::string_view text) const {
    if (text_.font == DefaultFont) return static_cast<int>(text.size()) * 8 * BitmapScale(text_.charSize);
    const auto& f = StrokeFontOf(text_.font);
    const double sx = StrokeScaleX();
    int w = 0;
    for (char c : text) w += GlyphAdvance(f, static_cast<uint8_t>(c), sx);
    return w;
}

int GraphicsDevice::TextHeight(std::string_view) const {
    if (text_.font == DefaultFont) return 8 * BitmapScale(text_.charSize);
    const int h = kStrokeMetrics[text_.font - 1].height;
    if (userSizeActive_) return h * userMultY_ / userDivY_;
    return h * kSizeNum[text_.charSize] / kSizeDen[text_.charSize];
}

void GraphicsDevice::OutText(std::string_view text) {
    DrawText(cpX_, cpY_, text);
    if (text_.direction == HorizDir && text_.horiz == LeftText) cpX_ = std::clamp(cpX_ + TextWidth(text), -32768, 32767);
}

void GraphicsDevice::OutTextXY(int x, int y, std::string_view text) { DrawText(x, y, text); }

void GraphicsDevice::DrawText(int x, int y, std::string_view text) {
    if (text.empty()) return;
    x = std::clamp(x, -32768, 32767) + viewport_.x1;
    y = std::clamp(y, -32768, 32767) + viewport_.y1;
    if (text_.font == DefaultFont)
        DrawBitmapText(x, y, text);
    else
        DrawStrokedText(x, y, text);
    Touch();
}

// The 8 x 8 font: each font pixel an n x n block. A character is drawn only when its
// whole cell lies inside the clip rectangle.
void GraphicsDevice::DrawBitmapText(int x, int y, std::string_view text) {
    const int n = BitmapScale(text_.charSize);
    const int cell = 8 * n;
    const int w = TextWidth(text), h = cell;
    uint8_t* page = Active();
    const ClipRect c = clip_;
    auto cellFits = [&](int cx, int cy) { return cx >= c.x0 && cy >= c.y0 && cx + cell - 1 <= c.x1 && cy + cell - 1 <= c.y1; };
    auto block = [&](int px, int py) {
        for (int yy = py; yy < py + n; ++yy) std::fill_n(page + yy * kScreenWidth + px, n, colour_);
    };

    if (text_.direction == HorizDir) {
        const int left = x - (text_.horiz == CenterText ? w / 2 : text_.horiz == RightText ? w : 0);
        const int top = y - (text_.vert == CenterText ? h / 2 : text_.vert == BottomText ? h - 1 : 0);
        for (size_t i = 0; i < text.size(); ++i) {
            const int cx = left + static_cast<int>(i) * cell;
            if (!cellFits(cx, top)) continue;
            const uint8_t* glyph = fontdata::kBitmap8x8[static_cast<uint8_t>(text[i])];
            if (n == 1) {
                // A row of the glyph at a time: its pixels in the colour, the page's between.
                const uint64_t ink = uint64_t{0x0101010101010101} * colour_;
                for (int gy = 0; gy < 8; ++gy) {
                    const uint64_t sel = kSpreadBits[glyph[gy]] * 0xFF;
                    uint8_t* row = page + (top + gy) * kScreenWidth + cx;
                    uint64_t d;
                    std::memcpy(&d, row, 8);
                    d = (d & ~sel) | (ink & sel);
                    std::memcpy(row, &d, 8);
                }
                continue;
            }
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx)
                    if (glyph[gy] & (0x80 >> gx)) block(cx + gx * n, top + gy * n);
        }
        return;
    }
    // Vertical: the text reads upwards, each glyph turned a quarter anticlockwise (its
    // top towards the left). The string lies below the reference point for left
    // justification; the glyph cells lie left of it for top justification.
    const int boxTop = y - (text_.horiz == CenterText ? w / 2 : text_.horiz == RightText ? w : 0);
    const int left = x - (text_.vert == TopText ? h : text_.vert == CenterText ? h / 2 : 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const int cy = boxTop + w - static_cast<int>(i + 1) * cell;
        if (!cellFits(left, cy)) continue;
        const uint8_t* glyph = fontdata::kBitmap8x8[static_cast<uint8_t>(text[i])];
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx)
                if (glyph[gy] & (0x80 >> gx)) block(left + gy * n, cy + (7 - gx) * n);
    }
}

// Stroked fonts: each glyph's strokes drawn as solid one-pixel lines in copy mode. The
// bold font's letters are outlines instead: closed shapes that a flood fill can fill.
void GraphicsDevice::DrawStrokedText(int x, int y, std::string_view text) {
    const auto& f = StrokeFontOf(text_.font);
    const double sx = StrokeScaleX(), sy = StrokeScaleY();
    const int w = TextWidth(text), h = TextHeight(text);
    // Along the string: offset of its start; across it: offset of the baseline.
    const int along = text_.horiz == CenterText ? -w / 2 : text_.horiz == RightText ? -w : 0;
    const int base = text_.vert == TopText ? h : text_.vert == CenterText ? h / 2 : 0;
    const bool vertical = text_.direction == VertDir;
    const int boxTop = y + along;

    std::vector<Segment> segments;
    int pen = along;
    for (char ch : text) {
        const auto code = static_cast<uint8_t>(ch);
        const auto& g = f.glyphs[code];
        if (!g.present) continue;
        bool penDown = false;
        int lastX = 0, lastY = 0;
        for (int i = 0; i < g.count; ++i) {
            const auto& p = f.points[g.first + i];
            if (p.x == fontdata::kPenUp) {
                penDown = false;
                continue;
            }
            // Position in the text's own frame: u along the string, v down from the
            // reference line.
            const double u = pen + (p.x - g.left) * sx;
            const double v = base + (p.y - f.baseline) * sy;
            int px, py;
            if (vertical) {
                // Turned a quarter anticlockwise: the string rises from the bottom of
                // its box, whose top is the reference point for left justification.
                px = x + RoundToInt(v);
                py = boxTop + w - RoundToInt(u - along);
            } else {
                px = x + RoundToInt(u);
                py = y + RoundToInt(v);
            }
            if (penDown) segments.push_back({lastX, lastY, px, py});
            lastX = px;
            lastY = py;
            penDown = true;
        }
        pen += GlyphAdvance(f, code, sx);
    }
    if (text_.font == BoldFont) {
        const double cap = (f.baseline - f.capTop) * sy;
        DrawOutlinedStrokes(segments, std::max(1, RoundToInt(cap * 0.07)));
        return;
    }
    SolidSegmentsAbs(segments);
}

// The strokes laid down with a round pen of the given radius into a mask; the mask's
// edge pixels are drawn, its inside left alone.
void GraphicsDevice::DrawOutlinedStrokes(const std::vector<Segment>& segments, int radius) {
    if (segments.empty()) return;
    const ClipRect box = BoundsOf(segments);
    int x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    // Only what can show matters: the clip rectangle and a pixel around it.
    x0 = std::max(x0 - radius, clip_.x0 - 1);
    y0 = std::max(y0 - radius, clip_.y0 - 1);
    x1 = std::min(x1 + radius, clip_.x1 + 1);
    y1 = std::min(y1 + radius, clip_.y1 + 1);
    if (x0 > x1 || y0 > y1) return;
    const int mw = x1 - x0 + 1, mh = y1 - y0 + 1;
    // The mask has a clear border a pixel wide all round, so that every pixel of the
    // area has four neighbours to look at.
    const int pitch = mw + 2;
    std::vector<uint8_t>& mask = strokeMask_;
    mask.assign(static_cast<size_t>(pitch) * static_cast<size_t>(mh + 2), 0);
    auto maskRow = [&](int y) { return &mask[static_cast<size_t>(y - y0 + 1) * pitch + 1]; };
    // Each stroke is a capsule: the points within the radius of the segment. Its
    // crossing with a row of pixel centres is one run, found from the two end discs and
    // the band between them.
    const double rr = radius + 0.5;
    for (const Segment& s : segments) {
        const double ax = s.x0, ay = s.y0, bx = s.x1, by = s.y1;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy, len = std::sqrt(len2);
        const int top = std::max(y0, static_cast<int>(std::floor(std::min(ay, by) - rr)));
        const int bottom = std::min(y1, static_cast<int>(std::ceil(std::max(ay, by) + rr)));
        for (int y = top; y <= bottom; ++y) {
            double lo = 1e18, hi = -1e18;
            auto disc = [&](double cx, double cy) {
                const double v = y - cy;
                if (std::fabs(v) > rr) return;
                const double h = std::sqrt(rr * rr - v * v);
                lo = std::min(lo, cx - h);
                hi = std::max(hi, cx + h);
            };
            disc(ax, ay);
            disc(bx, by);
            if (len2 > 0) {
                // Along the segment 0 <= ((x-ax)dx + (y-ay)dy) / len2 <= 1, and across it
                // |dx (y-ay) - dy (x-ax)| <= rr len: both linear in x.
                double from = -1e18, to = 1e18;
                auto within = [&](double k, double c, double min, double max) {
                    // min <= k x + c <= max
                    if (std::fabs(k) < 1e-12) {
                        if (c < min || c > max) from = 1e18, to = -1e18;
                        return;
                    }
                    double a = (min - c) / k, b = (max - c) / k;
                    if (a > b) std::swap(a, b);
                    from = std::max(from, a);
                    to = std::min(to, b);
                };
                within(dx, -ax * dx + (y - ay) * dy, 0, len2);
                within(-dy, dx * (y - ay) + dy * ax, -rr * len, rr * len);
                if (from <= to) {
                    lo = std::min(lo, from);
                    hi = std::max(hi, to);
                }
            }
            // A row the capsule misses leaves lo above hi (still at their starting
            // values, far outside any int); the run is clipped to the mask before it
            // becomes whole pixels.
            const double left = std::max<double>(x0, std::ceil(lo)), right = std::min<double>(x1, std::floor(hi));
            if (left > right) continue;
            const int xa = static_cast<int>(left), xb = static_cast<int>(right);
            std::memset(maskRow(y) + (xa - x0), 1, static_cast<size_t>(xb - xa + 1));
        }
    }
    // The outline: the pixels of the mask with a neighbour outside it, found eight at a
    // time (each byte of the mask is 0 or 1, so the bytes of a word combine bit by bit).
    auto eight = [](const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = maskRow(y);
        int mx = 0;
        for (; mx + 8 <= mw; mx += 8) {
            const uint64_t in = eight(row + mx);
            if (in == 0) continue;
            uint64_t edge = in & ~(eight(row + mx - 1) & eight(row + mx + 1) & eight(row + mx - pitch) &
                                   eight(row + mx + pitch));
            while (edge) {
                PlotAbs(x0 + mx + std::countr_zero(edge) / 8, y, colour_, false);
                edge &= edge - 1;
            }
        }
        for (; mx < mw; ++mx)
            if (row[mx] && (!row[mx - 1] || !row[mx + 1] || !row[mx - pitch] || !row[mx + pitch]))
                PlotAbs(x0 + mx, y, colour_, false);
    }
}

void GraphicsDevice::BiosWriteChar(int page, uint8_t ch, uint8_t colour) {
    if (page < 0 || page >= kPageCount) return;
    const int row = biosCursor_[page][0], col = biosCursor_[page][1];
    if (row < 0 || row >= kScreenHeight / 14 || col < 0 || col >= kScreenWidth / 8) return;
    uint8_t* p = pages_[page].data();
    const uint8_t* glyph = fontdata::kBitmap8x14[ch];
    const bool xorMode = colour & 0x80;
    const auto fg = static_cast<uint8_t>(colour & kMaxColour);
    for (int gy = 0; gy < 14; ++gy) {
        uint8_t* dst = p + (row * 14 + gy) * kScreenWidth + col * 8;
        for (int gx = 0; gx < 8; ++gx) {
            const bool on = glyph[gy] & (0x80 >> gx);
            if (xorMode) {
                if (on) dst[gx] = static_cast<uint8_t>(dst[gx] ^ fg);
            } else {
                dst[gx] = on ? fg : uint8_t{0};
            }
        }
    }
    ++pageVersion_[page];
}

}  // namespace qm
