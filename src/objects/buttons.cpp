// Buttons. "1B" sets the style in effect; "1U" draws one button in it: a face (the
// clipboard image, an icon file or a filled bar), the 3-D effects around and inside it,
// a label with its hot key marked, and, for "Mouse" buttons, a mouse region.
//
// Reading the texts of "1U". After the numbers come the icon name, the label and the
// text for the host, separated by "<>". Each field runs up to the first "<>" pair (which
// is skipped) or to the end of the command; a backslash takes the next character
// literally. The editor writes "<" and ">" in labels without escapes, so a label such as
// "<Back" or "Next>" is read back whole; only a label holding the pair "<>" itself cannot
// be told from its separator (and "\<" keeps a "<" from starting one). A field that is
// not closed by "<>" takes the rest of the command, last character included.

#include "objects/buttons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "context.h"
#include "commands/draw_state.h"
#include "commands/shapes.h"
#include "editor/dialogs.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "objects/icons.h"
#include "objects/mouse_regions.h"
#include "objects/text_variables.h"
#include "platform/dos.h"
#include "scene/meganum.h"
#include "scene/scene.h"

namespace qm {

namespace {

constexpr size_t kMaxText = 255;

// Label lift by font x 10 + character size (fonts 0-10, sizes 1-10; index 0 unused).
constexpr std::array<uint8_t, 111> kLabelLift = {
    0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // font 0, the bitmap font
    6,  6,  8,  10, 13, 16, 20, 25, 30, 40,  // 1 triplex
    2,  2,  3,  4,  5,  6,  7,  8,  9,  10,  // 2 small
    7,  7,  9,  11, 14, 18, 22, 28, 33, 74,  // 3 sans serif
    7,  7,  9,  11, 14, 18, 22, 28, 33, 44,  // 4 gothic
    10, 10, 12, 16, 21, 26, 32, 40, 48, 63,  // 5 script
    9,  9,  11, 14, 18, 23, 28, 35, 42, 56,  // 6 simplex
    5,  5,  7,  8,  12, 15, 19, 24, 29, 39,  // 7 triplex script
    8,  8,  10, 13, 17, 22, 27, 34, 41, 54,  // 8 complex
    7,  7,  9,  12, 16, 20, 25, 31, 38, 51,  // 9 european
    11, 13, 14, 19, 27, 33, 39, 49, 59, 79,  // 10 bold
};

ButtonStyle& InEffect(Context& ctx) { return ctx.buttons.style[kInEffect]; }

// One text field of "1U", from the byte after the cursor; the cursor is left on the last
// byte taken (the ">" of the separator when there is one). Longer fields keep their
// first 255 characters.
std::string ReadTextField(CommandBuffer& buffer) {
    std::string field;
    auto put = [&field](uint8_t c) {
        if (field.size() < kMaxText) field.push_back(static_cast<char>(c));
    };
    const uint32_t end = buffer.length;
    uint32_t pos = buffer.cursor + 1;
    while (pos <= end) {
        const uint8_t c = buffer.bytes[pos];
        if (c == '\\') {
            if (pos < end) put(buffer.bytes[pos + 1]);
            pos += 2;  // a backslash ending the command escapes nothing
            continue;
        }
        if (c == '<' && pos < end && buffer.bytes[pos + 1] == '>') {
            pos += 2;
            break;
        }
        put(c);
        ++pos;
    }
    buffer.cursor = std::min(pos, end + 1) - 1;
    return field;
}

// The icon file a button names: the name as it stands (relative to the current
// directory), then in the icon directory; ".icn" appended when the name has no
// extension; names matched without regard to case. Only bare file names are looked up,
// and only ordinary files read.
std::optional<std::vector<uint8_t>> LoadButtonIcon(const Context& ctx, const std::string& name) {
    if (!IsBareFileName(name)) return std::nullopt;
    std::string file = name;
    if (dos::FSplit(name).ext.empty()) file += ".icn";
    if (auto block = ReadIconFile(file)) return block;
    return ReadIconFile(ctx.settings.iconPath + file);
}

uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// Steps 12 and 13 of a button: the label and its hot-key mark, around the face
// (x0, y0)-(x1, y1).
void DrawLabel(Context& ctx, const ButtonStyle& s, int x0, int y0, int x1, int y1, const std::string& label,
               int hotKey) {
    GraphicsDevice& g = ctx.machine.gfx;
    const DrawState& d = ctx.drawState;
    const int font = d.font[kInEffect], size = d.charSize[kInEffect];
    g.SetTextStyle(font, HorizDir, size);
    g.SetTextJustify(CenterText, CenterText);
    int dx = (x1 - x0) / 2;
    int dy = static_cast<int>(std::lround((y1 - y0) / 2.0));
    if (label.empty()) return;

    const int b = s.bevelSize;
    switch (s.orientation) {
        case 0:  // above
            dy = -3 * b;
            g.SetTextJustify(CenterText, BottomText);
            break;
        case 1:  // left
            dx = -3 * b;
            g.SetTextJustify(RightText, CenterText);
            break;
        case 3:  // right
            dx = (x1 - x0) + 3 * b;
            g.SetTextJustify(LeftText, CenterText);
            break;
        case 4:  // beneath
            dy = (y1 - y0) + 2 * b;
            g.SetTextJustify(CenterText, TopText);
            break;
        default:  // centre, and any value without a place of its own
            break;
    }
    dy -= LabelLift(font, size) / 2;

    if (s.flags & kButtonDropshadow) {
        g.SetColor(s.shadowColour);
        g.OutTextXY(x0 + dx + 1, y0 + dy + 1, label);
    }
    g.SetColor(s.labelColour);
    g.OutTextXY(x0 + dx, y0 + dy, label);

    const bool highlight = (s.flags2 & kButtonHighlight) != 0, underline = (s.flags & kButtonUnderline) != 0;
    if (!highlight && !underline) return;
    if (hotKey <= 0 || hotKey > 255) return;
    const uint8_t key = UpperAscii(static_cast<uint8_t>(hotKey));
    size_t at = 0;
    while (at < label.size() && UpperAscii(static_cast<uint8_t>(label[at])) != key) ++at;
    if (at == label.size()) return;

    g.SetColor(s.underlineColour);
    const std::string before = label.substr(0, at), mark = label.substr(at, 1);
    const int wl = g.TextWidth(label), wp = g.TextWidth(before), wc = g.TextWidth(mark);
    int markX = 0;
    switch (s.orientation) {
        case 0:
        case 2:
        case 4:
            markX = static_cast<int>(std::trunc(x0 + dx - wl / 2.0 + wp + wc / 2.0));
            break;
        case 1:
            markX = x0 + dx - wl + wp + wc;
            break;
        case 3:
            markX = x0 + dx + wp;
            break;
        default:
            return;
    }
    if (highlight) g.OutTextXY(markX, y0 + dy, mark);
    if (underline) g.OutTextXY(markX, y0 + dy + g.TextHeight(label) / 4, "_");
}

// Step 14: the device back to the drawing state in effect.
void RestoreDrawState(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    const DrawState& d = ctx.drawState;
    SetWriteModeTracked(ctx, d.writeMode[kInEffect]);
    g.SetTextJustify(LeftText, TopText);
    g.SetColor(d.colour[kInEffect]);
    g.SetLineStyle(d.lineStyle[kInEffect], d.linePattern[kInEffect], d.lineThickness[kInEffect]);
    g.SetTextStyle(d.font[kInEffect], d.textDirection[kInEffect], d.charSize[kInEffect]);
    RestoreFillInEffect(ctx);
}

// "1U" in playback.
void PlayButton(Context& ctx) {
    CommandBuffer& buffer = ctx.scene.buffer;
    GraphicsDevice& g = ctx.machine.gfx;
    ButtonState& buttons = ctx.buttons;
    const ButtonStyle& s = InEffect(ctx);

    // 1. The parameters and the texts.
    int x0 = ReadMega2(buffer);
    int y0 = ReadMega2(buffer);
    int x1 = ReadMega2(buffer);
    int y1 = ReadMega2(buffer);
    const int hotKey = ReadMega2(buffer);
    AdvanceCursor(buffer);  // the flag character
    AdvanceCursor(buffer);  // the reserved character
    const std::string iconName = ReadTextField(buffer);
    std::string label = ReadTextField(buffer);
    ExpandTextVariables(ctx, label);

    // 2.
    SetWriteModeTracked(ctx, CopyPut);

    // 3. The face; from here (x1, y1) is its lower-right pixel.
    if (s.flags & kButtonClip) {
        const Clipboard& clipboard = ctx.clipboard;
        if (clipboard.size != 0) g.PutImage(x0, y0, clipboard.image, CopyPut);
        x1 = x0 + clipboard.width;
        y1 = y0 + clipboard.height;
    } else if (s.flags & kButtonIcon) {
        const std::optional<std::vector<uint8_t>> block = LoadButtonIcon(ctx, iconName);
        uint16_t w = 0, h = 0;
        if (block && IconDimensions(*block, w, h)) {
            g.PutImage(x0, y0, *block, CopyPut);
            x1 = x0 + w;
            y1 = y0 + h;
        } else {
            x1 = x0 + s.bevelSize + 2;
            y1 = y0 + s.bevelSize + 2;
        }
    } else if (s.flags & kButtonPlain) {
        g.SetFillStyle(SolidFill, s.surfaceColour);
        if (s.faceWidth != 0 && s.faceHeight != 0) {
            x1 = x0 + s.faceWidth - 1;
            y1 = y0 + s.faceHeight - 1;
        } else {
            x1 -= 1;
            y1 -= 1;
        }
        g.Bar(x0, y0, x1, y1);
    }

    // 4.
    if (std::abs(x1 - x0) > 2) {
        buttons.lastWidth = static_cast<int16_t>(std::abs(x1 - x0) + 1);
        buttons.lastHeight = static_cast<int16_t>(std::abs(y1 - y0) + 1);
    }

    // 5. The region takes in the bevel's room whether or not the bevel is drawn.
    if (s.flags & kButtonMouse) {
        const int vx = ctx.text.viewport.left, vy = ctx.text.viewport.top, b = s.bevelSize;
        AddMouseRegion(ctx.regions, vx + x0 - b, vy + y0 - b, vx + x1 + b, vy + y1 + b);
    }

    // 6.
    int cx = 0, cy = 0;
    ChiselInset(y1 - y0, cx, cy);
    g.SetLineStyle(SolidLn, 0xFFFF, NormWidth);

    // 7.
    if (s.flags & kButtonChisel) {
        g.SetColor(s.brightColour);
        g.Rectangle(x0 + cx + 1, y0 + cy + 1, x1 - cx, y1 - cy);
        g.SetColor(s.darkColour);
        g.Line(x0 + cx, y0 + cy, x0 + cx, y1 - cy);
        g.Line(x0 + cx, y0 + cy, x1 - cx, y0 + cy);
        g.Line(x1 - cx - 1, y1 - cy - 1, x1 - cx - 1, y0 + cy + 2);
        g.Line(x1 - cx - 1, y1 - cy - 1, x0 + cx + 2, y1 - cy - 1);
    }

    // 8.
    int e = 0;
    if (s.flags & kButtonBevel) {
        const int b = s.bevelSize;
        for (int j = 1; j <= b; ++j) {
            g.SetColor(s.brightColour);
            g.Line(x0 - j, y0 - j, x0 - j, y1 + j - 1);
            g.Line(x0 - j, y0 - j, x1 + j - 1, y0 - j);
            g.SetColor(s.darkColour);
            g.Line(x1 + j, y0 - j, x1 + j, y1 + j);
            g.Line(x0 - j, y1 + j, x1 + j - 1, y1 + j);
        }
        g.SetColor(s.cornerColour);
        g.Line(x0 - 1, y0 - 1, x0 - b, y0 - b);
        g.Line(x1, y0, x1 + b, y0 - b);
        g.Line(x0, y1, x0 - b, y1 + b);
        g.Line(x1, y1, x1 + b, y1 + b);
        e = b;
    }

    // 9.
    if (s.flags & kButtonSunken) {
        g.SetColor(s.darkColour);
        g.Line(x0, y0, x0, y1);
        g.Line(x0, y0, x1, y0);
        g.SetColor(s.brightColour);
        g.Line(x1, y1, x0, y1);
        g.Line(x1, y1, x1, y0);
        for (auto [px, py] : {std::pair{x0, y0}, std::pair{x0, y1}, std::pair{x1, y0}, std::pair{x1, y1}})
            g.PutPixel(px, py, s.cornerColour);
    }

    // 10. The finished face and bevel go to the clipboard, and the style becomes a
    // clipboard style so that the following buttons paste them. A region too large for
    // one block leaves the clipboard empty.
    if (s.flags & kButtonStamp) {
        Clipboard& clipboard = ctx.clipboard;
        ClearClipboard(clipboard);
        const uint32_t size = g.ImageSize(x0 - e, y0 - e, x1 + e, y1 + e);
        if (size != 0) {
            std::vector<uint8_t> block(size);
            if (g.GetImage(x0 - e, y0 - e, x1 + e, y1 + e, block)) {
                clipboard.image = std::move(block);
                clipboard.size = static_cast<uint16_t>(size);
                clipboard.width = static_cast<uint16_t>(x1 - x0 + 2 * e);
                clipboard.height = static_cast<uint16_t>(y1 - y0 + 2 * e);
            }
        }
        for (ButtonStyle& style : buttons.style) style.flags = static_cast<uint16_t>((style.flags & 0x7C37) | kButtonClip);
    }
    // (The steps below read only bits the stamp keeps.)

    // 11.
    if (s.flags & kButtonRecessed) {
        g.SetColor(0);
        g.Rectangle(x0 - e - 1, y0 - e - 1, x1 + e + 1, y1 + e + 1);
        const int r = e + 2;
        g.SetColor(s.darkColour);
        g.Line(x0 - r, y0 - r, x1 + r, y0 - r);
        g.Line(x0 - r, y0 - r, x0 - r, y1 + r);
        g.SetColor(s.brightColour);
        g.Line(x1 + r, y1 + r, x0 - r, y1 + r);
        g.Line(x1 + r, y1 + r, x1 + r, y0 - r);
        for (auto [px, py] : {std::pair{x0 - r, y0 - r}, std::pair{x0 - r, y1 + r}, std::pair{x1 + r, y0 - r},
                              std::pair{x1 + r, y1 + r}})
            g.PutPixel(px, py, s.cornerColour);
    }

    // 12, 13.
    DrawLabel(ctx, s, x0, y0, x1, y1, label, hotKey);

    // 14.
    RestoreDrawState(ctx);
}

// A text as the editor writes it into "1U": a backslash before each "!", "\" and "|".
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '!' || c == '\\' || c == '|') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The type of a style, tested in the order the drawing tests it.
bool IsClip(const ButtonStyle& s) { return (s.flags & kButtonClip) != 0; }
bool IsIcon(const ButtonStyle& s) { return !IsClip(s) && (s.flags & kButtonIcon) != 0; }
bool IsPlain(const ButtonStyle& s) { return !IsClip(s) && !IsIcon(s) && (s.flags & kButtonPlain) != 0; }

// The outline of a button being placed or dragged, in XOR with the cursor hidden.
void Outline(Context& ctx, int x0, int y0, int x1, int y1) {
    HidePointer(ctx);
    ctx.machine.gfx.Rectangle(x0, y0, x1, y1);
    ShowPointer(ctx);
}

// "1U" from the menu. A plain button's face is dragged out with the left button (the
// bevel, when there is one, inside the dragged rectangle); an icon or clipboard button,
// or a plain one of the last button's size, is placed as a fixed outline by a click. Then
// the label, and for a mouse button its text for the host and its hot key, are asked for;
// the button is drawn by playing back its own command.
void CaptureButton(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    MouseState& m = ctx.mouse;
    ButtonState& buttons = ctx.buttons;
    CommandBuffer& b = ctx.scene.buffer;
    HidePointer(ctx);
    AppendText(b, "!|");
    FontStyleCommand(ctx);  // a "Y" first when the text style must change
    g.SetColor(15);
    const ButtonStyle c = buttons.style[kChosen];
    std::string iconName, label, host;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, w = 0, h = 0;

    bool lastSize = false;
    if (IsPlain(c) && buttons.lastWidth > 1 && buttons.lastHeight > 1) {
        ShowPointer(ctx);
        lastSize = AskYesNo(ctx, "Use last button size?");
        HidePointer(ctx);
    }
    if (IsIcon(c)) {
        std::string typed = PromptLine(ctx, "Enter Icon filename:");
        if (dos::FSplit(typed).ext.empty()) typed += ".icn";
        const dos::PathParts parts = dos::FSplit(typed);
        iconName = parts.name + parts.ext;
        for (char& ch : iconName) ch = static_cast<char>(UpperAscii(static_cast<uint8_t>(ch)));
        std::optional<std::vector<uint8_t>> block = ReadIconFile(typed);
        if (!block) block = ReadIconFile(ctx.settings.iconPath + typed);
        uint16_t iw = 0, ih = 0;
        if (!block || !IconDimensions(*block, iw, ih)) {
            ShowPointer(ctx);
            g.SetFillStyle(SolidFill, 0);
            g.Bar(0, 0, 639, 8);
            g.SetColor(15);
            g.OutTextXY(0, 0, "Icon " + iconName + " Not found.");
            b.length = 0;  // the "!|" opened for the button goes
            b.overflowed = false;
            return;
        }
        w = iw;
        h = ih;
    }
    if (IsClip(c)) {
        w = ctx.clipboard.width;
        h = ctx.clipboard.height;
    }

    const GraphicsViewport& vp = ctx.text.viewport;
    g.SetVisualPage(0);
    g.SetActivePage(0);
    SetCursorPage(ctx, 0);
    ctx.editorMode = 0;
    SetWriteModeTracked(ctx, XorPut);
    g.SetLineStyle(SolidLn, 0, NormWidth);
    SetPointerLimits(ctx, vp.left, vp.right, vp.top, vp.bottom);
    g.SetViewPort(vp.left, vp.top, vp.right, vp.bottom, true);
    do PollMouse(ctx);
    while (m.left || m.right);
    ShowPointer(ctx);
    if (lastSize) {
        w = buttons.lastWidth - 1;
        h = buttons.lastHeight - 1;
    }

    if (IsPlain(c) && !lastSize) {
        do PollMouse(ctx);
        while (!m.left);
        x0 = m.x;
        y0 = m.y;
        x1 = x0;
        y1 = y0;
        while (m.left) {
            x1 = m.x;
            y1 = m.y;
            Outline(ctx, x0, y0, x1, y1);
            do PollMouse(ctx);
            while (m.left && m.x == x1 && m.y == y1);
            if (c.flags & kButtonStamp) {
                const auto tooLarge = [&] {
                    const uint32_t area = static_cast<uint32_t>(std::abs(m.y - y0) + 1) *
                                          static_cast<uint32_t>(std::abs(m.x - x0) + 1) / 2;
                    return area + 7 > 65000;
                };
                while (tooLarge()) PollMouse(ctx);
            }
            Outline(ctx, x0, y0, x1, y1);
        }
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        ++x1;
        ++y1;
        const int bevel = c.bevelSize;
        if ((c.flags & kButtonBevel) && x1 - x0 > bevel && y1 - y0 > bevel) {
            x0 += bevel;
            y0 += bevel;
            x1 -= bevel;
            y1 -= bevel;
        }
    } else {
        HidePointer(ctx);
        SetPointerPosition(ctx, 0, 0);
        const int e = (c.flags & kButtonBevel) ? c.bevelSize : 0;
        PollMouse(ctx);
        // The outline waits for a place where the whole face fits on the screen; a face
        // larger than the screen (an icon file may claim any size) fits nowhere and is
        // placed wherever the click comes, clipped as any drawing is.
        const bool fitsSomewhere = w <= 639 && h <= 349;
        while (!m.left && !m.right) {
            while (fitsSomewhere && (m.x + w > 639 || m.y + h > 349)) PollMouse(ctx);
            x0 = m.x;
            y0 = m.y;
            g.Rectangle(x0 - e, y0 - e, x0 + w + e, y0 + h + e);
            do PollMouse(ctx);
            while (m.x == x0 && m.y == y0 && !m.left && !m.right);
            g.Rectangle(x0 - e, y0 - e, x0 + w + e, y0 + h + e);
        }
        ShowPointer(ctx);
        x1 = w;
        y1 = h;
        if (lastSize) {
            x1 = x0 + buttons.lastWidth;
            y1 = y0 + buttons.lastHeight;
        }
    }

    HidePointer(ctx);
    SetPointerLimits(ctx, 0, 639, 9, 349);
    g.SetViewPort(0, 0, 639, 349, true);
    do PollMouse(ctx);
    while (m.left || m.right);
    SetWriteModeTracked(ctx, CopyPut);
    g.SetVisualPage(1);
    g.SetActivePage(1);
    SetCursorPage(ctx, 1);
    ctx.editorMode = 1;

    label = Escaped(PromptLine(ctx, "Button label:"));
    int hotKey = 0;
    if (c.flags & kButtonMouse) {
        host = Escaped(PromptLine(ctx, "Text to be transmitted when clicked:"));
        g.Bar(0, 0, 639, 8);
        while (KeyWaiting(ctx)) ctx.machine.ReadKey();
        g.SetColor(15);
        g.OutTextXY(0, 0, "Enter character to activate button:");
        hotKey = ctx.machine.ReadKey();
        if (hotKey == 0 && KeyWaiting(ctx)) ctx.machine.ReadKey();  // an extended key: no hot key
    }

    AppendText(b, "1U");
    for (const int v : {x0, y0, x1, y1, hotKey}) AppendMega2(b, static_cast<unsigned>(v));
    AppendText(b, "00");
    AppendText(b, iconName);
    AppendText(b, "<>");
    AppendText(b, label);
    AppendText(b, "<>");
    AppendText(b, host);

    b.cursor = 4;  // on the command letter
    g.SetActivePage(0);
    g.SetViewPort(vp.left, vp.top, vp.right, vp.bottom, true);
    ctx.playbackMode = true;
    PlayButton(ctx);
    g.SetViewPort(0, 0, 639, 349, true);
    ctx.playbackMode = false;
    OpenCommand(ctx.scene);
    g.SetActivePage(1);
    ApplyMenuAttributes(ctx);  // the button left the scene's attributes on the device
    ShowButtonStyle(ctx);
    ShowPointer(ctx);
}

}  // namespace

