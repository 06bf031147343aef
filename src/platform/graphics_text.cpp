// Text on the software EGA device: the 8 x 8 bitmap font, the ten stroked fonts, the
// video BIOS character write in the 8 x 14 font. All text is code page 437 bytes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/font_data.h"
#include "platform/graphics_device.h"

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
    {11, 8.5, 0.80},   // 2 small
    {27, 21.0, 0.80},  // 3 sans serif
    {27, 21.0, 0.80},  // 4 gothic
    {32, 24.0, 0.80},  // 5 script
    {30, 23.0, 0.80},  // 6 simplex
    {25, 19.0, 0.80},  // 7 triplex script
    {32, 24.0, 0.80},  // 8 complex
    {40, 30.0, 0.80},  // 9 european
    {45, 34.0, 0.80},  // 10 bold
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
    return static_cast<int>(std::lround((g.right - g.left) * scaleX));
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

// Stroked fonts: each glyph's strokes drawn as solid one-pixel lines in copy mode.
void GraphicsDevice::DrawStrokedText(int x, int y, std::string_view text) {
    const auto& f = StrokeFontOf(text_.font);
    const double sx = StrokeScaleX(), sy = StrokeScaleY();
    const int w = TextWidth(text), h = TextHeight(text);
    // Along the string: offset of its start; across it: offset of the baseline.
    const int along = text_.horiz == CenterText ? -w / 2 : text_.horiz == RightText ? -w : 0;
    const int base = text_.vert == TopText ? h : text_.vert == CenterText ? h / 2 : 0;
    const bool vertical = text_.direction == VertDir;
    const int boxTop = y + along;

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
                px = x + static_cast<int>(std::lround(v));
                py = boxTop + w - static_cast<int>(std::lround(u - along));
            } else {
                px = x + static_cast<int>(std::lround(u));
                py = y + static_cast<int>(std::lround(v));
            }
            if (penDown) PatternLineAbs(lastX, lastY, px, py, 0xFFFF, colour_, false);
            lastX = px;
            lastY = py;
            penDown = true;
        }
        pen += GlyphAdvance(f, code, sx);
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
