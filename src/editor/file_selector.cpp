/*
 * Runs the file selector on the menu screen: ChooseFile reads the listing for the stored pattern,
 * draws the panel and then the list, and loops reading the mouse and keys until its state becomes
 * Enter or Escape. The Listing carries the names, the first name shown and the y at which the
 * scroll thumb was last drawn; DrawList relies on that y to erase the old thumb before drawing the
 * new one. The pattern, filename and path fields all go through FieldInput, and a new pattern or
 * directory rereads the listing from the top. On leaving, the panel area is erased, the pointer
 * limits are widened again and the buttons must be up.
 */
#include "editor/file_selector.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "context.h"
#include "editor/dialogs.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "scene/rip_file.h"

namespace qm {

namespace {

// The second bytes of the extended keys that scroll the list down and up; they are read only after
// a key byte of 0.
constexpr uint8_t kDownScan = 80, kUpScan = 72;
// The thumb's top runs from 142 to 226. Positions in between are scaled by 83, so only the last
// name position reaches 226 (see ThumbY).
constexpr int kFirstThumbY = 142, kLastThumbY = 226, kThumbTravel = 83;
constexpr size_t kListChars = 12;   // characters of a name the list box shows
constexpr size_t kFieldShown = 14;  // characters of the pattern and the path shown

// Shared by DrawList, RedrawList and the scroll handling in ChooseFile; thumbY is where the thumb
// now stands, so DrawList can paint over it.
struct Listing {
    std::vector<std::string> names;
    size_t top = 1;  // the number of the first name shown, from 1
    int thumbY = 141;
};

// Every reread starts the list at its first name and puts the thumb back at its starting y.
void Reread(Context& ctx, Listing& list) {
    list.names = ReadListing(ctx.fileSelectorPattern);
    list.top = 1;
    list.thumbY = 141;
}

// Strict inside of a rectangle: its edges do not count.
bool Inside(const MouseState& m, int x1, int y1, int x2, int y2) {
    return m.x > x1 && m.x < x2 && m.y > y1 && m.y < y2;
}

// Rows are 10 pixels high from y 135, and each name is cut to 12 characters. Rows past the end of
// the list are not painted, which is why RedrawList clears the box first.
void DrawList(Context& ctx, Listing& list) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    g.SetFillStyle(SolidFill, 7);
    const size_t count = list.names.size();
    // Row i covers y 135 + 10i to 144 + 10i; the eleventh row (i = 10) takes 235 to 244.
    for (int i = 0; i < kListRows && list.top + static_cast<size_t>(i) <= count; ++i) {
        g.Bar(206, 10 * i + 135, 304, 10 * i + 144);
        g.SetColor(0);
        g.OutTextXY(208, 10 * i + 135, std::string_view(list.names[list.top + static_cast<size_t>(i) - 1]).substr(0, kListChars));
    }
    // The thumb exists only when the names do not all fit. The old one is painted grey at thumbY,
    // the new one drawn in colour 8, and its y is kept for the next erase.
    if (count > kListRows) {
        g.Bar(309, list.thumbY, 317, list.thumbY + 7);
        const int y = ThumbY(list.top, count);
        g.SetFillStyle(SolidFill, 8);
        g.Bar(309, y, 317, y + 7);
        g.SetFillStyle(SolidFill, 7);
        list.thumbY = y;
    }
    ShowPointer(ctx);
}

// Clears the list box and the scroll track, then draws the list afresh.
void RedrawList(Context& ctx, Listing& list) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    g.SetFillStyle(SolidFill, 7);
    g.Bar(206, 131, 304, 244);
    g.Bar(308, 141, 318, 234);
    ShowPointer(ctx);
    DrawList(ctx, list);
}

// An inset frame: colour 0 on the top and left edges, 15 on the bottom and right.
void InsetFrame(GraphicsDevice& g, int x1, int y1, int x2, int y2) {
    g.SetColor(0);
    g.Line(x1, y1, x2, y1);
    g.Line(x1, y1, x1, y2);
    g.SetColor(15);
    g.Line(x1, y2, x2, y2);
    g.Line(x2, y1, x2, y2);
    g.SetColor(0);
}