void ResetButtons(Context& ctx, int half) {
    ButtonState& buttons = ctx.buttons;
    buttons.style[half] = ButtonStyle{};
    buttons.lastWidth = buttons.lastHeight = 0;
    buttons.styleIssued = false;
}

int LabelLift(int font, int charSize) {
    if (font < 0 || font > 10 || charSize < 1 || charSize > 10) return 0;
    return kLabelLift[font * 10 + charSize];
}

void ChiselInset(int height, int& cx, int& cy) {
    struct Row {
        int maxHeight, cx, cy;
    };
    static constexpr Row kRows[] = {{11, 1, 1},   {24, 3, 2},   {39, 4, 3},   {74, 6, 5},  {149, 7, 5},
                                    {199, 8, 6},  {249, 10, 7}, {299, 11, 8}, {400, 13, 9}};
    for (const Row& row : kRows) {
        if (height <= row.maxHeight) {
            cx = row.cx;
            cy = row.cy;
            return;
        }
    }
    cx = cy = 0;
}

bool StyleDiffers(ButtonState& buttons) {
    ButtonStyle& chosen = buttons.style[kChosen];
    chosen.flags &= 0x8FFF;
    chosen.flags2 &= 6;
    chosen.faceWidth = chosen.faceHeight = 0;
    chosen.bevelSize = 3;
    return chosen != buttons.style[kInEffect];
}

