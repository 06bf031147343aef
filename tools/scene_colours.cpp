// scene-colours: renders scenes as `quilmap --render` does and reports, for each, the share
// of the screen in its most common colour, highest first. A scene that drowned (a flood
// fill that found a gap in its outline and ran over the picture) shows up at the top.
//
//   scene-colours [--over PERCENT] [SCENE.RIP | DIRECTORY]...
//   scene-colours --fills SCENE.RIP...
//
// With no arguments it reads the corpus, ../shared/corpus/scenes. Colours are counted as
// the screen shows them (through the palette), so two indices showing one colour count
// as one. With --over only the scenes at or above PERCENT are listed.
//
// With --fills it shows, for each flood fill of each scene, the region the fill is about
// to take where the scene reaches it: its seed, its border colour, how many pixels and
// their box, and whether it reaches the edge of the screen. The first fill that takes
// most of the screen is where a drowned scene went wrong.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context.h"
#include "platform/headless_backend.h"
#include "playback/replay.h"
#include "scene/meganum.h"
#include "scene/rip_file.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    double share = 0;
    int paletteValue = 0;  // the EGA colour value that covers the most pixels
    std::string name;
};

bool IsScene(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".RIP";
}

// Up to two base-36 digits of a command from position at (fewer where it ends).
int Digits(std::string_view text, size_t at) {
    int v = 0;
    for (size_t i = at; i < std::min(text.size(), at + 2); ++i) v = v * 36 + qm::MegaDigitValue(static_cast<uint8_t>(text[i]));
    return v;
}

// The pixels a flood fill from (x, y) (viewport-relative) is about to take, found by the
// device's own fill: the region is filled in one colour, then in another, and the pixels
// that went from the first to the second are the region.
struct Region {
    long pixels = 0;
    int x0 = qm::kScreenWidth, y0 = qm::kScreenHeight, x1 = -1, y1 = -1;
    bool edge = false;
};
Region RegionOf(qm::GraphicsDevice& g, int x, int y, int border) {
    const uint8_t first = static_cast<uint8_t>((border + 1) % 16), second = static_cast<uint8_t>((border + 2) % 16);
    g.SetFillStyle(qm::SolidFill, first);
    g.FloodFill(x, y, border);
    const std::vector<uint8_t> before(g.PageData(0), g.PageData(0) + qm::kPageBytes);
    g.SetFillStyle(qm::SolidFill, second);
    g.FloodFill(x, y, border);
    const uint8_t* after = g.PageData(0);
    Region r;
    for (int i = 0; i < qm::kPageBytes; ++i) {
        if (before[static_cast<size_t>(i)] != first || after[i] != second) continue;
        const int px = i % qm::kScreenWidth, py = i / qm::kScreenWidth;
        ++r.pixels;
        r.x0 = std::min(r.x0, px);
        r.y0 = std::min(r.y0, py);
        r.x1 = std::max(r.x1, px);
        r.y1 = std::max(r.y1, py);
        r.edge |= px == 0 || py == 0 || px == qm::kScreenWidth - 1 || py == qm::kScreenHeight - 1;
    }
    return r;
}

// Lists the flood fills of a loaded scene with the regions they are about to take: the
// scene is replayed up to the command before each fill.
void ListFills(qm::Context& ctx) {
    qm::Scene& scene = ctx.scene;
    qm::GraphicsDevice& g = ctx.machine.gfx;
    std::printf("command  fill          seed       border   pixels  box\n");
    int index = 0;
    for (qm::SceneNode* n = scene.head ? scene.head->next : nullptr; n; n = n->next, ++index) {
        const std::string_view text = n->View();
        if (text.size() < 7 || text.substr(0, 3) != "!|F") continue;
        if (n->prev == scene.head) {
            g.GraphDefaults();
            g.ClearDevice();
        } else {
            scene.stopNode = n->prev;
            qm::Replay(ctx);
            scene.stopNode = nullptr;
        }
        const qm::ViewPortType v = g.GetViewSettings();
        const int x = Digits(text, 3), y = Digits(text, 5), border = Digits(text, 7) & 15;
        const int sx = v.x1 + x, sy = v.y1 + y;
        const Region r = RegionOf(g, x, y, border);
        std::printf("%7d  %-12.*s  %4d,%-4d  %6d  %7ld", index + 1, static_cast<int>(std::min<size_t>(text.size(), 12)),
                    text.data(), sx, sy, border, r.pixels);
        if (r.pixels > 0) std::printf("  %d,%d-%d,%d%s", r.x0, r.y0, r.x1, r.y1, r.edge ? "  reaches the edge" : "");
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    double over = 0;
    bool fills = false;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--over" && i + 1 < argc) {
            over = std::atof(argv[++i]);
        } else if (a == "--fills") {
            fills = true;
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: scene-colours [--over PERCENT] [SCENE.RIP | DIRECTORY]...\n"
                        "       scene-colours --fills SCENE.RIP...\n");
            return 0;
        } else {
            inputs.emplace_back(a);
        }
    }
    if (inputs.empty()) inputs.emplace_back("../shared/corpus/scenes");
    std::vector<fs::path> scenes;
    for (const fs::path& in : inputs) {
        std::error_code ec;
        if (fs::is_directory(in, ec)) {
            for (const auto& e : fs::directory_iterator(in, ec))
                if (e.is_regular_file() && IsScene(e.path())) scenes.push_back(e.path());
        } else {
            scenes.push_back(in);
        }
    }
    std::sort(scenes.begin(), scenes.end());
    if (scenes.empty()) {
        std::fprintf(stderr, "scene-colours: no scenes found\n");
        return 1;
    }

    qm::Context ctx(std::make_unique<qm::Machine>(
        std::make_unique<qm::HeadlessBackend>(std::vector<qm::ScriptAction>{}, qm::DateTime{})));
    ctx.settings.viewMode = true;
    ctx.settings.adlibInUse = false;
    ctx.renderOnly = true;
    ctx.machine.gfx.InitGraph();
    qm::CreateScene(ctx.scene);

    std::vector<Result> results;
    int status = 0;
    for (const fs::path& scene : scenes) {
        if (!qm::LoadScene(ctx.scene, scene.string())) {
            std::fprintf(stderr, "scene-colours: cannot read %s\n", scene.string().c_str());
            status = 1;
            continue;
        }
        if (fills) {
            std::printf("%s\n", scene.filename().string().c_str());
            ListFills(ctx);
            continue;
        }
        qm::Replay(ctx);
        const qm::GraphicsDevice& g = ctx.machine.gfx;
        std::array<long, 16> perIndex{};
        const uint8_t* page = g.PageData(0);
        for (int i = 0; i < qm::kPageBytes; ++i) ++perIndex[page[i] & 15];
        std::map<int, long> perColour;  // by the colour the screen shows
        for (int c = 0; c < 16; ++c) perColour[g.PaletteEntry(c)] += perIndex[c];
        const auto top = std::max_element(perColour.begin(), perColour.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
        results.push_back({100.0 * static_cast<double>(top->second) / qm::kPageBytes, top->first,
                           scene.filename().string()});
    }
    if (fills) return status;
    std::stable_sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.share > b.share; });
    std::printf("share  colour  scene\n");
    for (const Result& r : results)
        if (r.share >= over) std::printf("%5.1f%%  %6d  %s\n", r.share, r.paletteValue, r.name.c_str());
    return status;
}