// Redraws a field's inside with the first 14 characters of the text; the pointer is hidden
// meanwhile so it is not drawn over.
void ShowFieldText(Context& ctx, int y, std::string_view text) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    g.SetFillStyle(SolidFill, 7);
    g.Bar(331, y + 1, 449, y + 9);
    g.SetColor(0);
    g.OutTextXY(335, y + 2, text.substr(0, kFieldShown));
    ShowPointer(ctx);
}

// The grey panel with its frames: the list box, the scroll track with its two buttons, and the
// pattern, filename and path fields. The pattern and current directory are shown cut to 14
// characters.
void DrawPanel(Context& ctx, const std::string& pattern) {
    GraphicsDevice& g = ctx.machine.gfx;
    DrawBevelPanel(ctx, 200, 125, 460, 250);
    g.SetColor(0);
    g.SetFillStyle(SolidFill, 7);
    g.Bar(200, 125, 460, 250);
    g.Rectangle(200, 125, 460, 250);
    InsetFrame(g, 205, 130, 305, 245);
    g.Line(307, 140, 319, 140);
    g.Line(307, 235, 319, 235);
    g.SetColor(15);
    g.Line(307, 130, 319, 130);
    g.Line(307, 130, 307, 245);
    g.SetColor(0);
    g.Line(307, 245, 319, 245);
    g.Line(319, 130, 319, 245);
    // The glyphs of the top and bottom scroll buttons are drawn with the vertical text direction;
    // the horizontal direction is restored at once for the labels.
    g.SetTextStyle(DefaultFont, VertDir, 1);
    g.OutTextXY(318, 131, "\x1a");
    g.OutTextXY(318, 236, "\x1b");
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    g.OutTextXY(360, 135, "Pattern");
    InsetFrame(g, 330, 145, 450, 155);
    g.OutTextXY(335, 147, std::string_view(pattern).substr(0, kFieldShown));
    g.OutTextXY(356, 160, "Filename");
    InsetFrame(g, 330, 170, 450, 180);
    g.OutTextXY(372, 185, "Path");
    InsetFrame(g, 330, 195, 450, 205);
    g.OutTextXY(335, 197, std::string_view(dos::GetDir()).substr(0, kFieldShown));
}

// Three circles at y 223, 233 and 243, each with a filled mark, matching the options ChooseFile
// sets to all three. The function leaves colour 0 and the grey fill that the rest of the panel
// drawing uses.
void DrawSaveOptions(GraphicsDevice& g) {
    g.OutTextXY(364, 210, "Clear:");
    g.OutTextXY(355, 220, "Text Window");
    g.OutTextXY(355, 230, "Graphics");
    g.OutTextXY(355, 240, "Mouse Fields");
    g.SetFillStyle(SolidFill, 0);
    for (int i = 0; i < 3; ++i) {
        g.Circle(340, 10 * i + 223, 6);
        g.FillEllipse(340, 10 * i + 223, 4, 2);
    }
    g.SetColor(0);
    g.SetFillStyle(SolidFill, 7);
}

}  // namespace

