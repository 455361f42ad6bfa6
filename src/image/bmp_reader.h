#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/decode_budget.h"

namespace vardelo {

// Decodes a Windows bitmap file held in memory: the "BM" file header, then a
// BITMAPCOREHEADER, BITMAPINFOHEADER or V2 to V5 header; 1, 4, 8, 16, 24 and 32
// bits per pixel; bit fields; RLE4 and RLE8; rows stored bottom-up or top-down.
// 1, 4 and 8-bit images come back as Indexed8 with their palette, all others as
// Rgb24. Embedded JPEG or PNG bitmaps are refused. An empty span gives an empty
// 0 x 0 bitmap. Every header number is checked against the data before anything
// is allocated or copied, and so is the memory the decode will hold: the file,
// the bitmap, and held_bytes_per_pixel for every pixel that the caller will
// keep beside it (a 24-bit copy for the screen, a reduced image), against the
// budget of limits. Throws MalformedImage or ImageTooLarge.
Bitmap decode_bmp(std::span<const std::uint8_t> file, std::uint64_t held_bytes_per_pixel = 0,
                  const DecodeLimits& limits = {});

// Reads a whole bitmap file and decodes it, under the same budget; a file too
// large for the budget is refused before it is read. Throws FileError,
// MalformedImage or ImageTooLarge.
Bitmap load_bmp(const std::string& path, std::uint64_t held_bytes_per_pixel = 0,
                const DecodeLimits& limits = {});

// A bitmap file's image with the ICC profile embedded in it, empty when it has
// none.
struct BmpImage {
    Bitmap bitmap;
    std::vector<std::uint8_t> icc_profile;
};

// As load_bmp, keeping the embedded profile as well.
BmpImage load_bmp_image(const std::string& path, std::uint64_t held_bytes_per_pixel = 0,
                        const DecodeLimits& limits = {});

}  // namespace vardelo
