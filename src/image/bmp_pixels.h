#pragma once

#include <cstdint>
#include <span>

#include "image/bitmap.h"
#include "image/bmp_header.h"

namespace vardelo {

// Decodes the pixels of a bitmap whose headers decode_bmp_header has checked.
// data holds the file's bytes from the pixel offset to its end. The caller has
// approved width x height against its memory budget; this function allocates
// exactly one width x height bitmap and nothing else that large. 1, 4 and 8-bit
// images come back as Indexed8 with the header's palette, others as Rgb24, top
// row first. Throws MalformedImage.
//
// Uncompressed rows: the data must hold every row before the bitmap is
// allocated. Only the padding of the last row in the file may be missing, since
// some writers leave it off; a file cut any shorter is refused rather than shown
// with rows missing. Each masked channel of a 16 or 32-bit pixel is widened to
// 8 bits by round(v * 255 / (2^n - 1)), so a field's maximum is 255 whatever
// its width n.
//
// RLE8 and RLE4: pixels the stream never writes stay index 0. A run, encoded or
// absolute, that goes past the end of its row is clipped there: some encoders
// overrun by a pixel, and the excess could only land outside the image. A delta
// that moves past the right edge or the top is refused, as no encoder has a
// reason to write one. The stream ends at its end-of-bitmap code or when an
// end of line or delta leaves the top row; data that runs out before either is
// a truncated file and is refused, like short uncompressed rows.
Bitmap decode_bmp_pixels(const BmpHeader& header, std::span<const std::uint8_t> data);

}  // namespace vardelo
