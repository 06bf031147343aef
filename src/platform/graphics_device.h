// A software EGA graphics device: two pages of 640 x 350 colour indices and a 16-entry
// palette of EGA colour values, drawn with the operations of the classic DOS graphics
// library under that library's own names (SetColor, Line, PutImage, ...).
//
// Coordinates given to the drawing operations are relative to the viewport, and clipped
// to it when clipping is on. Everything draws on the active page; the visual page is the
// one a back end shows. Page contents are colour indices; the palette maps them to colours
// only when the page is shown or saved, so a palette change recolours both pages at once.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;

// A coordinate rounded to the nearest whole pixel, halves away from zero, exactly as
// std::lround, but without a library call for the values drawing meets.
inline int RoundToInt(double v) {
    if (!(v > -1e9 && v < 1e9)) return static_cast<int>(std::lround(v));
    const auto whole = static_cast<long long>(v);  // toward zero
    const double rest = v - static_cast<double>(whole);  // exact
    return static_cast<int>(whole + (rest >= 0.5) - (rest <= -0.5));
}
constexpr int kPageCount = 2;
constexpr int kPageBytes = kScreenWidth * kScreenHeight;
constexpr int kMaxColour = 15;

// Write modes for Line, Rectangle and DrawPoly, and the PutImage operations.
enum PutOp : int { CopyPut = 0, XorPut = 1, OrPut = 2, AndPut = 3, NotPut = 4 };

enum LineStyle : int { SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4 };
enum LineThickness : int { NormWidth = 1, ThickWidth = 3 };

enum FillStyle : int {
    EmptyFill = 0, SolidFill, LineFill, LtSlashFill, SlashFill, BkSlashFill, LtBkSlashFill,
    HatchFill, XHatchFill, InterleaveFill, WideDotFill, CloseDotFill, UserFill
};

enum Font : int {
    DefaultFont = 0, TriplexFont, SmallFont, SansSerifFont, GothicFont, ScriptFont,
    SimplexFont, TriplexScriptFont, ComplexFont, EuropeanFont, BoldFont
};
constexpr int kFontCount = 11;

enum TextDirection : int { HorizDir = 0, VertDir = 1 };
enum TextJustify : int { LeftText = 0, CenterText = 1, RightText = 2, BottomText = 0, TopText = 2 };
constexpr int kUserCharSize = 0;

enum GraphResultCode : int { grOk = 0, grError = -11, grInvalidFont = -13 };

// Line patterns are read from the least significant bit: bit 0 lights the first pixel of a
// line, bit 1 the second, and so on, restarting at every line. The built-in styles, as
// the screens of the era show them from a line's start: dotted 2 off, 2 on; centre 3 off,
// 6 on, 3 off, 4 on; dashed 3 off, 5 on, 3 off, 5 on (the words 3333, 1E3F and 1F1F
// read from the least significant bit, each begun a little way into its cycle).
constexpr std::array<uint16_t, 4> kLinePatterns = {0xFFFF, 0xCCCC, 0xF1F8, 0xF8F8};

using FillPatternType = std::array<uint8_t, 8>;
extern const std::array<FillPatternType, 12> kFillPatterns;

struct PointType {
    int x = 0;
    int y = 0;
};

struct ViewPortType {
    int x1 = 0, y1 = 0, x2 = kScreenWidth - 1, y2 = kScreenHeight - 1;
    bool clip = true;
};

struct LineSettingsType {
    int lineStyle = SolidLn;
    uint16_t pattern = 0xFFFF;
    int thickness = NormWidth;
};

struct FillSettingsType {
    int pattern = SolidFill;
    int color = kMaxColour;
};

// A whole palette: a count byte and 16 EGA colour values. In SetAllPalette an entry
// of -1 leaves that colour unchanged.
struct PaletteType {
    uint8_t size = 16;
    std::array<int8_t, 16> colors{};
};
extern const PaletteType kDefaultPalette;

struct TextSettingsType {
    int font = DefaultFont;
    int direction = HorizDir;
    int charSize = 1;
    int horiz = LeftText;
    int vert = TopText;
};

class GraphicsDevice {
public:
    GraphicsDevice();  // in text mode, both pages clear, the defaults set

    // --- modes and pages -------------------------------------------------------------
    void InitGraph();       // graphics mode, both pages cleared, defaults
    void GraphDefaults();   // viewport, position, palette, colours, styles, text
    void ClearDevice();     // active page to colour 0, position to (0, 0)
    void RestoreCrtMode();  // back to text mode; the pages keep their contents
    void SetGraphMode();    // back to graphics mode after RestoreCrtMode, with defaults
    void CloseGraph();      // leave graphics mode for good
    bool InGraphicsMode() const { return graphicsMode_; }
    int GraphResult();      // the last error code, then grOk

    void SetActivePage(int page);
    void SetVisualPage(int page);
    int GetActivePage() const { return activePage_; }
    int GetVisualPage() const { return visualPage_; }

