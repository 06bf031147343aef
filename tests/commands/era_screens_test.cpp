// Scenes replayed against what the screens of the 1990s showed: the reference
// screenshots of the line and curve test scenes, and corpus scenes that must not drown in
// one colour (a flood fill that finds a gap the original outline did not have runs over
// the whole picture). Everything here needs ../shared; without it the tests skip.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context.h"
#include "platform/headless_backend.h"
#include "playback/replay.h"
#include "scene/rip_file.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path kShared = QM_SHARED_DIR;
const fs::path kScenes = kShared / "corpus" / "scenes";
const fs::path kReference = kShared / "reference";

// A PNG as one lit/dark flag a pixel (any colour but black is lit), or empty when it
// cannot be read.
std::vector<bool> ReadLitPixels(const fs::path& path, int& width, int& height) {
    std::vector<bool> lit;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return lit;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        width = static_cast<int>(png_get_image_width(png, info));
        height = static_cast<int>(png_get_image_height(png, info));
        const size_t stride = png_get_rowbytes(png, info);
        pixels.resize(stride * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) rows.push_back(pixels.data() + stride * static_cast<size_t>(y));
        png_read_image(png, rows.data());
        lit.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const png_byte* p = rows[static_cast<size_t>(y)] + 3 * x;
                lit[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = p[0] || p[1] || p[2];
            }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return lit;
}

// A scene replayed as `quilmap --render` does.
std::unique_ptr<Context> Rendered(const fs::path& scene) {
    auto ctx = std::make_unique<Context>(
        std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{})));
    ctx->settings.viewMode = true;
    ctx->settings.adlibInUse = false;
    ctx->renderOnly = true;
    ctx->machine.gfx.InitGraph();
    CreateScene(ctx->scene);
    EXPECT_TRUE(LoadScene(ctx->scene, scene.string())) << scene;
    Replay(*ctx);
    return ctx;
}

struct Agreement {
    long compared = 0, differ = 0, referenceOnly = 0;
};

// Compares lit pixels of the reference screen with the render, outside the rectangles
// masked (absolute, inclusive), which count only where the reference lights a pixel that
// the render leaves dark.
Agreement Compare(const std::string& name, const std::vector<std::array<int, 4>>& masked) {
    int w = 0, h = 0;
    const std::vector<bool> ref = ReadLitPixels(kReference / (name + ".png"), w, h);
    EXPECT_EQ(w, kScreenWidth);
    EXPECT_EQ(h, kScreenHeight);
    Agreement a;
    if (w != kScreenWidth || h != kScreenHeight) return a;
    const auto ctx = Rendered(kScenes / (name + ".RIP"));
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool theirs = ref[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)];
            const bool ours = ctx->machine.gfx.PixelAt(0, x, y) != 0;
            bool inMask = false;
            for (const auto& m : masked) inMask |= x >= m[0] && x <= m[2] && y >= m[1] && y <= m[3];
            if (theirs && !ours) ++a.referenceOnly;
            if (inMask) continue;
            ++a.compared;
            if (theirs != ours) ++a.differ;
        }
    return a;
}

TEST(EraScreens, LinesLightThePixelsOfTheReferenceScreen) {
    if (!fs::exists(kReference / "L_LINE.png") || !fs::exists(kScenes / "L_LINE.RIP"))
        GTEST_SKIP() << "../shared/reference or the corpus is not here";
    const Agreement a = Compare("L_LINE", {});
    ASSERT_GT(a.compared, 0);
    const double agree = 1.0 - static_cast<double>(a.differ) / static_cast<double>(a.compared);
    EXPECT_GE(agree, 0.995) << a.differ << " pixels differ";
    std::printf("  L_LINE: %ld of %ld pixels differ from the reference\n", a.differ, a.compared);
}

TEST(EraScreens, CurveOutlinesLightThePixelsOfTheReferenceScreen) {
    if (!fs::exists(kReference / "COVAI.png") || !fs::exists(kScenes / "COVAI.RIP"))
        GTEST_SKIP() << "../shared/reference or the corpus is not here";
    // The terminal behind the screenshot left filled ovals and pie slices unfilled and drew
    // no radii: there only the outline pixels it lit are compared (ours must light them).
    const Agreement a = Compare("COVAI", {{0, 140, 289, 214}, {290, 140, 639, 349}});
    ASSERT_GT(a.compared, 0);
    EXPECT_EQ(a.differ, 0) << "outline pixels differ outside the filled shapes";
    EXPECT_EQ(a.referenceOnly, 0) << "outline pixels of the reference left dark";
}

// The share of the screen in its most common colour (as the screen shows it).
double DominantShare(const GraphicsDevice& g) {
    std::array<long, 16> perIndex{};
    const uint8_t* page = g.PageData(0);
    for (int i = 0; i < kPageBytes; ++i) ++perIndex[page[i] & 15];
    std::map<int, long> perColour;
    for (int c = 0; c < 16; ++c) perColour[g.PaletteEntry(c)] += perIndex[c];
    long most = 0;
    for (const auto& [colour, n] : perColour) most = std::max(most, n);
    return static_cast<double>(most) / kPageBytes;
}

// Scenes whose authors drew detail over most of the screen. The bounds sit a little
// above what the scenes show when drawn right; a fill that drowns one goes far above.
TEST(EraScreens, CorpusScenesDoNotDrownInOneColour) {
    if (!fs::exists(kScenes)) GTEST_SKIP() << "../shared/corpus/scenes is not here";
    struct Case {
        const char* scene;
        double most;
    };
    const Case cases[] = {
        {"GARFIELD.RIP", 0.45},
        {"SBBS2.RIP", 0.50},
        {"DRAGON01.RIP", 0.80},  // a black background around the dragon
        {"VOTE.RIP", 0.56},      // a grey sky over the clouds and the crowd
        {"FINISHLN.RIP", 0.85},  // a night sky over the racing car and the boards
    };
    for (const Case& c : cases) {
        if (!fs::exists(kScenes / c.scene)) {
            ADD_FAILURE() << c.scene << " is missing from the corpus";
            continue;
        }
        const auto ctx = Rendered(kScenes / c.scene);
        const double share = DominantShare(ctx->machine.gfx);
        EXPECT_LE(share, c.most) << c.scene << " is " << 100 * share << "% one colour";
    }
}

}  // namespace
}  // namespace qm
