/*
 * Draws the menu screen on page 1 and keeps its hotspot table. DrawMenuScreen empties the table,
 * and the Draw helpers add their controls in a fixed order, so each control's table position is
 * fixed and the commands find it by number. AddHotspot also draws a raised frame; sunken frames
 * mark the chosen colour, fill colour and tool. The Show functions redraw one display from the
 * values they are given, and RefreshMenuState runs them all to bring the menu in line with the
 * draw state. SwitchScreens flips between page 0, the drawing page, and this page.
 */
#include "editor/menu_screen.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "context.h"
#include "editor/pointer.h"

namespace qm {

namespace {

// Indexed by a hotspot's hint number; HintText and AddHotspot use entry 1, the not-implemented
// text, for any number outside the table.
constexpr std::array<std::string_view, kHintCount> kHints = {
    "Quillmap",
    "Command not implemented yet.",
    "Load RIP scene file from disk.",
    "Save RIP scene file to disk.",
    "Quit Quillmap.",
    "Select the current drawing color.",
    "Redefine the color palette.",
    "Set the write mode.",
    "Clear RIP scene and start over.",
    "Select the current line style.",
    "Select the line thickness.",
    "Set the user defined line pattern.",
    "Select the current fill style.",
    "Create a user defined fill pattern.",
    "Select the current fill color.",
    "Select the current font style.",
    "Select the font size.",
    "Select the font direction.",
    "Draw lines.",
    "Draw rectangles.",
    "Draw polygons.",
    "Draw ovals.",
    "Draw circles.",
    "Draw circular arcs.",
    "Draw oval arcs.",
    "Draw single dots.",
    "Display text.",
    "Draw connected lines.",
    "Draw filled rectangles.",
    "Draw filled polygons.",
    "Draw filled ovals.",
    "Draw filled circles.",
    "Draw circular pie slices.",
    "Draw oval pie slices.",
    "Draw smooth curves.",
    "Flood in an area with the fill color up to the draw color.",
    "Undo last changes.",
    "Redefine the graphic viewport window.",
    "Redefine the text viewport window.",
    "Copy an area of the screen to the clipboard.",
    "Paste the clipboard onto the screen.",
    "Load an icon from the disk and paste it on the screen.",
    "Save the clipboard to the disk as an icon.",
    "View the contents of the clipboard.",
    "Show invisible regions.",
    "Create a rectangular hot mouse region.",
    "Add RIP sound effects.",
    "Import text from a file and place it on the screen.",
    "Copy a rectangular region up or down.",
    "Show the mouse X and Y locations while in drawing mode.",
    "Create an unusually shaped filled object.",
    "Show an enlarged area from around the mouse pointer.",
    "",
    "Find, display and remove previously drawn objects.",
    "Display chisel special effect on the button.",
    "Display bevel special effect around the button.",
    "Display sunken special effect on the button.",
    "Make the button a clickable mouse region.",
    "Auto-stamp the button image onto the clipboard.",
    "Zoom out when the button is clicked.",
    "Reset screen after the button is clicked.",
    "Invert the button when clicked.",
    "Display recessed special effect around the button.",
    "Dropshadow the button label.",
    "Underline the hot-key in the button label.",
    "Highlight the hot-key character in the button label.",
    "Select type of button, Plain, Icon or Clipboard.",
    "Select the button label orientation.",
    "Select the button bright color.",
    "Select the button dark color.",
    "Select the button surface color.",
    "Select the button corner color.",
    "Select the text label color.",
    "Select the text label dropshadow color.",
    "Select the text label underline and highlight color.",
    "Create a button.",
};

// The hint given to the last tool button when the flood fill option is off; kCheckMark is the
// character code ShowButtonStyle draws for a set flag.
constexpr int kShapedObjectHint = 50;
constexpr uint16_t kCheckMark = 251;

GraphicsDevice& Gfx(Context& ctx) { return ctx.machine.gfx; }

void Text(Context& ctx, int x, int y, std::string_view text) { Gfx(ctx).OutTextXY(x, y, text); }

// Draws a single character by its code, passed as a one-byte string.
void Char(Context& ctx, int x, int y, int code) {
    const char c = static_cast<char>(code);
    Gfx(ctx).OutTextXY(x, y, std::string_view(&c, 1));
}

// Text of a stroked font centred on (x, y); the justification is left/top afterwards.
void CentredText(Context& ctx, int font, int size, int x, int y, std::string_view text) {
    // Besides the justification, the text style also returns to the default font at size 1.
    GraphicsDevice& g = Gfx(ctx);
    g.SetTextStyle(font, HorizDir, size);
    g.SetTextJustify(CenterText, CenterText);
    g.OutTextXY(x, y, text);
    g.SetTextJustify(LeftText, TopText);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
}

// A one-pixel frame: top and left edges in topLeft, bottom and right in bottomRight, drawn with
// the pointer hidden, with the colour left at 0. Raised is 15 over 8, sunken 8 over 15.
void Frame(Context& ctx, int x1, int y1, int x2, int y2, int topLeft, int bottomRight) {
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    g.SetColor(topLeft);
    g.Line(x1, y1, x2, y1);
    g.Line(x1, y1, x1, y2);
    g.SetColor(bottomRight);
    g.Line(x1, y2, x2, y2);
    g.Line(x2, y1, x2, y2);
    g.SetColor(0);
    ShowPointer(ctx);
}

// Null for any index outside the filled part of the table; RaiseHotspot, SinkHotspot and
// ClearHotspot then do nothing.
const Hotspot* Entry(const Context& ctx, int index) {
    if (index < 0 || index >= ctx.hotspots.count) return nullptr;
    return &ctx.hotspots.entries[static_cast<size_t>(index)];
}

// The swatch of colour c in the grid whose first row starts at top (46 for the drawing
// colours, 161 for the fill colours).
void Swatch(Context& ctx, int colour, int top) {
    // Four swatches a row, 18 pixels apart and 10 rows down. Colour 6 is column 2, row 1, so in
    // the drawing grid its bar runs x 39 to 53 and y 56 to 62.
    const int c = colour % 4, r = colour / 4;
    Gfx(ctx).SetFillStyle(SolidFill, colour);
    Gfx(ctx).Bar(18 * c + 3, 10 * r + top, 18 * c + 17, 10 * r + top + 6);
}

// A mouse-pointer arrow with its tip at (x, y), black on white.
void PointerArrow(Context& ctx, int x, int y) {
    GraphicsDevice& g = Gfx(ctx);
    // Eight points that close back on the tip, filled white and outlined in black.
    const PointType arrow[] = {{x, y},         {x, y + 12},     {x + 3, y + 9}, {x + 6, y + 14},
                               {x + 8, y + 13}, {x + 5, y + 8}, {x + 9, y + 8}, {x, y}};
    g.SetColor(0);
    g.SetFillStyle(SolidFill, 15);
    g.FillPoly(arrow);
}

// An eighth note with its head centred at (x, y).
void Note(Context& ctx, int x, int y) {
    GraphicsDevice& g = Gfx(ctx);
    g.SetFillStyle(SolidFill, 0);
    g.FillEllipse(x, y, 4, 3);
    g.Line(x + 4, y, x + 4, y - 16);
}

void DrawFileButtons(Context& ctx) {
    struct Item {
        int x1, y1, x2, y2, hint, lx, ly;
        const char* label;
    };
    // Table positions 0 to 5 in the listed order; each entry gives the rectangle, the hint, the
    // label position and the label.
    static constexpr Item kItems[] = {
        {1, 11, 35, 21, 2, 3, 13, "Load"},     {1, 23, 35, 33, 3, 3, 25, "Save"},
        {37, 11, 72, 21, 53, 39, 13, "Edit"},  {37, 23, 72, 33, 36, 39, 25, "Undo"},
        {110, 11, 144, 21, 8, 116, 13, "New"}, {110, 23, 144, 33, 4, 112, 25, "Quit"},
    };
    for (const Item& it : kItems) {
        AddHotspot(ctx, it.x1, it.y1, it.x2, it.y2, it.hint);
        Text(ctx, it.lx, it.ly, it.label);
    }
    GraphicsDevice& g = Gfx(ctx);
    // A thick grey rule under the file buttons, at y 38.
    g.SetColor(8);
    g.SetLineStyle(SolidLn, 0, ThickWidth);
    g.Line(0, 38, 639, 38);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    g.SetColor(0);
}

void DrawColourControls(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    // Sixteen swatches row by row take positions 6 to 21, so colour n is position 6 + n; colour 15
    // starts sunken as the chosen colour.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            AddHotspot(ctx, 18 * c + 2, 10 * r + 45, 18 * c + 18, 10 * r + 53, 5);
            Swatch(ctx, 4 * r + c, 46);
        }
    SinkHotspot(ctx, kFirstColourHotspot + 15);
    // The large sample box that ShowColourChoice and RefreshMenuState repaint in the drawing
    // colour; it starts white.
    DrawSunkenFrame(ctx, 78, 55, 101, 72);
    g.SetFillStyle(SolidFill, 15);
    g.Bar(79, 56, 100, 71);
    // The palette: an up and a down arrow per channel with the level meter between.
    for (int c = 0; c < 3; ++c) {
        // Positions 22 to 27 in channel order, up before down, matching PaletteLevelCommand's n /
        // 2 and n % 2.
        for (int r = 0; r < 2; ++r) AddHotspot(ctx, 16 * c + 108, 22 * r + 45, 16 * c + 120, 22 * r + 53, 6);
        g.SetColor(0);
        g.SetTextStyle(DefaultFont, VertDir, 1);
        Char(ctx, 16 * c + 119, 45, 26);
        Char(ctx, 16 * c + 119, 67, 27);
        g.SetTextStyle(DefaultFont, HorizDir, 1);
        // The meter frame between each channel's two arrows, which ShowPaletteLevels fills.
        DrawSunkenFrame(ctx, 16 * c + 108, 55, 16 * c + 119, 65);
    }
    ShowPaletteLevels(ctx, 15);
    g.SetColor(0);
    Text(ctx, 111, 78, "R G B");
}

void DrawLineControls(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    // Positions 28 to 30: write mode, line style sample, thickness.
    AddHotspot(ctx, 113, 95, 147, 105, 7);
    Text(ctx, 115, 97, "Norm");
    AddHotspot(ctx, 2, 95, 43, 105, 9);
    g.SetColor(0);
    g.Line(4, 100, 41, 100);
    AddHotspot(ctx, 56, 95, 97, 105, 10);
    Text(ctx, 62, 97, "Thin");
    // Sixteen pattern cells, positions 31 to 46, 6 pixels apart; cell i shows bit i of the line
    // pattern.
    for (int c = 0; c < 16; ++c) AddHotspot(ctx, 6 * c + 2, 108, 6 * c + 7, 112, 11);
    // Grey divider lines between the screen's sections.
    g.SetColor(8);
    g.Line(0, 117, 520, 117);
    g.Line(230, 117, 230, 38);
    g.Line(520, 117, 520, 38);
    g.Line(105, 117, 105, 204);
    g.Line(105, 204, 0, 204);
    g.SetColor(0);
}

void DrawFillControls(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    // Positions 47 and 48: fill style down, then up.
    AddHotspot(ctx, 4, 147, 15, 155, 12);
    AddHotspot(ctx, 20, 147, 31, 155, 12);
    g.SetColor(0);
    Char(ctx, 6, 148, 27);
    Char(ctx, 22, 148, 26);
    // The fill sample box that ShowFillSettings and ShowColourChoice repaint.
    DrawSunkenFrame(ctx, 2, 124, 32, 144);
    g.SetFillStyle(SolidFill, 15);
    g.Bar(3, 125, 31, 143);
    // Cells are added right to left in each row, so position 49 + 8r + k is bit k of row r at
    // column 7 - k. ShowFillSettings draws bit b at x 93 - 6b to match.
    for (int r = 0; r < 8; ++r)
        for (int c = 7; c >= 0; --c) AddHotspot(ctx, 6 * c + 50, 4 * r + 124, 6 * c + 55, 4 * r + 127, 13);
    // Fill colours take positions 113 to 128, with colour 15 sunken as chosen.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            AddHotspot(ctx, 18 * c + 2, 10 * r + 160, 18 * c + 18, 10 * r + 168, 14);
            Swatch(ctx, 4 * r + c, 161);
        }
    SinkHotspot(ctx, kFirstFillColourHotspot + 15);
}

