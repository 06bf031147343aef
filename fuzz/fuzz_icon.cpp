// The input as an .ICN block: drawn at several places with every operation, read back
// and drawn again (the round trip must give the same block), and shown by glyphput.
#include <signal.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "glyphput/glyphput.h"
#include "platform/graphics_device.h"
#include "platform/headless_backend.h"
#include "platform/machine.h"

namespace qm::fuzz {

namespace {

// The colour of pixel (col, row) as the block holds it: four plane rows per pixel row,
// plane 3 first, the leftmost pixel in bit 7.
int BlockPixel(std::span<const uint8_t> block, int bytesPerPlane, int col, int row) {
    const size_t rowStart = 4 + static_cast<size_t>(row) * 4 * static_cast<size_t>(bytesPerPlane);
    int colour = 0;
    for (int p = 0; p < 4; ++p) {
        const uint8_t byte = block[rowStart + static_cast<size_t>(p * bytesPerPlane + col / 8)];
        if (byte & (0x80 >> (col % 8))) colour |= 8 >> p;
    }
    return colour;
}

void DrawEverywhere(std::span<const uint8_t> block) {
    GraphicsDevice g;
    g.InitGraph();
    static constexpr int kPlaces[][2] = {{0, 0}, {317, 171}, {-9, -20}, {600, 340}, {639, 349}, {-32768, 32767}};
    for (const auto& place : kPlaces)
        for (int op = CopyPut; op <= NotPut; ++op) g.PutImage(place[0], place[1], block, op);
    // An operation number out of the range, and a clipping viewport.
    g.PutImage(5, 5, block, 9);
    g.SetViewPort(100, 50, 300, 200, true);
    g.PutImage(-50, -20, block, XorPut);
    g.PutImage(150, 100, block, CopyPut);
}

void RoundTrip(std::span<const uint8_t> block) {
    if (block.size() < 4) return;
    const int w = (block[0] | block[1] << 8) + 1, h = (block[2] | block[3] << 8) + 1;
    if (w > kScreenWidth) return;  // not drawn at all
    const int bpp = (w - 1) / 8 + 1;
    const int rowsHeld = static_cast<int>(std::min<size_t>(static_cast<size_t>(h), (block.size() - 4) / (4u * bpp)));
    const int rows = std::min(rowsHeld, kScreenHeight);
    if (rows < 1) return;

    GraphicsDevice a;
    a.InitGraph();
    a.PutImage(0, 0, block, CopyPut);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < w; ++col) QM_FUZZ_CHECK(a.GetPixel(col, row) == BlockPixel(block, bpp, col, row));

    const uint32_t bytes = GraphicsDevice::ImageBytes(0, 0, w - 1, rows - 1);
    std::vector<uint8_t> got(bytes);
    QM_FUZZ_CHECK(a.GetImage(0, 0, w - 1, rows - 1, got));
    // A block may leave out its two padding bytes, but no more.
    std::vector<uint8_t> shorter(bytes - 2), tooShort(bytes - 3);
    QM_FUZZ_CHECK(a.GetImage(0, 0, w - 1, rows - 1, shorter));
    QM_FUZZ_CHECK(std::equal(shorter.begin(), shorter.end(), got.begin()));
    QM_FUZZ_CHECK(!a.GetImage(0, 0, w - 1, rows - 1, tooShort));

    GraphicsDevice b;
    b.InitGraph();
    b.PutImage(0, 0, got, CopyPut);
    std::vector<uint8_t> again(bytes);
    QM_FUZZ_CHECK(b.GetImage(0, 0, w - 1, rows - 1, again));
    QM_FUZZ_CHECK(got == again);

    // A region partly off the screen, from the header's words as coordinates.
    const auto x1 = static_cast<int16_t>(block[0] | block[1] << 8), y1 = static_cast<int16_t>(block[2] | block[3] << 8);
    const int x2 = x1 + (w & 0xFF), y2 = y1 - (h & 0xFF);
    std::vector<uint8_t> region(GraphicsDevice::ImageBytes(x1, y1, x2, y2));
    QM_FUZZ_CHECK(a.GetImage(x1, y1, x2, y2, region));
    const uint32_t size = a.ImageSize(x1, y1, x2, y2);
    QM_FUZZ_CHECK(size == (region.size() < 65536 ? region.size() : 0));
}

// glyphput showing the block as its only icon file, until Escape.
void Glyphput(std::span<const uint8_t> block) {
    const std::filesystem::path dir = WorkDir() / "glyphput";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "FUZZ.ICN";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    static const char* const kModes[] = {"COPY", "XOR", "OR", "AND", "NOT"};
    const std::vector<std::string> args = {file.string(), kModes[block.size() % 5],
                                           std::to_string(block.size() % 16)};
    // glyphput takes Ctrl-C and SIGTERM for itself; the fuzzer needs them back.
    struct sigaction previous {}, previousTerm {};
    ::sigaction(SIGINT, nullptr, &previous);
    ::sigaction(SIGTERM, nullptr, &previousTerm);
    std::ostringstream out, err;
    const int code = RunGlyphput(
        args,
        [] {
            std::vector<ScriptAction> actions;
            ParseInputScript("key Escape", actions, nullptr);
            return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::move(actions), DateTime{}));
        },
        out, err);
    ::sigaction(SIGINT, &previous, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    QM_FUZZ_CHECK(code == 0);
}

}  // namespace

int FuzzIcon(const uint8_t* data, size_t size) {
    ScopedEnvironment environment;
    const std::span<const uint8_t> block(data, size);
    DrawEverywhere(block);
    RoundTrip(block);
    Glyphput(block);
    return 0;
}

}  // namespace qm::fuzz

QM_FUZZ_TARGET(qm::fuzz::FuzzIcon)
