// Image blocks, the palette, the raw row copy and the video BIOS character write.
#include <gtest/gtest.h>

#include <random>

#include "graphics_test_util.h"
#include "platform/graphics_device.h"

namespace qm {
namespace {

using test::LitPixels;

// Reads a little-endian 16-bit word at `at`; for example, header bytes 15, 0 give 15.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Sizes the buffer with the static ImageBytes rather than ImageSize, so huge regions still get a
// full buffer. A failed GetImage is recorded as a test failure without stopping the test.
std::vector<uint8_t> Grab(GraphicsDevice& g, int x0, int y0, int x1, int y1) {
    std::vector<uint8_t> block(GraphicsDevice::ImageBytes(x0, y0, x1, y1));
    EXPECT_TRUE(g.GetImage(x0, y0, x1, y1, block));
    return block;
}

TEST(ImageBlocks, SixteenBySixteenIs134BytesWithWidthAndHeightMinusOne) {
    GraphicsDevice g;
    // 6 bytes of overhead plus 4 planes × 2 bytes × 16 rows gives 134. The two leading header
    // words hold width−1 and height−1.
    EXPECT_EQ(g.ImageSize(0, 0, 15, 15), 134u);
    const auto block = Grab(g, 0, 0, 15, 15);
    ASSERT_EQ(block.size(), 134u);
    EXPECT_EQ(Word(block, 0), 15);
    EXPECT_EQ(Word(block, 2), 15);
}

TEST(ImageBlocks, PlanarRowsPlaneThreeFirstMostSignificantBitLeftmost) {
    GraphicsDevice g;
    // A 9 x 2 image: B = 2; the ninth pixel lands in bit 7 of each plane's second byte.
    g.PutPixel(0, 0, 0x9);  // planes 3 and 0
    // 0x6 is 0110, so the ninth pixel sets bit 7 of the second byte of planes 2 and 1 only.
    g.PutPixel(8, 0, 0x6);  // planes 2 and 1
    g.PutPixel(1, 1, 0xF);
    const auto block = Grab(g, 0, 0, 8, 1);
    ASSERT_EQ(block.size(), 6u + 4 * 2 * 2);
    EXPECT_EQ(Word(block, 0), 8);
    EXPECT_EQ(Word(block, 2), 1);
    // Row 0 starts after the 4-byte header and spans 4 planes × 2 bytes = 8 bytes. Row 1 follows
    // at byte 12.
    const std::vector<uint8_t> row0(block.begin() + 4, block.begin() + 12);
    //                                  plane 3     plane 2     plane 1     plane 0
    EXPECT_EQ(row0, (std::vector<uint8_t>{0x80, 0x00, 0x00, 0x80, 0x00, 0x80, 0x80, 0x00}));
    const std::vector<uint8_t> row1(block.begin() + 12, block.begin() + 20);
    // Pixel 1 of row 1 is 0xF, so it lands in bit 6 (0x40) of the first byte of every plane.
    EXPECT_EQ(row1, (std::vector<uint8_t>{0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00}));
}

TEST(ImageBlocks, SizeOfHugeRegionsCannotBeDescribed) {
    GraphicsDevice g;
    // The full screen would need 6 + 4 × 80 × 350 = 112,006 bytes, and ImageSize refuses it with 0
    // and grError. The static ImageBytes still reports that size.
    EXPECT_EQ(g.ImageSize(0, 0, 639, 349), 0u);
    EXPECT_EQ(g.GraphResult(), grError);
    EXPECT_EQ(GraphicsDevice::ImageBytes(0, 0, 639, 349), 6u + 4 * 80 * 350);
    EXPECT_EQ(g.ImageSize(0, 0, 639, 203), 6u + 4 * 80 * 204);  // 65,286 bytes
}

TEST(ImageBlocks, GetImageReadsThroughTheViewportWithoutClippingToIt) {
    GraphicsDevice g;
    g.PutPixel(50, 50, 7);
    g.SetViewPort(40, 40, 45, 45, true);
    // The corners are viewport coordinates, so (5,5) is absolute (45,45). The lit pixel at (50,50)
    // therefore lands at column 5, row 5 of the block.
    const auto block = Grab(g, 5, 5, 12, 12);  // reaches past the viewport's edge
    GraphicsDevice h;
    h.PutImage(0, 0, block, CopyPut);
    EXPECT_EQ(h.PixelAt(0, 5, 5), 7);
}

// The planes read a bit at a time from the pixels are the reference, for blocks of every
// width from 1 to 100 at every alignment, some reaching off the screen's sides (those
// pixels read as 0).
TEST(ImageBlocks, PlanesHoldEveryPixelsBitsAtAnyWidthAndPlace) {
    // The fixed seed makes every run draw and check the same pixels.
    std::mt19937 rng(640);
    GraphicsDevice g;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) g.PutPixel(x, y, static_cast<int>(rng() % 16));
    for (int width = 1; width <= 100; ++width) {
        // width % 3 chooses the placement. Remainder 0 starts up to 19 pixels left of the screen,
        // remainder 1 starts within the first 600 columns, and remainder 2 starts within 40 of the
        // right edge, so wider blocks run past x 639.
        const int x0 = width % 3 == 0   ? -static_cast<int>(rng() % 20)
                       : width % 3 == 1 ? static_cast<int>(rng() % 600)
                                        : 640 - static_cast<int>(rng() % 40);
        const int y0 = static_cast<int>(rng() % 340), height = 1 + static_cast<int>(rng() % 10);
        const auto block = Grab(g, x0, y0, x0 + width - 1, y0 + height - 1);
        const size_t bytes = static_cast<size_t>((width + 7) / 8);
        for (int row = 0; row < height; ++row)
            for (int plane = 0; plane < 4; ++plane)
                for (int col = 0; col < width; ++col) {
                    // The 4-byte header is followed, for each row, by 4 plane rows of `bytes`
                    // bytes. For width 9 (2 bytes), row 1, plane 2, column 8 is index 4 + (4 + 2)
                    // × 2 + 1 = 17.
                    const uint8_t byte = block[4 + (static_cast<size_t>(row) * 4 + plane) * bytes + col / 8];
                    const int x = x0 + col;
                    const int pixel = x >= 0 && x < kScreenWidth ? g.PixelAt(0, x, y0 + row) : 0;
                    // Block plane 0 holds colour bit 3, because planes are stored from 3 down, and
                    // bit 7 of each byte is the leftmost pixel.
                    ASSERT_EQ((byte >> (7 - col % 8)) & 1, (pixel >> (3 - plane)) & 1)
                        << "width " << width << " at " << x0 << ", row " << row << ", plane " << plane
                        << ", column " << col;
                }
    }
}

TEST(ImageBlocks, PutImageOperationsActOnColourNumbers) {
    struct Case {
        int op;
        int expected;  // background 0b0110 under image pixel 0b0011
    };
    // With background 0110 and image 0011: XOR gives 0101, OR gives 0111, AND gives 0010, and
    // NotPut writes the inverted image, 1100.
    for (Case c : {Case{CopyPut, 0x3}, Case{XorPut, 0x5}, Case{OrPut, 0x7}, Case{AndPut, 0x2}, Case{NotPut, 0xC}}) {
        GraphicsDevice g;
        g.PutPixel(0, 0, 0x3);
        const auto block = Grab(g, 0, 0, 0, 0);
        g.PutPixel(100, 100, 0x6);
        g.PutImage(100, 100, block, c.op);
        EXPECT_EQ(g.PixelAt(0, 100, 100), c.expected) << "op " << c.op;
    }
}

TEST(ImageBlocks, RoundTripRestoresTheRegionAnywhere) {
    GraphicsDevice g;
    g.SetFillStyle(WideDotFill, 13);
    g.FillEllipse(60, 40, 50, 30);
    g.SetColor(2);
    g.OutTextXY(20, 35, "Quill");
    // Placing at (301,203) shifts every pixel by (294,194), which the loop below checks.
    const auto block = Grab(g, 7, 9, 113, 72);
    // The copy goes to page 1 so that page 0 stays as the reference.
    g.SetActivePage(1);
    g.PutImage(301, 203, block, CopyPut);
    for (int y = 9; y <= 72; ++y)
        for (int x = 7; x <= 113; ++x) ASSERT_EQ(g.PixelAt(1, x + 294, y + 194), g.PixelAt(0, x, y)) << x << "," << y;
}

TEST(ImageBlocks, PutImageClipsOnlyAtTheScreen) {
    GraphicsDevice g;
    g.SetFillStyle(SolidFill, 4);
    g.Bar(0, 0, 19, 9);
    const auto block = Grab(g, 0, 0, 19, 9);  // 20 x 10
    g.ClearDevice();

    // Placed at viewport coordinates, drawn outside the viewport too.
    g.SetViewPort(100, 100, 109, 104, true);
    // The viewport origin 100 plus 5 places the 20 × 10 block at 105..124 by 105..114, well past
    // the viewport's right and bottom edges.
    g.PutImage(5, 5, block, CopyPut);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (test::Box{105, 105, 124, 114}));

