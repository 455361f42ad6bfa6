#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vardelo {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An image held in memory, top row first, rows tightly packed.
// Rgb24 keeps three bytes per pixel in the order R, G, B; Indexed8 keeps one
// palette index per pixel and the palette beside it.
struct Bitmap {
    enum class Format { Rgb24, Indexed8 };

    int width = 0;
    int height = 0;
    Format format = Format::Rgb24;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    std::size_t bytes_per_pixel() const { return format == Format::Rgb24 ? 3 : 1; }
    std::size_t stride() const { return static_cast<std::size_t>(width) * bytes_per_pixel(); }

    std::span<std::uint8_t> row(int y) {
        return {pixels.data() + static_cast<std::size_t>(y) * stride(), stride()};
    }
    std::span<const std::uint8_t> row(int y) const {
        return {pixels.data() + static_cast<std::size_t>(y) * stride(), stride()};
    }

    // Allocates width x height pixels of the given format, all zero. The caller
    // checks the size against the pixel budget first.
    static Bitmap blank(int width, int height, Format format);
};

// Writes row y of a bitmap as R, G, B triples into out (3 * width bytes),
// expanding a palette image through its palette. Indices past the palette's
// end read as black.
void expand_row_to_rgb(const Bitmap& bitmap, int y, std::span<std::uint8_t> out);

// A 24-bit copy of any bitmap.
Bitmap to_rgb24(const Bitmap& bitmap);

}  // namespace vardelo
