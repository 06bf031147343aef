// scene-colours: renders scenes as `quilmap --render` does and reports, for each, the share
// of the screen in its most common colour, highest first. A scene that drowned (a flood
// fill that found a gap in its outline and ran over the picture) shows up at the top.
//
//   scene-colours [--over PERCENT] [SCENE.RIP | DIRECTORY]...
//
// With no arguments it reads the corpus, ../shared/corpus/scenes. Colours are counted as
// the screen shows them (through the palette), so two indices showing one colour count
// as one. With --over only the scenes at or above PERCENT are listed.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context.h"
#include "platform/headless_backend.h"
#include "playback/replay.h"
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

}  // namespace

int main(int argc, char** argv) {
    double over = 0;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--over" && i + 1 < argc) {
            over = std::atof(argv[++i]);
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: scene-colours [--over PERCENT] [SCENE.RIP | DIRECTORY]...\n");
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
    std::stable_sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.share > b.share; });
    std::printf("share  colour  scene\n");
    for (const Result& r : results)
        if (r.share >= over) std::printf("%5.1f%%  %6d  %s\n", r.share, r.paletteValue, r.name.c_str());
    return status;
}