    // --- viewport and current position -----------------------------------------------
    void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
    ViewPortType GetViewSettings() const { return viewport_; }
    void ClearViewPort();
    void MoveTo(int x, int y);
    void MoveRel(int dx, int dy);
    int GetX() const { return cpX_; }
    int GetY() const { return cpY_; }
    int GetMaxX() const { return kScreenWidth - 1; }
    int GetMaxY() const { return kScreenHeight - 1; }
    void GetAspectRatio(int& xasp, int& yasp) const;

    // --- colours and palette ---------------------------------------------------------
    void SetColor(int colour);
    int GetColor() const { return colour_; }
    int GetMaxColor() const { return kMaxColour; }
    void SetPalette(int index, int value);
    void SetAllPalette(const PaletteType& palette);
    PaletteType GetPalette() const;
    PaletteType GetDefaultPalette() const { return kDefaultPalette; }

    // --- attributes ------------------------------------------------------------------
    void SetWriteMode(int mode);
    int GetWriteMode() const { return writeMode_; }
    void SetLineStyle(int style, uint16_t pattern, int thickness);
    LineSettingsType GetLineSettings() const { return line_; }
    void SetFillStyle(int pattern, int colour);
    void SetFillPattern(const FillPatternType& pattern, int colour);
    FillSettingsType GetFillSettings() const { return fill_; }
    FillPatternType GetFillPattern() const { return userPattern_; }

