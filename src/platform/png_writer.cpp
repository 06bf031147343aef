/*
 * Turns 16-colour index pixels into 4-bit palette PNG files through libpng. WriteIndexedPng checks
 * the size, converts the EGA palette to RGB, opens the file and hands everything to EncodePng.
 * EncodePng catches libpng's errors through setjmp and OnPngError and writes every output row. The
 * caller owns the row buffer and the failure message, then closes the file and removes it if
 * anything failed. WritePagePng feeds a device page and its palette through the same path.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qm {

Rgb EgaToRgb(int value) {
    auto channel = [value](int lowBit, int highBit) {
        // Each channel is 0x55 for its dim bit plus 0xAA for its bright bit: 0x3F gives white (FF,
        // FF, FF), 0x04 gives red AA, and 0x24 gives red FF.
        return static_cast<uint8_t>(((value >> lowBit) & 1) * 0x55 + ((value >> highBit) & 1) * 0xAA);
    };
    // Bits 2/1/0 are the bright-weighted red/green/blue, bits 5/4/3 the dim ones.
    return {channel(5, 2), channel(4, 1), channel(3, 0)};
}

namespace {

struct PngFailure {
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->message = message;
    // Jumps back to the setjmp in EncodePng, which frees the libpng structures and returns false
    // with this message already stored.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The libpng part. It reports errors by longjmp, so this frame holds nothing with a
// destructor: the row buffer and the message live in the caller.
bool EncodePng(FILE* file, int width, int height, const uint8_t* pixels, const png_color* colours, int scale,
               uint8_t* row, PngFailure* failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        failure->message = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int outW = width * scale, outH = height * scale;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(outW), static_cast<png_uint_32>(outH), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < outH; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y / scale) * width;
        // Pixels are ORed into the row two to a byte, even columns in the high nibble, so the row
        // must start zeroed. At scale 2 a 640-pixel row becomes 1280 pixels in 640 bytes, and each
        // source row is written twice through y / scale.
        std::memset(row, 0, static_cast<size_t>((outW + 1) / 2));
        for (int x = 0; x < outW; ++x) {
            const uint8_t v = src[x / scale] & 15;
            row[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::array<uint8_t, 16>& egaPalette, int scale, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || scale < 1 || scale > 16) return fail("bad image size or scale");

    png_color colours[16];
    for (int i = 0; i < 16; ++i) {
        const Rgb c = EgaToRgb(egaPalette[i]);
        colours[i] = {c.r, c.g, c.b};
    }
    std::vector<uint8_t> row(static_cast<size_t>((width * scale + 1) / 2));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(path + ": " + std::strerror(errno));
    PngFailure failure;
    const bool encoded = EncodePng(file, width, height, pixels, colours, scale, row.data(), &failure);
    // The file is closed on both paths. A partial file is removed, and errno is read before remove
    // can change it.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        const int closeErrno = errno;
        std::remove(path.c_str());
        return fail(path + ": " + (encoded ? std::strerror(closeErrno) : failure.message));
    }
    return true;
}

bool WritePagePng(const GraphicsDevice& device, int page, const std::string& path, int scale, std::string* error) {
    std::array<uint8_t, 16> pal{};
    // The device's palette entries are taken as EGA colour values and narrowed to bytes.
    for (int i = 0; i < 16; ++i) pal[i] = static_cast<uint8_t>(device.PaletteEntry(i));
    return WriteIndexedPng(path, kScreenWidth, kScreenHeight, device.PageData(page), pal, scale, error);
}

}  // namespace qm
