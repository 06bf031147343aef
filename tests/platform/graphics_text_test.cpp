// Text: the bitmap and stroked fonts, sizes, directions, justification, the position.
#include <gtest/gtest.h>

#include <string>

#include "graphics_test_util.h"
#include "platform/font_data.h"
#include "platform/graphics_device.h"

namespace qm {
namespace {

using test::Box;
using test::BoundsOf;
using test::LitPixels;

TEST(BitmapFont, WidthAndHeightScaleWithTheSize) {
    struct Case {
        int size;
        int width, height;  // of "abc"
    };
    for (Case c : {Case{1, 24, 8}, Case{2, 48, 16}, Case{3, 72, 24}, Case{10, 240, 80}, Case{0, 24, 8}}) {
        GraphicsDevice g;
        g.SetTextStyle(DefaultFont, HorizDir, c.size);
        EXPECT_EQ(g.TextWidth("abc"), c.width) << "size " << c.size;
        EXPECT_EQ(g.TextHeight("abc"), c.height) << "size " << c.size;
        g.SetTextStyle(DefaultFont, VertDir, c.size);
        EXPECT_EQ(g.TextWidth("abc"), c.width) << "vertical size " << c.size;
    }
}

TEST(BitmapFont, GlyphsComeFromTheCodePage437Font) {
    GraphicsDevice g;
    g.SetColor(10);
    g.OutTextXY(8, 16, std::string(1, '\x82'));  // e acute
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const bool on = fontdata::kBitmap8x8[0x82][gy] & (0x80 >> gx);
            ASSERT_EQ(g.PixelAt(0, 8 + gx, 16 + gy), on ? 10 : 0) << gx << "," << gy;
        }
    int lit = 0;
    for (int gy = 0; gy < 8; ++gy) lit += fontdata::kBitmap8x8['A'][gy] != 0;
    EXPECT_GE(lit, 5);
}

TEST(BitmapFont, EveryPrintableGlyphHasPixels) {
    for (int ch = 1; ch < 256; ++ch) {
        if (ch == ' ' || ch == 255) continue;
        int bits8 = 0, bits14 = 0;
        for (int r = 0; r < 8; ++r) bits8 += fontdata::kBitmap8x8[ch][r] != 0;
        for (int r = 0; r < 14; ++r) bits14 += fontdata::kBitmap8x14[ch][r] != 0;
        EXPECT_GT(bits8, 0) << "8x8 glyph " << ch;
        EXPECT_GT(bits14, 0) << "8x14 glyph " << ch;
    }
}

TEST(BitmapFont, ScaledGlyphPixelsBecomeBlocks) {
    GraphicsDevice g;
    g.SetTextStyle(DefaultFont, HorizDir, 3);
    g.OutTextXY(30, 30, "\xDB");  // full block
    EXPECT_EQ(BoundsOf(LitPixels(g)), (Box{30, 30, 53, 53}));
    EXPECT_EQ(LitPixels(g).size(), 24u * 24u);
}

TEST(BitmapFont, JustificationPlacesTheTextBox) {
    struct Case {
        int h, v;
        Box box;  // of "\xDB\xDB" (16 x 8) drawn at (100, 50)
    };
    const Case cases[] = {
        {LeftText, TopText, {100, 50, 115, 57}},     {CenterText, CenterText, {92, 46, 107, 53}},
        {RightText, BottomText, {84, 43, 99, 50}},   {LeftText, BottomText, {100, 43, 115, 50}},
        {RightText, TopText, {84, 50, 99, 57}},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.SetTextJustify(c.h, c.v);
        g.OutTextXY(100, 50, "\xDB\xDB");
        EXPECT_EQ(BoundsOf(LitPixels(g)), c.box) << c.h << "/" << c.v;
    }
}

TEST(BitmapFont, VerticalTextReadsUpwardsLeftOfThePoint) {
    GraphicsDevice g;
    g.SetTextStyle(DefaultFont, VertDir, 1);
    g.OutTextXY(100, 50, "\xDB\xDB\xDB");
    EXPECT_EQ(BoundsOf(LitPixels(g)), (Box{92, 50, 99, 73}));
    // The first character is at the bottom: an 'L' turned anticlockwise has its foot
    // (the long stroke) along the cell's bottom-right towards the right.
    GraphicsDevice h;
    h.SetTextStyle(DefaultFont, VertDir, 1);
    h.OutTextXY(100, 50, "_\xDB");
    // '_' is a bottom row in the glyph: turned, it becomes a column at the right
    // of the lower cell (y 58..65).
    int column = 0;
    for (int y = 58; y <= 65; ++y) column += h.PixelAt(0, 99, y) != 0;
    EXPECT_EQ(column, 8);
    EXPECT_EQ(h.PixelAt(0, 92, 50), 15);  // the block is in the upper cell
}

TEST(BitmapFont, CharactersPartlyOutsideTheViewportAreLeftOut) {
    GraphicsDevice g;
    g.SetViewPort(0, 0, 99, 99, true);
    g.OutTextXY(88, 0, "\xDB\xDB\xDB");  // cells at 88, 96 and 104: only the first fits whole
    EXPECT_EQ(BoundsOf(LitPixels(g)), (Box{88, 0, 95, 7}));
}

TEST(TextPosition, OutTextAdvancesOnlyForHorizontalLeftJustifiedText) {
    struct Case {
        int dir, horiz, font;
        bool moves;
    };
    const Case cases[] = {
        {HorizDir, LeftText, DefaultFont, true},    {HorizDir, CenterText, DefaultFont, false},
        {HorizDir, RightText, DefaultFont, false},  {VertDir, LeftText, DefaultFont, false},
        {HorizDir, LeftText, TriplexFont, true},    {VertDir, LeftText, SansSerifFont, false},
    };
    for (const Case& c : cases) {
        GraphicsDevice g;
        g.SetTextStyle(c.font, c.dir, 2);
        g.SetTextJustify(c.horiz, TopText);
        g.MoveTo(10, 20);
        g.OutText("Hello");
        const int w = g.TextWidth("Hello");
        EXPECT_EQ(g.GetX(), c.moves ? 10 + w : 10) << c.dir << "/" << c.horiz << "/" << c.font;
        EXPECT_EQ(g.GetY(), 20);
    }
}

TEST(StrokedFonts, SizesScaleTheNaturalSize) {
    const double ratio[11] = {0, 0.6, 2.0 / 3, 0.75, 1, 4.0 / 3, 5.0 / 3, 2, 2.5, 3, 4};
    for (int font = TriplexFont; font <= BoldFont; ++font) {
        GraphicsDevice g;
        g.SetTextStyle(font, HorizDir, 4);
        const int h4 = g.TextHeight("H"), w4 = g.TextWidth("HHHHHHHHHH");
        ASSERT_GT(h4, 0) << font;
        ASSERT_GT(w4, 0) << font;
        for (int size = 1; size <= 10; ++size) {
            g.SetTextStyle(font, HorizDir, size);
            EXPECT_NEAR(g.TextHeight("H"), h4 * ratio[size], 1.0) << "font " << font << " size " << size;
            // Each glyph's advance is rounded on its own.
            EXPECT_NEAR(g.TextWidth("HHHHHHHHHH"), w4 * ratio[size], 5.0 * ratio[size] + 10.0)
                << "font " << font << " size " << size;
        }
    }
}

TEST(StrokedFonts, TopJustifiedTextHangsBelowThePoint) {
    for (int font = TriplexFont; font <= BoldFont; ++font) {
        GraphicsDevice g;
        g.SetTextStyle(font, HorizDir, 4);
        const int h = g.TextHeight("Hg"), w = g.TextWidth("Hg");
        g.OutTextXY(100, 100, "Hg");
        const Box b = BoundsOf(LitPixels(g));
        EXPECT_GE(b.y0, 100) << "font " << font;
        EXPECT_LE(b.y0, 100 + h / 2) << "font " << font;
        EXPECT_LE(b.y1, 100 + h + h / 2) << "font " << font;
        EXPECT_GE(b.x0, 98) << "font " << font;
        EXPECT_LE(b.x1, 100 + w + 2) << "font " << font;
    }
}

TEST(StrokedFonts, VerticalTextLiesRightOfThePointAndBelowIt) {
    GraphicsDevice g;
    g.SetTextStyle(TriplexFont, VertDir, 4);
    const int h = g.TextHeight("Hello"), w = g.TextWidth("Hello");
    g.OutTextXY(300, 100, "Hello");
    const Box b = BoundsOf(LitPixels(g));
    EXPECT_GE(b.x0, 300);
    EXPECT_LE(b.x1, 300 + h + h / 2);
    EXPECT_GE(b.y0, 98);
    EXPECT_LE(b.y1, 100 + w + 2);
    EXPECT_GT(b.y1 - b.y0, b.x1 - b.x0);  // taller than wide
}

TEST(StrokedFonts, UserCharSizeReplacesTheSizeUntilTheNextStyle) {
    GraphicsDevice g;
    g.SetTextStyle(SmallFont, HorizDir, 4);
    const int h = g.TextHeight("A"), w = g.TextWidth("AAAAAAAAAA");
    g.SetUserCharSize(5, 4, 3, 2);
    EXPECT_EQ(g.TextHeight("A"), h * 3 / 2);
    EXPECT_NEAR(g.TextWidth("AAAAAAAAAA"), w * 5 / 4, 10);
    EXPECT_EQ(g.GetTextSettings().charSize, kUserCharSize);
    g.SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_EQ(g.TextHeight("A"), h);
    g.SetTextStyle(SmallFont, HorizDir, kUserCharSize);  // size 0 brings it back
    EXPECT_EQ(g.TextHeight("A"), h * 3 / 2);
}

TEST(StrokedFonts, InstallUserFontFindsBuiltInFontsByName) {
    GraphicsDevice g;
    EXPECT_EQ(g.InstallUserFont("bold"), BoldFont);
    EXPECT_EQ(g.InstallUserFont("TRIP.CHR"), TriplexFont);
    EXPECT_EQ(g.InstallUserFont("nosuch"), grInvalidFont);
    g.SetTextStyle(12, HorizDir, 1);
    EXPECT_EQ(g.GraphResult(), grInvalidFont);
    EXPECT_EQ(g.GetTextSettings().font, DefaultFont);
}

TEST(StrokedFonts, EveryFontDrawsEveryPrintableAsciiCharacter) {
    for (int font = TriplexFont; font <= BoldFont; ++font) {
        for (int ch = 33; ch < 127; ++ch) {
            GraphicsDevice g;
            g.SetTextStyle(font, HorizDir, 4);
            g.OutTextXY(100, 100, std::string(1, static_cast<char>(ch)));
            EXPECT_FALSE(LitPixels(g).empty()) << "font " << font << " char " << ch;
        }
    }
}

// The bold font's outlines are found row by row of the strokes' bounding box; a row that
// no stroke crosses (between the two bars of "#" at the smallest size, say) must be
// passed over, not turned into a run from values far outside any coordinate (which the
// sanitizer build reports). Every character at every size stays near its text box.
TEST(StrokedFonts, BoldOutlinesAtEverySizeStayNearTheTextBox) {
    for (int size = 1; size <= 10; ++size) {
        for (int ch = 33; ch < 127; ++ch) {
            GraphicsDevice g;
            g.SetTextStyle(BoldFont, HorizDir, size);
            const std::string text(1, static_cast<char>(ch));
            g.OutTextXY(200, 100, text);
            const auto lit = LitPixels(g);
            // The largest sizes may put a character below the screen.
            if (size <= 4) {
                ASSERT_FALSE(lit.empty()) << "size " << size << " char " << ch;
            }
            if (lit.empty()) continue;
            const Box b = BoundsOf(lit);
            const int w = g.TextWidth(text), h = g.TextHeight(text);
            EXPECT_GE(b.x0, 200 - h) << "size " << size << " char " << ch;
            EXPECT_LE(b.x1, 200 + w + h) << "size " << size << " char " << ch;
            EXPECT_GE(b.y0, 100 - 2 * h) << "size " << size << " char " << ch;
            EXPECT_LE(b.y1, 100 + 2 * h) << "size " << size << " char " << ch;
        }
    }
}

}  // namespace
}  // namespace qm