void DrawFontControls(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    // Positions 129 to 132: font, size down, size up, direction; the size number sits in the
    // sunken box between the two size buttons.
    AddHotspot(ctx, 157, 45, 221, 74, 15);
    Text(ctx, 175, 56, "Font");
    AddHotspot(ctx, 157, 77, 168, 85, 16);
    AddHotspot(ctx, 191, 77, 202, 85, 16);
    AddHotspot(ctx, 209, 77, 221, 85, 17);
    DrawSunkenFrame(ctx, 171, 76, 188, 86);
    g.SetColor(0);
    Text(ctx, 176, 78, "1");
    Char(ctx, 159, 78, 27);
    Char(ctx, 193, 78, 26);
    Char(ctx, 212, 78, 26);
}

void DrawSectionTitles(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    g.SetColor(0);
    // The section titles use the Triplex font, and the default font is set again afterwards.
    g.SetTextStyle(TriplexFont, HorizDir, 1);
    Text(ctx, 178, 97, "Draw");
    Text(ctx, 450, 97, "Button");
    Text(ctx, 76, 184, "Fill");
    g.SetTextStyle(DefaultFont, HorizDir, 1);
}

// The pictures of the eighteen tool buttons, in colour 8 with a solid white fill.
void DrawToolButtons(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    // Two rows of nine take positions 133 to 150 with hints 18 to 35 in the same order, so tool t
    // is position 133 + t.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 9; ++c) AddHotspot(ctx, 55 * c + 5, 35 * r + 280, 55 * c + 50, 35 * r + 310, 18 + 9 * r + c);
    g.SetColor(8);
    g.SetFillStyle(SolidFill, 15);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    g.Line(45, 285, 10, 305);
    g.Rectangle(65, 285, 75, 305);
    g.Rectangle(80, 290, 100, 300);
    const PointType polygon[] = {{121, 295}, {120, 305}, {150, 305}, {145, 295},
                                 {155, 285}, {140, 290}, {135, 285}, {121, 295}};
    g.DrawPoly(polygon);
    g.Ellipse(193, 295, 0, 360, 16, 8);
    g.Circle(247, 295, 14);
    g.Arc(303, 295, 90, 320, 14);
    g.Ellipse(358, 295, 90, 320, 16, 8);
    // The dots fall the same way on every run.
    std::minstd_rand dots(1);
    // 21 dots on even coordinates, x 394 to 432 and y 283 to 307.
    for (int i = 0; i < 21; ++i) {
        const int x = 394 + 2 * static_cast<int>(dots() % 20);
        const int y = 283 + 2 * static_cast<int>(dots() % 13);
        g.PutPixel(x, y, 8);
    }
    g.SetTextStyle(SmallFont, HorizDir, 6);
    Text(ctx, 451, 285, "Text");
    g.SetTextStyle(DefaultFont, HorizDir, 1);

    const PointType connected[] = {{45, 320}, {33, 326}, {20, 326}, {20, 334}, {10, 340}};
    g.DrawPoly(connected);
    g.Bar(65, 320, 75, 340);
    g.Bar(80, 325, 100, 335);
    PointType filled[8];
    // The filled polygon is the outline polygon moved 35 down into the second row.
    for (size_t i = 0; i < 8; ++i) filled[i] = {polygon[i].x, polygon[i].y + 35};
    g.FillPoly(filled);
    g.FillEllipse(193, 330, 16, 8);
    g.Circle(247, 330, 14);
    // The filled circle is an outline flood-filled up to colour 8, using the solid white fill set
    // above.
    g.FloodFill(247, 330, 8);
    g.PieSlice(303, 330, 320, 90, 14);
    g.Sector(358, 330, 90, 320, 16, 8);
    const PointType curve[4] = {{398, 332}, {415, 312}, {411, 352}, {428, 332}};
    DrawBezier(ctx, curve, 0, false);
    // With floodFillOption the last button shows the word Fill; otherwise it shows a flood-filled
    // outline and takes the shaped-object hint.
    if (ctx.settings.floodFillOption) {
        g.SetTextStyle(SmallFont, HorizDir, 6);
        Text(ctx, 453, 320, "Fill");
        g.SetTextStyle(DefaultFont, HorizDir, 1);
    } else {
        const PointType outline[] = {{451, 333}, {450, 343}, {480, 343}, {475, 333}, {485, 323}};
        g.DrawPoly(outline);
        g.Ellipse(470, 330, 40, 190, 19, 12);
        g.FloodFill(470, 330, 8);
    }
    g.SetColor(0);
    // The current tool's button starts sunken.
    SinkHotspot(ctx, kFirstToolHotspot + ctx.currentTool);
    // Only the last tool's hint changes; with the option on it keeps hint 35, the flood fill text.
    if (!ctx.settings.floodFillOption) ctx.hotspots.entries[kLastToolHotspot].hint = kShapedObjectHint;
}

