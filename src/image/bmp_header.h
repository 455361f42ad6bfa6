#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap.h"

namespace vardelo {

// How the pixel data after the headers is laid out.
enum class BmpEncoding {
    Rows,  // uncompressed rows padded to 32 bits, palette indices or packed colour
    Rle8,
    Rle4,
};

// Where each colour channel sits in a 16 or 32-bit pixel. A zero mask means the
// channel is absent and reads as 0. Every non-zero mask is one run of bits that
// fits inside the pixel.
struct BmpChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
};

// A bitmap's headers, checked and reduced to what the pixel decoder needs.
struct BmpHeader {
    int width = 0;   // always > 0
    int height = 0;  // always > 0; top_down tells the row order
    bool top_down = false;
    int bits_per_pixel = 0;  // 1, 4, 8, 16, 24 or 32
    BmpEncoding encoding = BmpEncoding::Rows;
    BmpChannelMasks masks;         // for 16 and 32 bits: the file's bit fields or the defaults
    std::vector<Rgb> palette;      // for 1, 4 and 8 bits; may be shorter than 2^bits
    std::size_t pixel_offset = 0;  // from the start of the file; never past its end
};

// Reads and checks the file header and the device-independent bitmap header
// (BITMAPCOREHEADER, the OS/2 2.x 16 and 64-byte headers, BITMAPINFOHEADER and
// V2 to V5), the bit-field masks and the colour table, and finds the pixels.
// It only reads the file; nothing as large as the image is allocated.
//
// The pixels start at bfOffBits when that lies between the end of the headers
// (masks included) and the end of the file; the colour table then ends there at
// the latest, which is how an OS/2 1.x file shows a short palette. A bfOffBits
// of 0 or one that points into the headers is a writer's slip: for uncompressed
// rows the pixels are taken to follow the colour table the header declares (the
// pixel decoder then checks that the file holds them all); a compressed stream
// has no such check, so it is refused. A bfOffBits past the end of the file is
// refused.
//
// Refused with MalformedImage: no "BM" signature, a header size not in the
// list above, planes other than 1, embedded JPEG or PNG streams, OS/2 Huffman
// and RLE24 compression, bit counts other than 1, 4, 8, 16, 24 and 32, a
// compression that does not fit the bit count, non-contiguous masks or masks
// wider than the pixel, width <= 0, height 0 or INT32_MIN, and top-down RLE.
BmpHeader decode_bmp_header(std::span<const std::uint8_t> file);

}  // namespace vardelo
