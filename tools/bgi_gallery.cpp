// bgi-gallery OUT.png [--scale N] [--screen K]
//
// Draws every feature of the graphics device on four 640 x 350 screens (primitives and
// write modes; text; turned text; fills, images and the palette) and writes them one above the
// other into one PNG, for people to look at; with --screen K only the K-th of them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics_device.h"
#include "platform/png_writer.h"

namespace {

using qm::GraphicsDevice;
using qm::PointType;

// Draws in the 8 x 8 font, horizontal, size 1, left and top justified, then puts back the text
// settings and colour. Fill and line styles are not saved.
void Label(GraphicsDevice& g, int x, int y, const std::string& text, int colour = 15) {
    const auto keepText = g.GetTextSettings();
    g.SetTextStyle(qm::DefaultFont, qm::HorizDir, 1);
    g.SetTextJustify(qm::LeftText, qm::TopText);
    const int keep = g.GetColor();
    g.SetColor(colour);
    g.OutTextXY(x, y, text);
    g.SetColor(keep);
    g.SetTextStyle(keepText.font, keepText.direction, keepText.charSize);
    g.SetTextJustify(keepText.horiz, keepText.vert);
}

// Leaves the fill style solid in colour 1, so drawing that follows must set its own fill. The bar
// covers rows 0 to 10.
void Title(GraphicsDevice& g, const std::string& text) {
    g.SetFillStyle(qm::SolidFill, 1);
    g.Bar(0, 0, 639, 10);
    Label(g, 4, 2, text, 14);
}

// Screen 1: lines, write modes and the outline and filled shapes.
void DrawPrimitives(GraphicsDevice& g) {
    Title(g, "Lines, write modes, shapes");

    // Line styles, thin and thick.
    const char* names[] = {"solid", "dotted", "centre", "dashed", "user"};
    // Five line styles, 0 to 4, in rows 12 pixels apart and colours 9 to 13. In BGI the 0xF0A5
    // pattern only takes effect for style 4, the user style.
    for (int s = 0; s <= 4; ++s) {
        const int y = 20 + s * 12;
        Label(g, 4, y - 3, names[s], 7);
        g.SetColor(s + 9);
        g.SetLineStyle(s, 0xF0A5, qm::NormWidth);
        g.Line(60, y, 180, y);
        g.SetLineStyle(s, 0xF0A5, qm::ThickWidth);
        g.Line(195, y, 315, y);
    }
    // Back to solid thin lines, so the shapes below are not drawn in the last style used, the user
    // style.
    g.SetLineStyle(qm::SolidLn, 0, qm::NormWidth);

    // Copy against XOR over a coloured background; the right half drawn twice in XOR.
    Label(g, 330, 14, "copy      XOR     XOR x2", 7);
    // Three panels 100 pixels apart, each red with a green right half, drawn in copy, XOR, and XOR
    // twice. Drawing the same shapes twice in XOR cancels them, so the third panel shows only its
    // background.
    for (int i = 0; i < 3; ++i) {
        const int x0 = 330 + i * 100;
        g.SetFillStyle(qm::SolidFill, 4);
        g.Bar(x0, 24, x0 + 90, 80);
        g.SetFillStyle(qm::SolidFill, 2);
        g.Bar(x0 + 45, 24, x0 + 90, 80);
        g.SetWriteMode(i == 0 ? qm::CopyPut : qm::XorPut);
        g.SetColor(14);
        for (int pass = 0; pass < (i == 2 ? 2 : 1); ++pass) {
            g.Line(x0 + 5, 30, x0 + 85, 74);
            g.Rectangle(x0 + 10, 40, x0 + 80, 64);
            // The first point is repeated at the end to close the triangle, because DrawPoly joins
            // only the points it is given.
            const PointType tri[] = {{x0 + 20, 76}, {x0 + 45, 28}, {x0 + 70, 76}, {x0 + 20, 76}};
            g.DrawPoly(tri);
        }
        // Copy mode is restored after each panel, so the next panel's bars and labels are not
        // XORed.
        g.SetWriteMode(qm::CopyPut);
    }

    // Outline shapes, thin and thick.
    for (int t = 0; t < 2; ++t) {
        // Two rows 100 pixels apart: thin outlines at y = 100 and thick outlines at y = 200.
        const int y = 100 + t * 100;
        g.SetLineStyle(qm::SolidLn, 0, t ? qm::ThickWidth : qm::NormWidth);
        Label(g, 4, y - 10, t ? "thick:" : "thin:", 7);
        g.SetColor(11);
        g.Rectangle(10, y, 70, y + 50);
        g.SetColor(12);
        g.Circle(120, y + 25, 30);
        g.SetColor(13);
        // Passes a start angle (240) greater than the end angle (30).
        g.Arc(200, y + 25, 30, 240, 30);
        g.SetColor(10);
        g.Ellipse(290, y + 25, 0, 360, 45, 20);
        g.SetColor(14);
        g.Ellipse(390, y + 25, 200, 340, 45, 30);
        g.SetColor(9);
        const PointType star[] = {{470, y + 50}, {490, y}, {510, y + 50}, {460, y + 18}, {520, y + 18}, {470, y + 50}};
        g.DrawPoly(star);
        g.SetColor(15);
        // The multipliers scatter 20 pixels inside a 90 x 50 box with colours 1 to 15. For i = 3,
        // for example: x = 540 + 111 % 90 = 561, y + 19, colour 4.
        for (int i = 0; i < 20; ++i) g.PutPixel(540 + (i * 37) % 90, y + (i * 23) % 50, i % 15 + 1);
    }
    Label(g, 10, 155, "Rectangle  Circle    Arc      Ellipse   Ellipse arc  DrawPoly  PutPixel", 7);

    // Filled shapes.
    g.SetLineStyle(qm::SolidLn, 0, qm::NormWidth);
    const int y = 275;
    g.SetColor(15);
    g.SetFillStyle(qm::SolidFill, 3);
    g.Bar(10, y, 60, y + 40);
    g.SetFillStyle(qm::HatchFill, 5);
    // Depth 10 with the top face drawn.
    g.Bar3D(80, y + 8, 130, y + 45, 10, true);
    g.SetFillStyle(qm::SolidFill, 6);
    const PointType poly[] = {{150, y + 45}, {170, y}, {200, y + 30}, {230, y}, {250, y + 45}};
    g.FillPoly(poly);
    g.SetFillStyle(qm::SlashFill, 9);
    g.FillEllipse(300, y + 22, 35, 22);
    g.SetFillStyle(qm::SolidFill, 12);
    g.PieSlice(390, y + 25, 30, 300, 35);
    g.SetFillStyle(qm::CloseDotFill, 10);
    // Again the start angle (300) is greater than the end angle (60).
    g.Sector(470, y + 22, 300, 60, 40, 24);
    // Flood fill inside a closed outline of another colour.
    g.SetColor(14);
    g.Circle(580, y + 22, 30);
    // The diameter splits the circle, so the flood fill started at y + 10 fills only the upper
    // half, bounded by colour 14.
    g.Line(550, y + 22, 610, y + 22);
    g.SetFillStyle(qm::XHatchFill, 11);
    g.FloodFill(580, y + 10, 14);
    Label(g, 4, 330, "Bar  Bar3D     FillPoly    FillEllipse  PieSlice  Sector   FloodFill", 7);
}

// Screen 2: fill patterns, images with the five operations, the palette.
void DrawFillsAndImages(GraphicsDevice& g) {
    Title(g, "Fill patterns, PutImage operations, palette");
    const char* fills[] = {"empty", "solid", "line", "ltslash", "slash", "bkslash", "ltbkslsh",
                           "hatch", "xhatch", "interlv", "widedot", "closedot", "user"};
    // Patterns 0 to 12 in a grid of 7 columns, 90 pixels apart, with rows 60 pixels apart. The
    // colour is 10 + s % 6 (s = 7 gives 11); the empty pattern gets 15.
    for (int s = 0; s <= 12; ++s) {
        const int x = 8 + (s % 7) * 90, y = 20 + (s / 7) * 60;
        // Pattern 12, the user pattern, comes from SetFillPattern in colour 13 instead of
        // SetFillStyle.
        if (s == 12)
            g.SetFillPattern({0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}, 13);
        else
            g.SetFillStyle(s, s == 0 ? 15 : 10 + s % 6);
        g.SetColor(7);
        g.Bar(x, y, x + 70, y + 35);
        g.Rectangle(x, y, x + 70, y + 35);
        Label(g, x, y + 40, std::to_string(s) + " " + fills[s], 7);
    }

    // An image: a small picture grabbed, then put over a striped background.
    const int iy = 160;
    g.SetFillStyle(qm::SolidFill, 0);
    g.Bar(10, iy, 49, iy + 29);
    g.SetFillStyle(qm::SolidFill, 12);
    g.FillEllipse(29, iy + 14, 18, 12);
    g.SetColor(14);
    g.Line(10, iy, 49, iy + 29);
    g.SetColor(9);
    g.Rectangle(10, iy, 49, iy + 29);
    // ImageBytes sizes the buffer for the 40 x 30 area before GetImage fills it.
    std::vector<uint8_t> block(GraphicsDevice::ImageBytes(10, iy, 49, iy + 29));
    g.GetImage(10, iy, 49, iy + 29, block);
    Label(g, 10, iy + 34, "image", 7);
    const char* ops[] = {"COPY", "XOR", "OR", "AND", "NOT"};
    // BGI put operations 0 to 4 in label order, 70 pixels apart. Each sits on six 7-pixel stripes
    // in colours 7 and 2, drawn 5 pixels wider than the image on each side so the operation shows
    // against both colours.
    for (int op = 0; op <= 4; ++op) {
        const int x = 90 + op * 70;
        for (int k = 0; k < 6; ++k) {
            g.SetFillStyle(qm::SolidFill, k % 2 ? 2 : 7);
            g.Bar(x - 5, iy - 5 + k * 7, x + 45, iy + 1 + k * 7);
        }
        g.PutImage(x, iy, block, op);
        Label(g, x, iy + 40, ops[op], 7);
    }
    // PutImage placed in a viewport: drawn at viewport coordinates, not clipped by it.
    g.SetViewPort(460, iy, 480, iy + 10, true);
    g.PutImage(10, 5, block, qm::CopyPut);
    // The viewport goes back to the full screen before the dotted frame marks where the small
    // viewport was.
    g.SetViewPort(0, 0, 639, 349, true);
    g.SetColor(15);
    g.SetLineStyle(qm::DottedLn, 0, qm::NormWidth);
    g.Rectangle(460, iy, 480, iy + 10);
    g.SetLineStyle(qm::SolidLn, 0, qm::NormWidth);
    Label(g, 460, iy + 50, "in a viewport", 7);

    // The palette: sixteen swatches; entry 6 is then changed, which recolours
    // everything drawn in colour 6 on every screen of the picture.
    const int py = 250;
    for (int c = 0; c < 16; ++c) {
        g.SetFillStyle(qm::SolidFill, c);
        g.Bar(10 + c * 38, py, 42 + c * 38, py + 30);
        g.SetColor(c == 15 ? 0 : 15);
        // Labels are black on the light swatches 7, 14 and 15 and white on the others.
        Label(g, 14 + c * 38, py + 11, std::to_string(c), c == 15 || c == 7 || c == 14 ? 0 : 15);
    }
    // main reads the palette only once, after the last screen, and this screen is drawn last. The
    // changed entry is therefore the one written to the PNG for every screen.
    g.SetPalette(6, 36);
    Label(g, 10, py + 40, "SetPalette(6, 36): colour 6 (brown by default) is now bright red everywhere", 7);
}

// Screen 3: text.
void DrawText(GraphicsDevice& g) {
    Title(g, "Text: the 8x8 font, ten stroked fonts, directions, justification");
    const char* names[] = {"Default", "Triplex", "Small", "SansSerif", "Gothic", "Script",
                           "Simplex", "TriplexScr", "Complex", "European", "Bold"};
    // Every font at sizes 1 and 2, and the 8 x 8 font at 1 to 3.
    g.SetColor(15);
    g.SetTextStyle(qm::DefaultFont, qm::HorizDir, 1);
    g.OutTextXY(4, 16, "0 Default 1: The quick brown fox \x01\x03\xB0\xB1\xB2\xDB\x82\x9B\xE0\xE3");
    g.SetTextStyle(qm::DefaultFont, qm::HorizDir, 2);
    g.OutTextXY(4, 26, "size 2 Abc");
    g.SetTextStyle(qm::DefaultFont, qm::HorizDir, 3);
    g.OutTextXY(200, 26, "size 3");
    // Stroked fonts 1 to 10 in rows 27 pixels apart, coloured 8 + f % 8.
    for (int f = 1; f <= 10; ++f) {
        const int y = 50 + (f - 1) * 27;
        g.SetColor(8 + f % 8);
        g.SetTextStyle(f, qm::HorizDir, 1);
        g.OutTextXY(4, y, std::to_string(f) + " " + names[f]);
        g.SetTextStyle(f, qm::HorizDir, 2);
        g.OutTextXY(150, y, "size 2 Quick");
        // The baseline of top-justified stroked text lies TextHeight below the point.
        g.SetColor(8);
        // TextHeight is taken at the current style, size 2, so the grey line shows where that
        // size's baseline falls.
        g.Line(150, y + g.TextHeight("Q"), 300, y + g.TextHeight("Q"));
    }
    // Bigger sizes.
    g.SetColor(14);
    g.SetTextStyle(qm::TriplexFont, qm::HorizDir, 4);
    g.OutTextXY(320, 40, "Triplex 4");
    g.SetTextStyle(qm::GothicFont, qm::HorizDir, 4);
    g.OutTextXY(320, 70, "Gothic 4");
    g.SetTextStyle(qm::BoldFont, qm::HorizDir, 4);
    g.SetColor(12);
    g.OutTextXY(320, 100, "Bold 4");
    g.SetTextStyle(qm::ScriptFont, qm::HorizDir, 5);
    g.SetColor(11);
    g.OutTextXY(320, 150, "Script 5");

    // Vertical text: the 8 x 8 font and two stroked fonts.
    g.SetColor(10);
    g.SetTextStyle(qm::DefaultFont, qm::VertDir, 1);
    g.OutTextXY(610, 20, "Vertical 8x8");
    g.SetTextStyle(qm::SansSerifFont, qm::VertDir, 2);
    g.OutTextXY(612, 20, "Sans up");
    g.SetTextStyle(qm::TriplexFont, qm::VertDir, 1);
    g.OutTextXY(590, 150, "Triplex");

    // Justification: each combination about a cross-hair.
    const char* hj[] = {"L", "C", "R"};
    const char* vj[] = {"B", "C", "T"};
    // h and v are passed straight to SetTextJustify as 0 to 2, in the BGI order left, centre,
    // right and bottom, centre, top. The middle column uses a stroked font.
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 3; ++v) {
            const int x = 370 + h * 90, y = 222 + v * 26;
            g.SetColor(8);
            g.Line(x - 6, y, x + 6, y);
            g.Line(x, y - 6, x, y + 6);
            g.SetColor(15);
            g.SetTextJustify(h, v);
            g.SetTextStyle(h == 1 ? qm::SansSerifFont : qm::DefaultFont, qm::HorizDir, 1);
            g.OutTextXY(x, y, std::string(hj[h]) + vj[v] + " text");
        }
    // Left and top justification is restored. In BGI, OutText advances the current position only
    // for left-justified horizontal text, and the next lines rely on that.
    g.SetTextJustify(qm::LeftText, qm::TopText);
    // OutText moves the current position.
    g.SetTextStyle(qm::SimplexFont, qm::HorizDir, 1);
    g.SetColor(13);
    g.MoveTo(320, 292);
    g.OutText("Out");
    g.OutText("Text");
    g.SetTextStyle(qm::DefaultFont, qm::HorizDir, 1);
    g.OutText(" moves");
    g.SetColor(15);
    g.SetTextStyle(qm::SmallFont, qm::HorizDir, 6);
    // The width is scaled by 7/3 and the height by 3/2.
    g.SetUserCharSize(7, 3, 3, 2);
    g.OutTextXY(480, 296, "User 7/3");
    g.SetTextStyle(qm::DefaultFont, qm::HorizDir, 1);
    // The video BIOS 8 x 14 font, row 24 of the 80 x 25 cell grid.
    const char* bios = "BIOS 8x14: \xC9\xCD\xCD\xBB \x10\x11 \xDB\xB2\xB1\xB0";
    for (int i = 0; bios[i]; ++i) {
        // Each character sets the cursor itself, to row 24 and column 45 onwards. At 14 pixels per
        // row, row 24 covers y = 336 to 349, the bottom of the 350-line screen.
        g.BiosSetCursor(0, 24, 45 + i);
        g.BiosWriteChar(0, static_cast<uint8_t>(bios[i]), 11);
    }
}