// The window, clipboard and icon buttons of the right column (151 to 156).
void DrawRightColumn(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    // Three rows of two take positions 151 to 156 with hints 37 to 42.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) AddHotspot(ctx, 55 * c + 535, 35 * r + 45, 55 * c + 580, 35 * r + 75, 37 + 2 * r + c);
    // 151, 152: the screen with the window's name in four boxes.
    static constexpr const char* kWords[2][4] = {{"G", "R", "A", "F"}, {"T", "E", "X", "T"}};
    for (int c = 0; c < 2; ++c) {
        const int x0 = 55 * c + 537;
        g.SetColor(0);
        g.Rectangle(x0, 47, x0 + 41, 73);
        for (int k = 0; k < 4; ++k) {
            const int bx = x0 + 3 + 9 * k;
            g.SetColor(8);
            g.Rectangle(bx, 51, bx + 8, 69);
            g.SetColor(0);
            CentredText(ctx, SmallFont, 4, bx + 4, 60, kWords[c][k]);
        }
    }
    // 153, 154: a paper clip beside a page, the arrow saying which way.
    for (int c = 0; c < 2; ++c) {
        const int x0 = 55 * c + 535, y0 = 80;
        g.SetColor(0);
        g.Line(x0 + 5, y0 + 8, x0 + 5, y0 + 22);
        g.Line(x0 + 11, y0 + 5, x0 + 11, y0 + 22);
        g.Line(x0 + 8, y0 + 10, x0 + 8, y0 + 19);
        g.Arc(x0 + 8, y0 + 8, 0, 180, 3);
        g.Arc(x0 + 8, y0 + 22, 180, 360, 3);
        g.Arc(x0 + 9, y0 + 5, 0, 180, 2);
        g.SetTextStyle(DefaultFont, HorizDir, 1);
        Char(ctx, x0 + 15, y0 + 11, c == 0 ? 26 : 27);
        g.SetFillStyle(SolidFill, 15);
        g.Bar(x0 + 26, y0 + 4, x0 + 41, y0 + 26);
        g.Rectangle(x0 + 26, y0 + 4, x0 + 41, y0 + 26);
        g.SetColor(8);
        CentredText(ctx, TriplexFont, 2, x0 + 33, y0 + 13, "i");
        g.SetColor(0);
    }
    // 155, 156: a disk, the arrow saying load or save.
    for (int c = 0; c < 2; ++c) {
        const int x0 = 55 * c + 535, y0 = 115;
        g.SetColor(0);
        g.SetFillStyle(SolidFill, 8);
        g.Bar(x0 + 5, y0 + 5, x0 + 25, y0 + 25);
        g.SetFillStyle(SolidFill, 7);
        g.Bar(x0 + 10, y0 + 5, x0 + 20, y0 + 11);
        g.SetFillStyle(SolidFill, 8);
        g.Bar(x0 + 16, y0 + 6, x0 + 18, y0 + 10);
        g.SetFillStyle(SolidFill, 15);
        g.Bar(x0 + 8, y0 + 15, x0 + 22, y0 + 25);
        g.Rectangle(x0 + 5, y0 + 5, x0 + 25, y0 + 25);
        Char(ctx, x0 + 31, y0 + 11, c == 0 ? 26 : 27);
    }
}

