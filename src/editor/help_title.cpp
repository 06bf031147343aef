/*
 * Draws the two fixed screens. The title picture is a fan of thick XOR lines behind a raised plate
 * that carries the program's name and version, each drawn twice as a shadow and a face. The name's
 * bold letters are drawn as outlines only, so LetterSeeds labels the connected areas of the plate
 * and finds, by counting outlines crossed from the plate's background, one point inside each
 * stroke for FloodFill. The help panel lists the keys, and ShowHelp shows it until a key or a
 * click, waiting for the buttons to be up before and after.
 */
#include "editor/help_title.h"

#include <algorithm>
#include <string>
#include <vector>

#include "context.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"

namespace qm {

namespace {

// The plate behind the title.
constexpr int kPlateLeft = 185, kPlateTop = 120, kPlateRight = 460, kPlateBottom = 230;

// The points from which the inside of each letter of the title is filled, found on the
// page. The bold font draws every stroke as its outline, so the outline encloses the
// inside of the strokes and, within them, the counters of letters such as "a" and "p",
// which stay open. Counting the outlines crossed on the way in from the background
// tells them apart: the strokes' insides lie behind an odd number. The search covers
// the plate's inside, whose background is one colour.
std::vector<PointType> LetterSeeds(const GraphicsDevice& g, int outline) {
    // The plate's inside without its border: x 186 to 459 and y 121 to 229, so w = 274 and h =
    // 109.
    const int x0 = kPlateLeft + 1, y0 = kPlateTop + 1, x1 = kPlateRight - 1, y1 = kPlateBottom - 1;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    const int page = g.GetActivePage();
    auto isOutline = [&](int x, int y) { return g.PixelAt(page, x0 + x, y0 + y) == outline; };
    // Components: the regions between the outlines (four neighbours) and the outlines
    // themselves (eight neighbours), numbered apart.
    std::vector<int> label(static_cast<size_t>(w) * h, -1);
    auto at = [&](int x, int y) -> int& { return label[static_cast<size_t>(y) * w + x]; };
    std::vector<bool> componentIsOutline;
    std::vector<PointType> firstPixel;
    std::vector<bool> touchesEdge;
    std::vector<PointType> stack;
    // Each pixel not yet labelled starts a new component, spread with an explicit stack. Outline
    // pixels join across diagonals and other pixels do not, so a diagonal step in an outline still
    // closes the region on either side.
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            if (at(sx, sy) != -1) continue;
            const bool line = isOutline(sx, sy);
            const int id = static_cast<int>(firstPixel.size());
            componentIsOutline.push_back(line);
            firstPixel.push_back({sx, sy});
            touchesEdge.push_back(false);
            at(sx, sy) = id;
            stack.push_back({sx, sy});
            while (!stack.empty()) {
                const PointType p = stack.back();
                stack.pop_back();
                // Regions touching the edge of the searched area are taken as background.
                if (p.x == 0 || p.y == 0 || p.x == w - 1 || p.y == h - 1) touchesEdge[static_cast<size_t>(id)] = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!line && dx != 0 && dy != 0)) continue;
                        const int qx = p.x + dx, qy = p.y + dy;
                        if (qx < 0 || qy < 0 || qx >= w || qy >= h || at(qx, qy) != -1 || isOutline(qx, qy) != line)
                            continue;
                        at(qx, qy) = id;
                        stack.push_back({qx, qy});
                    }
            }
        }
    // Which regions each outline touches.
    const size_t count = firstPixel.size();
    // Links go both ways. The check against the last entry only drops repeats from the same
    // outline pixel run; the sort and unique below remove the rest.
    std::vector<std::vector<int>> neighbours(count);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int id = at(x, y);
            if (!componentIsOutline[static_cast<size_t>(id)]) continue;
            const PointType around[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const PointType& q : around) {
                if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) continue;
                const int other = at(q.x, q.y);
                if (componentIsOutline[static_cast<size_t>(other)]) continue;
                auto& list = neighbours[static_cast<size_t>(id)];
                if (list.empty() || list.back() != other) list.push_back(other);
                neighbours[static_cast<size_t>(other)].push_back(id);
            }
        }
    for (auto& list : neighbours) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    // Outlines crossed from the background, breadth first.
    std::vector<int> depth(count, -1);
    std::vector<int> queue;
    // Breadth first from the background, stepping from a region across each outline it touches to
    // every region beyond. Background is 0, a stroke's inside 1, and a counter inside a stroke 2.
    for (size_t i = 0; i < count; ++i)
        if (!componentIsOutline[i] && touchesEdge[i]) {
            depth[i] = 0;
            queue.push_back(static_cast<int>(i));
        }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int region = queue[head];
        for (int line : neighbours[static_cast<size_t>(region)])
            for (int other : neighbours[static_cast<size_t>(line)]) {
                if (depth[static_cast<size_t>(other)] != -1) continue;
                depth[static_cast<size_t>(other)] = depth[static_cast<size_t>(region)] + 1;
                queue.push_back(other);
            }
    }
    std::vector<PointType> seeds;
    for (size_t i = 0; i < count; ++i)
        if (!componentIsOutline[i] && depth[i] % 2 == 1) seeds.push_back({firstPixel[i].x + x0, firstPixel[i].y + y0});
    return seeds;
}