// Screen 4: every font turned upwards, and the justifications of turned text.
void DrawVerticalText(GraphicsDevice& g) {
    Title(g, "Vertical text: every font at sizes 1 and 2; justification of turned text");
    const char* names[] = {"Default", "Triplex", "Small", "SansSerif", "Gothic", "Script",
                           "Simplex", "TriplexScr", "Complex", "European", "Bold"};
    // Eleven columns 57 pixels apart, coloured 9 + f % 7. The 8 x 8 font gets its own offsets (x +
    // 8 and x + 40) where the stroked fonts use x and x + 22.
    for (int f = 0; f <= 10; ++f) {
        const int x = 8 + f * 57;
        g.SetColor(9 + f % 7);
        g.SetTextStyle(f, qm::VertDir, 1);
        g.OutTextXY(f == 0 ? x + 8 : x, 16, std::to_string(f) + " " + names[f]);
        g.SetTextStyle(f, qm::VertDir, 2);
        g.OutTextXY(f == 0 ? x + 40 : x + 22, 16, "size 2");
    }
    const char* hj[] = {"L", "C", "R"};
    const char* vj[] = {"B", "C", "T"};
    for (int half = 0; half < 2; ++half) {
        const int font = half == 0 ? qm::DefaultFont : qm::TriplexFont;
        Label(g, 20 + half * 320, 190, half == 0 ? "8x8 font, turned:" : "Triplex, turned:", 7);
        for (int h = 0; h < 3; ++h)
            for (int v = 0; v < 3; ++v) {
                // Unlike the horizontal grid, here the vertical justification picks the column and
                // the horizontal one picks the row, 90 and 55 pixels apart.
                const int x = 60 + half * 320 + v * 90, y = 220 + h * 55;
                g.SetColor(8);
                g.Line(x - 6, y, x + 6, y);
                g.Line(x, y - 6, x, y + 6);
                g.SetColor(15);
                g.SetTextJustify(h, v);
                g.SetTextStyle(font, qm::VertDir, 1);
                g.OutTextXY(x, y, std::string(hj[h]) + vj[v]);
            }
    }
    // Left and top justification is restored. main calls GraphDefaults before each screen as well.
    g.SetTextJustify(qm::LeftText, qm::TopText);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int scale = 1, only = 0;
    const char* const usage = "usage: bgi-gallery OUT.png [--scale N] [--screen 1-4]\n";
    // The first argument that is not an option becomes the output path. A second one clears it and
    // ends the loop, so the check below prints the usage.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            std::fputs("Draws every operation of the graphics device into OUT.png: four screens, or\n"
                       "only the one --screen names, each pixel --scale times.\n",
                       stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else if (out.empty())
            out = argv[i];
        else
            out.clear(), i = argc;
    }
    // atoi returns 0 for non-numeric text, so a bad --scale is rejected here, while a bad --screen
    // becomes 0, meaning all screens. Exit code 2 marks a usage error.
    if (out.empty() || scale < 1 || scale > 8 || only < 0 || only > 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    GraphicsDevice g;
    std::vector<uint8_t> sheet;
    int screen = 0;
    // Screens are numbered in this order, so --screen 2 selects the text screen and --screen 4 the
    // fills and images.
    for (auto draw : {DrawPrimitives, DrawText, DrawVerticalText, DrawFillsAndImages}) {
        g.SetActivePage(0);
        // Every screen starts from default settings on a cleared page 0, so styles and pixels from
        // the previous screen do not leak into it.
        g.GraphDefaults();
        g.ClearDevice();
        draw(g);
        // Thanks to short-circuiting, screen is counted only when one screen was asked for. With
        // --screen 3, the third draw raises it to 3 and only that page is kept.
        if (only == 0 || ++screen == only) sheet.insert(sheet.end(), g.PageData(0), g.PageData(0) + qm::kPageBytes);
    }
    // Read after all drawing, so the palette includes the SetPalette change from the last screen.
    std::array<uint8_t, 16> palette{};
    for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint8_t>(g.PaletteEntry(i));
    std::string error;
    // The height is the number of sheet bytes divided by the screen width, so each kept page adds
    // kPageBytes / kScreenWidth rows. A failure prints the error and exits with 1.
    if (!qm::WriteIndexedPng(out, qm::kScreenWidth, static_cast<int>(sheet.size() / qm::kScreenWidth), sheet.data(), palette, scale, &error)) {
        std::fprintf(stderr, "bgi-gallery: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