void DrawViewShowButtons(Context& ctx) {
    // Positions 157 and 158.
    AddHotspot(ctx, 74, 11, 108, 21, 43);
    Text(ctx, 76, 13, "View");
    AddHotspot(ctx, 74, 23, 108, 33, 44);
    Text(ctx, 76, 25, "Show");
}

void DrawObjectButtons(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    // 159: a mouse region, the pointer inside a rectangle.
    AddHotspot(ctx, 535, 150, 580, 180, 45);
    g.SetColor(0);
    g.SetLineStyle(DottedLn, 0, NormWidth);
    g.Rectangle(542, 155, 573, 175);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    PointerArrow(ctx, 555, 159);
    // 160: the pointer on a small raised button.
    AddHotspot(ctx, 590, 150, 635, 180, 75);
    g.SetFillStyle(SolidFill, 7);
    DrawRaisedFrame(ctx, 592, 152, 630, 166);
    g.SetColor(0);
    CentredText(ctx, SmallFont, 4, 610, 158, "Button");
    PointerArrow(ctx, 622, 165);
    // 161: a page of text from a file.
    AddHotspot(ctx, 535, 185, 580, 215, 47);
    g.SetColor(0);
    g.SetFillStyle(SolidFill, 15);
    g.Bar(544, 187, 571, 213);
    g.Rectangle(544, 187, 571, 213);
    static constexpr const char* kWords[] = {"Text", "from", "a", "file"};
    for (int i = 0; i < 4; ++i) CentredText(ctx, SmallFont, 3, 557, 192 + 6 * i, kWords[i]);
    // 162: two strips, a row copied up or down.
    AddHotspot(ctx, 590, 185, 635, 215, 48);
    g.SetFillStyle(SolidFill, 8);
    g.Bar(596, 189, 629, 194);
    g.Bar(596, 206, 629, 211);
    g.SetColor(0);
    g.SetTextStyle(DefaultFont, VertDir, 1);
    Char(ctx, 609, 197, 26);
    Char(ctx, 626, 197, 27);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    // The two overlay options.
    AddHotspot(ctx, 10, 209, 25, 220, 49);
    Text(ctx, 35, 212, "Show X,Y");
    AddHotspot(ctx, 10, 226, 25, 237, 51);
    Text(ctx, 35, 229, "Zoom");
}

