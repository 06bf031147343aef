// qm-editor-screens OUTDIR [--flood]: pictures of the editor's screens, drawn headless.
// Writes title.png, menu.png and help.png (640 x 350), the menu screen in four enlarged
// quarters (menu-q1.png to menu-q4.png, three times the size), the two rows of tool
// buttons (tools-1.png, tools-2.png, three times the size) and the Font button with
// the sample of every font (font-0.png to font-10.png, four times the size). With
// --flood the menu is drawn as the /F switch draws it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/draw_state.h"
#include "context.h"
#include "editor/help_title.h"
#include "editor/menu_screen.h"
#include "editor/pointer.h"
#include "platform/headless_backend.h"
#include "platform/png_writer.h"

namespace {

bool WriteCrop(const qm::GraphicsDevice& g, int page, int x1, int y1, int x2, int y2, int scale,
               const std::string& path) {
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = g.PixelAt(page, x1 + x, y1 + y);
    std::array<uint8_t, 16> palette{};
    for (int i = 0; i < 16; ++i) palette[static_cast<size_t>(i)] = static_cast<uint8_t>(g.PaletteEntry(i));
    std::string error;
    if (!qm::WriteIndexedPng(path, w, h, pixels.data(), palette, scale, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool WritePage(const qm::GraphicsDevice& g, int page, const std::string& path) {
    std::string error;
    if (!qm::WritePagePng(g, page, path, 1, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qm-editor-screens OUTDIR [--flood]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool flood = argc > 2 && std::string(argv[2]) == "--flood";
    using namespace qm;
    Context ctx(std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    ctx.settings.floodFillOption = flood;
    GraphicsDevice& g = ctx.machine.gfx;
    g.InitGraph();
    DrawTitleScreen(ctx);
    ResetDrawState(ctx, kInEffect);
    ResetDrawState(ctx, kChosen);
    g.SetFillStyle(SolidFill, 7);
    g.SetTextStyle(DefaultFont, HorizDir, 1);
    DrawMenuScreen(ctx);
    bool ok = WritePage(g, 0, dir + "/title.png") && WritePage(g, 1, dir + "/menu.png") &&
              WriteCrop(g, 0, 180, 110, 465, 235, 3, dir + "/title-plate.png");
    const int quarters[4][4] = {{0, 0, 319, 174}, {320, 0, 639, 174}, {0, 175, 319, 349}, {320, 175, 639, 349}};
    for (int q = 0; q < 4; ++q)
        ok = ok && WriteCrop(g, 1, quarters[q][0], quarters[q][1], quarters[q][2], quarters[q][3], 3,
                             dir + "/menu-q" + std::to_string(q + 1) + ".png");
    ok = ok && WriteCrop(g, 1, 0, 276, 499, 313, 3, dir + "/tools-1.png") &&
         WriteCrop(g, 1, 0, 311, 499, 349, 3, dir + "/tools-2.png");
    g.SetActivePage(1);
    g.SetVisualPage(1);
    ctx.editorMode = 1;
    InitMouse(ctx);
    ShowPointer(ctx);
    for (int font = 0; font < kFontCount; ++font) {
        ShowTextSettings(ctx, font, 1, 0);
        ok = ok && WriteCrop(g, 1, 150, 40, 228, 90, 4, dir + "/font-" + std::to_string(font) + ".png");
    }
    ShowTextSettings(ctx, 0, 1, 0);
    DrawHelpPanel(ctx);
    ok = ok && WritePage(g, 1, dir + "/help.png");
    return ok ? 0 : 1;
}