    // --- drawing ---------------------------------------------------------------------
    void PutPixel(int x, int y, int colour);
    int GetPixel(int x, int y) const;
    void Line(int x1, int y1, int x2, int y2);
    void LineTo(int x, int y);
    void LineRel(int dx, int dy);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Bar(int x1, int y1, int x2, int y2);
    void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top);
    void DrawPoly(std::span<const PointType> points);
    void FillPoly(std::span<const PointType> points);
    void Circle(int x, int y, int radius);
    void Arc(int x, int y, int startAngle, int endAngle, int radius);
    void Ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
    void FillEllipse(int x, int y, int xRadius, int yRadius);
    void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
    void Sector(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
    void FloodFill(int x, int y, int border);

    // --- text --------------------------------------------------------------------------
    void SetTextStyle(int font, int direction, int charSize);
    void SetUserCharSize(int multX, int divX, int multY, int divY);
    void SetTextJustify(int horiz, int vert);
    TextSettingsType GetTextSettings() const { return text_; }
    void OutText(std::string_view text);
    void OutTextXY(int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;
    // The font number of a built-in font by its file name ("bold", "trip.chr", ...),
    // or grInvalidFont.
    int InstallUserFont(std::string_view name);

    // --- image blocks ------------------------------------------------------------------
    // ImageSize is 6 + 4 x B x H bytes; 0 when the block would need 64 KB or more.
    uint32_t ImageSize(int x1, int y1, int x2, int y2);
    // Bytes a block of this region needs, whatever its size.
    static uint32_t ImageBytes(int x1, int y1, int x2, int y2);
    // Reads the region (viewport coordinates, never clipped to the viewport; pixels off
    // the screen read as 0) into block, which must hold ImageBytes(...) bytes, or at
    // least all but the two padding bytes.
    bool GetImage(int x1, int y1, int x2, int y2, std::span<uint8_t> block);
    // Draws a block with its top-left corner at viewport coordinates (x, y). Clipped only
    // at the screen: a block wider than the room to the right edge is not drawn at all,
    // one reaching below the bottom is cut. A block shorter than its header says draws
    // only the rows it holds.
    void PutImage(int x, int y, std::span<const uint8_t> block, int op);

    // --- video BIOS text and raw memory access ----------------------------------------
    // The character cell cursor of a page (80 x 25 cells of 8 x 14 pixels).
    void BiosSetCursor(int page, int row, int column);
    // Writes one character at the page's cursor in the 8 x 14 font: foreground pixels
    // in colour (bits 0-3), background pixels 0; with bit 7 set the foreground is XORed
    // and the background left alone.
    void BiosWriteChar(int page, uint8_t ch, uint8_t colour);
    // Copies whole byte columns (8-pixel groups) of rows on page 0, as a latched copy in
    // video memory does: columns firstByte .. firstByte + byteCount - 1, rows top ..
    // top + height - 1, to the same columns starting at row destTop. Overlapping blocks
    // are copied correctly. Ignores viewport, active page, colour and write mode.
    void CopyPage0Rows(int firstByte, int byteCount, int top, int height, int destTop);

    // --- for back ends, PNG output and tests ---------------------------------------------
    const uint8_t* PageData(int page) const { return pages_[page & 1].data(); }
    uint8_t PixelAt(int page, int x, int y) const;
    int PaletteEntry(int index) const { return palette_[index & 15]; }
    // Increase whenever a page's pixels or the palette may have changed.
    uint64_t PageVersion(int page) const { return pageVersion_[page & 1]; }
    uint64_t PaletteVersion() const { return paletteVersion_; }

private:
    struct ClipRect {
        int x0, y0, x1, y1;  // absolute, inclusive
    };

    // Low-level pixel access on the active page, absolute coordinates.
    uint8_t* Active() { return pages_[activePage_].data(); }
    const uint8_t* Active() const { return pages_[activePage_].data(); }
    void Touch() { ++pageVersion_[activePage_]; }
    void UpdateClip();
    void PlotAbs(int x, int y, uint8_t colour, bool xorMode);
    void FillSpanAbs(int y, int x0, int x1);  // with the fill pattern, clipped
    const uint8_t* FillRow(int y);            // the fill pattern expanded over a screen row

    // Lines: a one-pixel Bresenham line with a 16-bit pattern, in absolute coordinates.
    void PatternLineAbs(int x0, int y0, int x1, int y1, uint16_t pattern, uint8_t colour,
                        bool xorMode);
    void StyledLineAbs(int x0, int y0, int x1, int y1, bool xorMode);  // style + thickness
    void SolidLineAbs(int x0, int y0, int x1, int y1, int thickness);   // curves' edges

    // Curves: the outline is the straight segments between vertices placed every few
    // degrees on the ellipse.
    void DrawEllipseArc(int cx, int cy, int start, int end, int xr, int yr, bool pie);
    void FillEllipseSpans(int cx, int cy, int xr, int yr, int start, int end, bool wedge);

    // Text.
    void DrawText(int x, int y, std::string_view text);
    void DrawBitmapText(int x, int y, std::string_view text);
    void DrawStrokedText(int x, int y, std::string_view text);
    struct Segment {
        int x0, y0, x1, y1;
    };
    void DrawOutlinedStrokes(const std::vector<Segment>& segments, int radius);
    void SolidSegmentsAbs(const std::vector<Segment>& segments);  // one-pixel, drawn over
    static ClipRect BoundsOf(const std::vector<Segment>& segments);  // of at least one segment
    double StrokeScaleX() const;
    double StrokeScaleY() const;

    std::array<std::vector<uint8_t>, kPageCount> pages_;
    std::array<uint64_t, kPageCount> pageVersion_{};
    uint64_t paletteVersion_ = 0;
    std::array<uint8_t, 16> palette_{};
    int activePage_ = 0;
    int visualPage_ = 0;
    bool graphicsMode_ = false;
    int result_ = grOk;

    ViewPortType viewport_;
    ClipRect clip_{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    int cpX_ = 0, cpY_ = 0;

    uint8_t colour_ = kMaxColour;
    int writeMode_ = CopyPut;
    LineSettingsType line_;
    FillSettingsType fill_;
    FillPatternType userPattern_{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<std::array<uint8_t, kScreenWidth>, 8> fillRows_{};
    bool fillRowsValid_ = false;

    // The points of ellipses of the last few radii, every 3 degrees from 0 (up to 720:
    // arcs run on past 360), as far as curves have needed them.
    struct CurveTable {
        int a, b;
        std::vector<PointType> points;
    };
    static constexpr size_t kCurveTables = 32;
    std::vector<CurveTable> curveTables_;
    std::span<const PointType> CurveVertices(int a, int b, int startAngle, int endAngle);

    TextSettingsType text_;
    bool userSizeActive_ = false;
    int userMultX_ = 1, userDivX_ = 1, userMultY_ = 1, userDivY_ = 1;

    std::array<std::array<int, 2>, kPageCount> biosCursor_{};

    // Scratch of FloodFill, kept between calls: per row, a bit a pixel of the pixels that
    // are not the border colour and of the region found, valid while the row's stamp is
    // the current fill's; and the spans still to look under.
    static constexpr int kFillWords = kScreenWidth / 64;
    struct FillRowState {
        uint32_t stamp = 0;
        int lo = kFillWords, hi = -1;  // the words the region spans
        uint32_t known = 0;            // bit w: word w of the open pixels is worked out
        static_assert(kFillWords <= 32);
    };
    struct FillSpan {
        int y, first, last;  // pixels first..last of row y
        int dy;              // the direction the search came in: -1 up, +1 down
    };
    std::vector<uint64_t> fillOpen_, fillRegion_;
    std::vector<FillRowState> fillRowState_;
    uint32_t fillGeneration_ = 0;
    std::vector<FillSpan> fillSpans_;
    // The last fill, while its region is still in the scratch above: a fill that starts
    // inside that region with the same border, clip rectangle and fill, before anything
    // else has been drawn on the page, finds every pixel already as it would leave it.
    struct LastFill {
        bool valid = false;
        int page = 0;
        uint64_t version = 0;  // the page's version once the fill was painted
        uint8_t border = 0;
        ClipRect clip{};
        FillPatternType rows{};
        int colour = 0;
    };
    LastFill lastFill_;
    // Scratch of DrawOutlinedStrokes: the strokes' area, a byte a pixel.
    std::vector<uint8_t> strokeMask_;
};

}  // namespace qm