void DrawButtonPanel(Context& ctx) {
    static constexpr const char* kLabels[12] = {"Chisel",       "Bevel",      "Sunken",   "Mouse",
                                                "Stamp",        "Explode",    "Reset screen", "Invertible",
                                                "Recessed",     "Dropshadow", "Underline",    "Highlight"};
    // Twelve flag boxes column by column take positions 165 to 176 with hints 54 to 65. Then come
    // the type (177), orientation (178), four button colours (179 to 182) and three label colours
    // (183 to 185).
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 6; ++r) {
            AddHotspot(ctx, 80 * c + 240, 12 * r + 45, 80 * c + 254, 12 * r + 55, 54 + 6 * c + r);
            Text(ctx, c == 0 ? 260 : 340, 12 * r + 47, kLabels[6 * c + r]);
        }
    AddHotspot(ctx, 454, 45, 499, 55, 66);
    AddHotspot(ctx, 447, 61, 507, 71, 67);
    for (int c = 0; c < 4; ++c) AddHotspot(ctx, 17 * c + 445, 77, 17 * c + 459, 87, 68 + c);
    for (int c = 0; c < 3; ++c) AddHotspot(ctx, 17 * c + 453, 89, 17 * c + 467, 99, 72 + c);
    // The check marks, labels and colours come from ShowButtonStyle.
    ShowButtonStyle(ctx);
}

void DrawSoundButton(Context& ctx) {
    // Position 186.
    AddHotspot(ctx, 590, 220, 635, 250, 46);
    GraphicsDevice& g = Gfx(ctx);
    g.SetColor(0);
    Note(ctx, 603, 240);
    Note(ctx, 619, 237);
    g.SetLineStyle(SolidLn, 0, ThickWidth);
    g.Line(607, 225, 623, 222);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    g.SetColor(0);
}

// Level of channel k (0 red, 1 green, 2 blue) of an EGA colour value, 0 to 3.
int ChannelLevel(int value, int k) { return 2 * ((value >> (2 - k)) & 1) + ((value >> (5 - k)) & 1); }

// Puts back a fill saved with GetFillSettings and GetFillPattern: a user pattern needs
// SetFillPattern, any other style SetFillStyle.
void RestoreFill(GraphicsDevice& g, const FillSettingsType& fill, const FillPatternType& pattern) {
    if (fill.pattern >= UserFill)
        g.SetFillPattern(pattern, fill.color);
    else
        g.SetFillStyle(fill.pattern, fill.color);
}

}  // namespace

std::string_view HintText(int index) {
    // Out-of-range numbers give the not-implemented hint.
    if (index < 0 || index >= kHintCount) return kHints[1];
    return kHints[static_cast<size_t>(index)];
}

int FindHotspot(const Context& ctx, int x, int y) {
    // The first match in table order wins, so an earlier control covers a later one where they
    // overlap. Edges are inclusive, and -1 means no hotspot holds the point.
    for (int i = 0; i < ctx.hotspots.count; ++i) {
        const Hotspot& h = ctx.hotspots.entries[static_cast<size_t>(i)];
        if (x >= h.x1 && x <= h.x2 && y >= h.y1 && y <= h.y2) return i;
    }
    return -1;
}

void AddHotspot(Context& ctx, int x1, int y1, int x2, int y2, int hint) {
    HotspotTable& t = ctx.hotspots;
    // Once kHotspotCount entries are filled, a control is still framed but gets no entry, so it
    // can never fire.
    if (t.count < kHotspotCount) {
        Hotspot& h = t.entries[static_cast<size_t>(t.count)];
        h.x1 = static_cast<uint16_t>(x1);
        h.y1 = static_cast<uint16_t>(y1);
        h.x2 = static_cast<uint16_t>(x2);
        h.y2 = static_cast<uint16_t>(y2);
        // index records the table position; a hint outside the hint table falls back to 1.
        h.index = static_cast<uint8_t>(t.count);
        h.hint = static_cast<uint16_t>(hint < 0 || hint >= kHintCount ? 1 : hint);
        ++t.count;
    }
    DrawRaisedFrame(ctx, x1, y1, x2, y2);
}

void DrawRaisedFrame(Context& ctx, int x1, int y1, int x2, int y2) { Frame(ctx, x1, y1, x2, y2, 15, 8); }
void DrawSunkenFrame(Context& ctx, int x1, int y1, int x2, int y2) { Frame(ctx, x1, y1, x2, y2, 8, 15); }

void RaiseHotspot(Context& ctx, int index) {
    if (const Hotspot* h = Entry(ctx, index)) DrawRaisedFrame(ctx, h->x1, h->y1, h->x2, h->y2);
}

void SinkHotspot(Context& ctx, int index) {
    if (const Hotspot* h = Entry(ctx, index)) DrawSunkenFrame(ctx, h->x1, h->y1, h->x2, h->y2);
}

void ClearHotspot(Context& ctx, int index) {
    const Hotspot* h = Entry(ctx, index);
    if (!h) return;
    // Paints the inside in colour 7 and keeps the one-pixel frame.
    Gfx(ctx).SetFillStyle(SolidFill, 7);
    Gfx(ctx).Bar(h->x1 + 1, h->y1 + 1, h->x2 - 1, h->y2 - 1);
}

void DrawBevelPanel(Context& ctx, int x1, int y1, int x2, int y2) {
    GraphicsDevice& g = Gfx(ctx);
    // Five rings outside the rectangle, light on the top and left and dark on the bottom and
    // right. Then the black rectangle and four diagonals out to the outer ring's corners.
    for (int i = 1; i <= 5; ++i) {
        g.SetColor(15);
        g.Line(x1 - i, y1 - i, x2 + i, y1 - i);
        g.Line(x1 - i, y1 - i, x1 - i, y2 + i);
        g.SetColor(8);
        g.Line(x1 - i, y2 + i, x2 + i, y2 + i);
        g.Line(x2 + i, y2 + i, x2 + i, y1 - i);
    }
    g.SetColor(0);
    g.Rectangle(x1, y1, x2, y2);
    g.Line(x1, y1, x1 - 5, y1 - 5);
    g.Line(x2, y1, x2 + 5, y1 - 5);
    g.Line(x1, y2, x1 - 5, y2 + 5);
    g.Line(x2, y2, x2 + 5, y2 + 5);
}