// "1B": the 14 values of the style; six reserved digits follow, which are not read.
void ButtonStyleCommand(Context& ctx) {
    CommandBuffer& buffer = ctx.scene.buffer;
    if (!ctx.playbackMode) {
        // The chosen style is recorded and played back from its own text, which makes it
        // the style in effect.
        const ButtonStyle& c = ctx.buttons.style[kChosen];
        AppendText(buffer, "!|1B");
        AppendMega2(buffer, c.faceWidth);
        AppendMega2(buffer, c.faceHeight);
        AppendMega2(buffer, c.orientation);
        AppendMega4(buffer, c.flags);
        for (const uint16_t v : {c.bevelSize, c.labelColour, c.shadowColour, c.brightColour, c.darkColour,
                                 c.surfaceColour, c.group, c.flags2, c.underlineColour, c.cornerColour})
            AppendMega2(buffer, v);
        AppendText(buffer, "000000");
        buffer.cursor = 4;  // on the command letter
        ctx.playbackMode = true;
        ButtonStyleCommand(ctx);
        ctx.playbackMode = false;
        OpenCommand(ctx.scene);
        return;
    }
    ButtonStyle& s = InEffect(ctx);
    s.faceWidth = ReadMega2(buffer);
    s.faceHeight = ReadMega2(buffer);
    s.orientation = ReadMega2(buffer);
    s.flags = ReadMega4(buffer);
    for (uint16_t* field : {&s.bevelSize, &s.labelColour, &s.shadowColour, &s.brightColour, &s.darkColour,
                            &s.surfaceColour, &s.group, &s.flags2, &s.underlineColour, &s.cornerColour})
        *field = ReadMega2(buffer);
    if (s.faceWidth != 0) {
        ctx.buttons.lastWidth = static_cast<int16_t>(s.faceWidth);
        ctx.buttons.lastHeight = static_cast<int16_t>(s.faceHeight);
    }
    ctx.buttons.styleIssued = true;
}

void ButtonCommand(Context& ctx) {
    if (!ctx.playbackMode) {
        CaptureButton(ctx);
        return;
    }
    PlayButton(ctx);
}

}  // namespace qm