    // Wider than the room to the right edge: not drawn at all.
    g.ClearDevice();
    g.SetViewPort(0, 0, 639, 349, true);
    // At x 621 the last column would be 640, so the whole block is skipped rather than cut.
    g.PutImage(621, 0, block, CopyPut);
    EXPECT_TRUE(LitPixels(g).empty());
    g.PutImage(620, 0, block, CopyPut);  // exactly fits
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (test::Box{620, 0, 639, 9}));

    // Reaching below the bottom: cut.
    g.ClearDevice();
    // The block would cover rows 345..354, and only 345..349 are on the screen.
    g.PutImage(0, 345, block, CopyPut);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (test::Box{0, 345, 19, 349}));
}

TEST(ImageBlocks, ShortOrHostileBlocksDrawOnlyWhatTheyHold) {
    GraphicsDevice g;
    // Header claims 16 x 100 but only two rows follow.
    std::vector<uint8_t> block{15, 0, 99, 0};
    // Two rows × 4 planes × 2 bytes.
    for (int i = 0; i < 2 * 4 * 2; ++i) block.push_back(0xFF);
    g.PutImage(0, 0, block, CopyPut);
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (test::Box{0, 0, 15, 1}));
    // Header claims the widest possible image: not drawn.
    const std::vector<uint8_t> wide{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    g.PutImage(0, 10, wide, CopyPut);
    // The bounds are unchanged, so nothing appeared at row 10.
    EXPECT_EQ(test::BoundsOf(LitPixels(g)), (test::Box{0, 0, 15, 1}));
    // Fewer than four bytes: nothing.
    g.PutImage(0, 0, std::vector<uint8_t>{1, 2}, CopyPut);
    // GetImage into a buffer that is too small refuses.
    std::vector<uint8_t> small(10);
    // A 16 × 16 block needs 134 bytes.
    EXPECT_FALSE(g.GetImage(0, 0, 15, 15, small));
}