void DrawMenuScreen(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    g.SetActivePage(1);
    ctx.machine.CalibratedDelay(50);
    g.SetFillStyle(SolidFill, 7);
    g.Bar(0, 9, 639, 349);
    g.SetColor(0);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    // Resetting the count rebuilds the table from position 0 on every redraw; the positions noted
    // beside each helper are the numbers the commands use.
    ctx.hotspots.count = 0;
    DrawFileButtons(ctx);        // 0 to 5
    DrawColourControls(ctx);     // 6 to 27
    DrawLineControls(ctx);       // 28 to 46
    DrawFillControls(ctx);       // 47 to 128
    DrawFontControls(ctx);       // 129 to 132
    DrawSectionTitles(ctx);
    DrawToolButtons(ctx);        // 133 to 150
    DrawRightColumn(ctx);        // 151 to 156
    DrawViewShowButtons(ctx);    // 157, 158
    DrawObjectButtons(ctx);      // 159 to 164
    DrawButtonPanel(ctx);        // 165 to 185
    DrawSoundButton(ctx);        // 186
    g.SetFillStyle(SolidFill, 7);
    g.SetColor(0);
    // Drawing happened on page 1; page 0 is active again when this returns.
    g.SetActivePage(0);
    ShowPointer(ctx);
}

void ApplyMenuAttributes(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    g.SetColor(0);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    // The write mode goes through SetWriteModeTracked rather than straight to the device.
    SetWriteModeTracked(ctx, CopyPut);
    g.SetFillStyle(SolidFill, 7);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
}

void SwitchScreens(Context& ctx) {
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    // editorMode 0 is the drawing screen on page 0 and 1 is the menu on page 1; the visual, active
    // and cursor pages all follow it.
    ctx.editorMode = 1 - ctx.editorMode;
    g.SetVisualPage(ctx.editorMode);
    g.SetActivePage(ctx.editorMode);
    SetCursorPage(ctx, ctx.editorMode);
    if (ctx.editorMode == 0) {
        // On the drawing screen the pointer is kept inside the text viewport's rectangle, the
        // chosen draw state is applied and the viewport is clipped to that rectangle.
        // pendingUndoMark is set, which SetMenuUndoMark clears.
        const GraphicsViewport& vp = ctx.text.viewport;
        SetPointerLimits(ctx, vp.left, vp.right, vp.top, vp.bottom);
        SetDrawingCursor(ctx);
        ApplyChosenState(ctx);
        g.SetViewPort(vp.left, vp.top, vp.right, vp.bottom, true);
        ctx.pendingUndoMark = true;
        EmitPaletteChanges(ctx);
    } else {
        // On the menu the pointer stays below the status line, y 9 to 349, and the viewport is the
        // full screen.
        SetPointerLimits(ctx, 0, 639, 9, 349);
        g.SetViewPort(0, 0, 639, 349, true);
        SetMenuCursor(ctx);
        ApplyMenuAttributes(ctx);
    }
    // Both buttons must be up before the pointer is shown, so the press that switched screens does
    // not act on the new one.
    do PollMouse(ctx);
    while (ctx.mouse.left || ctx.mouse.right);
    ShowPointer(ctx);
}

void ShowColourChoice(Context& ctx, int newColour, int oldColour, int newFill, int oldFill, int fillStyle,
                      const FillPatternType& pattern) {
    GraphicsDevice& g = Gfx(ctx);
    // Only the parts whose value changed are redrawn. The colour sample is painted with a
    // temporary solid fill, and the previous fill is restored afterwards.
    if (newColour != oldColour) {
        RaiseHotspot(ctx, oldColour + kFirstColourHotspot);
        SinkHotspot(ctx, newColour + kFirstColourHotspot);
        const FillSettingsType fill = g.GetFillSettings();
        const FillPatternType savedPattern = g.GetFillPattern();
        g.SetFillStyle(SolidFill, newColour);
        HidePointer(ctx);
        g.Bar(79, 56, 100, 71);
        ShowPaletteLevels(ctx, newColour);
        ShowPointer(ctx);
        RestoreFill(g, fill, savedPattern);
    }
    if (newFill != oldFill) {
        // SetFillPattern sets the user pattern first; a style below UserFill then replaces it, so
        // the fill set here stays on the device.
        g.SetFillPattern(pattern, newFill);
        if (fillStyle < UserFill) g.SetFillStyle(fillStyle, newFill);
        HidePointer(ctx);
        g.Bar(3, 125, 31, 143);
        ShowPointer(ctx);
        RaiseHotspot(ctx, oldFill + kFirstFillColourHotspot);
        SinkHotspot(ctx, newFill + kFirstFillColourHotspot);
    }
}

void ShowPaletteLevels(Context& ctx, int colour) {
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    const FillSettingsType fill = g.GetFillSettings();
    const FillPatternType savedPattern = g.GetFillPattern();
    // colour & 15 keeps the index inside the palette's 16 entries.
    const int value = g.GetPalette().colors[static_cast<size_t>(colour & 15)];
    for (int k = 0; k < 3; ++k) {
        const int level = ChannelLevel(value, k);
        const int x1 = 16 * k + 109, x2 = 16 * k + 118;
        // Level L fills the lowest 3L rows of the meter white, from row 64 up, and the rest black
        // from row 56. Level 2 is white 59 to 64 and black 56 to 58.
        if (level > 0) {
            g.SetFillStyle(SolidFill, 15);
            g.Bar(x1, 65 - 3 * level, x2, 64);
        }
        if (level < 3) {
            g.SetFillStyle(SolidFill, 0);
            g.Bar(x1, 56, x2, 64 - 3 * level);
        }
    }
    RestoreFill(g, fill, savedPattern);
    ShowPointer(ctx);
}

void ShowWriteMode(Context& ctx, int oldMode, int newMode) {
    // Nothing is drawn for an unchanged mode; otherwise the label shows Xor for XorPut and Norm
    // for any other mode.
    if (oldMode == newMode) return;
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    g.SetFillStyle(SolidFill, 7);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.Bar(114, 96, 146, 104);
    g.SetColor(0);
    if (newMode == XorPut)
        Text(ctx, 119, 97, "Xor");
    else
        Text(ctx, 115, 97, "Norm");
    ShowPointer(ctx);
}

