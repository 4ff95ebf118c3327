/*
 * Encodes a text as a QR code and draws it as a one-bit grey PNG held in memory. qr_png checks its
 * input, lets libqrencode choose the modules, scales them into packed pixel rows and passes those
 * to write_png. libpng hands its output to append_bytes, which collects it in a string. Failures
 * of either library come back as a core::Failure.
 */
#include "pictures/qr_png.h"

#include <png.h>
#include <qrencode.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace pictures {

namespace {

constexpr int kQuietZone = 4;

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the string that write_png registered through png_set_write_fn.
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

// One bit per pixel, 1 = white. Returns false when libpng fails.
bool write_png(const std::vector<std::vector<png_byte>>& rows, int side, std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so the cleanup below serves later
    // failures as well. The jump runs no destructors; rows and out therefore belong to the caller.
    // On failure out may hold part of a picture, which qr_png discards.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (const auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

core::Result<std::string> qr_png(std::string_view text, int cell) {
    if (text.empty()) return core::Failure{"缺少二维码内容 text"};
    if (text.size() > kLongestQrText)
        return core::Failure{"二维码内容过长（最多 " + std::to_string(kLongestQrText) + " 字节）"};
    if (cell < kSmallestCell || cell > kLargestCell)
        return core::Failure{"cell 须在 " + std::to_string(kSmallestCell) + " 到 " +
                             std::to_string(kLargestCell) + " 之间"};
    // Version 0 lets the library pick the smallest code that fits. The length check above keeps
    // the cast to int in range.
    std::unique_ptr<QRcode, QrFree> code(QRcode_encodeData(
        int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M));
    if (!code) return core::Failure{"二维码生成失败"};

    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules at cell 8 give (21 + 8) * 8 = 232 pixels.
    const int side = (modules + 2 * kQuietZone) * cell;
    std::vector<std::vector<png_byte>> rows;
    rows.reserve(std::size_t(side));
    for (int y = 0; y < side; ++y) {
        // Rounds up to whole bytes, so 29 pixels take 4, and starts all white; only dark pixels
        // are written.
        std::vector<png_byte> row(std::size_t((side + 7) / 8), 0xFF);
        const int my = y / cell - kQuietZone;
        for (int x = 0; x < side; ++x) {
            const int mx = x / cell - kQuietZone;
            // The range tests must stay ahead of the array access, because quiet-zone pixels give
            // indices outside the code. Bit 0 of a module says whether it is dark.
            const bool dark = my >= 0 && my < modules && mx >= 0 && mx < modules &&
                              (code->data[my * modules + mx] & 1);
            // The leftmost pixel is the highest bit: x = 10 clears 0x20 in byte 1.
            if (dark) row[std::size_t(x / 8)] &= png_byte(~(0x80 >> (x % 8)));
        }
        rows.push_back(std::move(row));
    }
    std::string png;
    if (!write_png(rows, side, png)) return core::Failure{"二维码图片生成失败"};
    return png;
}

}  // namespace pictures