TEST(Palette, SetGetAndAllWithUnchangedEntries) {
    GraphicsDevice g;
    EXPECT_EQ(g.GetPalette().colors, kDefaultPalette.colors);
    g.SetPalette(1, 63);
    EXPECT_EQ(g.PaletteEntry(1), 63);
    PaletteType p = kDefaultPalette;
    p.colors[1] = -1;  // leave entry 1 as it is
    p.colors[2] = 36;
    const auto v = g.PaletteVersion();
    g.SetAllPalette(p);
    // SetAllPalette raises the version even though one entry is skipped.
    EXPECT_GT(g.PaletteVersion(), v);
    EXPECT_EQ(g.PaletteEntry(1), 63);
    EXPECT_EQ(g.PaletteEntry(2), 36);
    // Entry 16 is outside 0..15.
    g.SetPalette(16, 1);
    EXPECT_EQ(g.GraphResult(), grError);
}

TEST(RawCopy, CopiesWholeByteColumnsOfPageZero) {
    GraphicsDevice g;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) g.PutPixel(x, y, (x + y) % 15 + 1);
    const auto before = test::PageCopy(g);
    g.SetActivePage(1);
    // The active page, viewport and XOR mode are all set here, yet the check below shows the copy
    // acts on page 0 in absolute coordinates and overwrites the pixels.
    g.SetViewPort(300, 300, 310, 310, true);
    g.SetWriteMode(XorPut);
    g.CopyPage0Rows(1, 2, 10, 20, 5);  // pixels 8..23, rows 10..29 up to row 5
    for (int y = 5; y < 25; ++y)
        for (int x = 0; x < 40; ++x) {
            // Inside byte columns 1..2, row y must now hold what row y + 5 held. All other columns
            // keep their old pixels.
            const uint8_t want = (x >= 8 && x < 24) ? before[(y + 5) * kScreenWidth + x] : before[y * kScreenWidth + x];
            ASSERT_EQ(g.PixelAt(0, x, y), want) << x << "," << y;
        }
}