void ShowLineSettings(Context& ctx, int style, int thickness, uint16_t pattern) {
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    // The sample line uses the given style, so that line style stays set on the device afterwards.
    g.SetLineStyle(style, pattern, thickness);
    g.SetFillStyle(SolidFill, 7);
    g.Bar(3, 96, 42, 104);
    g.SetColor(0);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.Line(4, 100, 41, 100);
    g.Bar(57, 96, 96, 104);
    // Thin for NormWidth, Thick for any other width.
    if (thickness == NormWidth)
        Text(ctx, 62, 97, "Thin");
    else
        Text(ctx, 58, 97, "Thick");
    for (int i = 0; i < 16; ++i) {
        // Each pattern cell is black for a set bit and grey (7) for a clear one.
        g.SetFillStyle(SolidFill, (pattern >> i) & 1 ? 0 : 7);
        g.Bar(6 * i + 3, 109, 6 * i + 6, 111);
    }
    ShowPointer(ctx);
}

void ShowFillSettings(Context& ctx, int style, int colour, const FillPatternType& pattern) {
    GraphicsDevice& g = Gfx(ctx);
    // The sample box is filled with the given style or pattern. The cell loop then sets solid
    // fills, so the device ends with the last cell's solid fill.
    g.SetFillPattern(pattern, colour);
    if (style < UserFill) g.SetFillStyle(style, colour);
    HidePointer(ctx);
    g.Bar(3, 125, 31, 143);
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
            g.SetFillStyle(SolidFill, (pattern[static_cast<size_t>(r)] >> b) & 1 ? 0 : 7);
            g.Bar(93 - 6 * b, 4 * r + 125, 96 - 6 * b, 4 * r + 126);
        }
    ShowPointer(ctx);
}