// A failed first search gives an empty list. A name such as "README" is listed as "README.".
std::vector<std::string> ReadListing(const std::string& pattern) {
    std::vector<std::string> names;
    dos::SearchRec rec;
    int result = dos::FindFirst(pattern, dos::kArchive, rec);
    while (result == dos::kOk && names.size() < kMaxListing) {
        std::string name = rec.name;
        if (dos::FSplit(name).ext.empty()) name += ".";
        names.push_back(std::move(name));
        result = dos::FindNext(rec);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// For example, with 20 names the span is 9. A top of 5 gives lround(83 × 4 / 9) = 37, so y is 179.
// A top of 10 shows the last name, so y is 226.
int ThumbY(size_t top, size_t count) {
    if (count <= kListRows) return kFirstThumbY;
    if (top + kListRows - 1 == count) return kLastThumbY;
    const double span = static_cast<double>(count - kListRows);
    return static_cast<int>(std::lround(kThumbTravel * static_cast<double>(top - 1) / span)) + kFirstThumbY;
}

void ChooseFile(Context& ctx, int mode, std::string& name, uint8_t& options) {
    GraphicsDevice& g = ctx.machine.gfx;
    Machine& m = ctx.machine;
    Listing list;
    Reread(ctx, list);
    DrawPanel(ctx, ctx.fileSelectorPattern);
    DrawList(ctx, list);
    // Save mode offers the scene's own name and extension, without its directory, with all three
    // clearing options on.
    if (mode == kSaveMode) {
        const dos::PathParts parts = dos::FSplit(ctx.sceneFileName);
        name = parts.name + parts.ext;
        g.SetColor(0);
        g.OutTextXY(335, 172, std::string_view(name).substr(0, kFieldShown));
        DrawSaveOptions(g);
        options = kClearTextWindow | kClearGraphics | kClearMouseFields;
    } else {
        name.clear();
    }
    // The name last shown in the filename field by hovering, so the field is redrawn only when the
    // hovered name changes.
    std::string preview;
    // The pointer is confined to the inside of the panel until the selector closes.
    SetPointerLimits(ctx, 201, 459, 126, 249);
    SetPointerPosition(ctx, 330, 185);
    ShowPointer(ctx);

    const size_t listBottom = 245;
    // A space means nothing happened in this pass. A key byte of 0 means an extended key, whose
    // second byte is read further on.
    uint8_t state = ' ';
    while (state != kKeyEnter && state != kKeyEscape) {
        PollMouse(ctx);
        const MouseState& ms = ctx.mouse;
        state = ' ';
        if (KeyWaiting(ctx)) state = m.ReadKey();
        // The filename field: a click in it, or a printable key starting the entry.
        if ((Inside(ms, 330, 170, 450, 180) && ms.left) ||
            (state != 0 && state != kKeyBackspace && state != kKeyEnter && state != kKeyEscape && state != ' ')) {
            // FieldInput fills with the style in force when it starts, so the grey fill is set
            // first.
            g.SetColor(0);
            g.SetFillStyle(SolidFill, 7);
            // A click starts an empty entry, while a typed key becomes its first character. Either
            // way the selector then ends with the entered text, even when the field was left with
            // Escape.
            name = FieldInput(ctx, 170, state == ' ' ? 0 : static_cast<char>(state));
            state = kKeyEnter;
        }
        uint8_t k = ' ';
        // Only after a 0 byte, so k holds the extended key's second byte.
        if (state == 0 && KeyWaiting(ctx)) k = m.ReadKey();
        const size_t count = list.names.size();
        // A step down happens only while a name lies below the last row shown (top + 11 <= count).
        // With 20 names, top stops at 10.
        if ((Inside(ms, 307, 235, 319, 245) && ms.left) || k == kDownScan) {
            if (list.top + kListRows <= count) {
                ++list.top;
                DrawList(ctx, list);
            }
        }
        if ((Inside(ms, 307, 130, 319, 140) && ms.left) || k == kUpScan) {
            if (list.top > 1) {
                --list.top;
                DrawList(ctx, list);
            }
        }
        // An empty pattern becomes "*.RIP" and "." becomes "*.*". The pattern is kept in the
        // context for the next opening, and the list is reread from its first name.
        if (Inside(ms, 330, 145, 450, 155) && ms.left) {
            g.SetColor(0);
            g.SetFillStyle(SolidFill, 7);
            std::string pattern = FieldInput(ctx, 145, 0);
            if (pattern.empty()) pattern = "*.RIP";
            if (pattern == ".") pattern = "*.*";
            ctx.fileSelectorPattern = pattern;
            ShowFieldText(ctx, 145, pattern);
            Reread(ctx, list);
            RedrawList(ctx, list);
        }
        // If the typed directory cannot be entered, the directory read before the entry is set
        // again. The field then shows whatever directory is current.
        if (Inside(ms, 330, 195, 450, 205) && ms.left) {
            const std::string remembered = dos::GetDir();
            g.SetColor(0);
            g.SetFillStyle(SolidFill, 7);
            const std::string typed = FieldInput(ctx, 195, 0);
            if (dos::ChDir(typed)) {
                Reread(ctx, list);
                RedrawList(ctx, list);
            } else {
                dos::ChDir(remembered);
            }
            ShowFieldText(ctx, 195, dos::GetDir());
        }
        // A click on the track jumps there: top = round((y − 142) × (n − 11) / 83), held to 1
        // through n − 10. With 20 names, y 184 gives 42 × 9 / 83 ≈ 4.55, so top is 5. The selector
        // then waits for the release so a held button does not jump again.
        if (Inside(ms, 307, 141, 319, 235) && ms.left && list.names.size() > kListRows) {
            HidePointer(ctx);
            const size_t n = list.names.size();
            const long wanted =
                std::lround(static_cast<double>(ms.y - kFirstThumbY) * static_cast<double>(n - kListRows) / kThumbTravel);
            list.top = static_cast<size_t>(std::clamp<long>(wanted, 1, static_cast<long>(n - kListRows + 1)));
            DrawList(ctx, list);
            ShowPointer(ctx);
            do PollMouse(ctx);
            while (ctx.mouse.left);
        }
        // Bands y 221–227, 229–237 and 239–247 toggle bits 0, 1 and 2; a click on y 228, 238 or
        // higher selects no bit. The mark is drawn black when its bit is set and grey when clear,
        // and the wait for the release keeps one click to one toggle.
        if (mode == kSaveMode && Inside(ms, 333, 220, 346, 250) && ms.left) {
            int bit = -1;
            if (ms.y > 218 && ms.y < 228) bit = 0;
            if (ms.y > 228 && ms.y < 238) bit = 1;
            if (ms.y > 238 && ms.y < 248) bit = 2;
            if (bit >= 0) {
                HidePointer(ctx);
                options = static_cast<uint8_t>(options ^ (1u << bit));
                const bool set = (options & (1u << bit)) != 0;
                g.SetFillStyle(SolidFill, set ? 0 : 7);
                g.SetColor(set ? 0 : 7);
                g.FillEllipse(340, 10 * bit + 223, 4, 2);
                g.SetFillStyle(SolidFill, 7);
                g.SetColor(0);
                ShowPointer(ctx);
                do PollMouse(ctx);
                while (ctx.mouse.left);
            }
        }
        // Row r = (y − 135) / 10; for example, y 157 gives row 2, the name at top + 2. Hovering
        // alone already puts that name in name and in the field. A left click there ends the
        // selector with it.
        if (ms.x > 208 && ms.x < 303 && ms.y > 134 && ms.y < listBottom) {
            const size_t r = (ms.y - 135u) / 10u;
            if (r < static_cast<size_t>(kListRows) && list.top + r <= list.names.size()) {
                name = list.names[list.top + r - 1];
                if (name != preview) {
                    preview = name;
                    ShowFieldText(ctx, 170, name);
                }
                if (ms.left) state = kKeyEnter;
            }
        }
        // The right button, or a request to close the window, cancels the selector.
        if (ms.right) state = kKeyEscape;
        // A request to close the window cancels the selector; the question follows.
        if (ctx.quitRequested) state = kKeyEscape;
    }
    // Only a cancel empties the name; text typed in the filename field always arrives here as
    // Enter.
    if (state == kKeyEscape) name.clear();
    HidePointer(ctx);
    // The limits go back to the whole screen below the status line.
    SetPointerLimits(ctx, 0, 639, 9, 349);
    g.SetFillStyle(SolidFill, 7);
    // This grey area reaches five pixels beyond the panel on each side, so it also covers the
    // bevel drawn round it.
    g.Bar(195, 120, 465, 255);
    g.SetColor(15);
    g.SetFillStyle(SolidFill, 0);
    // Waits for both buttons to be up, so the closing click is not seen again by the caller.
    do PollMouse(ctx);
    while (ctx.mouse.left || ctx.mouse.right);
}

}  // namespace qm
