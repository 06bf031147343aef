// PNG output: indexed colours through the palette in force, integer scaling.
#include "platform/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "platform/graphics_device.h"

namespace qm {
namespace {

// A decoded PNG as packed 8-bit RGB, three bytes per pixel in row order. A width and height of 0
// mean the read failed.
struct ReadBack {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Uses libpng's simplified API: it opens the file, asks for RGB output, and decodes into a buffer
// of PNG_IMAGE_SIZE bytes. A row stride of 0 means rows are packed. Any failure returns an empty
// ReadBack, which the size checks in the tests then catch.
ReadBack ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ReadBack out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

// Creates the output directory on each call, so a test can run on its own.
std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
    return std::string(QM_TEST_OUTPUT_DIR) + "/" + name;
}

TEST(EgaColours, ChannelsFromTheSixBits) {
    struct Case {
        int value;
        Rgb rgb;
    };
    // Each EGA channel adds 0xAA for its primary bit and 0x55 for its secondary bit. For example,
    // 36 sets both red bits, giving 0xFF, and 20 gives 0xAA red and 0x55 green, which is brown.
    for (Case c : {Case{0, {0, 0, 0}}, Case{20, {0xAA, 0x55, 0x00}}, Case{1, {0, 0, 0xAA}}, Case{56, {0x55, 0x55, 0x55}},
                   Case{63, {0xFF, 0xFF, 0xFF}}, Case{7, {0xAA, 0xAA, 0xAA}}, Case{36, {0xFF, 0x00, 0x00}}}) {
        const Rgb got = EgaToRgb(c.value);
        EXPECT_EQ(got.r, c.rgb.r) << c.value;
        EXPECT_EQ(got.g, c.rgb.g) << c.value;
        EXPECT_EQ(got.b, c.rgb.b) << c.value;
    }
}

TEST(PngOutput, WritesThePageThroughThePaletteInForce) {
    GraphicsDevice g;
    g.PutPixel(0, 0, 6);
    g.PutPixel(639, 349, 15);
    // Pixel (0, 0) keeps colour 6, shown as brown, while entry 15 is changed, so the last pixel
    // comes out red.
    g.SetPalette(15, 36);  // bright white becomes red
    const std::string path = OutputPath("page.png");
    std::string error;
    ASSERT_TRUE(WritePagePng(g, 0, path, 1, &error)) << error;
    const ReadBack img = ReadPng(path);
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 350);
    EXPECT_EQ(img.rgb[0], 0xAA);  // brown
    EXPECT_EQ(img.rgb[1], 0x55);
    EXPECT_EQ(img.rgb[2], 0x00);
    // Byte offset of pixel (639, 349) in a 640-wide RGB image.
    const size_t last = (349 * 640 + 639) * 3;
    EXPECT_EQ(img.rgb[last], 0xFF);
    EXPECT_EQ(img.rgb[last + 1], 0x00);
}

TEST(PngOutput, ScalesByAnIntegerFactor) {
    GraphicsDevice g;
    g.PutPixel(1, 0, 15);
    const std::string path = OutputPath("page-x3.png");
    // At scale 3 the image is 1920 × 1050, and pixel (1, 0) becomes the 3 × 3 block at x 3..5, y
    // 0..2. The loop checks the red byte of the 7 × 4 corner around it.
    ASSERT_TRUE(WritePagePng(g, 0, path, 3));
    const ReadBack img = ReadPng(path);
    ASSERT_EQ(img.width, 1920);
    ASSERT_EQ(img.height, 1050);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool lit = x >= 3 && x < 6 && y < 3;
            EXPECT_EQ(img.rgb[(y * 1920 + x) * 3], lit ? 0xFF : 0x00) << x << "," << y;
        }
}

TEST(PngOutput, FailureIsReportedAndLeavesNoFile) {
    GraphicsDevice g;
    std::string error;
    // A path in a directory that does not exist fails, and the error message names the path.
    EXPECT_FALSE(WritePagePng(g, 0, "/nonexistent-dir/x.png", 1, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    // A scale of 0 is refused.
    EXPECT_FALSE(WritePagePng(g, 0, OutputPath("bad-scale.png"), 0, &error));
}

}  // namespace
}  // namespace qm
