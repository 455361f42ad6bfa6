#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "image/bitmap.h"

namespace vardelo {

// Turns the rows that the library delivers into R, G, B triples: palette
// indices through the library's colour map (a grayscale map gives equal R, G
// and B), RGB as it is, CMYK by taking away what the inks absorb. Grayscale
// files always arrive quantised, so they come through the colour map.
class JpegRowToRgb {
public:
    // Reads the output layout of a decompressor after jpeg_start_decompress.
    // Throws MalformedImage for a layout that has no RGB meaning (a file with
    // two components, for instance).
    explicit JpegRowToRgb(const jpeg_decompress_struct& info);

    // samples holds one row as the library wrote it; rgb receives 3 x width bytes.
    void convert(const JSAMPLE* samples, std::uint8_t* rgb) const;

private:
    enum class Layout { Indexed, Rgb, Cmyk, InvertedCmyk };

    void convert_cmyk(const JSAMPLE* samples, std::uint8_t* rgb) const;

    Layout layout_;
    std::size_t width_;
    std::array<Rgb, 256> palette_{};
};

}  // namespace vardelo