namespace {

// Where the sample "Font" of each font goes in the Font button, and its size: the
// sample at its usual place when it fits inside the button, else moved to the middle
// of the button and, when it is larger than the button's inside, drawn smaller.
struct FontSample {
    // Draw position of "Font"; mult and div stay 1 unless the sample had to shrink.
    int x = 0, y = 0;
    int mult = 1, div = 1;  // the user character size when mult != div
};

struct PixelBox {
    // Starts empty; x1 stays -1 when no pixel is lit.
    int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

PixelBox MeasureSample(int font, int mult, int div, int x, int y) {
    // Draws "Font" on a fresh scratch device and scans its whole page 0 for lit pixels; the result
    // is their bounding box.
    GraphicsDevice scratch;
    scratch.InitGraph();
    scratch.SetColor(15);
    scratch.SetTextStyle(font, HorizDir, 1);
    if (mult != div) scratch.SetUserCharSize(mult, div, mult, div);
    scratch.OutTextXY(x, y, "Font");
    PixelBox box;
    for (int py = 0; py < kScreenHeight; ++py)
        for (int px = 0; px < kScreenWidth; ++px)
            if (scratch.PixelAt(0, px, py) != 0) {
                box.x0 = std::min(box.x0, px);
                box.x1 = std::max(box.x1, px);
                box.y0 = std::min(box.y0, py);
                box.y1 = std::max(box.y1, py);
            }
    return box;
}

FontSample PlaceFontSample(int font, int left, int top, int right, int bottom) {
    struct Place {
        int x, y;
    };
    static constexpr Place kUsual[kFontCount] = {{175, 56}, {170, 48}, {185, 56}, {172, 47}, {172, 47}, {172, 44},
                                                 {174, 45}, {168, 48}, {169, 44}, {159, 39}, {161, 36}};
    // Starts from the font's usual place at normal size; an empty measurement keeps that place.
    FontSample s{kUsual[font].x, kUsual[font].y, 1, 1};
    PixelBox box = MeasureSample(font, 1, 1, s.x, s.y);
    if (box.x1 < 0) return s;
    const auto inside = [&](const PixelBox& b) { return b.x0 >= left && b.x1 <= right && b.y0 >= top && b.y1 <= bottom; };
    if (inside(box)) return s;
    const int width = right - left + 1, height = bottom - top + 1;
    // The sample shrinks only when it is wider or taller than the inside. Sizes from 9/10 downward
    // are tried, stopping at the first that fits.
    if (box.Width() > width || box.Height() > height) {
        // The largest size in tenths that fits.
        s.div = 10;
        for (s.mult = 9; s.mult > 1; --s.mult) {
            box = MeasureSample(font, s.mult, s.div, s.x, s.y);
            if (box.Width() <= width && box.Height() <= height) break;
        }
    }
    // The sample then moves so its box centre meets the inside's centre. The Font button's inside,
    // x 158 to 220, centres at 189; a box 170 to 210 centres at 190, so x moves by -1.
    s.x += (left + right) / 2 - (box.x0 + box.x1) / 2;
    s.y += (top + bottom) / 2 - (box.y0 + box.y1) / 2;
    return s;
}

}  // namespace

void ShowTextSettings(Context& ctx, int font, int size, int direction) {
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    g.SetFillStyle(SolidFill, 7);
    g.SetColor(0);
    // A font number out of range falls back to font 0.
    const int f = font >= 0 && font < kFontCount ? font : 0;
    g.SetTextStyle(f, HorizDir, 1);
    ClearHotspot(ctx, kFontHotspot);
    if (const Hotspot* h = Entry(ctx, kFontHotspot)) {
        // Placements are computed once per font and kept for the rest of the run, because each
        // measurement draws and scans a whole scratch screen.
        static std::array<std::optional<FontSample>, kFontCount> places;
        auto& place = places[static_cast<size_t>(f)];
        if (!place) place = PlaceFontSample(f, h->x1 + 1, h->y1 + 1, h->x2 - 1, h->y2 - 1);
        if (place->mult != place->div) g.SetUserCharSize(place->mult, place->div, place->mult, place->div);
        Text(ctx, place->x, place->y, "Font");
    }
    // The direction mark is drawn in the given direction, at its own spot for each direction.
    g.SetTextStyle(DefaultFont, direction, 1);
    ClearHotspot(ctx, kDirectionHotspot);
    if (direction == HorizDir)
        Char(ctx, 212, 78, 26);
    else
        Char(ctx, 220, 77, 26);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    // The size box is blanked; only sizes 1 to 10 are printed, with 10 moved left to fit two
    // digits.
    g.Bar(172, 77, 187, 85);
    if (size >= 1 && size <= 9)
        Text(ctx, 176, 78, std::to_string(size));
    else if (size == 10)
        Text(ctx, 172, 78, "10");
    ShowPointer(ctx);
}

void ShowButtonStyle(Context& ctx) {
    struct Flag {
        bool second;
        uint16_t bit;
    };
    // In panel order, column by column; Explode and Highlight are bits of flags2, the other ten
    // bits of flags.
    static constexpr Flag kFlags[12] = {
        {false, kButtonChisel}, {false, kButtonBevel},      {false, kButtonSunken},    {false, kButtonMouse},
        {false, kButtonStamp},  {true, kButtonExplode},     {false, kButtonResetScreen}, {false, kButtonInvertible},
        {false, kButtonRecessed}, {false, kButtonDropshadow}, {false, kButtonUnderline}, {true, kButtonHighlight}};
    // The in-effect style is copied into the chosen one first, so the panel shows, and the chosen
    // style becomes, what is in effect.
    ctx.buttons.style[kChosen] = ctx.buttons.style[kInEffect];
    const ButtonStyle& s = ctx.buttons.style[kChosen];
    GraphicsDevice& g = Gfx(ctx);
    HidePointer(ctx);
    g.SetColor(0);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.SetFillStyle(SolidFill, 7);
    for (int i = 0; i < 12; ++i) {
        const int x = i < 6 ? 244 : 324;
        const int row = i < 6 ? i : i - 6;
        const bool set = ((kFlags[i].second ? s.flags2 : s.flags) & kFlags[i].bit) != 0;
        // A set flag gets the check mark; a clear one gets its box blanked.
        if (set)
            Char(ctx, x, 12 * row + 47, kCheckMark);
        else
            g.Bar(x - 3, 12 * row + 46, x + 9, 12 * row + 54);
    }
    g.Bar(455, 46, 498, 54);
    // The type label checks Icon before Clip before Plain; with none of those bits it stays blank.
    if (s.flags & kButtonIcon)
        Text(ctx, 461, 47, "Icon");
    else if (s.flags & kButtonClip)
        Text(ctx, 461, 47, "Clip");
    else if (s.flags & kButtonPlain)
        Text(ctx, 457, 47, "Plain");
    g.Bar(448, 62, 506, 70);
    struct Label {
        int x;
        const char* text;
    };
    static constexpr Label kOrientations[5] = {{458, "Above"}, {462, "Left"}, {454, "Center"}, {458, "Right"}, {450, "Beneath"}};
    // Orientations 0 to 4 get a label; any other value leaves the box blank.
    if (s.orientation < 5) Text(ctx, kOrientations[s.orientation].x, 63, kOrientations[s.orientation].text);
    struct SwatchBox {
        int x1, y1;
        uint16_t colour;
    };
    const SwatchBox swatches[7] = {{446, 78, s.brightColour}, {463, 78, s.darkColour},  {480, 78, s.surfaceColour},
                                   {497, 78, s.cornerColour}, {454, 90, s.labelColour}, {471, 90, s.shadowColour},
                                   {488, 90, s.underlineColour}};
    for (const SwatchBox& w : swatches) {
        // Colours are masked to 0 to 15.
        g.SetFillStyle(SolidFill, w.colour & 15);
        g.Bar(w.x1, w.y1, w.x1 + 12, w.y1 + 8);
    }
    g.SetFillStyle(SolidFill, 7);
    ShowPointer(ctx);
}

void RefreshMenuState(Context& ctx) {
    DrawState& d = ctx.drawState;
    ApplyMenuAttributes(ctx);
    // The colour frames and the write-mode label move from the chosen value to the value in
    // effect; then the in-effect values become the chosen ones and every display shows them.
    ShowColourChoice(ctx, d.colour[kInEffect], d.colour[kChosen], d.fillColour[kInEffect], d.fillColour[kChosen],
                     d.fillStyle[kInEffect], d.fillPattern[kInEffect]);
    // The frames and the sample bar are also set directly, so they show the in-effect values even
    // when ShowColourChoice saw no change.
    RaiseHotspot(ctx, d.colour[kChosen] + kFirstColourHotspot);
    SinkHotspot(ctx, d.colour[kInEffect] + kFirstColourHotspot);
    RaiseHotspot(ctx, d.fillColour[kChosen] + kFirstFillColourHotspot);
    SinkHotspot(ctx, d.fillColour[kInEffect] + kFirstFillColourHotspot);
    GraphicsDevice& g = Gfx(ctx);
    g.SetFillStyle(SolidFill, d.colour[kInEffect]);
    g.Bar(79, 56, 100, 71);
    ShowWriteMode(ctx, d.writeMode[kChosen], d.writeMode[kInEffect]);
    AdoptSceneState(ctx);
    // These displays read the chosen slot after AdoptSceneState has updated it.
    ShowLineSettings(ctx, d.lineStyle[kChosen], d.lineThickness[kChosen], d.linePattern[kChosen]);
    ShowFillSettings(ctx, d.fillStyle[kChosen], d.fillColour[kChosen], d.fillPattern[kChosen]);
    ShowTextSettings(ctx, d.font[kChosen], d.charSize[kChosen], d.textDirection[kChosen]);
    ShowPaletteLevels(ctx, d.colour[kChosen]);
    ShowButtonStyle(ctx);
}

}  // namespace qm