TEST(RawCopy, OverlappingDownwardCopyIsCorrect) {
    GraphicsDevice g;
    for (int y = 0; y < 20; ++y) g.PutPixel(0, y, y % 15 + 1);
    // Rows 0..9 go to rows 3..12, so the source and destination overlap on rows 3..9. The check
    // passes only if each source row is read before anything overwrites it.
    g.CopyPage0Rows(0, 1, 0, 10, 3);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(g.PixelAt(0, 0, y + 3), y % 15 + 1) << y;
    // Row 0 is not a destination, so it keeps colour 1.
    EXPECT_EQ(g.PixelAt(0, 0, 0), 1);
}

TEST(RawCopy, OutOfRangeRequestsAreIgnored) {
    GraphicsDevice g;
    g.PutPixel(0, 0, 5);
    const auto before = test::PageCopy(g);
    // Each call reaches past the page in some way: column 79 + 2 passes 80 columns, rows 340..359
    // or 345..354 pass row 349, or the column is negative. Each one must leave the page untouched.
    g.CopyPage0Rows(79, 2, 0, 10, 20);
    g.CopyPage0Rows(0, 1, 340, 20, 0);
    g.CopyPage0Rows(0, 1, 0, 10, 345);
    g.CopyPage0Rows(-1, 1, 0, 10, 0);
    EXPECT_EQ(test::PageCopy(g), before);
}

TEST(BiosText, WritesAnOpaqueCellAtTheCursor) {
    GraphicsDevice g;
    g.SetFillStyle(SolidFill, 9);
    g.Bar(0, 0, 639, 349);
    // Row 2, column 3 maps to the 8 × 14 cell at x 24..31, y 28..41.
    g.BiosSetCursor(0, 2, 3);
    g.BiosWriteChar(0, 0xDB, 12);  // full block
    for (int y = 28; y < 42; ++y)
        for (int x = 24; x < 32; ++x) ASSERT_EQ(g.PixelAt(0, x, y), 12) << x << "," << y;
    // Column 23 lies just left of the cell, so it keeps the background colour 9.
    EXPECT_EQ(g.PixelAt(0, 23, 30), 9);
    g.BiosWriteChar(0, ' ', 12);  // a space clears the cell to 0
    EXPECT_EQ(g.PixelAt(0, 25, 30), 0);
    // Setting bit 0x80 selects XOR, so 0 from the space XOR 3 gives 3.
    g.BiosWriteChar(0, 0xDB, 0x80 | 3);  // XOR
    EXPECT_EQ(g.PixelAt(0, 25, 30), 3);
}

}  // namespace
}  // namespace qm
