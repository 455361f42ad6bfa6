/*
 * Makes Bitmaps from a per-pixel colour function and serialises them as uncompressed 24-bit BMP
 * files. write_jpeg and write_bmp encode the image, then hand the bytes to write_bytes.
 */
#include "support/image_fixtures.h"

#include "image/jpeg_codec.h"
#include "support/temp_folder.h"

namespace vardelo::testing {

Bitmap make_rgb_image(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
    Bitmap image = Bitmap::blank(width, height, Bitmap::Format::Rgb24);
    for (int y = 0; y < height; ++y) {
        auto row = image.row(y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
    }
    return image;
}

namespace {

// Little-endian, lowest byte first: 0x1234 written in 2 bytes gives 0x34 then 0x12.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> bmp_file_bytes(const Bitmap& image) {
    const Bitmap rgb = to_rgb24(image);
    // Each row is rounded up to a multiple of 4 bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16.
    const std::uint32_t stride = (3 * static_cast<std::uint32_t>(rgb.width) + 3) & ~3u;
    const std::uint32_t pixels = stride * static_cast<std::uint32_t>(rgb.height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The file size counts the 14-byte file header, the 40-byte info header and the padded pixels.
    put_le(out, 54 + pixels, 4);
    put_le(out, 0, 4);
    put_le(out, 54, 4);
    put_le(out, 40, 4);
    put_le(out, static_cast<std::uint32_t>(rgb.width), 4);
    put_le(out, static_cast<std::uint32_t>(rgb.height), 4);
    put_le(out, 1, 2);
    put_le(out, 24, 2);
    put_le(out, 0, 4);
    put_le(out, pixels, 4);
    // 2835 pixels per metre is about 72 per inch.
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    // Rows go bottom row first, each pixel as B, G, R, then zero padding up to the stride.
    for (int y = rgb.height - 1; y >= 0; --y) {
        const auto row = rgb.row(y);
        for (int x = 0; x < rgb.width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
        for (std::uint32_t pad = 3 * static_cast<std::uint32_t>(rgb.width); pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

void write_jpeg(const std::string& path, const Bitmap& image, int quality) {
    write_bytes(path, encode_jpeg(image, quality));
}

void write_bmp(const std::string& path, const Bitmap& image) {
    write_bytes(path, bmp_file_bytes(image));
}

}  // namespace vardelo::testing
