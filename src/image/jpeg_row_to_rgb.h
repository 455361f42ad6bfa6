#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "image/bitmap.h"

namespace vardelo {

// Turns the rows that the library delivers into the rows a sink receives:
// palette indices through the library's colour map (a grayscale map gives
// equal R, G and B), RGB as it is, CMYK as inks with 0 meaning no ink (Adobe
// applications store every sample inverted) or rendered to RGB without a
// profile. Grayscale files always arrive quantised, so they come through the
// colour map.
class JpegRowToRgb {
public:
    // Reads the output layout of a decompressor after jpeg_start_decompress.
    // keep_inks asks for CMYK rows as inks rather than RGB. Throws
    // MalformedImage for a layout that has no RGB meaning (a file with two
    // components, for instance).
    JpegRowToRgb(const jpeg_decompress_struct& info, bool keep_inks);

    // The layout of the rows convert writes: Rgb24 or, for kept inks, Cmyk32.
    Bitmap::Format format() const;

    // samples holds one row as the library wrote it; out receives one row of
    // width pixels in format().
    void convert(const JSAMPLE* samples, std::uint8_t* out);

private:
    enum class Layout { Indexed, Rgb, Cmyk, InvertedCmyk };

    const std::uint8_t* inks(const JSAMPLE* samples);

    Layout layout_;
    bool keep_inks_;
    std::size_t width_;
    std::array<Rgb, 256> palette_{};
    std::vector<std::uint8_t> inks_;
};

}  // namespace vardelo
