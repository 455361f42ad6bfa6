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
// palette index per pixel and the palette beside it. Cmyk32 keeps the four inks
// C, M, Y, K of a print image, 0 meaning no ink; it lives only between the
// decoding of such an image and its conversion to RGB through its profile.
struct Bitmap {
    enum class Format { Rgb24, Indexed8, Cmyk32 };

    int width = 0;
    int height = 0;
    Format format = Format::Rgb24;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    static constexpr std::size_t bytes_per_pixel_of(Format format) {
        switch (format) {
            case Format::Rgb24: return 3;
            case Format::Indexed8: return 1;
            case Format::Cmyk32: return 4;
        }
        return 3;
    }
    std::size_t bytes_per_pixel() const { return bytes_per_pixel_of(format); }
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
// end read as black. Inks with no profile to go by are rendered as
// cmyk_row_to_rgb does.
void expand_row_to_rgb(const Bitmap& bitmap, int y, std::span<std::uint8_t> out);

// Renders n pixels of C, M, Y, K inks (0 = no ink) with no profile to go by:
// each channel is the light its ink lets through times what the black ink
// lets through.
void cmyk_row_to_rgb(const std::uint8_t* cmyk, std::size_t n, std::uint8_t* rgb);

// A 24-bit copy of any bitmap.
Bitmap to_rgb24(const Bitmap& bitmap);

}  // namespace vardelo
