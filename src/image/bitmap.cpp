/*
 * Allocates zeroed bitmaps and turns rows of any format into packed RGB. blank clamps negative
 * sizes to zero, expand_row_to_rgb copies RGB rows, renders ink rows or looks up palette entries,
 * and to_rgb24 builds a whole RGB copy row by row through it.
 */
#include "image/bitmap.h"

#include <algorithm>

namespace vardelo {

Bitmap Bitmap::blank(int width, int height, Format format) {
    Bitmap bitmap;
    bitmap.width = std::max(width, 0);
    bitmap.height = std::max(height, 0);
    bitmap.format = format;
    bitmap.pixels.assign(bitmap.stride() * static_cast<std::size_t>(bitmap.height), 0);
    return bitmap;
}

void cmyk_row_to_rgb(const std::uint8_t* cmyk, std::size_t n, std::uint8_t* rgb) {
    // The share of white that an ink lets through, 0 to 255, times the share
    // that the black ink lets through, rounded.
    for (std::size_t x = 0; x < n; ++x, cmyk += 4, rgb += 3) {
        const unsigned black_white = 255u - cmyk[3];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // Example: a cyan value of 255 leaves red 0; no ink with black 128 gives (255 * 127 +
            // 127) / 255 = 127 on each channel.
            rgb[channel] = static_cast<std::uint8_t>(((255u - cmyk[channel]) * black_white + 127) / 255);
        }
    }
}

void expand_row_to_rgb(const Bitmap& bitmap, int y, std::span<std::uint8_t> out) {
    const auto source = bitmap.row(y);
    if (bitmap.format == Bitmap::Format::Rgb24) {
        std::copy(source.begin(), source.end(), out.begin());
        return;
    }
    if (bitmap.format == Bitmap::Format::Cmyk32) {
        cmyk_row_to_rgb(source.data(), static_cast<std::size_t>(bitmap.width), out.data());
        return;
    }
    const Rgb black{};
    // A palette row holds one byte per pixel, so source.size() is the pixel count and x * 3
    // indexes the output triple.
    for (std::size_t x = 0; x < source.size(); ++x) {
        const std::uint8_t index = source[x];
        const Rgb& colour = index < bitmap.palette.size() ? bitmap.palette[index] : black;
        out[3 * x] = colour.r;
        out[3 * x + 1] = colour.g;
        out[3 * x + 2] = colour.b;
    }
}

Bitmap to_rgb24(const Bitmap& bitmap) {
    // An image that is already Rgb24 is returned as a copy of itself, with no per-row work.
    if (bitmap.format == Bitmap::Format::Rgb24) return bitmap;
    Bitmap copy = Bitmap::blank(bitmap.width, bitmap.height, Bitmap::Format::Rgb24);
    for (int y = 0; y < bitmap.height; ++y) expand_row_to_rgb(bitmap, y, copy.row(y));
    return copy;
}

}  // namespace vardelo