// The title in one colour at (x, y), its letters filled.
void FilledTitle(Context& ctx, int x, int y, int colour) {
    // The outline and the fill share one colour, so each flood stops at the letter's own outline.
    // The seeds are found afresh after the text is drawn.
    GraphicsDevice& g = ctx.machine.gfx;
    g.SetColor(colour);
    g.OutTextXY(x, y, kProgramName);
    g.SetFillStyle(SolidFill, colour);
    for (const PointType& seed : LetterSeeds(g, colour)) g.FloodFill(seed.x, seed.y, colour);
}

}  // namespace

void DrawTitleScreen(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    // A short pause before the drawing starts.
    ctx.machine.CalibratedDelay(50);
    // XOR mode makes crossing lines mix their colours. The copy mode is restored before the plate,
    // which must cover the lines cleanly.
    SetWriteModeTracked(ctx, XorPut);
    g.SetLineStyle(SolidLn, 0, ThickWidth);
    // One hundred sixty-five passes six pixels apart, with colours cycling through 1 to 14. The
    // first family of lines stops after 107 passes and the second after 56; the third runs all
    // 165.
    for (int i = 0; i <= 164; ++i) {
        g.SetColor(i % 14 + 1);
        const int a = 6 * i;
        if (i < 107) g.Line(a, 0, 639, 639 - a);
        if (i < 56) g.Line(0, 336 - a, a + 13, 349);
        g.Line(0, a, a, 0);
    }
    g.SetLineStyle(SolidLn, 0, NormWidth);
    SetWriteModeTracked(ctx, CopyPut);
    g.SetFillStyle(SolidFill, 10);
    // The raised plate, filled in colour 10, with a depth of 2 and its top drawn.
    g.Bar3D(kPlateLeft, kPlateTop, kPlateRight, kPlateBottom, 2, true);
    g.SetTextStyle(BoldFont, HorizDir, 4);
    // The shadow in colour 2 sits two pixels right and down; the face in colour 1 is drawn over
    // it. The version text below uses the same offset.
    FilledTitle(ctx, 196, 117, 2);
    FilledTitle(ctx, 194, 115, 1);
    g.SetTextStyle(SansSerifFont, HorizDir, 1);
    g.SetColor(2);
    g.OutTextXY(262, 182, kVersionText);
    g.SetColor(1);
    g.OutTextXY(260, 180, kVersionText);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
}

// The panel is drawn with the pointer hidden, and the pointer is shown again at the end.
void DrawHelpPanel(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    HidePointer(ctx);
    DrawBevelPanel(ctx, 200, 125, 460, 230);
    g.SetColor(0);
    g.Rectangle(200, 125, 460, 230);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    struct Line {
        int x, y;
        std::string text;
    };
    const Line lines[] = {
        {230, 130, std::string(kProgramName) + "   " + std::string(kVersionText)},
        {225, 160, "KEYS: L-load S-save E-edit"},
        {225, 170, "V-view H-show N-new Q-quit"},
        {245, 180, "T-toggles menu screen"},
        {220, 195, "If the mouse is not working"},
        {216, 205, "properly, use the /M command"},
        {285, 215, "line switch."},
    };
    for (const Line& l : lines) g.OutTextXY(l.x, l.y, l.text);
    ShowPointer(ctx);
}

// The pointer is hidden while waiting. Waiting first for the buttons to be up keeps the click that
// opened the panel from closing it at once.
void ShowHelp(Context& ctx) {
    GraphicsDevice& g = ctx.machine.gfx;
    DrawHelpPanel(ctx);
    HidePointer(ctx);
    do PollMouse(ctx);
    while (ctx.mouse.left || ctx.mouse.right);
    for (;;) {
        PollMouse(ctx);
        if (ctx.mouse.left || ctx.mouse.right || ctx.mouse.middle) break;
        if (KeyWaiting(ctx)) {
            // An extended key arrives as 0 followed by a second byte, and both are taken so the
            // second does not reach the main loop as a key.
            if (ctx.machine.ReadKey() == 0 && KeyWaiting(ctx)) ctx.machine.ReadKey();  // an extended key
            break;
        }
    }
    g.SetFillStyle(SolidFill, 7);
    // The grey erase reaches past the panel on every side to cover its bevel.
    g.Bar(195, 120, 465, 235);
    ShowPointer(ctx);
    do PollMouse(ctx);
    while (ctx.mouse.left || ctx.mouse.right);
}

}  // namespace qm
