// Golden images: every scene of examples/ and of tests/data/scenes/ is rendered headlessly,
// through the same code as `quilmap --render`, and compared with tests/data/golden/NAME.png
// colour index by colour index, palette included.
//
// When a scene is meant to look different (a drawing routine or a font was changed on
// purpose, or a scene was added), regenerate the goldens instead of comparing:
//
//     QM_UPDATE_GOLDEN=1 ./build/quillmap-tests --gtest_filter='Golden*'
//
// then look at every PNG that changed (git status tests/data/golden) before committing it.
// Goldens are made from our own scenes only.
//
// On a mismatch the test writes the picture it got to <build>/test-output/golden/NAME.png
// and a map of the differing pixels (white) to NAME-diff.png beside it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/render.h"
#include "platform/png_writer.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(QM_SOURCE_DIR) / "tests" / "data" / "golden";
const fs::path kOutputDir = fs::path(QM_TEST_OUTPUT_DIR) / "golden";

bool UpdatingGoldens() {
    const char* v = std::getenv("QM_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

// --- reading indexed PNG files ------------------------------------------------------------

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> index;                  // one colour index a pixel, row by row
    std::vector<std::array<uint8_t, 3>> palette;  // the PLTE entries
};

struct ReadFailure {
    char message[256] = {};
};

void OnReadError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<ReadFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void OnReadWarning(png_structp, png_const_charp) {}

// The libpng part. libpng reports errors by longjmp, so nothing in this frame has a
// destructor: the image and the message belong to the caller.
bool DecodeIndexed(FILE* file, IndexedImage* out, ReadFailure* failure) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, OnReadError, OnReadWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) > 8) {
        std::snprintf(failure->message, sizeof failure->message, "not an indexed-colour image");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_packing(png);  // one byte per index whatever the bit depth
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    out->palette.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out->palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
    out->index.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < out->height; ++y)
            png_read_row(png, out->index.data() + static_cast<size_t>(y) * static_cast<size_t>(out->width), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool ReadIndexedPng(const fs::path& path, IndexedImage& image, std::string& why) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = path.string() + ": cannot open";
        return false;
    }
    ReadFailure failure;
    const bool ok = DecodeIndexed(file, &image, &failure);
    std::fclose(file);
    if (!ok) why = path.string() + ": " + failure.message;
    return ok;
}

// --- the scenes ------------------------------------------------------------------------------

struct GoldenScene {
    std::string name;  // the golden's name: the scene's file name without its extension
    fs::path scene;
};

void PrintTo(const GoldenScene& g, std::ostream* os) { *os << g.scene.string(); }

bool IsRipFile(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".rip";
}

std::vector<GoldenScene> GoldenScenes() {
    std::vector<GoldenScene> scenes;
    for (const fs::path& dir : {fs::path(QM_SOURCE_DIR) / "examples", fs::path(QM_SOURCE_DIR) / "tests/data/scenes"}) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file() && IsRipFile(e.path())) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) scenes.push_back({f.stem().string(), f});
    }
    return scenes;
}

// A test name of letters, digits and underscores.
std::string TestName(const testing::TestParamInfo<GoldenScene>& info) {
    std::string name = info.param.scene.parent_path().filename() == "examples" ? "example_" : "scene_";
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Renders a scene as `quilmap --render SCENE OUT.png` does.
bool Render(const fs::path& scene, const fs::path& png, std::string& why) {
    std::ostringstream out, err;
    const int status = RunRender({scene.string(), png.string()}, out, err);
    why = err.str();
    return status == 0;
}

std::string DescribePixel(const IndexedImage& img, size_t i) {
    std::ostringstream s;
    s << "(" << i % static_cast<size_t>(img.width) << ", " << i / static_cast<size_t>(img.width) << ")";
    return s.str();
}

class GoldenImage : public testing::TestWithParam<GoldenScene> {};

TEST_P(GoldenImage, MatchesTheRenderedScene) {
    const GoldenScene& g = GetParam();
    const fs::path golden = kGoldenDir / (g.name + ".png");
    std::error_code ec;
    fs::create_directories(kOutputDir, ec);
    const fs::path actualPath = kOutputDir / (g.name + ".png");

    if (UpdatingGoldens()) {
        fs::create_directories(kGoldenDir, ec);
        std::string why;
        ASSERT_TRUE(Render(g.scene, golden, why)) << why;
        std::cout << "[ golden   ] wrote " << golden.string() << "\n";
        return;
    }

    std::string why;
    ASSERT_TRUE(Render(g.scene, actualPath, why)) << why;
    ASSERT_TRUE(fs::exists(golden)) << "no golden image " << golden.string()
                                    << "; make it with QM_UPDATE_GOLDEN=1 (see the top of this test)";
    IndexedImage expected, actual;
    ASSERT_TRUE(ReadIndexedPng(golden, expected, why)) << why;
    ASSERT_TRUE(ReadIndexedPng(actualPath, actual, why)) << why;
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);

    EXPECT_EQ(actual.palette, expected.palette) << "the palette differs; the picture is in " << actualPath.string();

    size_t differing = 0, first = 0;
    std::vector<uint8_t> diff(actual.index.size(), 0);
    for (size_t i = 0; i < actual.index.size(); ++i) {
        if (actual.index[i] == expected.index[i]) {
            diff[i] = actual.index[i] != 0 ? 8 : 0;  // the picture, dimmed
            continue;
        }
        if (differing++ == 0) first = i;
        diff[i] = 15;
    }
    const fs::path diffPath = kOutputDir / (g.name + "-diff.png");
    fs::remove(diffPath, ec);  // a map left over from an earlier failure
    if (differing > 0) {
        std::array<uint8_t, 16> palette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
        WriteIndexedPng(diffPath.string(), actual.width, actual.height, diff.data(), palette, 1, nullptr);
        ADD_FAILURE() << differing << " of " << actual.index.size() << " pixels differ from " << golden.string()
                      << ", the first at " << DescribePixel(actual, first) << " (colour "
                      << int{actual.index[first]} << ", expected " << int{expected.index[first]} << ").\n"
                      << "Got: " << actualPath.string() << "\nDifferences: " << diffPath.string()
                      << "\nIf the change is intended, regenerate with QM_UPDATE_GOLDEN=1.";
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenImage, testing::ValuesIn(GoldenScenes()), TestName);

TEST(GoldenSet, EveryGoldenHasItsScene) {
    std::set<std::string> names;
    for (const GoldenScene& g : GoldenScenes()) {
        EXPECT_TRUE(names.insert(g.name).second) << "two scenes would share the golden " << g.name << ".png";
    }
    EXPECT_FALSE(names.empty()) << "no scenes in examples/ or tests/data/scenes/";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kGoldenDir, ec)) {
        if (e.path().extension() != ".png") continue;
        EXPECT_TRUE(names.count(e.path().stem().string()))
            << e.path().string() << " belongs to no scene; remove it";
    }
}

}  // namespace
}  // namespace qm
